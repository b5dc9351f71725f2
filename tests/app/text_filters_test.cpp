// SPDX-License-Identifier: GPL-3.0-or-later
// Options > Text Filters... through the real menu and dialog: expressions added, changed,
// turned off and removed, the ones that are none refused with the reason, the list kept
// in the profile; and the text that the filters match left out of the comparison of the
// list, Side by Side and the files of two folders.

#include "open_dialog.hpp"
#include "program.hpp"

#include "app/dialogs/text_filters_dialog.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/window/status_panel.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace verodyne::test {
namespace {

using Lines = std::vector<std::string>;

app::TextFiltersDialog* open_filters(Running& p)
{
    if (!p.choose(CommandId::text_filters))
        return nullptr;
    return open_dialog<app::TextFiltersDialog>(p.window(), "text_filters_dialog");
}

// Types an expression into the dialog's field and presses a button.
void type_and_press(app::TextFiltersDialog& d, const QString& expression, QPushButton* button)
{
    d.expression()->selectAll();
    d.expression()->del();
    QTest::keyClicks(d.expression(), expression);
    button->click();
}

// The list as "expression on" or "expression off" a line.
Lines listed(const app::TextFiltersDialog& d)
{
    Lines out;
    for (int i = 0; i < d.list()->count(); ++i)
        out.push_back(d.list()->item(i)->text().toStdString() +
                      (d.list()->item(i)->checkState() == Qt::Checked ? " on" : " off"));
    return out;
}

TEST(TextFilters, TheDialogRefusesWhatIsNoExpressionAndKeepsItsListInTheProfile)
{
    Sandbox box;
    {
        Running p;
        app::TextFiltersDialog* d = open_filters(p);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(listed(*d), Lines{});
        type_and_press(*d, QString(), d->add());
        EXPECT_EQ(d->problem()->text(), QStringLiteral("Type a regular expression first."));
        type_and_press(*d, QStringLiteral("x["), d->add());
        EXPECT_TRUE(d->problem()->text().startsWith(QStringLiteral("'x[' is not a regular expression: ")))
            << d->problem()->text().toStdString();
        EXPECT_GT(d->problem()->text().size(), 36) << "with the reason";
        EXPECT_EQ(listed(*d), Lines{});
        type_and_press(*d, QStringLiteral("[0-9]+"), d->add());
        EXPECT_EQ(d->problem()->text(), QString());
        type_and_press(*d, QStringLiteral("^#"), d->add());
        type_and_press(*d, QStringLiteral("tmp"), d->add());
        EXPECT_EQ(listed(*d), (Lines{"[0-9]+ on", "^# on", "tmp on"}));
        // Selecting one puts it in the field; Change takes only an expression.
        d->list()->setCurrentRow(0);
        EXPECT_EQ(d->expression()->text(), QStringLiteral("[0-9]+"));
        type_and_press(*d, QStringLiteral("(v"), d->change());
        EXPECT_TRUE(d->problem()->text().startsWith(QStringLiteral("'(v' is not a regular expression: ")));
        type_and_press(*d, QStringLiteral("v[0-9]+"), d->change());
        d->list()->item(1)->setCheckState(Qt::Unchecked);
        d->list()->setCurrentRow(2);
        d->remove()->click();
        EXPECT_EQ(listed(*d), (Lines{"v[0-9]+ on", "^# off"}));
        d->okay()->click();
        pump();
    }
    const QSettings stored(QString::fromStdString(box.profile()), QSettings::IniFormat);
    EXPECT_EQ(stored.value("VERODYNE/TEXT_FILTERS").toStringList(), (QStringList{"v[0-9]+", "^#"}));
    EXPECT_EQ(stored.value("VERODYNE/TEXT_FILTERS_ON").toStringList(), (QStringList{"true", "false"}));
    Running p;
    app::TextFiltersDialog* d = open_filters(p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(listed(*d), (Lines{"v[0-9]+ on", "^# off"})) << "after a restart";
    // Cancel leaves the list as it was.
    d->list()->setCurrentRow(0);
    d->remove()->click();
    d->cancel()->click();
    pump();
    d = open_filters(p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(listed(*d), (Lines{"v[0-9]+ on", "^# off"}));
    d->cancel()->click();
}

// Sets the filters through the dialog: each expression, on or off.
void set_filters(Running& p, const std::vector<std::pair<QString, bool>>& filters)
{
    app::TextFiltersDialog* d = open_filters(p);
    ASSERT_NE(d, nullptr);
    while (d->list()->count() > 0) {
        d->list()->setCurrentRow(0);
        d->remove()->click();
    }
    for (const auto& [expression, on] : filters) {
        type_and_press(*d, expression, d->add());
        if (!on)
            d->list()->item(d->list()->count() - 1)->setCheckState(Qt::Unchecked);
    }
    d->okay()->click();
    pump();
}

const std::string old_text = "v1 alpha\n# one\nsame\n";
const std::string new_text = "v22 alpha\n# two\nsame\n";

TEST(TextFilters, WhatTheyMatchIsLeftOutOfTheListSideBySideAndFolders)
{
    Sandbox box;
    const std::string o = box.file("old", old_text);
    const std::string n = box.file("new", new_text);
    Running p({o, n});
    const auto compared = [&] {
        p.choose(CommandId::refresh);
        EXPECT_TRUE(p.compare_and_wait());
        return p.lines();
    };
    EXPECT_EQ(compared(), (Lines{"Ins(#0000) v22 alpha ", "Ins(#0001) # two ", "Del(#0000) v1 alpha ", "Del(#0001) # one "}));
    set_filters(p, {{"v[0-9]+", true}, {"^#.*", false}});
    EXPECT_EQ(p.window().status().message(),
              QStringLiteral("The results shown were made with other options: press F5 to compare again."));
    EXPECT_EQ(compared(), (Lines{"Ins(#0001) # two ", "Del(#0001) # one "})) << "the lines as they are in the files";
    set_filters(p, {{"v[0-9]+", true}, {"^#.*", true}});
    EXPECT_EQ(compared(), Lines{});
    set_filters(p, {{"v[0-9]+", false}, {"^#.*", true}});
    EXPECT_EQ(compared(), (Lines{"Ins(#0000) v22 alpha ", "Del(#0000) v1 alpha "}));

    // Side by Side: the rows pair the lines as the filters judge them, shown as they are.
    ASSERT_TRUE(p.choose(CommandId::side_by_side));
    ASSERT_TRUE(p.compare_and_wait());
    app::SideBySideView& v = *p.window().side_by_side_view();
    ASSERT_EQ(v.rows(), 3u);
    using O = engine::FileSide;
    EXPECT_EQ(v.tint(O::old_file, 0), app::RowTint::deleted);
    EXPECT_EQ(v.tint(O::old_file, 1), app::RowTint::none);
    EXPECT_EQ(v.line_text(O::old_file, 1), QStringLiteral("# one"));
    EXPECT_EQ(v.line_text(O::new_file, 1), QStringLiteral("# two"));
    EXPECT_EQ(v.tint(O::old_file, 2), app::RowTint::none);
    ASSERT_TRUE(p.choose(CommandId::result_list));

    // Two folders: a pair that differs only in what the filters match is identical.
    for (const char* side : {"old-folder", "new-folder"}) {
        std::filesystem::create_directories(box.path(side));
        box.file(std::string(side) + "/notes", side[0] == 'o' ? old_text : new_text);
    }
    Running folders({box.path("old-folder"), box.path("new-folder")});
    ASSERT_TRUE(folders.compare_and_wait());
    EXPECT_NE(folders.window().status().message(), QStringLiteral("The folders are identical"));
    EXPECT_EQ(folders.window().exit_status(), 1);
    set_filters(folders, {{"v[0-9]+", true}, {"^#.*", true}});
    ASSERT_TRUE(folders.compare_and_wait());
    EXPECT_EQ(folders.window().status().message(), QStringLiteral("The folders are identical"));
    EXPECT_EQ(folders.window().exit_status(), 0);
}

} // namespace
} // namespace verodyne::test
