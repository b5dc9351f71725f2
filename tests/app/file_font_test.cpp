// SPDX-License-Identifier: GPL-3.0-or-later
// The Old and New file dialogs and the font dialog, opened from their menu items: where
// a file dialog starts, what OK and Cancel do to the names, F1 in them; the font string
// that is kept, the view it reaches, and the font at the next start.

#include "open_dialog.hpp"
#include "program.hpp"

#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/font_choice.hpp"
#include "app/help/help.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/text_results.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace verodyne::test {
namespace {

namespace file_dialog = app::file_dialog;

// Works the file dialogs and the font dialog from the menu in two ways. Some tests set the answer
// first, a file name, a font or a cancel, then choose the command and read last_start to learn
// where the dialog began. The others set no answer, so the command opens the real Qt dialog, which
// they find by object name and work with keys and calls. The answer is set anew before each
// command that needs one. Help requests are read from a shared list whose last entry is the
// newest, and the font tests follow a font from its kept string to the view and the next start.
std::optional<app::HelpPanel> last_request()
{
    // An empty list has no last element to take, so no request at all is told apart from a request
    // for some panel.
    if (app::help::requested().empty())
        return std::nullopt;
    return app::help::requested().back();
}

TEST(FileDialogs, OkayTakesTheNameAndCancelChangesNothing)
{
    Sandbox box;
    const std::string a = box.file("a.txt", "a\n");
    const std::string b = box.file("b.txt", "b\n");
    Running p({"typed-old", "typed-new"});
    app::MainWindow& w = p.window();
    const struct {
        CommandId command;
        QLineEdit* entry;
        // The name is held by reference, so the same row shows it before and after the dialog.
        const app::FileName& name;
        std::string chosen;
    } cases[] = {{CommandId::old_file, w.old_entry(), w.old_name(), a},
                 {CommandId::new_file, w.new_entry(), w.new_name(), b}};
    for (const auto& c : cases) {
        // A copy, because c.name changes along with the program.
        const std::string before = c.name.typed;
        file_dialog::set_next_file_name(QString()); // Cancel
        ASSERT_TRUE(p.choose(c.command));
        EXPECT_EQ(c.name.typed, before);
        EXPECT_EQ(c.entry->text().toStdString(), before);
        file_dialog::set_next_file_name(QString::fromStdString(c.chosen));
        ASSERT_TRUE(p.choose(c.command));
        EXPECT_EQ(c.name.typed, c.chosen) << "taken over at once";
        EXPECT_EQ(c.entry->text().toStdString(), c.chosen);
    }
    // The names chosen are the ones compared.
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.lines(), (std::vector<std::string>{"Ins(#0000) b ", "Del(#0000) a "}));
}

TEST(FileDialogs, TheNextDialogStartsOnTheFileChosenLast)
{
    Sandbox box;
    const std::string chosen = box.file("chosen", "x");
    const std::string sub = box.path("sub");
    // Only the folder is made. The file old-name need not exist for the dialog to start in its
    // folder.
    QDir().mkpath(QString::fromStdString(sub));
    Running p({sub + "/old-name", "no-folder-here/new-name"});
    // Before any choice: the folder of the field's name, else the working folder.
    file_dialog::set_next_file_name(QString());
    ASSERT_TRUE(p.choose(CommandId::old_file));
    EXPECT_EQ(file_dialog::last_start().toStdString(), sub);
    // The Old dialog was cancelled, so there is still no chosen file to start on. The New dialog
    // looks at its own field, whose folder does not exist, and falls back to the working folder.
    file_dialog::set_next_file_name(QString());
    ASSERT_TRUE(p.choose(CommandId::new_file));
    EXPECT_EQ(file_dialog::last_start(), QDir::currentPath());

    file_dialog::set_next_file_name(QString::fromStdString(chosen));
    ASSERT_TRUE(p.choose(CommandId::old_file));
    file_dialog::set_next_file_name(QString());
    ASSERT_TRUE(p.choose(CommandId::new_file));
    // The file was chosen for the old name and the start is read for the new one, so both dialogs
    // share one memory. It holds the full file name, not just the folder.
    EXPECT_EQ(file_dialog::last_start().toStdString(), chosen) << "whichever dialog chose it";
}

TEST(FileDialogs, TheRealDialogsTitlesStartHelpAndChoice)
{
    Sandbox box;
    const std::string chosen = box.file("picked.bin", "x");
    Running p({box.path("old-name"), ""});
    app::MainWindow& w = p.window();

    ASSERT_TRUE(p.choose(CommandId::old_file));
    auto* d = open_dialog<QFileDialog>(w, "file_dialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Specify Old File"));
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
    // Both sides are made canonical, so a symbolic link in the Sandbox's path cannot make equal
    // folders look different.
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(QString::fromStdString(box.path(""))).canonicalPath());
    QTest::keyClick(d, Qt::Key_F1);
    EXPECT_EQ(last_request(), app::HelpPanel::old_file_dialog);
    // The name typed into the dialog's name field and taken with Return.
    auto* name_field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Qt's own file dialog gives its name field this object name. A native dialog has no such
    // child, so the test would stop here.
    ASSERT_NE(name_field, nullptr);
    // A bare name is resolved against the dialog's folder, which is why the full path is expected
    // below.
    name_field->setText(QStringLiteral("picked.bin"));
    QTest::keyClick(name_field, Qt::Key_Return);
    pump();
    EXPECT_EQ(open_dialog<QFileDialog>(w, "file_dialog"), nullptr);
    EXPECT_EQ(w.old_name().typed, chosen);
    EXPECT_EQ(w.old_entry()->text().toStdString(), chosen);

    // File > New... starts on the file just chosen; F1 asks for its own panel; Cancel
    // leaves the New File as it was.
    ASSERT_TRUE(p.choose(CommandId::new_file));
    d = open_dialog<QFileDialog>(w, "file_dialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Specify New File"));
    // The New field is empty, so this selection can only come from the file chosen in the Old
    // dialog.
    EXPECT_EQ(d->selectedFiles(), QStringList{QString::fromStdString(chosen)});
    QTest::keyClick(d, Qt::Key_F1);
    EXPECT_EQ(last_request(), app::HelpPanel::new_file_dialog);
    d->reject();
    pump();
    EXPECT_EQ(w.new_name().typed, "");
    EXPECT_EQ(w.new_entry()->text(), QString());
}

// The kept form is the size, a dot and the family. The size is cut to whole points and padded to
// two digits, so 9.5 points of Courier becomes 09.Courier and reads back as 9. Weight is not part
// of it, so a bold font comes back normal.
TEST(Fonts, TheKeptStringIsWholePointsAndTheFamily)
{
    // Sizes are set as fractions, since setPointSize could not express the 9.5 that shows the
    // truncation.
    const auto sized = [](const char* family, qreal points, bool bold = false) {
        QFont f(QString::fromLatin1(family));
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };
    const struct {
        QFont font;
        const char* kept;
    } cases[] = {
        {sized("System Monospaced", 12), "12.System Monospaced"},
        {sized("Courier", 9.5), "09.Courier"}, // truncated, two digits at least
        {sized("Courier", 7), "07.Courier"},
        {sized("Courier", 144), "144.Courier"},
        {sized("DejaVu Sans Mono", 10, true), "10.DejaVu Sans Mono"}, // the family only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::font_presentation(c.font).toStdString(), c.kept);
        const std::optional<QFont> back = app::font_from_presentation(QString::fromLatin1(c.kept));
        ASSERT_TRUE(back) << c.kept;
        EXPECT_EQ(back->family(), c.font.family());
        // The cast truncates just as the string does: 9.5 is compared as 9, not 10.
        EXPECT_EQ(back->pointSize(), static_cast<int>(c.font.pointSizeF()));
        EXPECT_FALSE(back->bold()) << "the family's normal face";
    }
    // Each of these lacks something: the first two have no dot, then come a missing family, a
    // missing size, a size that is not a number and a size of zero. They give no font at all
    // rather than a default one.
    for (const char* bad : {"", "Courier", "12.", ".Courier", "x1.Courier", "0.Courier"})
        EXPECT_FALSE(app::font_from_presentation(QString::fromLatin1(bad))) << bad;
}

TEST(Fonts, AChosenFontReachesTheCurrentViewOnlyAndComesBack)
{
    Sandbox box;
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPointSizeF(17.5);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPointSize(8);
    QString hex_family_at_start;
    {
        Running p;
        app::MainWindow& w = p.window();
        // Taken before any choice, so that a change of the text view's font can be shown to leave
        // the hex view alone.
        hex_family_at_start = w.hex_view()->font().family();
        const QFont text_start = w.text_view()->font();

        app::font_dialog::set_next_cancel();
        ASSERT_TRUE(p.choose(CommandId::fonts));
        EXPECT_EQ(app::font_dialog::last_start(), text_start) << "starts on the view's font";
        EXPECT_EQ(w.text_view()->font(), text_start) << "Cancel changes nothing";

        app::font_dialog::set_next_font(serif);
        ASSERT_TRUE(p.choose(CommandId::fonts));
        EXPECT_EQ(w.text_view()->font().family(), QStringLiteral("DejaVu Serif"));
        // The font was chosen at 17.5 points, and the view already shows the whole 17 that will be
        // kept, so it looks the same after a restart.
        EXPECT_EQ(w.text_view()->font().pointSize(), 17);
        EXPECT_EQ(w.hex_view()->font().family(), hex_family_at_start) << "the other view keeps its font";

        // In hex mode the container changes, and the list keeps its font.
        ASSERT_TRUE(p.choose(CommandId::hex));
        app::font_dialog::set_next_font(mono);
        ASSERT_TRUE(p.choose(CommandId::fonts));
        EXPECT_EQ(w.hex_view()->font().family(), QStringLiteral("DejaVu Sans Mono"));
        // The table is a separate widget inside the hex view, so its size is checked on its own.
        EXPECT_EQ(w.hex_view()->table()->font().pointSize(), 8) << "the table inside takes it";
        EXPECT_EQ(w.text_view()->font().family(), QStringLiteral("DejaVu Serif"));

        // In checksum mode it is the list's.
        ASSERT_TRUE(p.choose(CommandId::checksum));
        app::font_dialog::set_next_cancel();
        ASSERT_TRUE(p.choose(CommandId::fonts));
        // The hex view has the mono font by now, so starting on the serif one shows that checksum
        // mode uses the list's font.
        EXPECT_EQ(app::font_dialog::last_start().family(), QStringLiteral("DejaVu Serif"));
    }
    // The profile is read after the block has ended the program. Each view has its own key, and
    // the 8 points of the hex font are kept as 08.
    QSettings ini(QString::fromStdString(box.profile()), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("VERODYNE/TEXT_FONT")).toString(), QStringLiteral("17.DejaVu Serif"));
    EXPECT_EQ(ini.value(QStringLiteral("VERODYNE/HEX_FONT")).toString(), QStringLiteral("08.DejaVu Sans Mono"));
    EXPECT_EQ(box.stored_record().size(), 40u) << "the record stays as it is";
    // A second program in the same Sandbox has nothing but the profile to take these fonts from.
    Running p;
    EXPECT_EQ(p.window().text_view()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(p.window().text_view()->font().pointSize(), 17);
    EXPECT_EQ(p.window().hex_view()->font().family(), QStringLiteral("DejaVu Sans Mono"));
}

TEST(Fonts, TheRealDialogStartsOnTheViewsFontAndHasHelp)
{
    Sandbox box;
    Running p;
    ASSERT_TRUE(p.choose(CommandId::fonts));
    auto* d = open_dialog<QFontDialog>(p.window(), "font_dialog");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isModal());
    // Case is ignored because the dialog's font list may spell the family differently from the
    // view's font.
    EXPECT_EQ(d->currentFont().family().compare(p.window().text_view()->font().family(), Qt::CaseInsensitive), 0)
        << d->currentFont().family().toStdString();
    QTest::keyClick(d, Qt::Key_F1);
    EXPECT_EQ(last_request(), app::HelpPanel::fonts);
    QFont chosen = d->currentFont();
    // Only the size changes, on a copy of the dialog's font, so the 21 seen in the view afterwards
    // comes from accepting the dialog.
    chosen.setPointSize(21);
    d->setCurrentFont(chosen);
    static_cast<QDialog*>(d)->accept(); // as OK does
    pump();
    EXPECT_EQ(p.window().text_view()->font().pointSize(), 21);
}

} // namespace
} // namespace verodyne::test
