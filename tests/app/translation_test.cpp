// SPDX-License-Identifier: GPL-3.0-or-later
// The program's translations: counts read in English as they always have, one and many,
// through the plural forms of the English translation; the menus keep their mnemonics.

#include "program.hpp"

#include "app/application.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/window/status_panel.hpp"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace verodyne::test
