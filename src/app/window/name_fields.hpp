// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two name fields offer beyond typing: file names dropped from a file manager
// (one on a field sets that field, two anywhere on the window set both, the first being
// the Old File), completion from the file system (names relative to the working folder
// too), and the last ten names compared in each field, kept in the profile under keys of
// their own.

#include <QObject>
#include <QStringList>

#include <functional>

class QFileSystemModel;
class QLineEdit;
class QMenu;
class QMimeData;
class QWidget;

namespace verodyne::app {

// The names used in one field, most recent first, at most `history_size`, each made
// absolute; read from and written to the profile (group VERODYNE, keys OLD_HISTORY and
// NEW_HISTORY).
inline constexpr int history_size = 10;
[[nodiscard]] QStringList read_history(bool old_file);
void write_history(bool old_file, const QStringList& names);

// `name` as an absolute name: a relative one is taken in the working folder ("./"
// parts dropped, ".." kept, as it may pass through a link).
[[nodiscard]] QString absolute_name(const QString& name);

class NameFields final : public QObject {
    Q_OBJECT
public:
    // `take(old_file, name)` puts a name into its field and makes it the current one.
    using Take = std::function<void(bool old_file, const QString& name)>;
    NameFields(QWidget& window, QLineEdit* old_entry, QLineEdit* new_entry, Take take);

    // A Compare used these names: each goes, made absolute, to the front of its field's
    // history, which is kept.
    void remember(const QString& old_name, const QString& new_name);
    [[nodiscard]] const QStringList& history(bool old_file) const noexcept
    {
        return old_file ? old_history_ : new_history_;
    }
    // The menu of names used that a field has open, or null.
    [[nodiscard]] QMenu* open_history() const noexcept { return menu_; }
    // Opens the menu of names used below `entry`.
    void offer_history(QLineEdit* entry);

signals:
    // Two files were dropped on the window together and are now both names.
    void both_dropped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QStringList dropped_files(const QMimeData* data) const;

    QWidget& window_;
    QLineEdit* old_entry_;
    QLineEdit* new_entry_;
    Take take_;
    QFileSystemModel* files_;
    QStringList old_history_;
    QStringList new_history_;
    QMenu* menu_ = nullptr;
};

} // namespace verodyne::app
