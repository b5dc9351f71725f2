// SPDX-License-Identifier: GPL-3.0-or-later
// The program's translations: counts read in English as they always have, one and many,
// through the plural forms of the English translation; the menus keep their mnemonics.
// Under LANGUAGE=de the window speaks German, its counts in place for one and for many.

#include "program.hpp"

#include "app/application.hpp"
#include "app/help/help.hpp"
#include "app/help/help_window.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/window/status_panel.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace verodyne::test {
namespace {

TEST(Translations, EnglishCountsReadAsBeforeForOneAndMany)
{
    const struct {
        const char* old_text;
        const char* new_text;
        const char* status;
    } cases[] = {
        {"a\nb\n", "a\nc\n", "1 change: 1 deleted, 1 inserted"},
        {"a\nb\nc\nd\n", "a\nB\nc\n", "2 changes: 2 deleted, 1 inserted"},
    };
    for (const auto& c : cases) {
        Sandbox box;
        Running p({box.file("old", c.old_text), box.file("new", c.new_text)});
        ASSERT_TRUE(p.choose(CommandId::side_by_side));
        ASSERT_TRUE(p.compare_and_wait());
        EXPECT_EQ(p.window().side_by_side_view()->changes_text().toStdString(), c.status);
    }
}

TEST(Translations, TheEnglishTranslationIsFoundFromTheBuildFolder)
{
    // English has no translation of its own beyond the plural forms: none is "found".
    const app::Translations english{QLocale(QLocale::English, QLocale::UnitedStates)};
    EXPECT_FALSE(english.found());
    Sandbox box;
    Running p({box.file("old", "a\n"), box.file("new", "b\n")});
    const QAction* exit = p.window().findChild<QAction*>(QStringLiteral("exit"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text().toStdString(), "E&xit");
}

// The key a menu text marks with '&' (lower case), or none.
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

// The texts of a menu's items (or the menu bar's menus) that share their key with an
// earlier one, through every submenu.
void clashes(const QList<QAction*>& actions, const QString& where, std::vector<std::string>& out)
{
    std::map<QChar, QString> taken;
    for (const QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QChar key = mnemonic(a->text());
        if (key.isNull()) {
            out.push_back((where + QStringLiteral(": no key for ") + a->text()).toStdString());
        } else if (const auto [it, fresh] = taken.emplace(key, a->text()); !fresh) {
            out.push_back((where + QStringLiteral(": ") + it->second + QStringLiteral(" and ") + a->text()).toStdString());
        }
        if (const QMenu* sub = a->menu())
            clashes(sub->actions(), where + QStringLiteral(" > ") + a->text(), out);
    }
}

// Run again in a process of its own under LANGUAGE=de, this test looks at the window as
// a German user starts it: the program's translation and Qt's, chosen by the locale.
TEST(Translations, UnderGermanTheWindowSpeaksGerman)
{
    if (qEnvironmentVariable("VERODYNE_TEST_LANGUAGE") != QLatin1String("de")) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("VERODYNE_TEST_LANGUAGE", "de", 1);
            ::execl("/proc/self/exe", "app_tests", "--gtest_filter=Translations.UnderGermanTheWindowSpeaksGerman",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run under LANGUAGE=de: status " << status;
        return;
    }
    ASSERT_EQ(qEnvironmentVariable("LANGUAGE"), QStringLiteral("de"));
    EXPECT_TRUE(app::Translations().found());

    {
        const Sandbox box;
        Running p({box.file("old", "a\n"), box.file("new", "b\n")});
        QStringList menus;
        for (const QAction* a : p.window().menuBar()->actions())
            menus << a->text();
        EXPECT_EQ(menus.join(QLatin1Char(' ')).toStdString(), "&Datei &Typ &Ansicht &Optionen &Hilfe");
        const QAction* exit = p.window().findChild<QAction*>(QStringLiteral("exit"));
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->text().toStdString(), "&Beenden");
        std::vector<std::string> clashing;
        clashes(p.window().menuBar()->actions(), QStringLiteral("menu bar"), clashing);
        EXPECT_TRUE(clashing.empty()) << clashing.front();
    }

    // The help pages that are translated are shown in German, the others in English.
    EXPECT_EQ(app::help::page_file(QStringLiteral("contents.html")), QStringLiteral(":/help/de/contents.html"));
    EXPECT_EQ(app::help::page_file(QStringLiteral("keys.html")), QStringLiteral(":/help/de/keys.html"));
    // Every page has its German copy now: a name without one stands for a page added in
    // English and not yet translated.
    EXPECT_EQ(app::help::page_file(QStringLiteral("not-translated.html")),
              QStringLiteral(":/help/not-translated.html"));
    app::help::show_help(app::HelpPanel::contents);
    ASSERT_NE(app::help::window(), nullptr);
    const QString shown = app::help::window()->findChild<QTextBrowser*>()->toHtml();
    EXPECT_TRUE(shown.contains(QStringLiteral("Das Fenster"))) << shown.toStdString();
    app::help::close_window();

    // The verdicts, for one and for many.
    const struct {
        const char* mode; // empty: Side by Side
        std::string old_bytes, new_bytes;
        const char* verdict;
    } cases[] = {
        {"a", "alpha\nbeta\ngamma\n", "alpha\ngamma\nomega\nepsilon\n", "1 gelöscht, 2 eingefügt"},
        {"h", "ab", "ac", "1 Zeile unterscheidet sich"},
        {"h", std::string(16, 'a') + std::string(16, 'b') + "c", std::string(16, 'a') + std::string(16, 'B'),
         "2 Zeilen unterscheiden sich"},
        {"", "a\nb\n", "a\nc\n", "1 Änderung: 1 gelöscht, 1 eingefügt"},
        {"", "a\nb\nc\nd\n", "a\nB\nc\n", "2 Änderungen: 2 gelöscht, 1 eingefügt"},
        {"a", "same\n", "same\n", "Die Dateien sind identisch"},
    };
    for (const auto& c : cases) {
        const bool side_by_side = *c.mode == '\0';
        const Sandbox fresh; // no mode kept from the case before
        std::vector<std::string> args{fresh.file("old", c.old_bytes), fresh.file("new", c.new_bytes)};
        if (!side_by_side)
            args.emplace_back(c.mode);
        Running p(args);
        if (side_by_side) {
            ASSERT_TRUE(p.choose(CommandId::side_by_side));
        }
        ASSERT_TRUE(p.compare_and_wait());
        const QString verdict =
            side_by_side ? p.window().side_by_side_view()->changes_text() : p.window().status().message();
        EXPECT_EQ(verdict.toStdString(), c.verdict) << c.mode << " " << c.old_bytes;
    }
}

} // namespace
} // namespace verodyne::test
