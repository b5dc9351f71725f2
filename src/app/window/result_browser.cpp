// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/result_browser.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/result_runs.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/results/text_results.hpp"
#include "app/window/find_bar.hpp"
#include "engine/hex_compare.hpp"
#include "engine/verdict.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTableView>

#include <algorithm>
#include <cstring>
#include <map>

namespace verodyne::app {

namespace {

// Only ASCII A to Z change, whatever the locale; bytes from 0x80 up pass through, so the parts of
// a multi-byte UTF-8 character are compared exactly.
char fold(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `needle` in `hay`, with ASCII letters of either case alike unless `match_case`.
bool contains_bytes(std::string_view hay, std::string_view needle, bool match_case) noexcept
{
    if (match_case)
        return hay.find(needle) != std::string_view::npos;
    if (needle.size() > hay.size())
        return false;
    // Tries each start that leaves room for the whole needle, so `hay[i + k]` stays in range: 5
    // bytes and a needle of 2 give the starts 0 to 3. An empty needle matches at once.
    for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && fold(hay[i + k]) == fold(needle[k]))
            ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}

bool is_ascii(std::string_view s) noexcept
{
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as less than 0x80.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The functions returned hold the model by reference, so the result must not outlive it. The
// second one reads row `i - 1` and may be asked only for rows from 1 on.
RunRows text_runs(const TextResultsModel& m)
{
    return {m.count(), [&m](std::size_t i) { return m.record(i).kind != engine::RecordKind::same; },
            [&m](std::size_t i) { return continues_text_run(m.record(i - 1), m.record(i)); }};
}

RunRows hex_runs(const HexResultsModel& m)
{
    // A row carries the run on only if its row number follows directly on the one before: rows
    // numbered 7, 8 and 12 make two runs, as 12 does not follow 8. Like the text form, this keeps
    // a reference to the model.
    return {m.count(), [&m](std::size_t i) { return engine::differing_bytes(m.row(i)) != 0; },
            [&m](std::size_t i) { return m.row_number(i) == m.row_number(i - 1) + 1; }};
}

} // namespace

std::string text_rows_text(const TextResultsModel& lines, std::size_t first, std::size_t last)
{
    std::string out;
    std::string room;
    // Both ends are inclusive, and a `last` beyond the list stops at its end. `room` is handed to
    // each call again, so a line is appended before the next one is asked for. The test for an
    // empty line keeps `size() - 1` from wrapping round.
    for (std::size_t i = first; i <= last && i < lines.count(); ++i) {
        const std::string_view line = lines.line(i, room);
        if (!line.empty())
            out.append(line.data(), line.size() - 1);
        out.push_back('\n');
    }
    return out;
}

std::string hex_rows_text(const HexResultsModel& rows, std::size_t first, std::size_t last)
{
    std::string out;
    for (std::size_t i = first; i <= last && i < rows.count(); ++i)
        engine::append_hex_print_lines(rows.row(i), out);
    return out;
}

ResultBrowser::ResultBrowser(QMainWindow& window, Lists lists, std::function<bool()> hex_shown,
                             std::function<bool()> side_by_side_shown)
    : QObject(&window), window_(window), lists_(lists), hex_shown_(std::move(hex_shown)),
      side_by_side_shown_(std::move(side_by_side_shown))
{
    // Both lists are set up once, whichever is shown later. The event filter is what brings their
    // Copy key to copy(); `hex_shown_` is called without a test elsewhere, so it must hold a
    // function.
    for (QAbstractItemView* t : {static_cast<QAbstractItemView*>(lists_.text_view),
                                 static_cast<QAbstractItemView*>(lists_.hex_view->table())}) {
        t->setSelectionMode(QAbstractItemView::ExtendedSelection);
        t->installEventFilter(this);
    }
}

FindBar& ResultBrowser::bar()
{
    if (find_bar_ == nullptr) {
        find_bar_ = new FindBar(&window_, [this](bool forward) { find(forward); });
        window_.addToolBar(Qt::BottomToolBarArea, find_bar_);
        // Closing the bar gives the keyboard back to whatever holds the results area at that
        // moment, not to what was shown when the bar was made.
        connect(find_bar_, &FindBar::closed, this, [this] {
            if (side_by_side())
                lists_.side_by_side->pane(lists_.side_by_side->selection_side())->setFocus(Qt::OtherFocusReason);
            else
                shown_table()->setFocus(Qt::OtherFocusReason);
        });
    }
    return *find_bar_;
}

bool ResultBrowser::side_by_side() const
{
    // An empty `side_by_side_shown_`, the constructor's default, is tested before the call, since
    // calling an empty std::function throws. Either that or a null view means the lists are in
    // use.
    return lists_.side_by_side != nullptr && side_by_side_shown_ && side_by_side_shown_();
}

QAbstractItemView* ResultBrowser::shown_table() const
{
    return hex_shown_() ? static_cast<QAbstractItemView*>(lists_.hex_view->table())
                        : static_cast<QAbstractItemView*>(lists_.text_view);
}

std::optional<std::size_t> ResultBrowser::current_row() const
{
    const QModelIndex current = shown_table()->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return static_cast<std::size_t>(current.row());
}

// Makes `first` the current row and selects whole rows to `last`. Both must be rows of the shown
// list. Find and Next Change start from the current row, so after a run is selected they go on
// from its top.
void ResultBrowser::select_rows(std::size_t first, std::size_t last)
{
    QAbstractItemView* t = shown_table();
    QAbstractItemModel* m = t->model();
    const QModelIndex top = m->index(static_cast<int>(first), 0);
    const QModelIndex bottom = m->index(static_cast<int>(last), m->columnCount() - 1);
    // NoUpdate moves the current index without touching the selection; the next call then replaces
    // the selection in one step with the full range.
    t->selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
    t->selectionModel()->select(QItemSelection(top, bottom), QItemSelectionModel::ClearAndSelect);
    t->scrollTo(top, QAbstractItemView::PositionAtCenter);
}

void ResultBrowser::open_find()
{
    bar().open();
}

bool ResultBrowser::row_matches(std::size_t row, const QString& needle, const std::string& bytes,
                                bool match_case) const
{
    if (hex_shown_()) {
        const QAbstractItemModel* m = lists_.hex_model;
        const Qt::CaseSensitivity cs = match_case ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Each column's displayed text is searched by itself, so a needle that would span two
        // columns is not found.
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->data(m->index(static_cast<int>(row), c), Qt::DisplayRole).toString().contains(needle, cs))
                return true;
        return false;
    }
    const std::string_view line = lists_.text_model->line(row, line_);
    // Raw bytes are enough for an exact search or an ASCII needle, and spare making a QString for
    // each row. Ignoring the case of other letters, such as É and é, needs Qt's comparison of the
    // displayed text below.
    if (match_case || is_ascii(bytes))
        return contains_bytes(line, bytes, match_case);
    return lists_.text_model->data(lists_.text_model->index(static_cast<int>(row)), Qt::DisplayRole)
        .toString()
        .contains(needle, Qt::CaseInsensitive);
}

// Searches at most once round the list, starting beside the current row, and tells the bar how it
// went. Side by Side searches its own panes and supplies the message itself.
void ResultBrowser::find(bool forward)
{
    FindBar& find_bar = bar();
    const QString needle = find_bar.text();
    if (needle.isEmpty()) {
        find_bar.open();
        return;
    }
    if (!find_bar.isVisible())
        find_bar.show();
    if (side_by_side()) {
        const QByteArray text = needle.toUtf8();
        find_bar.set_result(lists_.side_by_side->find(std::string(text.constData(), static_cast<std::size_t>(text.size())),
                                                      find_bar.match_case(), forward));
        return;
    }
    const std::size_t n = hex_shown_() ? lists_.hex_model->count() : lists_.text_model->count();
    const QByteArray utf8 = needle.toUtf8();
    const std::string bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    const bool match_case = find_bar.match_case();
    const std::optional<std::size_t> current = current_row();
    // From the row after (or before) the current one, round to the current one itself.
    const std::size_t start = current ? *current : (forward ? n - 1 : 0);
    for (std::size_t k = 1; k <= n; ++k) {
        // With 5 rows and row 3 current, forward tries 4, 0, 1, 2, 3 and backward 2, 1, 0, 4, 3.
        // Adding `n` before subtracting keeps the unsigned value from going below zero.
        const std::size_t row = forward ? (start + k) % n : (start + n - k % n) % n;
        if (!row_matches(row, needle, bytes, match_case))
            continue;
        select_rows(row, row);
        // A match at or past the start in the direction of travel was reached by wrapping.
        // `went_round` is false when there is no current row, so `*current` below is read only
        // when it holds a value.
        const bool went_round = current && (forward ? row <= start : row >= start);
        find_bar.set_result(!went_round ? QString() : row == *current ? tr("Only this match") : tr("Went round"));
        return;
    }
    find_bar.set_result(tr("Not found"));
}

void ResultBrowser::go_to_change(bool forward)
{
    if (side_by_side()) {
        lists_.side_by_side->go_to_change(forward);
        return;
    }
    const bool hex = hex_shown_();
    const RunRows rows = hex ? hex_runs(*lists_.hex_model) : text_runs(*lists_.text_model);
    const std::optional<std::size_t> first = next_run(rows, current_row(), forward);
    if (!first)
        return;
    std::size_t last = *first;
    // Grows the run downward from its first row. The bound is tested first because the other two
    // read the model at `last + 1`. If rows 4 to 6 belong together and 7 is unchanged, 4 to 6 are
    // selected.
    while (last + 1 < rows.count && rows.is_change(last + 1) && rows.continues(last + 1))
        ++last;
    select_rows(*first, last);
}

void ResultBrowser::go_to()
{
    if (side_by_side())
        lists_.side_by_side->ask_line();
    else
        ask_offset();
}

// Does nothing unless the hex list is shown. The dialog is opened without waiting, so it lives on
// the heap, deletes itself when closed, and the answer arrives through the signal.
void ResultBrowser::ask_offset()
{
    if (!hex_shown_())
        return;
    auto* dialog = new QInputDialog(&window_);
    dialog->setObjectName(QStringLiteral("go_to_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Go To"));
    dialog->setLabelText(tr("Offset (hex):"));
    dialog->setInputMode(QInputDialog::TextInput);
    connect(dialog, &QInputDialog::textValueSelected, this, [this](const QString& text) {
        QString digits = text.trimmed();
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            digits = digits.mid(2);
        const QByteArray latin = digits.toLatin1();
        // The whole text must be hex digits: " 0x1F " is cut to "1F" and passes, "1G" does not, as
        // the span ends after one character. Characters outside Latin-1 become "?" and fail too. A
        // refused entry leaves the selection alone.
        const bool all_digits = !latin.isEmpty() && static_cast<std::size_t>(latin.size()) ==
                                                        std::strspn(latin.constData(), "0123456789abcdefABCDEF");
        if (const auto offset = hex_row_offset(latin.constData()); all_digits && offset)
            go_to_offset(*offset);
    });
    dialog->open();
}

void ResultBrowser::go_to_offset(std::uint64_t offset)
{
    // The row that holds the offset; else the first row after it; else the last row.
    const HexResultsModel& m = *lists_.hex_model;
    std::optional<std::size_t> after;
    std::uint64_t after_offset = 0;
    // Looks through all rows if need be and does not rely on their order. Offset 37 is held by row
    // number 2, which starts at 32. `at <= offset` comes before the subtraction, which would
    // otherwise wrap.
    for (std::size_t i = 0; i < m.count(); ++i) {
        const std::uint64_t at = m.row_number(i) * 16;
        if (at <= offset && offset - at < 16) {
            select_rows(i, i);
            return;
        }
        if (at > offset && (!after || at < after_offset)) {
            after = i;
            after_offset = at;
        }
    }
    if (after)
        select_rows(*after, *after);
    else if (m.count() > 0)
        select_rows(m.count() - 1, m.count() - 1);
}

std::string ResultBrowser::selected_text() const
{
    if (side_by_side())
        return lists_.side_by_side->selected_text();
    QAbstractItemView* t = shown_table();
    // The selected rows from the selection's ranges: a whole list selected is one range,
    // however many rows it holds.
    std::map<int, int> ranges;
    // A selection may hold several ranges over the same rows, for instance one per block of cells.
    // Keyed by top row, they come out in list order, and for equal tops the longest is kept.
    for (const QItemSelectionRange& r : t->selectionModel()->selection()) {
        auto& bottom = ranges[r.top()];
        bottom = std::max(bottom, r.bottom());
    }
    std::string out;
    int next = 0;
    for (const auto& [top, bottom] : ranges) {
        // `next` is the first row not yet written, so overlapping ranges give each row once: 2 to
        // 5 and 4 to 8 are written as 2 to 5, then 6 to 8. A range already covered is skipped.
        const int from = std::max(top, next);
        if (from > bottom)
            continue;
        out += hex_shown_() ? hex_rows_text(*lists_.hex_model, static_cast<std::size_t>(from),
                                            static_cast<std::size_t>(bottom))
                            : text_rows_text(*lists_.text_model, static_cast<std::size_t>(from),
                                             static_cast<std::size_t>(bottom));
        next = bottom + 1;
    }
    return out;
}

void ResultBrowser::copy()
{
    const std::string text = selected_text();
    // With nothing selected the clipboard keeps what it had.
    if (!text.empty())
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool ResultBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Only the list now shown answers the key. Returning true keeps the event from the view, whose
    // own Copy would put just the current cell on the clipboard.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
        watched == shown_table()) {
        copy();
        return true;
    }
    return false;
}

} // namespace verodyne::app
