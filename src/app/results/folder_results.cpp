// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/folder_results.hpp"

#include "app/window/phrase_text.hpp"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QMenu>
#include <QFontMetrics>
#include <QHeaderView>

#include <cstring>

namespace verodyne::app {

namespace {

using engine::EntryKind;
using engine::PairStatus;

// Besides the records of a comparison, apply() passes a default record with nothing but its status
// set. That works because the trouble case alone reads other fields, and apply() never chooses
// that status.
QString status_text(const engine::FolderRecord& r)
{
    switch (r.status) {
    case PairStatus::identical:
        return FolderResultsModel::tr("identical");
    case PairStatus::differ:
        return FolderResultsModel::tr("differ");
    case PairStatus::only_old:
        return FolderResultsModel::tr("only in Old");
    case PairStatus::only_new:
        return FolderResultsModel::tr("only in New");
    case PairStatus::types_differ:
        return FolderResultsModel::tr("different types");
    case PairStatus::special:
        return FolderResultsModel::tr("not compared (special file)");
    case PairStatus::trouble:
        return (r.error_new ? FolderResultsModel::tr("trouble in New: %1")
                            : FolderResultsModel::tr("trouble in Old: %1"))
            .arg(QString::fromLocal8Bit(engine::trouble_text(r, r.error)));
    }
    return {};
}

// An absent side gives an empty cell, so a missing file and an empty one ("0") look different. A
// folder shows a word in place of a number.
QString size_text(const engine::EntrySide& s)
{
    if (s.kind == EntryKind::none)
        return {};
    if (s.kind == EntryKind::folder)
        return FolderResultsModel::tr("folder");
    return count_text(s.size, EnglishCount::digits);
}

QString time_text(const engine::EntrySide& s)
{
    if (s.kind == EntryKind::none)
        return {};
    // Local time, in the same pattern that apply() writes after a copy and that the view measures
    // for the column's width; change all of them together.
    return QDateTime::fromSecsSinceEpoch(s.mtime_seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The item has no owner until appendRow() hands it to the model. Editing is off because a changed
// text would alter nothing on disk.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

FolderResultsModel::FolderResultsModel(QObject* parent) : QStandardItemModel(parent)
{
    setHorizontalHeaderLabels(
        {tr("Name"), tr("Status"), tr("Old Size"), tr("New Size"), tr("Old Modified"), tr("New Modified")});
}

// removeRows() deletes the items that folders_ points to, so both must be emptied together. The
// header labels stay, which QStandardItemModel::clear() would drop.
void FolderResultsModel::clear_records()
{
    removeRows(0, rowCount());
    folders_.clear();
    lines_.clear();
}

// Starts at the folder that holds a row which is not identical and climbs to the top level,
// turning each quiet folder into one that "holds differences". If a/b/c.txt differs, b and then a
// are marked; a later a/b/d.txt stops at b at once, so many differences in one folder cost one
// step each.
void FolderResultsModel::mark_above(QStandardItem* parent)
{
    for (QStandardItem* p = parent; p != nullptr; p = p->parent()) {
        // parent() is null for an item of the top level, so its status cell has to be fetched from
        // the model itself.
        QStandardItem* status = p->parent() != nullptr ? p->parent()->child(p->row(), status_column)
                                                       : item(p->row(), status_column);
        if (status == nullptr || !p->data(quiet_role).toBool())
            break; // marked already, with all above it
        p->setData(false, quiet_role);
        status->setText(tr("holds differences"));
        QFont bold = p->font();
        bold.setBold(true);
        p->setFont(bold);
    }
}

// Records may come in several batches, since folders_ keeps the chain of open folders between
// calls. A folder's record must come before those of its contents, or they find no parent.
void FolderResultsModel::append(const std::vector<engine::FolderRecord>& records)
{
    for (const engine::FolderRecord& r : records) {
        // The first space ends the status word; set_line() and entry_done() split the line there,
        // so the path itself may contain spaces.
        lines_.push_back(std::string(engine::status_word(r.status)) + " " + r.path);
        const std::string_view name = r.name();
        QList<QStandardItem*> row;
        QStandardItem* name_item = cell(QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())));
        // The path is kept as raw bytes beside the decoded name: a name that is not valid in the
        // local encoding would not survive the way to QString and back.
        name_item->setData(QByteArray(r.path.data(), static_cast<qsizetype>(r.path.size())), path_role);
        // True when both sides are regular files that were compared; file_pair_at() lets just
        // these rows be opened.
        name_item->setData(r.status == PairStatus::differ || r.status == PairStatus::identical
                               ? r.old_side.kind == EntryKind::regular && r.new_side.kind == EntryKind::regular
                               : false,
                           file_pair_role);
        const bool quiet = r.status == PairStatus::identical;
        name_item->setData(quiet, quiet_role);
        name_item->setData(static_cast<int>(r.old_side.kind), old_kind_role);
        name_item->setData(static_cast<int>(r.new_side.kind), new_kind_role);
        // The order of the cells must match the header labels and the column constants.
        row << name_item << cell(status_text(r)) << cell(size_text(r.old_side)) << cell(size_text(r.new_side))
            << cell(time_text(r.old_side)) << cell(time_text(r.new_side));
        // An entry of depth d hangs under folders_[d - 1]; depth 0, or a depth with no known
        // folder above it, goes to the top level. With folders_ holding a and b, depth 2 lands in
        // b and depth 3 at the top.
        QStandardItem* parent = r.depth > 0 && r.depth <= folders_.size() ? folders_[r.depth - 1] : nullptr;
        if (parent != nullptr)
            parent->appendRow(row);
        else
            appendRow(row);
        if (!quiet)
            mark_above(parent);
        // Cuts the chain back to this folder's level before adding it. With a, b, c open, a folder
        // x of depth 1 leaves a, x, so the next entry of depth 2 goes into x and not into b.
        if (r.folders() && r.status == PairStatus::identical) {
            folders_.resize(r.depth);
            folders_.push_back(name_item);
        }
    }
}

// Replaces the line of the first entry whose whole path matches, searching from the start; a path
// that is not found changes nothing.
void FolderResultsModel::set_line(const std::string& path, const char* status)
{
    for (std::string& line : lines_)
        if (const std::size_t space = line.find(' '); space != std::string::npos && line.compare(space + 1, std::string::npos, path) == 0) {
            line = std::string(status) + " " + path;
            return;
        }
}

// Brings a row and everything beneath it in line with an action already done, without reading the
// disk. False means that neither side has the entry any more; the row is then left for the caller
// to remove, as this function still needs it during its own loop.
bool FolderResultsModel::apply(QStandardItem* name_item, Done done)
{
    const auto kind_of = [name_item](int role) { return static_cast<EntryKind>(name_item->data(role).toInt()); };
    EntryKind old_kind = kind_of(old_kind_role);
    EntryKind new_kind = kind_of(new_kind_role);
    QStandardItem* parent = name_item->parent();
    const int row = name_item->row();
    const auto at = [&](int column) { return parent != nullptr ? parent->child(row, column) : item(row, column); };
    PairStatus status = PairStatus::identical;
    switch (done) {
    case Done::copied_to_new:
        // The target side takes over the source's kind, even none: when a folder is copied to New,
        // a child that was only in New ends with none on both sides and loses its row. The time
        // shown is that of this update, not one read from the file.
        new_kind = old_kind;
        at(new_size_column)->setText(at(old_size_column)->text());
        at(new_time_column)->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        break;
    case Done::copied_to_old:
        old_kind = new_kind;
        at(old_size_column)->setText(at(new_size_column)->text());
        at(old_time_column)->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        break;
    case Done::old_deleted:
        old_kind = EntryKind::none;
        at(old_size_column)->setText({});
        at(old_time_column)->setText({});
        // Holds if New still has the entry; if it has not, the test below returns before this
        // status is used.
        status = PairStatus::only_new;
        break;
    case Done::new_deleted:
        new_kind = EntryKind::none;
        at(new_size_column)->setText({});
        at(new_time_column)->setText({});
        status = PairStatus::only_old;
        break;
    }
    if (old_kind == EntryKind::none && new_kind == EntryKind::none)
        return false;
    name_item->setData(static_cast<int>(old_kind), old_kind_role);
    name_item->setData(static_cast<int>(new_kind), new_kind_role);
    engine::FolderRecord r;
    r.status = status;
    at(status_column)->setText(status_text(r));
    name_item->setData(status == PairStatus::identical, quiet_role);
    // Checking one kind is enough: the status is identical only after a copy, which has just made
    // both kinds equal.
    name_item->setData(status == PairStatus::identical && old_kind == EntryKind::regular, file_pair_role);
    set_line(name_item->data(path_role).toByteArray().toStdString(), engine::status_word(status));
    // Backwards, because removing row k shifts the rows after it, which have been handled by then.
    // Without children the loop does not run.
    for (int k = name_item->rowCount(); k-- > 0;)
        if (!apply(name_item->child(k, name_column), done))
            name_item->removeRow(k);
    return true;
}

void FolderResultsModel::entry_done(const QModelIndex& name, Done done)
{
    QStandardItem* name_item = itemFromIndex(name.siblingAtColumn(name_column));
    if (name_item == nullptr)
        return;
    if (!apply(name_item, done)) {
        // Copied out before removeRow() deletes the item it is read from.
        const std::string path = name_item->data(path_role).toByteArray().toStdString();
        std::erase_if(lines_, [&path](const std::string& line) {
            const std::size_t space = line.find(' ');
            return space != std::string::npos && line.compare(space + 1, std::string::npos, path) == 0;
        });
        removeRow(name_item->row(), name.parent());
    }
}

FolderResultsView::FolderResultsView(FolderResultsModel* model, QWidget* parent) : QTreeView(parent), model_(model)
{
    setObjectName(QStringLiteral("folder_results"));
    setAccessibleName(tr("Folders"));
    setModel(model);
    // Lets the view take one row's height for all instead of measuring each, which matters with
    // very many rows.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(FolderResultsModel::name_column, QHeaderView::Stretch);
    // The status and time columns as wide as their longest texts, taken from the font
    // rather than from the rows, which may be a million.
    const QFontMetrics fm(font());
    const int pad = fm.horizontalAdvance(QLatin1Char('M')) * 2;
    header()->resizeSection(FolderResultsModel::status_column,
                            fm.horizontalAdvance(FolderResultsModel::tr("holds differences")) + pad);
    for (const int c : {FolderResultsModel::old_time_column, FolderResultsModel::new_time_column})
        header()->resizeSection(c, fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + pad);
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        std::string path;
        if (file_pair_at(index, path))
            emit open_pair(path);
    });
}

// Any column of the row will do, as the data sits on the name cell. `path` is written only when
// the result is true.
bool FolderResultsView::file_pair_at(const QModelIndex& index, std::string& path) const
{
    if (!index.isValid())
        return false;
    const QModelIndex name = index.siblingAtColumn(FolderResultsModel::name_column);
    if (!name.data(FolderResultsModel::file_pair_role).toBool())
        return false;
    const QByteArray bytes = name.data(FolderResultsModel::path_role).toByteArray();
    path.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

// The menu belongs to the view and lasts until the next call, which deletes it; callers must not
// keep the pointer.
QMenu* FolderResultsView::entry_menu(const QModelIndex& index)
{
    delete menu_;
    const QModelIndex name = index.siblingAtColumn(FolderResultsModel::name_column);
    if (!name.isValid())
        return nullptr;
    const auto old_kind = static_cast<EntryKind>(name.data(FolderResultsModel::old_kind_role).toInt());
    const auto new_kind = static_cast<EntryKind>(name.data(FolderResultsModel::new_kind_role).toInt());
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("entry_menu"));
    // Each action needs the side it reads or removes: for an entry only in Old, Copy to New and
    // Move Old to Trash are enabled, the other two greyed.
    const struct {
        const char* text;
        const char* name;
        FolderResultsModel::Done done;
        bool can;
    } entries[] = {
        {QT_TR_NOOP("Copy to &New"), "copy_to_new", FolderResultsModel::Done::copied_to_new, old_kind != EntryKind::none},
        {QT_TR_NOOP("Copy to &Old"), "copy_to_old", FolderResultsModel::Done::copied_to_old, new_kind != EntryKind::none},
        {QT_TR_NOOP("Move Old to &Trash"), "trash_old", FolderResultsModel::Done::old_deleted, old_kind != EntryKind::none},
        {QT_TR_NOOP("Move New to T&rash"), "trash_new", FolderResultsModel::Done::new_deleted, new_kind != EntryKind::none},
    };
    for (const auto& e : entries) {
        QAction* a = menu_->addAction(tr(e.text));
        a->setObjectName(QString::fromLatin1(e.name));
        a->setEnabled(e.can);
        // The persistent index follows its row if others come or go while the menu is open, and
        // turns invalid if the row itself is removed; the action then does nothing. The view
        // merely emits the request.
        connect(a, &QAction::triggered, this, [this, name = QPersistentModelIndex(name), done = e.done] {
            if (name.isValid())
                emit entry_action(name, done);
        });
    }
    return menu_;
}

void FolderResultsView::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once, so the menu has to outlive this call, which menu_ sees to. A click
    // below the last row gives an invalid index and no menu.
    if (QMenu* menu = entry_menu(indexAt(event->pos())))
        menu->popup(event->globalPos());
}

// Sets the state of each row both ways, so the same walk hides and shows again. It goes into
// hidden folders too, keeping their children's state right for when the folder reappears.
void FolderResultsView::hide_quiet(const QModelIndex& parent, bool all)
{
    for (int row = 0; row < model_->rowCount(parent); ++row) {
        const QModelIndex index = model_->index(row, 0, parent);
        setRowHidden(row, parent, !all && index.data(FolderResultsModel::quiet_role).toBool());
        if (model_->hasChildren(index))
            hide_quiet(index, all);
    }
}

// The view keeps hidden rows as a state of its own that does not follow quiet_role: after rows are
// added or their status changes, this must be called again for the filter to fit.
void FolderResultsView::show_all(bool all)
{
    hide_quiet(QModelIndex(), all);
}

} // namespace verodyne::app
