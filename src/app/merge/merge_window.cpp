// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/merge/merge_window.hpp"

#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/program.hpp"
#include "app/results/result_colours.hpp"
#include "app/results/text_codec.hpp"
#include "app/signal_exit.hpp"
#include "app/window/title_names.hpp"
#include "engine/file_save.hpp"
#include "engine/load.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QMetaObject>
#include <QStatusBar>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <climits>
#include <cstring>

namespace verodyne::app {

using Kind = engine::MergeRecord::Kind;

namespace {

QString to_text(const std::string& name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

std::string to_name(const QString& text)
{
    const QByteArray bytes = QFile::encodeName(text);
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// A conflict's tint: the deleted lines' colour; the other changes the inserted lines'.
QColor tint(Kind kind, Resolution resolution, MergeColumn column, const QPalette& palette)
{
    const bool middle = column == MergeColumn::result;
    switch (kind) {
    case Kind::same:
        return {};
    case Kind::mine:
        return column != MergeColumn::yours ? line_background(LineKind::inserted, palette) : QColor();
    case Kind::yours:
        return column != MergeColumn::mine ? line_background(LineKind::inserted, palette) : QColor();
    case Kind::both:
        return line_background(LineKind::inserted, palette);
    case Kind::conflict:
        if (resolution == Resolution::open)
            return line_background(LineKind::deleted, palette);
        if (middle)
            return line_background(LineKind::inserted, palette);
        return row_mark(palette);
    }
    return {};
}

// Draws a cell's tint under the selection, which is laid over it lightly: the current
// conflict still shows as a conflict.
class MergeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        const bool selected = (o.state & QStyle::State_Selected) != 0;
        o.state &= ~QStyle::State_Selected;
        // The base over the table's own selected row, drawn before the cell; the tints
        // are laid over it.
        painter->fillRect(o.rect, o.palette.color(QPalette::Base));
        QStyledItemDelegate::paint(painter, o, index);
        if (selected) {
            // A frame round the rows selected, and a light shade over them.
            const auto* view = qobject_cast<const QAbstractItemView*>(o.widget);
            const auto row_selected = [&](int row) {
                return view != nullptr && row >= 0 && row < index.model()->rowCount() &&
                       view->selectionModel()->isRowSelected(row, index.parent());
            };
            QColor h = o.palette.color(QPalette::Highlight);
            if (!row_selected(index.row() - 1))
                painter->fillRect(o.rect.left(), o.rect.top(), o.rect.width(), 1, h);
            if (!row_selected(index.row() + 1))
                painter->fillRect(o.rect.left(), o.rect.bottom(), o.rect.width(), 1, h);
            h.setAlpha(40);
            painter->fillRect(o.rect, h);
        }
    }
};

} // namespace

// --- the model ------------------------------------------------------------------------

MergeModel::MergeModel(QObject* parent) : QAbstractTableModel(parent) {}

void MergeModel::set_document(const MergeDocument* document)
{
    beginResetModel();
    document_ = document;
    endResetModel();
}

void MergeModel::set_older(bool on)
{
    older_ = on;
    if (document_ != nullptr && document_->rows() > 0)
        emit dataChanged(index(0, 2), index(rowCount() - 1, 3));
    emit headerDataChanged(Qt::Horizontal, 2, 3);
}

void MergeModel::record_changed(std::size_t i, bool rows_moved)
{
    if (rows_moved) {
        beginResetModel();
        endResetModel();
        return;
    }
    if (document_ == nullptr || document_->row_count(i) == 0)
        return;
    const auto first = static_cast<int>(document_->first_row(i));
    const auto last = static_cast<int>(document_->first_row(i) + document_->row_count(i) - 1);
    emit dataChanged(index(first, 0), index(last, columns - 1));
    // The result's line numbers after it moved.
    if (last + 1 < rowCount())
        emit dataChanged(index(last + 1, 2), index(rowCount() - 1, 2));
}

int MergeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || document_ == nullptr)
        return 0;
    return static_cast<int>(std::min<std::uint64_t>(document_->rows(), INT_MAX));
}

int MergeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant MergeModel::data(const QModelIndex& index, int role) const
{
    if (document_ == nullptr || !index.isValid())
        return {};
    const auto column = static_cast<MergeColumn>(index.column() / 2);
    const bool number = index.column() % 2 == 0;
    const MergeDocument::Row row = document_->row(static_cast<std::uint64_t>(index.row()), older_);
    const MergeDocument::Cell& cell = row.cells[static_cast<int>(column)];
    const engine::MergeRecord& record = document_->record(row.record);
    switch (role) {
    case Qt::DisplayRole:
        if (cell.kind == MergeDocument::Cell::Kind::open_conflict)
            return number ? QString() : tr("<conflict>");
        if (cell.kind != MergeDocument::Cell::Kind::line)
            return QString();
        return number ? QString::number(cell.number + 1) : decode_bytes(cell.text);
    case Qt::AccessibleTextRole: {
        static const char* const titles[] = {QT_TR_NOOP("Mine"), QT_TR_NOOP("Result"), QT_TR_NOOP("Yours")};
        const QString side = older_ && column == MergeColumn::result ? tr("Older") : tr(titles[index.column() / 2]);
        if (cell.kind == MergeDocument::Cell::Kind::open_conflict)
            return tr("%1: a conflict to resolve").arg(side);
        if (cell.kind != MergeDocument::Cell::Kind::line)
            return tr("%1: no line").arg(side);
        return tr("%1 line %2: %3").arg(side).arg(cell.number + 1).arg(decode_bytes(cell.text));
    }
    case Qt::BackgroundRole: {
        const QColor c = tint(record.kind, document_->resolution(row.record), column, QApplication::palette());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole:
        if (number || cell.kind == MergeDocument::Cell::Kind::open_conflict)
            return QApplication::palette().color(QPalette::PlaceholderText);
        return {};
    case Qt::TextAlignmentRole:
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant MergeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section % 2 == 0)
        return {};
    switch (static_cast<MergeColumn>(section / 2)) {
    case MergeColumn::mine:
        return tr("Mine");
    case MergeColumn::result:
        return older_ ? tr("Older") : tr("Result");
    case MergeColumn::yours:
        return tr("Yours");
    }
    return {};
}

// --- the window -----------------------------------------------------------------------

MergeWindow::MergeWindow(const std::array<std::string, 3>& names, const std::string& output)
    : names_(names), output_(output)
{
    setWindowIcon(program_icon());
    setObjectName(QStringLiteral("merge_window"));
    model_ = new MergeModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("merge_table"));
    table_->setAccessibleName(tr("Merge"));
    table_->setModel(model_);
    table_->setItemDelegate(new MergeDelegate(table_));
    table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(table_->font()).height() + 2);
    QHeaderView* header = table_->horizontalHeader();
    for (int k = 0; k < merge_columns; ++k) {
        header->setSectionResizeMode(2 * k, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(2 * k + 1, QHeaderView::Stretch);
    }
    setCentralWidget(table_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("merge_status"));
    statusBar()->addWidget(status_, 1);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    add_action(file, tr("&Save"), QStringLiteral("save"), QKeySequence::Save);
    add_action(file, tr("Save &As..."), QStringLiteral("save_as"), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    file->addSeparator();
    add_action(file, tr("&Close"), QStringLiteral("close"), QKeySequence(QStringLiteral("Ctrl+W")))
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(QStringLiteral("Ctrl+Q"))});
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    add_action(edit, tr("&Undo"), QStringLiteral("undo"), QKeySequence::Undo);
    add_action(edit, tr("&Redo"), QStringLiteral("redo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")))
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    QMenu* merge = menuBar()->addMenu(tr("&Merge"));
    add_action(merge, tr("&Next Conflict"), QStringLiteral("next_conflict"), QKeySequence(QStringLiteral("Ctrl+J")));
    add_action(merge, tr("&Previous Conflict"), QStringLiteral("previous_conflict"),
               QKeySequence(QStringLiteral("Ctrl+K")));
    merge->addSeparator();
    add_action(merge, tr("Take &Mine"), QStringLiteral("take_mine"), QKeySequence(QStringLiteral("Alt+Right")));
    add_action(merge, tr("Take &Yours"), QStringLiteral("take_yours"), QKeySequence(QStringLiteral("Alt+Left")));
    add_action(merge, tr("Take &Both"), QStringLiteral("take_both"), QKeySequence(QStringLiteral("Ctrl+Shift+B")));
    add_action(merge, tr("&Reopen Conflict"), QStringLiteral("reopen"), QKeySequence());
    QMenu* view = menuBar()->addMenu(tr("&View"));
    QAction* older = add_action(view, tr("Show &Older"), QStringLiteral("show_older"),
                                QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    older->setCheckable(true);

    connect(action(QStringLiteral("save")), &QAction::triggered, this, [this] { save(); });
    connect(action(QStringLiteral("save_as")), &QAction::triggered, this, &MergeWindow::save_as);
    connect(action(QStringLiteral("close")), &QAction::triggered, this, &QWidget::close);
    connect(action(QStringLiteral("undo")), &QAction::triggered, this, &MergeWindow::undo);
    connect(action(QStringLiteral("redo")), &QAction::triggered, this, &MergeWindow::redo);
    connect(action(QStringLiteral("next_conflict")), &QAction::triggered, this, [this] { go_to_conflict(true); });
    connect(action(QStringLiteral("previous_conflict")), &QAction::triggered, this,
            [this] { go_to_conflict(false); });
    connect(action(QStringLiteral("take_mine")), &QAction::triggered, this, [this] { take(Resolution::mine); });
    connect(action(QStringLiteral("take_yours")), &QAction::triggered, this, [this] { take(Resolution::yours); });
    connect(action(QStringLiteral("take_both")), &QAction::triggered, this, [this] { take(Resolution::both); });
    connect(action(QStringLiteral("reopen")), &QAction::triggered, this, [this] { take(Resolution::open); });
    connect(older, &QAction::toggled, this, [this](bool on) { model_->set_older(on); });
    show_title();
    status_->setText(tr("Merging\u2026"));
    apply_enabled();
}

MergeWindow::~MergeWindow()
{
    stop_.store(true);
}

QAction* MergeWindow::add_action(QMenu* menu, const QString& text, const QString& name, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    menu->addAction(a);
    actions_.push_back(a);
    return a;
}

QAction* MergeWindow::action(const QString& name) const
{
    for (QAction* a : actions_)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void MergeWindow::start()
{
    // The files are read and merged off the window thread, which goes on meanwhile.
    worker_ = std::jthread([this, names = names_](std::stop_token) {
        MergeProblem problem;
        std::shared_ptr<MergeDocument> document = MergeDocument::make(names, stop_, problem);
        if (stop_.load())
            return;
        QMetaObject::invokeMethod(
            this, [this, document, problem] { show_document(document, problem); }, Qt::QueuedConnection);
    });
}

void MergeWindow::show_document(std::shared_ptr<MergeDocument> document, const MergeProblem& problem)
{
    if (worker_.joinable())
        worker_.join();
    if (!document) {
        exit_status_ = 2;
        const QString name = to_text(names_[static_cast<int>(problem.side)]);
        QString text;
        switch (problem.kind) {
        case MergeProblem::Kind::unreadable:
            text = tr("%1 cannot be read: %2").arg(name, QString::fromLocal8Bit(engine::reason_text(problem.error_number)));
            break;
        case MergeProblem::Kind::binary:
            text = tr("Cannot merge binary files: %1").arg(name);
            break;
        case MergeProblem::Kind::no_memory:
            text = tr("Not enough memory to merge the files");
            break;
        case MergeProblem::Kind::stopped:
        case MergeProblem::Kind::none:
            text = tr("The merge was stopped");
            break;
        }
        status_->setText(text);
        message_box::show(this, QMessageBox::Critical, tr("Merge Error"), text, QMessageBox::Ok);
        emit ready();
        return;
    }
    document_ = std::move(document);
    model_->set_document(document_.get());
    apply_enabled();
    // The first conflict is the current one.
    if (const std::optional<std::size_t> first = document_->next_open_conflict(std::nullopt, true))
        select_record(*first);
    show_status();
    table_->setFocus(Qt::OtherFocusReason);
    emit ready();
}

std::optional<std::size_t> MergeWindow::current_record() const
{
    if (!document_)
        return std::nullopt;
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return document_->record_at(static_cast<std::uint64_t>(current.row()));
}

void MergeWindow::select_record(std::size_t record)
{
    const std::uint64_t first = document_->first_row(record);
    const std::uint64_t rows = std::max<std::uint64_t>(document_->row_count(record), 1);
    const QModelIndex top = model_->index(static_cast<int>(first), 1);
    const QModelIndex bottom = model_->index(static_cast<int>(first + rows - 1), MergeModel::columns - 1);
    table_->selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
    table_->selectionModel()->select(QItemSelection(top, bottom),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(top, QAbstractItemView::PositionAtCenter);
    show_status();
}

void MergeWindow::go_to_conflict(bool forward)
{
    if (!document_)
        return;
    const QModelIndex current = table_->currentIndex();
    const std::optional<std::uint64_t> row =
        current.isValid() ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(current.row())) : std::nullopt;
    if (const std::optional<std::size_t> next = document_->next_open_conflict(row, forward))
        select_record(*next);
}

void MergeWindow::take(Resolution how)
{
    const std::optional<std::size_t> record = current_record();
    if (!record || document_->record(*record).kind != Kind::conflict) {
        status_->setText(tr("The current row is not in a conflict: Ctrl+J goes to the next one"));
        return;
    }
    set_resolution(*record, how);
}

void MergeWindow::set_resolution(std::size_t record, Resolution how)
{
    const Resolution before = document_->resolution(record);
    if (before == how)
        return;
    model_->record_changed(record, document_->resolve(record, how));
    done_.push_back({record, before, how});
    undone_.clear();
    select_record(record);
    modified_ = true;
    show_title();
    show_status();
    apply_enabled();
}

void MergeWindow::undo()
{
    step_back_or_forward(done_, undone_, true);
}

void MergeWindow::redo()
{
    step_back_or_forward(undone_, done_, false);
}

void MergeWindow::step_back_or_forward(std::vector<Step>& from, std::vector<Step>& to, bool back)
{
    if (from.empty())
        return;
    const Step step = from.back();
    from.pop_back();
    model_->record_changed(step.record, document_->resolve(step.record, back ? step.before : step.after));
    to.push_back(step);
    select_record(step.record);
    modified_ = true;
    show_title();
    apply_enabled();
}

void MergeWindow::show_status()
{
    if (!document_)
        return;
    const std::size_t left = document_->conflicts_left();
    QString text = left == 0 ? tr("No conflicts left")
                             : tr("%Ln conflict(s) left", nullptr, static_cast<int>(std::min<std::size_t>(left, INT_MAX)));
    if (document_->conflicts() == 0)
        text = tr("Merged without a conflict");
    status_->setText(text);
}

void MergeWindow::show_title()
{
    const std::vector<std::string> shown = title_names(std::vector<std::string>(names_.begin(), names_.end()));
    setWindowTitle(tr("%1 + %2 (from %3)[*] \u2014 Verodyne").arg(to_text(shown[0]), to_text(shown[2]), to_text(shown[1])));
    setWindowModified(!saved_ || modified_);
}

void MergeWindow::apply_enabled()
{
    const bool shown = document_ != nullptr;
    for (QAction* a : actions_)
        if (a->objectName() != QLatin1String("close"))
            a->setEnabled(shown);
    if (shown) {
        action(QStringLiteral("undo"))->setEnabled(!done_.empty());
        action(QStringLiteral("redo"))->setEnabled(!undone_.empty());
    }
}

bool MergeWindow::save()
{
    if (!document_)
        return false;
    if (output_.empty()) {
        save_as();
        return false;
    }
    return save_to(output_);
}

void MergeWindow::save_as()
{
    if (!document_)
        return;
    // Proposes MINE's name: the file git mergetool merges into has it.
    file_dialog::choose_save(this, tr("Save Merge Result"), HelpPanel::file_save_as,
                             to_text(output_.empty() ? names_[0] : output_), [this](const QString& name) {
                                 if (save_to(to_name(name))) {
                                     output_ = to_name(name);
                                     if (close_after_save_)
                                         close();
                                 }
                                 close_after_save_ = false;
                             });
}

bool MergeWindow::save_to(const std::string& name)
{
    const std::size_t left = document_->conflicts_left();
    if (left > 0 && message_box::show(this, QMessageBox::Question, tr("Save"),
                                      tr("%Ln conflict(s) left. Save the result with the conflict markers?", nullptr,
                                         static_cast<int>(std::min<std::size_t>(left, INT_MAX))),
                                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    engine::MergeMarkers markers;
    for (int s = 0; s < engine::merge_sides; ++s)
        markers.labels[s] = names_[static_cast<std::size_t>(s)];
    const std::string text = document_->result_text(markers);
    std::string reason;
    if (!engine::save_through_temporary(
            name, [&text](int fd) { return engine::write_all(fd, text.data(), text.size()); }, reason)) {
        message_box::show(this, QMessageBox::Critical, tr("Save Error"),
                          tr("%1 cannot be written: %2").arg(to_text(name), QString::fromLocal8Bit(reason.c_str())),
                          QMessageBox::Ok);
        return false;
    }
    saved_ = true;
    modified_ = false;
    exit_status_ = left == 0 ? 0 : 1;
    show_title();
    status_->setText(left == 0 ? tr("The result is saved to %1").arg(to_text(name))
                               : tr("The result is saved to %1 with its conflicts left").arg(to_text(name)));
    return true;
}

void MergeWindow::closeEvent(QCloseEvent* event)
{
    if (document_ && (!saved_ || modified_)) {
        const QMessageBox::StandardButton answer =
            message_box::show(this, QMessageBox::Question, tr("Merge"),
                              saved_ ? tr("The result has changed since it was saved. Save it?")
                                     : tr("The result is not saved. Save it?"),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Save) {
            if (output_.empty()) {
                close_after_save_ = true;
                event->ignore();
                save_as();
                return;
            }
            if (!save_to(output_)) {
                event->ignore();
                return;
            }
        }
    }
    stop_.store(true);
    event->accept();
}

int run_merge_window(const std::vector<std::string>& names, const std::string& output)
{
    MergeWindow window({names.at(0), names.at(1), names.at(2)}, output);
    show_maximised(window);
    window.start();
    {
        const SignalExit on_signal;
        QApplication::exec();
    }
    return window.exit_status();
}

} // namespace verodyne::app
