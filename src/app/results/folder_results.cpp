// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/folder_results.hpp"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>

#include <cstring>

namespace verodyne::app {

namespace {

using engine::EntryKind;
using engine::PairStatus;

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

QString size_text(const engine::EntrySide& s)
{
    if (s.kind == EntryKind::none)
        return {};
    if (s.kind == EntryKind::folder)
        return FolderResultsModel::tr("folder");
    return QLocale::c().toString(static_cast<qulonglong>(s.size));
}

QString time_text(const engine::EntrySide& s)
{
    if (s.kind == EntryKind::none)
        return {};
    return QDateTime::fromSecsSinceEpoch(s.mtime_seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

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

void FolderResultsModel::clear_records()
{
    removeRows(0, rowCount());
    folders_.clear();
    lines_.clear();
}

void FolderResultsModel::mark_above(QStandardItem* parent)
{
    for (QStandardItem* p = parent; p != nullptr; p = p->parent()) {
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

void FolderResultsModel::append(const std::vector<engine::FolderRecord>& records)
{
    for (const engine::FolderRecord& r : records) {
        lines_.push_back(std::string(engine::status_word(r.status)) + " " + r.path);
        const std::string_view name = r.name();
        QList<QStandardItem*> row;
        QStandardItem* name_item = cell(QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())));
        name_item->setData(QByteArray(r.path.data(), static_cast<qsizetype>(r.path.size())), path_role);
        name_item->setData(r.status == PairStatus::differ || r.status == PairStatus::identical
                               ? r.old_side.kind == EntryKind::regular && r.new_side.kind == EntryKind::regular
                               : false,
                           file_pair_role);
        const bool quiet = r.status == PairStatus::identical;
        name_item->setData(quiet, quiet_role);
        row << name_item << cell(status_text(r)) << cell(size_text(r.old_side)) << cell(size_text(r.new_side))
            << cell(time_text(r.old_side)) << cell(time_text(r.new_side));
        QStandardItem* parent = r.depth > 0 && r.depth <= folders_.size() ? folders_[r.depth - 1] : nullptr;
        if (parent != nullptr)
            parent->appendRow(row);
        else
            appendRow(row);
        if (!quiet)
            mark_above(parent);
        if (r.folders() && r.status == PairStatus::identical) {
            folders_.resize(r.depth);
            folders_.push_back(name_item);
        }
    }
}

FolderResultsView::FolderResultsView(FolderResultsModel* model, QWidget* parent) : QTreeView(parent), model_(model)
{
    setObjectName(QStringLiteral("folder_results"));
    setModel(model);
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

void FolderResultsView::hide_quiet(const QModelIndex& parent, bool all)
{
    for (int row = 0; row < model_->rowCount(parent); ++row) {
        const QModelIndex index = model_->index(row, 0, parent);
        setRowHidden(row, parent, !all && index.data(FolderResultsModel::quiet_role).toBool());
        if (model_->hasChildren(index))
            hide_quiet(index, all);
    }
}

void FolderResultsView::show_all(bool all)
{
    hide_quiet(QModelIndex(), all);
}

} // namespace verodyne::app
