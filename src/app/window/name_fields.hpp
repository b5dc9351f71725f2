#pragma once
// What the two name fields offer beyond typing: file names dropped from a file manager
// (one on a field sets that field, two anywhere on the window set both, the first being
// the Old File), completion from the file system, and the last ten names compared,
// kept in the profile under a key of their own.

#include <QObject>
#include <QStringList>

#include <functional>

class QFileSystemModel;
class QLineEdit;
class QMenu;
class QMimeData;
class QWidget;

namespace verodyne::app {

// The names used, most recent first, at most `history_size`; read from and written to
// the profile (group VERODYNE, key HISTORY).
inline constexpr int history_size = 10;
[[nodiscard]] QStringList read_history();
void write_history(const QStringList& names);

class NameFields final : public QObject {
    Q_OBJECT
public:
    // `take(old_file, name)` puts a name into its field and makes it the current one.
    using Take = std::function<void(bool old_file, const QString& name)>;
    NameFields(QWidget& window, QLineEdit* old_entry, QLineEdit* new_entry, Take take);

    // A Compare used these names: they go to the front of the history, which is kept.
    void remember(const QString& old_name, const QString& new_name);
    [[nodiscard]] const QStringList& history() const noexcept { return history_; }
    // The menu of names used that a field has open, or null.
    [[nodiscard]] QMenu* open_history() const noexcept { return menu_; }
    // Opens the menu of names used below `entry`.
    void offer_history(QLineEdit* entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QStringList dropped_files(const QMimeData* data) const;

    QWidget& window_;
    QLineEdit* old_entry_;
    QLineEdit* new_entry_;
    Take take_;
    QFileSystemModel* files_;
    QStringList history_;
    QMenu* menu_ = nullptr;
};

} // namespace verodyne::app
