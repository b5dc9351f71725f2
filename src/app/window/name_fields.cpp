// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/name_fields.hpp"

#include "app/settings/profile.hpp"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStyle>
#include <QUrl>

namespace verodyne::app {

namespace {

QLatin1String history_key(bool old_file)
{
    return old_file ? QLatin1String("VERODYNE/OLD_HISTORY") : QLatin1String("VERODYNE/NEW_HISTORY");
}

// Completes names as the file system has them; a relative name is looked up in the
// working folder and completed as typed, relative.
class FileNameCompleter final : public QCompleter {
public:
    FileNameCompleter(QFileSystemModel* files, QObject* parent) : QCompleter(files, parent) {}

    QStringList splitPath(const QString& path) const override
    {
        return QCompleter::splitPath(path.isEmpty() || !QDir::isRelativePath(path) ? path : absolute_name(path));
    }

    QString pathFromIndex(const QModelIndex& index) const override
    {
        const QString full = QCompleter::pathFromIndex(index);
        const QString typed = completionPrefix();
        if (typed.isEmpty() || !QDir::isRelativePath(typed))
            return full;
        // The folder part as it was typed, the completed name behind it.
        return typed.left(typed.lastIndexOf(QLatin1Char('/')) + 1) + QFileInfo(full).fileName();
    }
};

} // namespace

QString absolute_name(const QString& name)
{
    if (name.isEmpty() || !QDir::isRelativePath(name))
        return name;
    QString full = QDir::currentPath() + QLatin1Char('/') + name;
    // "a/./b" and "a//b" are "a/b"; ".." stays.
    for (qsizetype before = -1; before != full.size();) {
        before = full.size();
        full.replace(QLatin1String("/./"), QLatin1String("/"));
        full.replace(QLatin1String("//"), QLatin1String("/"));
    }
    if (full.endsWith(QLatin1String("/.")))
        full.chop(1);
    return full;
}

QStringList read_history(bool old_file)
{
    QSettings store(profile_path(), QSettings::IniFormat);
    QStringList names;
    if (store.contains(history_key(old_file))) {
        names = store.value(history_key(old_file)).toStringList();
    } else {
        // A profile from before each field kept a list of its own has one list for both
        // fields: each field starts from its absolute names (a relative one meant a file
        // of whatever folder the program was started in).
        for (const QString& name : store.value(QLatin1String("VERODYNE/HISTORY")).toStringList())
            if (name.startsWith(QLatin1Char('/')))
                names << name;
    }
    names.removeAll(QString());
    names.removeDuplicates();
    return names.mid(0, history_size);
}

void write_history(bool old_file, const QStringList& names)
{
    QSettings store(profile_path(), QSettings::IniFormat);
    store.setValue(history_key(old_file), names);
}

NameFields::NameFields(QWidget& window, QLineEdit* old_entry, QLineEdit* new_entry, Take take)
    : QObject(&window), window_(window), old_entry_(old_entry), new_entry_(new_entry), take_(std::move(take)),
      files_(new QFileSystemModel(this)), old_history_(read_history(true)), new_history_(read_history(false))
{
    files_->setRootPath(QString());
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    for (QLineEdit* e : {old_entry_, new_entry_}) {
        auto* completer = new FileNameCompleter(files_, e);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        e->setCompleter(completer);
        // The folder of what is being typed is asked for at once, so that its names are
        // there (they are read in the background) by the next key.
        connect(e, &QLineEdit::textEdited, this, [this](const QString& text) {
            const QString folder = QFileInfo(absolute_name(text)).path();
            if (!text.isEmpty() && QFileInfo(folder).isDir())
                files_->index(folder);
        });
        e->installEventFilter(this);
        QAction* used = e->addAction(window.style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        used->setObjectName(QStringLiteral("history"));
        used->setToolTip(tr("Names used before (Down)"));
        // Its button shows the icon alone; the text is what a screen reader reads.
        used->setText(tr("Names used before"));
        connect(used, &QAction::triggered, this, [this, e] { offer_history(e); });
    }
}

void NameFields::remember(const QString& old_name, const QString& new_name)
{
    // What another program on the same profile stored meanwhile stays: the name is
    // added to the stored list, not this window's list written over it.
    // Names in the temporary folder (the copies git difftool hands over, gone once it
    // ends) are not kept.
    const QString temporary = QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/');
    for (const bool old_file : {true, false}) {
        const QString name = absolute_name(old_file ? old_name : new_name);
        if (name.isEmpty() || name.startsWith(temporary))
            continue;
        (old_file ? old_history_ : new_history_) = merge_history(history_key(old_file), {name}, history_size);
    }
}

void NameFields::offer_history(QLineEdit* entry)
{
    const bool old_file = entry == old_entry_;
    const QStringList& history = old_file ? old_history_ : new_history_;
    if (history.isEmpty() || !entry->isEnabled())
        return;
    delete menu_;
    menu_ = new QMenu(entry);
    menu_->setObjectName(QStringLiteral("history_menu"));
    for (const QString& name : history) {
        QAction* a = menu_->addAction(name);
        connect(a, &QAction::triggered, this, [this, old_file, name] { take_(old_file, name); });
    }
    connect(menu_, &QMenu::aboutToHide, this, [this, m = menu_] {
        if (menu_ == m) {
            menu_ = nullptr;
            m->deleteLater();
        }
    });
    menu_->popup(entry->mapToGlobal(entry->rect().bottomLeft()));
}

QStringList NameFields::dropped_files(const QMimeData* data) const
{
    QStringList names;
    if (data == nullptr || !data->hasUrls())
        return names;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        names << url.toLocalFile();
    }
    return names;
}

bool NameFields::eventFilter(QObject* watched, QEvent* event)
{
    auto* entry = qobject_cast<QLineEdit*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Down in a field offers the names used before, unless the completion list is open.
        if (entry != nullptr && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
            !(entry->completer() != nullptr && entry->completer()->popup()->isVisible())) {
            offer_history(entry);
            return true;
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (dropped_files(drag->mimeData()).isEmpty())
            return false; // text, for the field itself
        // Names are taken only while no comparison runs (the fields are enabled then).
        if (old_entry_->isEnabled())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList names = dropped_files(drop->mimeData());
        if (names.isEmpty())
            return false;
        if (!old_entry_->isEnabled()) {
            drop->ignore();
            return true;
        }
        if (names.size() >= 2) {
            take_(true, names[0]);
            take_(false, names[1]);
            drop->acceptProposedAction();
            emit both_dropped();
            return true;
        } else if (entry != nullptr) {
            take_(entry == old_entry_, names[0]);
        } else {
            // One file on the window, not on a field: the Old File while it has no name.
            take_(old_entry_->text().isEmpty(), names[0]);
        }
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

} // namespace verodyne::app
