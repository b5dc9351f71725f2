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

bool FolderPage::print(const PairNames&, Phrase& error) const
{
    return print_folders(model_, folders_.first, folders_.second, error);
}

void FolderPage::save(const QString& name, SaveTarget& target) const
{
    // One line an entry, as it prints.
    std::string text;
    for (const std::string& line : model_.lines())
        text.append(line).push_back('\n');
    target.write_text(name, text);
}

QString FolderPage::find(const QString&, bool, bool)
{
    // The tree opens its folders to show an entry; Find goes through lists of lines.
    return QCoreApplication::translate("verodyne::app::ResultBrowser", "Not found");
}

std::string FolderPage::selected_text() const
{
    return {};
}

} // namespace verodyne::app
