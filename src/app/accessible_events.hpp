// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The events the program tells Qt's accessibility of (a screen reader hears of them
// through it), with a seam for the tests: Qt passes events on only while a screen reader
// listens, which a test without a window system cannot arrange.

#include <QAccessible>
#include <QString>

#include <vector>

namespace verodyne::app::accessible_events {

struct Told {
    QAccessible::Event type;
    QObject* object;
    int child;    // -1: the object itself
    QString name; // the name of what it tells of, when it was told
};

// Tells Qt's accessibility of `event` (and keeps it where a test asked).
void tell(QAccessibleEvent& event);
// Keeps `event` where a test asked, for an event that Qt tells of itself (a widget's
// name set, for one).
void note(QAccessibleEvent& event);
// Every event told or noted from now on is kept in `into` (null: none kept).
void record_into(std::vector<Told>* into);

} // namespace verodyne::app::accessible_events
