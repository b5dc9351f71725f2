// SPDX-License-Identifier: GPL-3.0-or-later
// Checksum mode in the window: Compare opens the Checksum dialog with both sums as signed
// numbers and whether they are equal; a slow source shows it busy without holding the
// window; Okay closes it (and stops a run that has not ended), a close request does not.

#include "open_dialog.hpp"
#include "program.hpp"

#include "app/dialogs/checksum_dialog.hpp"
#include "app/window/status_panel.hpp"
#include "engine/checksum.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace verodyne::test {
namespace {

app::ChecksumDialog* checksum_dialog(const Running& p)
{
    return open_dialog<app::ChecksumDialog>(p.window(), "checksum_dialog");
}

struct SumsCase {
    std::string old_bytes, new_bytes;
    const char *old_text, *new_text;
    bool equal = false;
};

void PrintTo(const SumsCase& c, std::ostream* os)
{
    *os << c.old_bytes.size() << " and " << c.new_bytes.size() << " bytes: " << c.old_text << ", " << c.new_text
        << (c.equal ? " (equal)" : "");
}

TEST(Checksum, TheDialogShowsBothSumsAsSignedNumbers)
{
    Sandbox box;
    const SumsCase cases[] = {
        {.old_bytes = "abc", .new_bytes = "", .old_text = "4537", .new_text = "0"},
        {.old_bytes = std::string(1, '\0'), .new_bytes = std::string("a\0", 2), .old_text = "14", .new_text = "1373"},
        // A leading zero byte changes the sum, and so does the order of the bytes.
        {.old_bytes = std::string("\0abc", 4), .new_bytes = "abc", .old_text = "4841", .new_text = "4537"},
        {.old_bytes = "ab", .new_bytes = "ba", .old_text = "2912", .new_text = "2841"},
        {.old_bytes = std::string(5000, '\xff'),
         .new_bytes = std::string(4000, '\xff'),
         .old_text = "-1090254796",
         .new_text = "2053770000"},
        {.old_bytes = "same\n", .new_bytes = "same\n", .old_text = "6930", .new_text = "6930", .equal = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        BoxWatch boxes;
        Running p({box.file("old", c.old_bytes), box.file("new", c.new_bytes), "c"});
        ASSERT_TRUE(p.compare_and_wait());
        app::ChecksumDialog* d = checksum_dialog(p);
        ASSERT_NE(d, nullptr) << c.old_text;
        EXPECT_EQ(boxes.count(), 0u) << "no message box any more";
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Checksum"));
        EXPECT_TRUE(d->isModal());
        EXPECT_EQ(d->old_field()->text().toStdString(), c.old_text);
        EXPECT_EQ(d->new_field()->text().toStdString(), c.new_text);
        for (const QLineEdit* f : {d->old_field(), d->new_field()}) {
            EXPECT_TRUE(f->isReadOnly());
            EXPECT_EQ(f->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        }
        EXPECT_EQ(d->verdict()->text(),
                  c.equal ? QStringLiteral("The sums are equal.") : QStringLiteral("The sums differ."));
        EXPECT_FALSE(d->busy()->isVisible());
        QStringList labels;
        for (const QLabel* l : d->findChildren<QLabel*>())
            if (l != d->verdict())
                labels << l->text();
        EXPECT_EQ(labels, (QStringList{"Old File: ", "New File: "}));
        EXPECT_EQ(d->okay()->text(), QStringLiteral("Okay"));
        EXPECT_TRUE(d->okay()->isDefault());

        EXPECT_FALSE(d->close()) << "a close request leaves it open";
        pump();
        ASSERT_EQ(checksum_dialog(p), d);
        d->okay()->click();
        pump();
        EXPECT_EQ(checksum_dialog(p), nullptr);
        EXPECT_FALSE(p.enabled(CommandId::refresh)) << "a checksum is no result to refresh or print";
    }
}

TEST(Checksum, ASlowFileShowsTheDialogBusyAndTheWindowAnswers)
{
    Sandbox box;
    const std::string fifo = box.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Running p({fifo, box.file("new", "abc"), "c"});
    ASSERT_TRUE(p.choose(CommandId::compare));
    ASSERT_TRUE(wait_until([&] { return checksum_dialog(p) != nullptr; }, 5000));
    app::ChecksumDialog* d = checksum_dialog(p);
    EXPECT_FALSE(p.idle());
    EXPECT_TRUE(d->busy()->isVisible());
    EXPECT_TRUE(d->old_field()->text().isEmpty());
    // The window thread goes on answering while the worker waits for the data.
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    ASSERT_TRUE(wait_until([&] { return answered; }));

    std::thread writer = write_to_fifo(fifo, "ab");
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    writer.join();
    pump();
    ASSERT_EQ(checksum_dialog(p), d) << "the sums fill the dialog that is open";
    EXPECT_EQ(d->old_field()->text(), QStringLiteral("2912"));
    EXPECT_EQ(d->new_field()->text(), QStringLiteral("4537"));
    EXPECT_FALSE(d->busy()->isVisible());
    d->okay()->click();
}

TEST(Checksum, ALargePairIsSummedAWindowAtATimeWithTheSameSums)
{
    // Past a megabyte together, two regular files are read a window at a time, each sum
    // on a thread of its own; the Old File here also ends in a hole of a sparse file.
    Sandbox box;
    std::string old_bytes(900 * 1024, '\0');
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < 600 * 1024; ++i) {
        x = x * 1103515245u + 12345u;
        old_bytes[i] = static_cast<char>(x >> 24);
    }
    std::string new_bytes = old_bytes.substr(0, 800 * 1024);
    new_bytes[4321] = static_cast<char>(new_bytes[4321] ^ 1);
    const std::string old_name = box.file("old", old_bytes.substr(0, 600 * 1024));
    ASSERT_EQ(::truncate(old_name.c_str(), static_cast<off_t>(old_bytes.size())), 0);
    const auto sum_of = [](const std::string& b) {
        return QString::fromStdString(engine::checksum_text(
            engine::checksum_reference(reinterpret_cast<const unsigned char*>(b.data()), b.size())));
    };
    Running p({old_name, box.file("new", new_bytes), "c"});
    ASSERT_TRUE(p.compare_and_wait());
    app::ChecksumDialog* d = checksum_dialog(p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->old_field()->text(), sum_of(old_bytes));
    EXPECT_EQ(d->new_field()->text(), sum_of(new_bytes));
    EXPECT_EQ(p.window().status().message(), QStringLiteral("The sums differ"));
    d->okay()->click();
}

TEST(Checksum, OkayBeforeTheSumsStopsTheRun)
{
    Sandbox box;
    const std::string fifo = box.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Running p({fifo, box.file("new", "abc"), "c"});
    ASSERT_TRUE(p.choose(CommandId::compare));
    ASSERT_TRUE(wait_until([&] { return checksum_dialog(p) != nullptr; }, 5000));
    checksum_dialog(p)->okay()->click();
    ASSERT_TRUE(wait_until([&] { return p.idle(); }, 5000));
    pump();
    EXPECT_EQ(checksum_dialog(p), nullptr) << "nothing opens again";
}

// Two FIFOs that never end are summed as long as they go on, in the memory of a window;
// Okay on the busy dialog stops the run, and the worker lets them go.
TEST(Checksum, OkayStopsTheSumsOfFifosThatDoNotEnd)
{
    Sandbox box;
    const EndlessFifo old_fifo(box.path("old"));
    const EndlessFifo new_fifo(box.path("new"));
    BoxWatch boxes;
    Running p({old_fifo.name(), new_fifo.name(), "c"});
    ASSERT_TRUE(p.choose(CommandId::compare));
    ASSERT_TRUE(wait_until([&] { return checksum_dialog(p) != nullptr; }));
    // Well past what a load could have held in the time.
    ASSERT_TRUE(wait_until([&] { return std::min(old_fifo.written(), new_fifo.written()) > (256u << 20); }));
    app::ChecksumDialog* d = checksum_dialog(p);
    EXPECT_FALSE(p.idle());
    EXPECT_TRUE(d->busy()->isVisible());
    d->okay()->click();
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    pump();
    EXPECT_EQ(p.window().status().message(), QStringLiteral("Stopped"));
    EXPECT_EQ(boxes.count(), 0u);
    ASSERT_TRUE(p.choose(CommandId::exit));
    EXPECT_EQ(p.finish(), 0);
}

TEST(Checksum, AFileThatCannotBeOpenedOpensNoDialog)
{
    Sandbox box;
    BoxWatch boxes;
    Running p({box.path("missing"), box.file("new", "abc"), "c"});
    ASSERT_TRUE(p.compare_and_wait());
    QTest::qWait(200);
    EXPECT_EQ(checksum_dialog(p), nullptr);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0].second, "Old File Error");
}

} // namespace
} // namespace verodyne::test

namespace verodyne::test {
namespace {

TEST(Checksum, TheDialogIsShownOverTheWindowEveryTime)
{
    Sandbox box;
    const std::string same = box.file("same", "same\n");
    const std::string fifo = box.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Running p({same, same, "c"});
    app::MainWindow& w = p.window();
    w.showNormal();
    w.setGeometry(200, 150, 900, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Centred over the window, its frame included (as far as the platform tells it).
    const auto over_window = [&](const QRect& r) {
        const QPoint d = r.center() - w.frameGeometry().center();
        return std::abs(d.x()) <= 12 && std::abs(d.y()) <= 12;
    };
    for (int i = 0; i < 3; ++i) {
        // Sums at once: the dialog is filled before it is shown.
        ASSERT_TRUE(p.choose(CommandId::compare));
        ASSERT_TRUE(wait_until([&] { return checksum_dialog(p) != nullptr && p.idle(); }));
        app::ChecksumDialog* d = checksum_dialog(p);
        EXPECT_TRUE(over_window(d->geometry())) << i;
        EXPECT_FALSE(d->busy()->isVisible());
        d->okay()->click();
        pump();
        // Busy first (a FIFO without a writer), then closed.
        app::ChecksumDialog* busy = nullptr;
        w.old_entry()->setText(QString::fromStdString(fifo));
        ASSERT_TRUE(p.choose(CommandId::compare));
        ASSERT_TRUE(wait_until([&] { return (busy = checksum_dialog(p)) != nullptr; }, 5000));
        EXPECT_TRUE(over_window(busy->geometry())) << i;
        busy->okay()->click();
        ASSERT_TRUE(wait_until([&] { return p.idle(); }));
        w.old_entry()->setText(QString::fromStdString(same));
    }
}

TEST(Checksum, ClosingTheBusyDialogGivesTheKeysBackToTheWindow)
{
    // Fast F5 and Escape in turn: each F5 opens the busy dialog (the Old File is a FIFO
    // that nobody writes), each Escape closes it and stops. The window is active after
    // every close, also when something else had taken the activation meanwhile (as a
    // window manager may, while it shows the window focused).
    Sandbox box;
    const std::string fifo = box.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Running p({fifo, box.file("new", "abc"), "c"});
    app::MainWindow& w = p.window();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QWidget elsewhere;
    elsewhere.setGeometry(0, 0, 50, 50);
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_F5);
        ASSERT_TRUE(wait_until([&] { return checksum_dialog(p) != nullptr; }, 5000)) << i;
        app::ChecksumDialog* d = checksum_dialog(p);
        if (i % 2 == 1) {
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere)) << i;
        }
        QTest::keyClick(d, Qt::Key_Escape);
        ASSERT_TRUE(wait_until([&] { return p.idle(); }, 5000)) << i;
        ASSERT_TRUE(wait_until([&] { return QApplication::activeWindow() == &w; }, 2000)) << i;
        elsewhere.hide();
    }
    // The keys work: F5 compares again.
    QTest::keyClick(QApplication::activeWindow(), Qt::Key_F5);
    EXPECT_TRUE(w.comparing());
    ASSERT_TRUE(p.choose(CommandId::stop));
}

} // namespace
} // namespace verodyne::test
