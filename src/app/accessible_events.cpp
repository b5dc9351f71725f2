// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accessible_events.hpp"

namespace verodyne::app::accessible_events {

namespace {

// Borrowed from the caller of record_into(): the vector must outlive the recording, or null be set
// first.
std::vector<Told>* recorded = nullptr;

} // namespace

void note(QAccessibleEvent& event)
{
    if (recorded == nullptr)
        return;
    QAccessibleInterface* face = event.accessibleInterface();
    // An event without an interface is still kept, with an empty name.
    recorded->push_back(
        {event.type(), event.object(), event.child(), face != nullptr ? face->text(QAccessible::Name) : QString()});
}

void tell(QAccessibleEvent& event)
{
    // Noted first, so the name kept is the one before Qt handles the event.
    note(event);
    QAccessible::updateAccessibility(&event);
}

void record_into(std::vector<Told>* into)
{
    recorded = into;
}

} // namespace verodyne::app::accessible_events
