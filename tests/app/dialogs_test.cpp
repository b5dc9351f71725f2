// SPDX-License-Identifier: GPL-3.0-or-later
// The option dialogs and About, opened from their menu items and worked with the keys
// and buttons a user has: what they show, what Okay and Cancel keep, their limits, and a
// close request that leaves them open.

#include "open_dialog.hpp"
#include "program.hpp"

#include "app/dialogs/about_dialog.hpp"
#include "app/dialogs/option_dialogs.hpp"
#include "verodyne/version.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace verodyne::test {
namespace {

// Drives the value dialogs and the About dialog of a running program by menu command, key and
// button. A table row gives one dialog's command, its expected texts and limits, and where its
// value lands: a member of the live settings and an offset in the stored record. Small helpers
// open a dialog by its object name, send it keys and read the record back, and the value tests
// repeat the same steps for each row. Each test makes a Sandbox before the Running program that
// uses it, and a second program in the same Sandbox sees what the first one kept. pump() comes
// between ending a dialog and checking the result.
struct ValueCase {
    CommandId command;
    const char* name;
    const char* title;
    QStringList texts; // every text of the dialog, top to bottom
    int minimum, maximum, start;
    std::size_t offset; // of the value in the stored record (16 bits, little-endian)
    int app::LiveSettings::*field;
};

// The tests lean on these numbers: a row's range must hold its start plus 4 as well as 7, and its
// start must be the value of a Sandbox with nothing stored. The two values sit side by side in the
// record, at bytes 32 and 33 and at bytes 34 and 35.
const ValueCase value_cases[] = {
    {CommandId::translate_tabs,
     "translate_tabs_dialog",
     "Translate Tabs To Spaces",
     {"When set to zero tabs are", "not translated to spaces.", "Expand Tab To Spaces"},
     0,
     10,
     0,
     32,
     &app::LiveSettings::tab_cnt},
    {CommandId::hex_refresh_rate,
     "hex_refresh_rate_dialog",
     "Hex Display Refresh Rate",
     {"This allows you to change how often the", "hex compare line are displayed. This ",
      "controls the bounciness of the display,", "but slows done the ability to stop it."},
     1,
     1000,
     10,
     34,
     &app::LiveSettings::hexdisp_cnt},
};

// Gives null when the command cannot be chosen, and otherwise what open_dialog finds under the
// row's object name, so one null check covers both cases.
app::ValueDialog* open_value_dialog(Running& p, const ValueCase& c)
{
    if (!p.choose(c.command))
        return nullptr;
    return open_dialog<app::ValueDialog>(p.window(), c.name);
}

unsigned stored_value(const Sandbox& box, std::size_t offset)
{
    const std::vector<unsigned char> r = box.stored_record();
    // The low byte comes first: E8 03 gives 232 + 3 * 256 = 1000. A record that is not 40 bytes
    // long gives all ones, which no 16-bit value can equal, so the comparison fails instead of
    // indexing past the end.
    return r.size() == 40 ? r[offset] | r[offset + 1] << 8 : ~0u;
}

// QSpinBox keeps its line edit protected, so it is found as a child. Selecting and typing text go
// to it directly.
QLineEdit* edit_of(const app::ValueDialog* d)
{
    return d->spin()->findChild<QLineEdit*>();
}

// Each click is a full press and release, so the value moves by exactly one step per count.
void press(QWidget* w, Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(w, key);
}

TEST(OptionDialogs, ShowTheirTextsAndTheCurrentValue)
{
    Sandbox box;
    for (const ValueCase& c : value_cases) {
        Running p;
        app::ValueDialog* d = open_value_dialog(p, c);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_TRUE(d->isModal());
        QStringList texts;
        // findChildren follows the order of the child objects, not their place on the screen, so
        // the labels must be created from top to bottom to match the row.
        for (const QLabel* l : d->findChildren<QLabel*>())
            texts << l->text();
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(d->spin()->minimum(), c.minimum);
        EXPECT_EQ(d->spin()->maximum(), c.maximum);
        EXPECT_EQ(d->spin()->value(), c.start);
        EXPECT_EQ(d->okay()->text(), QStringLiteral("&Okay"));
        EXPECT_TRUE(d->okay()->isDefault());
        EXPECT_EQ(d->cancel()->text(), QStringLiteral("Cancel"));
        // The spin button has the focus, then Tab goes to Okay, then to Cancel.
        EXPECT_TRUE(d->focusWidget() == d->spin() || d->spin()->isAncestorOf(d->focusWidget()));
        // Keys go to whichever widget has the focus, so each Tab carries on from where the last
        // one led.
        QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(d->focusWidget(), d->okay());
        QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(d->focusWidget(), d->cancel());
        d->okay()->click();
        pump();
    }
}

TEST(OptionDialogs, OkayStoresAndCancelNeverDoes)
{
    Sandbox box;
    for (const ValueCase& c : value_cases) {
        {
            Running p;
            // A reference, so each check below reads the setting as it is at that moment.
            const int& value = p.settings().*c.field;
            // Okay with the value left as it was keeps it.
            app::ValueDialog* d = open_value_dialog(p, c);
            ASSERT_NE(d, nullptr);
            d->okay()->click();
            pump();
            EXPECT_EQ(value, c.start) << c.name;
            EXPECT_EQ(open_dialog<app::ValueDialog>(p.window(), c.name), nullptr) << "Okay ends the dialog";

            // Spun and cancelled, by the button and by Escape: nothing changes.
            d = open_value_dialog(p, c);
            // The spin button moves at once, from 0 to 3 or from 10 to 13, while the setting must
            // wait for Okay.
            press(d->spin(), Qt::Key_Up, 3);
            EXPECT_EQ(d->spin()->value(), c.start + 3);
            d->cancel()->click();
            pump();
            EXPECT_EQ(value, c.start) << c.name;
            d = open_value_dialog(p, c);
            press(d->spin(), Qt::Key_Up, 2);
            QTest::keyClick(d, Qt::Key_Escape);
            pump();
            EXPECT_EQ(value, c.start) << c.name;
            EXPECT_EQ(open_dialog<app::ValueDialog>(p.window(), c.name), nullptr) << "Escape is Cancel";

            // Spun and taken with Return (the default button).
            d = open_value_dialog(p, c);
            // Cancelling left the start value, so four steps give 4 and 14. Both differ from the 7
            // typed later, which keeps the two checks apart.
            press(d->spin(), Qt::Key_Up, 4);
            QTest::keyClick(d->spin(), Qt::Key_Return);
            pump();
            EXPECT_EQ(value, c.start + 4) << c.name;
            // The next dialog opens on it; a value typed and not yet taken by the spin
            // button counts as it stands.
            d = open_value_dialog(p, c);
            EXPECT_EQ(d->spin()->value(), c.start + 4);
            // With the old text selected, the digit replaces it; otherwise 7 would be added to the
            // 4 or 14 already there.
            edit_of(d)->selectAll();
            QTest::keyClicks(edit_of(d), "7");
            d->okay()->click();
            pump();
            EXPECT_EQ(value, 7) << c.name;
        }
        // Read after the inner block has ended the first program. The program below then has to
        // load the 7 from the same Sandbox.
        EXPECT_EQ(stored_value(box, c.offset), 7u) << "kept for the next start: " << c.name;
        Running p;
        app::ValueDialog* d = open_value_dialog(p, c);
        EXPECT_EQ(d->spin()->value(), 7) << c.name;
        d->cancel()->click();
    }
}

TEST(OptionDialogs, TheValueStaysWithinItsLimits)
{
    Sandbox box;
    for (const ValueCase& c : value_cases) {
        Running p;
        const int& value = p.settings().*c.field;
        app::ValueDialog* d = open_value_dialog(p, c);
        // A page is ten steps, so the count always overshoots: 3 pages for a maximum of 10, and
        // 102 pages, or 1020 steps, for 1000.
        press(d->spin(), Qt::Key_PageUp, c.maximum / 10 + 2);
        EXPECT_EQ(d->spin()->value(), c.maximum);
        // One more step at the top must change nothing; a spin button that wrapped would jump to
        // the minimum.
        press(d->spin(), Qt::Key_Up);
        d->okay()->click();
        pump();
        EXPECT_EQ(value, c.maximum) << c.name;

        d = open_value_dialog(p, c);
        // The same count from the maximum passes the minimum: 1000 less 1020 steps stops at 1.
        press(d->spin(), Qt::Key_PageDown, c.maximum / 10 + 2);
        press(d->spin(), Qt::Key_Down);
        d->okay()->click();
        pump();
        EXPECT_EQ(value, c.minimum) << c.name;

        // Typed beyond the top: the spin button takes no more digits than fit.
        d = open_value_dialog(p, c);
        edit_of(d)->selectAll();
        // Types 109 or 10009. Only the range is checked afterwards, not which of the digits were
        // kept.
        QTest::keyClicks(edit_of(d), QString::number(c.maximum) + QStringLiteral("9"));
        d->okay()->click();
        pump();
        EXPECT_LE(value, c.maximum) << c.name;
        EXPECT_GE(value, c.minimum) << c.name;
    }
}

TEST(OptionDialogs, ACloseRequestLeavesThemOpen)
{
    Sandbox box;
    for (const ValueCase& c : value_cases) {
        Running p;
        app::ValueDialog* d = open_value_dialog(p, c);
        press(d->spin(), Qt::Key_Up);
        // close() returns false when the widget ignores the close event. The same dialog must
        // still be open, with the setting untouched.
        EXPECT_FALSE(d->close());
        pump();
        EXPECT_EQ(open_dialog<app::ValueDialog>(p.window(), c.name), d) << c.name;
        EXPECT_EQ(p.settings().*c.field, c.start);
        d->okay()->click();
        pump();
        // The step made before the refused close is still in the spin button, so Okay stores 1 or
        // 11.
        EXPECT_EQ(p.settings().*c.field, c.start + 1);
    }
}

TEST(About, ShowsTheWelcomeTheVersionsAndTheLicence)
{
    Sandbox box;
    Running p;
    ASSERT_TRUE(p.choose(CommandId::about));
    auto* d = open_dialog<app::AboutDialog>(p.window(), "about_dialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Welcome to Verodyne"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("version"))->text(), QStringLiteral("Version 1.62"));
    // The build label carries the program's own version constant, apart from the fixed text of the
    // version label, so only parts of it are compared.
    const QString build = d->findChild<QLabel*>(QStringLiteral("build"))->text();
    EXPECT_TRUE(build.contains(QString::fromLatin1(verodyne::version))) << build.toStdString();
    EXPECT_TRUE(build.contains(QStringLiteral("Licence"))) << build.toStdString();
    EXPECT_TRUE(build.contains(QStringLiteral("GPL-3.0-or-later"))) << build.toStdString();
    EXPECT_FALSE(d->findChild<QLabel*>(QStringLiteral("icon"))->pixmap().isNull());
    EXPECT_EQ(d->continue_button()->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(d->continue_button()->isDefault());
    EXPECT_FALSE(d->close()) << "a close request leaves it open";
    pump();
    EXPECT_EQ(open_dialog<app::AboutDialog>(p.window(), "about_dialog"), d);
    QTest::keyClick(d->continue_button(), Qt::Key_Return);
    pump();
    EXPECT_EQ(open_dialog<app::AboutDialog>(p.window(), "about_dialog"), nullptr);
}

TEST(About, ResultsKeepArrivingBehindIt)
{
    Sandbox box;
    // Opening a FIFO for reading blocks until a writer opens it, so the comparison cannot finish
    // before the test supplies the old file's text.
    const std::string fifo = box.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Running p({fifo, box.file("new", "a\n")});
    ASSERT_TRUE(p.choose(CommandId::compare));
    ASSERT_FALSE(p.idle());
    ASSERT_TRUE(p.choose(CommandId::about)) << "About stays available while comparing";
    auto* d = open_dialog<app::AboutDialog>(p.window(), "about_dialog");
    ASSERT_NE(d, nullptr);
    // Started only once About is open, so the results have to arrive behind it. Opening the FIFO
    // to write can block as well, hence the separate thread, while wait_until waits here for the
    // comparison to end.
    std::thread writer = write_to_fifo(fifo, "a\nb\nc\n");
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    writer.join();
    // Lines count from zero: a matches at 0, so b and c, found only in the old file, are deleted
    // at 1 and 2.
    EXPECT_EQ(p.lines(), (std::vector<std::string>{"Del(#0001) b ", "Del(#0002) c "}));
    EXPECT_EQ(open_dialog<app::AboutDialog>(p.window(), "about_dialog"), d) << "still open";
    d->continue_button()->click();
}

} // namespace
} // namespace verodyne::test
