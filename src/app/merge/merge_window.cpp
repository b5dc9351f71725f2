// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/merge/merge_window.hpp"

#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/program.hpp"
#include "app/results/result_colours.hpp"
#include "app/results/text_codec.hpp"
#include "app/results/text_editing.hpp"
#include "app/signal_exit.hpp"
#include "app/window/title_names.hpp"
#include "engine/file_save.hpp"
#include "engine/load.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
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
#include <cstdlib>
#include <cstring>

namespace verodyne::app {

using Kind = engine::MergeRecord::Kind;

namespace {

// File names are held as bytes and Qt shows QString, so names pass through here for titles,
// messages and the proposed name of a save. to_name() is the way back, used on the name chosen in
// the dialog.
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
    // The middle is asked about for a conflict that is no longer open: only there do its lines get
    // the inserted colour, while MINE's and YOURS' cells get the row mark, so the columns the
    // lines came from stay recognisable as part of a conflict.
    const bool middle = column == MergeColumn::result;
    switch (kind) {
    case Kind::same:
        return {};
    case Kind::mine:
        // A change made in one file alone tints that file's column and the result, which has taken
        // it. The other file's column stays plain, as nothing was changed there.
        return column != MergeColumn::yours ? line_background(LineKind::inserted, palette) : QColor();
    case Kind::yours:
        return column != MergeColumn::mine ? line_background(LineKind::inserted, palette) : QColor();
    case Kind::both:
        return line_background(LineKind::inserted, palette);
    case Kind::conflict:
        // An open conflict has the deleted lines' colour in all three columns, so this test comes
        // before the one for the middle column.
        if (resolution == Resolution::open)
            return line_background(LineKind::deleted, palette);
        if (middle)
            return line_background(LineKind::inserted, palette);
        return row_mark(palette);
    }
    return {};
}

// The table's column of the result's text.
constexpr int result_text_column = 2 * static_cast<int>(MergeColumn::result) + 1;

// Draws a cell's tint under the selection, which is laid over it lightly: the current
// conflict still shows as a conflict. In the result's column, the text selected and the
// caret.
class MergeDelegate final : public QStyledItemDelegate {
public:
    MergeDelegate(const MergeWindow& window, QObject* parent) : QStyledItemDelegate(parent), window_(window) {}
    // Paints in layers, and the order matters: the base, the cell with its tint and text, the
    // frame and shade of selected rows, the selected text, and the caret last. The window does the
    // measuring, through selection_x() and caret_x(), from the same cell rectangle.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        const bool selected = (o.state & QStyle::State_Selected) != 0;
        // With the selected state left on, the style would draw its own highlight over the cell
        // and hide the tint. The state is kept in `selected` and drawn by hand below.
        o.state &= ~QStyle::State_Selected;
        // The base over the table's own selected row, drawn before the cell; the tints
        // are laid over it.
        painter->fillRect(o.rect, o.palette.color(QPalette::Base));
        QStyledItemDelegate::paint(painter, o, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(o.widget);
        if (selected) {
            // A frame round the rows selected, and a light shade over them.
            const auto row_selected = [&](int row) {
                // The row above the first and the row below the last count as not selected, so a
                // selection that reaches the end of the table still gets its frame closed there.
                return view != nullptr && row >= 0 && row < index.model()->rowCount() &&
                       view->selectionModel()->isRowSelected(row, index.parent());
            };
            QColor h = o.palette.color(QPalette::Highlight);
            // The top edge is drawn just where the row above is not selected, and the bottom edge
            // likewise. With rows 4 to 6 selected, row 4 gets the top line, row 6 the bottom one
            // and row 5 neither.
            if (!row_selected(index.row() - 1))
                painter->fillRect(o.rect.left(), o.rect.top(), o.rect.width(), 1, h);
            if (!row_selected(index.row() + 1))
                painter->fillRect(o.rect.left(), o.rect.bottom(), o.rect.width(), 1, h);
            // An alpha of 40 out of 255 lets roughly 84 percent of the tint through, enough to
            // tell an open conflict from a resolved one under the selection.
            h.setAlpha(40);
            painter->fillRect(o.rect, h);
        }
        // Text selection and caret belong to table column 3 (2 * 1 + 1). Until the merge is done
        // there is no document to measure them against.
        if (index.column() != result_text_column || window_.document() == nullptr)
            return;
        const auto row = static_cast<std::uint64_t>(index.row());
        const bool focused = view != nullptr && view->hasFocus();
        if (const auto chosen = window_.text_selection()) {
            const std::optional<std::pair<int, int>> span = window_.selection_x(row, o.rect);
            if (span) {
                QColor c = o.palette.color(QPalette::Highlight);
                c.setAlpha(focused ? 110 : 60);
                // The width is at least one pixel, so a line on which the selection covers no
                // character, such as a last line selected up to byte 0, still shows a mark.
                painter->fillRect(QRect(span->first, o.rect.top(), std::max(1, span->second - span->first),
                                        o.rect.height()),
                                  c);
            }
        }
        // The caret needs the table's focus, since only then do keys reach the text. The selection
        // is still drawn without focus, with a weaker shade.
        if (focused)
            if (const std::optional<int> x = window_.caret_x(row, o.rect))
                painter->fillRect(QRect(*x, o.rect.top() + 1, 2, o.rect.height() - 2),
                                  o.palette.color(QPalette::Text));
    }

private:
    const MergeWindow& window_;
};

} // namespace

// --- the model ------------------------------------------------------------------------

MergeModel::MergeModel(QObject* parent) : QAbstractTableModel(parent) {}

// The model keeps a plain pointer and does not own the document: the window's document_ must hold
// it for as long as the model shows it.
void MergeModel::set_document(const MergeDocument* document)
{
    beginResetModel();
    document_ = document;
    endResetModel();
}

// Only the middle pair of columns is told changed. The row count comes from rows(), which does not
// depend on this switch, so neither a reset nor a new selection is needed. The test for rows
// avoids asking for index -1.
void MergeModel::set_older(bool on)
{
    older_ = on;
    if (document_ != nullptr && document_->rows() > 0)
        emit dataChanged(index(0, 2), index(rowCount() - 1, 3));
    emit headerDataChanged(Qt::Horizontal, 2, 3);
}

// Called once the document has already made the change, so rowCount() here gives the new count and
// the old one is known from `change` alone.
void MergeModel::rows_changed(const MergeDocument::Change& change)
{
    if (document_ == nullptr || !change.done)
        return;
    // Qt counts rows with int and the document with 64 bits. The values are capped at INT_MAX
    // before the cast, which would otherwise turn a large count into a wrong or negative row.
    const auto first = static_cast<int>(std::min<std::uint64_t>(change.first_row, INT_MAX));
    const auto old_rows = static_cast<int>(std::min<std::uint64_t>(change.old_rows, INT_MAX));
    const auto new_rows = static_cast<int>(std::min<std::uint64_t>(change.new_rows, INT_MAX));
    // A reset also makes the table forget its current row and selection. Callers therefore set
    // these after this call: set_resolution() with select_record(), after_change() with
    // set_caret().
    if (new_rows != old_rows) {
        // Rows told inserted or removed one by one cost the table's header a walk over
        // every row; a reset costs it none.
        beginResetModel();
        endResetModel();
        return;
    }
    // The rows of the change, and the result's line numbers after it.
    if (rowCount() > first)
        emit dataChanged(index(first, 0), index(rowCount() - 1, columns - 1));
}

// A table has no rows under a cell, hence 0 for a valid parent. Rows beyond INT_MAX are not shown.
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
    // Table columns go in pairs, the line number and then the text. Column 4 gives 4 / 2 = 2,
    // YOURS, and is even, so a number; column 5 is YOURS' text.
    const auto column = static_cast<MergeColumn>(index.column() / 2);
    const bool number = index.column() % 2 == 0;
    // The whole row is fetched for one cell because the record, which decides the tint, comes with
    // it. older_ swaps only the middle cell's content.
    const MergeDocument::Row row = document_->row(static_cast<std::uint64_t>(index.row()), older_);
    const MergeDocument::Cell& cell = row.cells[static_cast<int>(column)];
    const engine::MergeRecord& record = document_->record(row.record);
    switch (role) {
    case Qt::DisplayRole:
        // The placeholder for an open conflict stands in the text column alone. A filler is empty
        // in both columns, which keeps the three files level without looking like an empty line
        // that has a number.
        if (cell.kind == MergeDocument::Cell::Kind::open_conflict)
            return number ? QString() : tr("<conflict>");
        if (cell.kind != MergeDocument::Cell::Kind::line)
            return QString();
        // Lines count from 0 in the document and from 1 on the screen.
        return number ? QString::number(cell.number + 1) : decode_bytes(cell.text);
    case Qt::AccessibleTextRole: {
        // QT_TR_NOOP only marks the words for the translators; the translation itself happens in
        // tr() at the time of the call. The order must follow MergeColumn, as column / 2 picks the
        // entry.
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
        // Lines that are the same in all files have an invalid colour. It is returned as an empty
        // QVariant, which leaves the cell on the base colour the delegate has filled in.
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
    // Even sections are the number columns and have no title.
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
    // The order in this constructor matters: the table needs its model before selectionModel() is
    // connected, and the actions must be added before action() can find them. No document exists
    // yet, so the window starts with a status text and nearly all actions off.
    model_ = new MergeModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("merge_table"));
    table_->setAccessibleName(tr("Merge"));
    table_->setModel(model_);
    // The delegate gets the window to ask for caret and selection, and the table as its parent,
    // which deletes it: setItemDelegate() does not take ownership.
    table_->setItemDelegate(new MergeDelegate(*this, table_));
    table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No cell editors are opened. Text is edited by the window itself through eventFilter(), on
    // the result as a whole, so that a selection can span lines.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Every row has the same fixed height, taken once from the font, so no row has to be measured
    // however long the files are.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(table_->font()).height() + 2);
    QHeaderView* header = table_->horizontalHeader();
    for (int k = 0; k < merge_columns; ++k) {
        // As wide as the longest number (fit_numbers()): measuring the column's cells would
        // read a thousand rows again at every edit.
        header->setSectionResizeMode(2 * k, QHeaderView::Fixed);
        header->setSectionResizeMode(2 * k + 1, QHeaderView::Stretch);
    }
    setCentralWidget(table_);
    // The result's text takes the keys and clicks in its column.
    table_->installEventFilter(this);
    // Two filters are needed because Qt sends keys to the table but mouse events to its viewport.
    // eventFilter() tells them apart by the object watched.
    table_->viewport()->installEventFilter(this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("merge_status"));
    statusBar()->addWidget(status_, 1);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    add_action(file, tr("&Save"), QStringLiteral("save"), QKeySequence::Save);
    add_action(file, tr("Save &As..."), QStringLiteral("save_as"), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    file->addSeparator();
    // setShortcuts() replaces the single key set by add_action(), which is why Ctrl+W is named
    // again in the list.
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

    // Actions are found again by their object names. A name here must match the one given to
    // add_action() above exactly, as action() returns null for an unknown one.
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
    // Reopen goes the same way as the three Take actions: opening is one more resolution, and so a
    // step that can be undone.
    connect(action(QStringLiteral("reopen")), &QAction::triggered, this, [this] { take(Resolution::open); });
    connect(older, &QAction::toggled, this, [this](bool on) { model_->set_older(on); });
    // The caret follows the current row when the table's keys move it.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // placing_caret_ is set while the window itself moves the current row. The caret is
        // already placed then, and running on would overwrite its byte and drop the selection.
        if (placing_caret_ || !document_ || !current.isValid())
            return;
        auto [place, record] = place_of_row(static_cast<std::uint64_t>(current.row()));
        // The caret's row already (a record without lines and the line after it share a
        // line: the record tells them apart).
        if (static_cast<std::uint64_t>(current.row()) == caret_row())
            return;
        // On a line of the result the caret keeps its byte as far as the line reaches.
        const std::uint64_t k = static_cast<std::uint64_t>(current.row()) - document_->first_row(record);
        // The test leaves out rows that show no line of the result, a filler or an open conflict.
        // For these the place given by place_of_row() stands. Moving from byte 12 to a line of 5
        // bytes puts the caret at byte 5.
        if (k < document_->result_line_count(record))
            place.byte = std::min(caret_.byte, document_->text(place.line).size());
        caret_ = place;
        caret_record_ = record;
        selection_from_.reset();
        table_->viewport()->update();
    });
    show_title();
    status_->setText(tr("Merging\u2026"));
    apply_enabled();
}

MergeWindow::~MergeWindow()
{
    // make() watches this flag. worker_ is a jthread and joins when destroyed, so without the flag
    // closing the window would wait for the whole merge to finish.
    stop_.store(true);
}

// The object name is the key by which action() finds the entry later, and actions_ is the list
// apply_enabled() goes through. An entry added to a menu in another way would be missed by both.
QAction* MergeWindow::add_action(QMenu* menu, const QString& text, const QString& name, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    // An empty key means no shortcut, as for Reopen Conflict.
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
        // The worker uses its own copy of the names and touches no widget. Of the window it reads
        // stop_ and uses the object as the target of the queued call.
        std::shared_ptr<MergeDocument> document = MergeDocument::make(names, stop_, problem);
        if (stop_.load())
            return;
        // The queued call runs show_document() on the window's thread, which alone may touch
        // widgets. The shared pointer lets the queued function hold the document until then.
        QMetaObject::invokeMethod(
            this, [this, document, problem] { show_document(document, problem); }, Qt::QueuedConnection);
    });
}

// Ends what start() began, on the window thread, with either a document or a problem. ready() is
// emitted in both cases.
void MergeWindow::show_document(std::shared_ptr<MergeDocument> document, const MergeProblem& problem)
{
    // The worker has posted this call as its last act, so the join has next to nothing to wait
    // for.
    if (worker_.joinable())
        worker_.join();
    if (!document) {
        // Exit status 2 stands for a merge that could not be made; save_to() sets 0 or 1 after a
        // result is written.
        exit_status_ = 2;
        // The side serves as index, so names_ must stay in the order MINE, OLDER, YOURS.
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
    // The steps build on each other: document_ owns what the model points at, fit_numbers() needs
    // the row count, and select_record() below needs the model to have rows.
    model_->set_document(document_.get());
    fit_numbers();
    apply_enabled();
    // The first conflict is the current one.
    if (const std::optional<std::size_t> first = document_->next_open_conflict(std::nullopt, true))
        select_record(*first);
    // select_record() shows the status too, but it is not reached when no conflict is open, and
    // the text would stay at the merging message.
    show_status();
    table_->setFocus(Qt::OtherFocusReason);
    emit ready();
}

// Goes by the table's current row, not by the caret's record. There is none before the merge is
// done or while the table has no current row.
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
    // At least one row is counted, so that the bottom index does not fall before the top one.
    const std::uint64_t rows = std::max<std::uint64_t>(document_->row_count(record), 1);
    const QModelIndex top = model_->index(static_cast<int>(first), 1);
    const QModelIndex bottom = model_->index(static_cast<int>(first + rows - 1), MergeModel::columns - 1);
    // The caret goes to the record's first line, unless it stands in the record already.
    const std::uint64_t at = caret_row();
    // With a record on rows 10 to 12, a caret on row 11 stays where it is and keeps its selection;
    // one on row 13 moves to row 10 and its selection is dropped.
    if (at < first || at >= first + rows) {
        const auto [place, in] = place_of_row(first);
        caret_ = place;
        caret_record_ = in;
        selection_from_.reset();
    }
    // The flag covers both calls below. The first moves the current index without touching the
    // selection, the second selects all rows of the record; together they make the record both
    // current and highlighted.
    placing_caret_ = true;
    table_->selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
    table_->selectionModel()->select(QItemSelection(top, bottom),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    placing_caret_ = false;
    table_->scrollTo(top, QAbstractItemView::PositionAtCenter);
    table_->viewport()->update();
    show_status();
}

void MergeWindow::go_to_conflict(bool forward)
{
    if (!document_)
        return;
    const QModelIndex current = table_->currentIndex();
    // Without a current row the document is asked without one, and gives the first open conflict
    // going forward or the last going back. When none is open nothing moves.
    const std::optional<std::uint64_t> row =
        current.isValid() ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(current.row())) : std::nullopt;
    if (const std::optional<std::size_t> next = document_->next_open_conflict(row, forward))
        select_record(*next);
}

void MergeWindow::take(Resolution how)
{
    const std::optional<std::size_t> record = current_record();
    // The record's kind is tested, not its resolution, so a conflict already resolved can be given
    // other lines or be opened again.
    if (!record || document_->record(*record).kind != Kind::conflict) {
        status_->setText(tr("The current row is not in a conflict: Ctrl+J goes to the next one"));
        return;
    }
    set_resolution(*record, how);
}

// Differs from after_change() in what is shown afterwards: the whole record is selected and
// centred, where an edit or an undo puts the caret at the place the step names.
void MergeWindow::set_resolution(std::size_t record, Resolution how)
{
    const MergeDocument::Change change = document_->resolve(record, how);
    if (!change.done)
        return;
    // The model must hear of the change before select_record() makes indexes, as the rows may have
    // moved and a reset would throw a selection made earlier away.
    model_->rows_changed(change);
    select_record(record);
    modified_ = true;
    show_title();
    show_status();
    apply_enabled();
}

void MergeWindow::undo()
{
    if (document_)
        after_change(document_->undo());
}

void MergeWindow::redo()
{
    if (document_)
        after_change(document_->redo());
}

void MergeWindow::fit_numbers()
{
    // The rows are at least as many as the lines of any column.
    int digits = 1;
    // Counts the decimal digits of the row count: 1234 goes to 123, 12 and 1, three divisions, so
    // 4 digits. Without a document the result is 1.
    for (std::uint64_t n = document_ ? document_->rows() : 0; n >= 10; n /= 10)
        ++digits;
    // Runs after every edit, undo and redo, but the columns are resized just when the count gains
    // or loses a digit, for example from 999 rows to 1000.
    if (digits == number_digits_)
        return;
    number_digits_ = digits;
    const QFontMetrics fm(table_->font());
    const int margin = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 4;
    // The number columns are sections 0, 2 and 4. Each gets the width of `digits` nines plus a
    // margin on both sides.
    for (int k = 0; k < merge_columns; ++k)
        table_->horizontalHeader()->resizeSection(2 * k, fm.horizontalAdvance(QString(digits, QLatin1Char('9'))) + margin);
}

// The common end of each edit, undo and redo. A change that was not done leaves everything alone,
// including modified_ and the text selection, so callers may pass one on without checking it.
void MergeWindow::after_change(const MergeDocument::Change& change)
{
    if (!change.done)
        return;
    model_->rows_changed(change);
    fit_numbers();
    // The old anchor is a place in the text before the change and may mean another place now, so
    // it goes before the caret is set.
    selection_from_.reset();
    set_caret(change.caret, change.record);
    // Undo and redo count as changes too: coming back by undo to the text last saved still leaves
    // the window marked as modified.
    modified_ = true;
    show_title();
    show_status();
    apply_enabled();
}

// --- the result as text ----------------------------------------------------------------

std::pair<engine::TextPlace, std::size_t> MergeWindow::place_of_row(std::uint64_t row) const noexcept
{
    const std::size_t i = document_->record_at(row);
    const std::uint64_t k = row - document_->first_row(i);
    const std::uint64_t first = document_->result_first_line(i);
    const std::uint64_t count = document_->result_line_count(i);
    if (k < count)
        return {{first + k, 0}, i};
    // A record without lines has no place of its own. Its place is the start of the line that
    // follows, which belongs to another record, so the record's number is returned with it to tell
    // the two apart.
    if (count == 0)
        return {{first, 0}, i};
    // A row past the record's lines in the result: the end of its last one.
    return {{first + count - 1, document_->text(first + count - 1).size()}, i};
}

// The reverse of place_of_row(): finds the row to show for the caret's line and record.
std::uint64_t MergeWindow::caret_row() const noexcept
{
    if (!document_ || document_->rows() == 0)
        return 0;
    const std::uint64_t line = caret_.line;
    const std::size_t hint = caret_record_;
    // The remembered record counts only if it has no lines and still stands at the caret's line.
    // Then the caret is shown on that record's first row and not on the line after it; in all
    // other cases the line alone decides.
    if (hint < document_->records() && document_->result_line_count(hint) == 0 &&
        document_->result_first_line(hint) == line)
        return document_->first_row(hint);
    // A caret after the last line has no record to look up, since record_of_line() needs a line
    // that exists. It is shown on the last row.
    if (line >= document_->result_lines())
        return document_->rows() - 1;
    const std::size_t i = document_->record_of_line(line);
    return document_->first_row(i) + (line - document_->result_first_line(i));
}

namespace {

// Where the text of a cell begins, as the style lays it out.
int text_left(const QWidget* table, const QRect& cell)
{
    // Caret, selection and clicks are all measured from this point. It has to agree with where the
    // delegate's text really starts, or a click would land beside the character it was aimed at.
    return cell.left() + table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
}

} // namespace

// Gives a position for one row alone, the caret's, and none while OLDER's lines stand in the
// middle column, as the caret belongs to the result.
std::optional<int> MergeWindow::caret_x(std::uint64_t row, const QRect& cell) const
{
    if (!document_ || model_->older() || row != caret_row())
        return std::nullopt;
    const QFontMetrics fm(table_->font());
    const std::string_view text = document_->text(caret_.line);
    // Bytes are decoded before they are measured, so the caret stands at the width of the
    // characters shown and not at a count of bytes. The byte is capped at the line's length.
    return text_left(table_, cell) + fm.horizontalAdvance(decode_bytes(text.substr(0, std::min(caret_.byte, text.size()))));
}

std::optional<std::pair<int, int>> MergeWindow::selection_x(std::uint64_t row, const QRect& cell) const
{
    const auto chosen = text_selection();
    if (!chosen || !document_ || model_->older())
        return std::nullopt;
    const std::size_t i = document_->record_at(row);
    const std::uint64_t k = row - document_->first_row(i);
    // Fillers and open conflicts hold no text of the result, so a selection that runs across them
    // leaves them unmarked.
    if (k >= document_->result_line_count(i))
        return std::nullopt;
    const std::uint64_t line = document_->result_first_line(i) + k;
    if (line < chosen->first.line || line > chosen->second.line)
        return std::nullopt;
    const std::string_view text = document_->text(line);
    const std::size_t from = line == chosen->first.line ? std::min(chosen->first.byte, text.size()) : 0;
    const std::size_t to = line == chosen->second.line ? std::min(chosen->second.byte, text.size()) : text.size();
    const QFontMetrics fm(table_->font());
    const int left = text_left(table_, cell);
    const int a = left + fm.horizontalAdvance(decode_bytes(text.substr(0, from)));
    int b = left + fm.horizontalAdvance(decode_bytes(text.substr(0, to)));
    if (line != chosen->second.line)
        b += fm.horizontalAdvance(QLatin1Char(' ')); // the line end, selected
    return std::pair{a, b};
}

std::size_t MergeWindow::byte_at(std::uint64_t line, int x, const QRect& cell) const
{
    const std::string_view text = document_->text(line);
    const QFontMetrics fm(table_->font());
    const int left = text_left(table_, cell);
    // The boundary between characters nearest x.
    std::size_t best = 0;
    // Example with characters 10 pixels wide, the text at 100 and x at 118: the distances for
    // bytes 0, 1, 2 and 3 are 18, 8, 2 and 12, so byte 2 is chosen and the walk stops at 3.
    int best_distance = std::abs(x - left);
    for (std::size_t at = 0; at < text.size();) {
        // Steps by whole characters, so the result does not fall inside one that takes several
        // bytes.
        at = text_edit::step(text, at, true);
        const int d = std::abs(x - (left + fm.horizontalAdvance(decode_bytes(text.substr(0, at)))));
        if (d < best_distance) {
            best = at;
            best_distance = d;
        } else if (d > best_distance) {
            // The boundaries move right, so once the distance grows it will not shrink again.
            // Stopping here spares measuring the rest of a long line.
            break;
        }
    }
    return best;
}

// The selection runs between a fixed end, selection_from_, and the caret, which moves. Either may
// come first in the text; the pair is returned in text order, as replace() takes it.
std::optional<std::pair<engine::TextPlace, engine::TextPlace>> MergeWindow::text_selection() const noexcept
{
    return text_edit::ordered(selection_from_, caret_);
}

// The one place that moves caret, current row and view together. Without a record, the record is
// found from the line; callers that know it pass it on, as a record without lines cannot be found
// that way.
void MergeWindow::set_caret(engine::TextPlace place, std::optional<std::size_t> record, bool extend)
{
    if (!document_)
        return;
    // When extending, the anchor is taken from the old caret before that is overwritten, and an
    // anchor already there is kept. Several Shift+Right in a row thus grow one selection from its
    // first start.
    if (!extend)
        selection_from_.reset();
    else if (!selection_from_)
        selection_from_ = caret_;
    caret_ = text_edit::valid(*document_, place);
    const std::uint64_t lines = document_->result_lines();
    // record_of_line() accepts existing lines only. A caret just after the last line is given to
    // the last record.
    caret_record_ = record.value_or(caret_.line < lines ? document_->record_of_line(caret_.line)
                                                         : document_->records() - 1);
    if (document_->rows() > 0) {
        const QModelIndex at = model_->index(static_cast<int>(std::min<std::uint64_t>(caret_row(), INT_MAX)),
                                             result_text_column);
        // Changing the current index fires currentChanged; the flag keeps that handler from
        // placing the caret a second time.
        placing_caret_ = true;
        table_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
        placing_caret_ = false;
        table_->scrollTo(at);
    }
    table_->viewport()->update();
}

// Typed and pasted text both come through here, and replace the selection if there is one. It does
// nothing while OLDER is shown, as the text edited would not be the text seen.
bool MergeWindow::type_text(std::string_view text)
{
    if (!document_ || model_->older() || text.empty())
        return false;
    const auto selected = text_selection();
    // The caret's record goes along so that text typed at an open conflict, which has no lines in
    // the result, becomes that conflict's lines and not those of the record next to it.
    const MergeDocument::Change change = selected ? document_->replace(selected->first, selected->second, text,
                                                                       caret_record_)
                                                  : document_->replace(caret_, caret_, text, caret_record_);
    after_change(change);
    return change.done;
}

bool MergeWindow::erase(bool forward)
{
    if (!document_ || model_->older())
        return false;
    // Starts as a change not done. With no selection and nothing to erase on that side, it stays
    // so and after_change() ignores it.
    MergeDocument::Change change;
    if (const auto selected = text_selection()) {
        change = document_->replace(selected->first, selected->second, {}, caret_record_);
    } else if (const std::optional<engine::TextPlace> other = text_edit::erased_to(*document_, caret_, forward)) {
        // replace() takes the earlier place first, so the caret is the start when erasing forward
        // and the end when erasing back.
        change = forward ? document_->replace(caret_, *other, {}, caret_record_)
                         : document_->replace(*other, caret_, {}, caret_record_);
    }
    after_change(change);
    return change.done;
}

bool MergeWindow::cut()
{
    const auto selected = text_selection();
    if (!document_ || model_->older() || !selected)
        return false;
    copy();
    // With a selection present erase() removes just that, so the direction given does not matter.
    return erase(false);
}

void MergeWindow::copy() const
{
    if (const auto selected = text_selection(); selected && document_) {
        const std::string text = text_edit::between(*document_, selected->first, selected->second);
        QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

// True means the key is used up and the table does not see it. False lets the table act on it, as
// it does for moves between rows, and the currentChanged handler then brings the caret along.
bool MergeWindow::key_press(QKeyEvent* event)
{
    if (!document_ || model_->older())
        return false;
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    if (event->matches(QKeySequence::Copy)) {
        // Without selected text the key is left to the table.
        if (!text_selection())
            return false;
        copy();
        return true;
    }
    // Shift is not among the modifiers left out, as it extends the selection. With Ctrl, Alt or
    // Meta held the arrows are not caret moves here: Alt+Left and Alt+Right are the Take actions.
    if (plain) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Left and Right can cross into another line, so the record is looked up anew. Home
            // and End stay on the line and keep the caret's record.
            set_caret(text_edit::moved(*document_, caret_, event->key() == Qt::Key_Right ? 1 : -1), std::nullopt,
                      extend);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            set_caret(text_edit::line_edge(*document_, caret_, event->key() == Qt::Key_End), caret_record_, extend);
            return true;
        default:
            break;
        }
    }
    const text_edit::KeyAction action = text_edit::edit_of_key(*event);
    switch (action.edit) {
    case text_edit::KeyEdit::none:
        return false;
    case text_edit::KeyEdit::undo:
        undo();
        break;
    case text_edit::KeyEdit::redo:
        redo();
        break;
    case text_edit::KeyEdit::cut:
        cut();
        break;
    case text_edit::KeyEdit::paste: {
        const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
        type_text(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        break;
    }
    case text_edit::KeyEdit::backspace:
        erase(false);
        break;
    case text_edit::KeyEdit::erase_forward:
        erase(true);
        break;
    case text_edit::KeyEdit::text:
        type_text(action.text);
        break;
    }
    // A key recognised as an edit is used up even when it changed nothing, such as Backspace at
    // the very start, so the table does not act on it as well.
    return true;
}

// Serves presses, drags (`moving`) and double clicks (`twice`). True means the event was used for
// the text and is kept from the table, whose own row selection would otherwise run too.
bool MergeWindow::mouse_press(QMouseEvent* event, bool moving, bool twice)
{
    if (!document_ || model_->older() || event->button() == Qt::RightButton)
        return false;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = table_->indexAt(at);
    // A press must fall on the result's text column, while a drag that began there may wander over
    // the other columns.
    if (!moving && (!index.isValid() || index.column() != result_text_column))
        return false;
    // A drag above or below the table is brought back to its edge row, and the row is looked up in
    // the result's column whatever x is. The unclamped x still chooses the byte, so a pointer far
    // left gives the line's start.
    const int y = std::clamp(at.y(), 0, std::max(0, table_->viewport()->height() - 1));
    const QModelIndex row_index = table_->indexAt(QPoint(table_->columnViewportPosition(result_text_column), y));
    if (!row_index.isValid())
        return moving;
    const QRect cell = table_->visualRect(row_index);
    auto [place, record] = place_of_row(static_cast<std::uint64_t>(row_index.row()));
    // x picks a byte just on rows that show a line of the result. On a filler or an open conflict
    // the place from place_of_row() is kept, as there is no text under the pointer to measure.
    if (place.line < document_->result_lines() && document_->result_first_line(record) <= place.line &&
        place.line < document_->result_first_line(record) + document_->result_line_count(record) &&
        static_cast<std::uint64_t>(row_index.row()) - document_->first_row(record) <
            document_->result_line_count(record))
        place.byte = byte_at(place.line, at.x(), cell);
    table_->setFocus(Qt::MouseFocusReason);
    if (twice && place.line < document_->result_lines()) {
        // A word, selected.
        const auto [begin, end] = text_edit::word_at(document_->text(place.line), place.byte);
        set_caret({place.line, begin}, record);
        set_caret({place.line, end}, record, true);
        return true;
    }
    set_caret(place, record, moving || (event->modifiers() & Qt::ShiftModifier) != 0);
    return true;
}

bool MergeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress)
        return key_press(static_cast<QKeyEvent*>(event));
    if (watched == table_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A drag begins only if the press was taken as one on the result's text. Moves and the
            // release that follow are kept from the table on the same condition, so it does not
            // see half of a click.
            dragging_ = mouse_press(static_cast<QMouseEvent*>(event), false, false);
            return dragging_;
        case QEvent::MouseButtonDblClick:
            return mouse_press(static_cast<QMouseEvent*>(event), false, true);
        case QEvent::MouseMove:
            // The button is checked as well as the flag, so a move without the left button held
            // does not go on selecting.
            if (dragging_ && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
                return mouse_press(static_cast<QMouseEvent*>(event), true, false);
            return false;
        case QEvent::MouseButtonRelease:
            if (dragging_) {
                dragging_ = false;
                return true;
            }
            return false;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MergeWindow::show_status()
{
    if (!document_)
        return;
    const std::size_t left = document_->conflicts_left();
    QString text = left == 0 ? tr("No conflicts left")
                             : tr("%Ln conflict(s) left", nullptr, static_cast<int>(std::min<std::size_t>(left, INT_MAX)));
    // Tells a merge that had no conflict from one whose conflicts are all resolved; both have none
    // left.
    if (document_->conflicts() == 0)
        text = tr("Merged without a conflict");
    status_->setText(text);
}

void MergeWindow::show_title()
{
    const std::vector<std::string> shown = title_names(std::vector<std::string>(names_.begin(), names_.end()));
    // The names are in the order MINE, OLDER, YOURS, so the title takes 0 and 2 and puts 1, the
    // file both came from, last. Qt shows the [*] as a mark while the window is modified.
    setWindowTitle(tr("%1 + %2 (from %3)[*] \u2014 Verodyne").arg(to_text(shown[0]), to_text(shown[2]), to_text(shown[1])));
    // A result not saved yet counts as modified even if nothing was touched, since the merge
    // itself exists only in the window.
    setWindowModified(!saved_ || modified_);
}

void MergeWindow::apply_enabled()
{
    const bool shown = document_ != nullptr;
    // Close stays on, so the window can be left while the files are merging or after the merge
    // failed.
    for (QAction* a : actions_)
        if (a->objectName() != QLatin1String("close"))
            a->setEnabled(shown);
    if (shown) {
        // Undo and Redo follow the history and override the general setting above, which is why
        // this comes after the loop and is called again after every step.
        action(QStringLiteral("undo"))->setEnabled(document_->can_undo());
        action(QStringLiteral("redo"))->setEnabled(document_->can_redo());
    }
}

bool MergeWindow::save()
{
    if (!document_)
        return false;
    if (output_.empty()) {
        save_as();
        // False, because the name is still to be chosen: the dialog reports it through the
        // function given to it, which does the saving.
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
                                     // The name becomes the output only after the write succeeded,
                                     // so a failed or refused save does not change where the next
                                     // Save goes.
                                     output_ = to_name(name);
                                     // Set by closeEvent() when it put the closing off for want of
                                     // a name. The save has just cleared the unsaved state, so
                                     // this second close goes through without asking again.
                                     if (close_after_save_)
                                         close();
                                 }
                                 close_after_save_ = false;
                             });
}

bool MergeWindow::save_to(const std::string& name)
{
    // Counted before the write and used for the question, the exit status and the message, so all
    // three speak of the same result. Anything but Yes leaves the file and the unsaved state as
    // they were.
    const std::size_t left = document_->conflicts_left();
    if (left > 0 && message_box::show(this, QMessageBox::Question, tr("Save"),
                                      tr("%Ln conflict(s) left. Save the result with the conflict markers?", nullptr,
                                         static_cast<int>(std::min<std::size_t>(left, INT_MAX))),
                                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    engine::MergeMarkers markers;
    // The sides' own file names become the labels of the conflict markers.
    for (int s = 0; s < engine::merge_sides; ++s)
        markers.labels[s] = names_[static_cast<std::size_t>(s)];
    // The whole result is built in memory first, and then written by the function passed below,
    // which gets the open file to write to.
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
    // Reached only after a write that succeeded: 0 when each conflict was resolved, 1 when some
    // went out with markers. A later save sets it again.
    exit_status_ = left == 0 ? 0 : 1;
    show_title();
    status_->setText(left == 0 ? tr("The result is saved to %1").arg(to_text(name))
                               : tr("The result is saved to %1 with its conflicts left").arg(to_text(name)));
    return true;
}

void MergeWindow::closeEvent(QCloseEvent* event)
{
    // Without a document there is nothing to lose, so a window still merging or showing an error
    // closes without a question.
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
                // The closing cannot wait for a name, so this event is refused and save_as()
                // closes the window once the result is written.
                event->ignore();
                save_as();
                return;
            }
            // A failed write, or No to saving with markers, keeps the window open so the result is
            // not lost.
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
    // at() throws std::out_of_range when fewer than three names are given. They are taken in the
    // order MINE, OLDER, YOURS.
    MergeWindow window({names.at(0), names.at(1), names.at(2)}, output);
    show_maximised(window);
    // The window is shown before the work starts, so it is there with its merging message while
    // large files are read.
    window.start();
    {
        // Lives in a scope of its own, so it covers the event loop and is gone before the exit
        // status is read.
        const SignalExit on_signal;
        QApplication::exec();
    }
    return window.exit_status();
}

} // namespace verodyne::app
