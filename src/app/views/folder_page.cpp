// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/folder_page.hpp"

#include "app/results/folder_results.hpp"
#include "app/results/printouts.hpp"

#include <QCoreApplication>

namespace verodyne::app {

QWidget* FolderPage::widget() const
{
    return &view_;
}

void FolderPage::take_focus()
{
    view_.setFocus(Qt::OtherFocusReason);
}

void FolderPage::clear()
{
    model_.clear_records();
}

Printout FolderPage::printout(const PairNames&) const
{
    // The entries' lines are copied: the tree is small beside the files it names.
    return {model_.lines().size(),
            [lines = model_.lines(), folders = folders_](PrintOutput& out, TaskControl& control, Phrase&) {
                return print_folders(lines, folders.first, folders.second, out, control);
            }};
}

ResultBytes FolderPage::saved() const
{
    // One line an entry, as it prints.
    return {model_.lines().size(), [lines = model_.lines()](const ByteSink& sink, TaskControl& control, QString&) {
                std::string text;
                for (const std::string& line : lines)
                    text.append(line).push_back('\n');
                return !control.stopped() && sink(text);
            }};
}

LongWork FolderPage::find(const QString&, bool, bool, std::function<void(const QString&)> told)
{
    // The tree opens its folders to show an entry; Find goes through lists of lines.
    return {0, [told = std::move(told)](TaskControl&) -> TaskFinish {
                return [told] { told(QCoreApplication::translate("verodyne::app::ResultBrowser", "Not found")); };
            }};
}

ResultBytes FolderPage::selection() const
{
    return {0, [](const ByteSink&, TaskControl&, QString&) { return true; }};
}

} // namespace verodyne::app
