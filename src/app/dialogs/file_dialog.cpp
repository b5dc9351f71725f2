// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/file_dialog.hpp"

#include "app/help/help.hpp"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QShortcut>

#include <optional>

namespace verodyne::app::file_dialog {

namespace {
// Asks for a file name and hands it to a callback. choose and choose_save share open_dialog and
// differ only in the save flag. Each call notes its start for last_start. If set_next_file_name
// left a name, the callback runs before the call returns; otherwise the dialog opens and the
// callback runs later, from the event loop.
std::optional<QString> next_name;
QString started_on;

void open_dialog(QWidget* owner, const QString& title, HelpPanel help_panel, const QString& start,
                 std::function<void(const QString&)> chosen, bool save)
{
    started_on = start;
    if (next_name) {
        // Taken and cleared before the callback runs, so a callback that asks for another file
        // does not get the same answer again.
        const QString name = *next_name;
        next_name.reset();
        if (!name.isEmpty())
            chosen(name);
        return;
    }
    auto* dialog = new QFileDialog(owner, title);
    dialog->setObjectName(QStringLiteral("file_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The program's own dialog on every desktop, so that F1 reaches the program's help.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    dialog->setNameFilter(QCoreApplication::translate("verodyne::app::file_dialog", "All files (*)"));
    // Lists hidden and system files too. NoDot drops "." but keeps ".." for going up.
    dialog->setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDot);
    // "/a/b.txt" opens "/a" with "b.txt" selected. A file that does not exist yet takes the same
    // path, as a new name to save under does.
    const QFileInfo info(start);
    if (info.isDir()) {
        dialog->setDirectory(info.absoluteFilePath());
    } else {
        dialog->setDirectory(info.absolutePath());
        dialog->selectFile(info.fileName());
    }
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    QObject::connect(f1, &QShortcut::activated, dialog, [help_panel] { help::show_help(help_panel); });
    // The name is made absolute here. The connection, and the callback it holds, go away with the
    // dialog.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& name) { chosen(QFileInfo(name).absoluteFilePath()); });
    dialog->open();
}

} // namespace

void choose(QWidget* owner, const QString& title, HelpPanel help_panel, const QString& start,
            std::function<void(const QString&)> chosen)
{
    open_dialog(owner, title, help_panel, start, std::move(chosen), false);
}

void choose_save(QWidget* owner, const QString& title, HelpPanel help_panel, const QString& start,
                 std::function<void(const QString&)> chosen)
{
    open_dialog(owner, title, help_panel, start, std::move(chosen), true);
}

void set_next_file_name(const QString& name)
{
    next_name = name;
}

QString last_start()
{
    return started_on;
}

} // namespace verodyne::app::file_dialog
