// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/row_pages.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/printouts.hpp"
#include "app/results/text_results.hpp"
#include "engine/find_text.hpp"
#include "engine/hex_compare.hpp"
#include "engine/verdict.hpp"

#include <QCoreApplication>
#include <QInputDialog>
#include <QItemSelectionModel>

#include <algorithm>
#include <cstring>
#include <map>

namespace verodyne::app {

namespace {

// Bytes are compared as unsigned: where char is signed, a byte from 0x80 up would be negative and
// pass for ASCII. An empty string counts as ASCII.
bool is_ascii(std::string_view s) noexcept
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Both ends are included, and a `last` past the end is cut off at the model's count, so a range
// wholly past it gives an empty string.
std::string text_rows_text(const TextResultsModel& lines, std::size_t first, std::size_t last)
{
    std::string out;
    std::string room;
    for (std::size_t i = first; i <= last && i < lines.count(); ++i) {
        const std::string_view line = lines.line(i, room);
        // The last byte of a line gives way to the '\n' put after it. The test keeps size() - 1
        // from wrapping round on an empty line, which comes out as a bare '\n'.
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

// --- rows of an item view -----------------------------------------------------------

std::optional<std::size_t> RowListPage::current_row() const
{
    // The current row is where find() and go_to_change() start from; none is current before the
    // user or select_rows() has set one.
    const QModelIndex current = table_.currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return static_cast<std::size_t>(current.row());
}

// Makes the rows `first` to `last` the whole selection, across all columns, with `first` as the
// current row. The next find() or go_to_change() therefore goes on from the top of what was
// selected here.
void RowListPage::select_rows(std::size_t first, std::size_t last)
{
    QAbstractItemModel* m = table_.model();
    const QModelIndex top = m->index(static_cast<int>(first), 0);
    const QModelIndex bottom = m->index(static_cast<int>(last), m->columnCount() - 1);
    // NoUpdate moves the current row without touching the selection, which the next call then
    // replaces in one step.
    table_.selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
    table_.selectionModel()->select(QItemSelection(top, bottom), QItemSelectionModel::ClearAndSelect);
    table_.scrollTo(top, QAbstractItemView::PositionAtCenter);
}

// Builds the search as a task in two parts: the loop only tests rows and notes the first hit, and
// the function it returns selects that row and reports. The task holds `this`, so the page must
// outlive it. The start row is fixed here, so moving the current row during the search does not
// change the order.
LongWork RowListPage::find(const QString& needle, bool match_case, bool forward,
                           std::function<void(const QString&)> told)
{
    const std::size_t n = row_count();
    const std::optional<std::size_t> current = current_row();
    // From the row after (or before) the current one, round to the current one itself.
    const std::size_t start = current ? *current : (forward ? n - 1 : 0);
    RowTest test = matcher(needle, match_case);
    return {n,
            [this, n, current, start, forward, test = std::move(test),
             told = std::move(told)](TaskControl& control) -> TaskFinish {
                std::optional<std::size_t> found;
                for (std::size_t k = 1; k <= n; ++k) {
                    if (k % 4096 == 0) {
                        // A stopped search hands back an empty finish, so neither the selection
                        // nor the find bar's text changes. Stop is looked at once in 4096 rows.
                        if (control.stopped())
                            return {};
                        control.progress(k, n);
                    }
                    // With 10 rows and row 7 current, forward visits 8, 9, 0 and so on up to 7,
                    // backward 6, 5 down to 0, then 9, 8, 7. With no current row, `start` is the
                    // last row going forward and row 0 going backward, so that k = 1 lands on the
                    // first or the last row. With no rows the loop does not run, and nothing is
                    // divided by 0.
                    const std::size_t row = forward ? (start + k) % n : (start + n - k % n) % n;
                    if (test(row)) {
                        found = row;
                        break;
                    }
                }
                return [this, found, current, start, forward, told] {
                    if (!found) {
                        told(tr("Not found"));
                        return;
                    }
                    const std::size_t row = *found;
                    select_rows(row, row);
                    // A hit at or before the start going forward (at or after it going backward)
                    // was reached by wrapping. From row 7 forward, row 9 gives an empty text, row
                    // 2 "Went round" and row 7 itself "Only this match". Without a current row
                    // there is nothing to go round.
                    const bool went_round = current && (forward ? row <= start : row >= start);
                    told(!went_round ? QString() : row == *current ? tr("Only this match") : tr("Went round"));
                };
            }};
}

std::string RowListPage::rows_text(std::size_t first, std::size_t last) const
{
    std::string out;
    rows_writer()(first, last, out);
    return out;
}

namespace {

// Hands the rows of `ranges` (first and last, in order) to `sink` in pieces of some
// thousands of rows, looking at Stop between them.
bool write_rows(const std::vector<std::pair<std::size_t, std::size_t>>& ranges, std::uint64_t total,
                const RowListPage::RowsWriter& rows, const ByteSink& sink, TaskControl& control)
{
    // Rows 0 to 9999 go out as 0 to 4095, 4096 to 8191 and 8192 to 9999, so only one piece's text
    // is held at a time. False means stopped or refused by the sink, and pieces handed over before
    // that stay handed over.
    constexpr std::size_t piece_rows = 4096;
    std::string piece;
    std::uint64_t done = 0;
    for (const auto& [first, last] : ranges)
        for (std::size_t from = first; from <= last; from += piece_rows) {
            if (control.stopped())
                return false;
            const std::size_t to = std::min(last, from + piece_rows - 1);
            piece.clear();
            rows(from, to, piece);
            if (!sink(piece))
                return false;
            done += to - from + 1;
            control.progress(done, total);
        }
    return true;
}

} // namespace

// Selects the whole run of changed rows that follows or precedes the current row. Where there is
// none, the selection and the current row stay as they are.
void RowListPage::go_to_change(bool forward)
{
    const RunRows rows = runs();
    const std::optional<std::size_t> first = next_run(rows, current_row(), forward);
    if (!first)
        return;
    select_rows(*first, run_last(rows, *first));
}

ResultBytes RowListPage::selection() const
{
    // The selected rows from the selection's ranges: a whole list selected is one range,
    // however many rows it holds.
    std::map<int, int> ranges;
    // Several ranges can start at the same row, for instance one for each column; the furthest
    // bottom is kept. The map also puts the ranges in row order, whatever order they were selected
    // in.
    for (const QItemSelectionRange& r : table_.selectionModel()->selection()) {
        auto& bottom = ranges[r.top()];
        bottom = std::max(bottom, r.bottom());
    }
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    std::uint64_t total = 0;
    const std::size_t n = row_count();
    int next = 0;
    for (const auto& [top, bottom] : ranges) {
        // `next` is the first row not yet taken, so overlapping ranges give each row once: 2 to 5
        // and 4 to 8 become 2 to 5 and 6 to 8.
        const int from = std::max(top, next);
        // Skips a range already covered or lying past the rows. It also means that n - 1 below is
        // reached only when n is above 0.
        if (from > bottom || static_cast<std::size_t>(from) >= n)
            continue;
        const std::size_t last = std::min(static_cast<std::size_t>(bottom), n - 1);
        rows.emplace_back(static_cast<std::size_t>(from), last);
        total += last - static_cast<std::size_t>(from) + 1;
        next = bottom + 1;
    }
    // The ranges are moved into the writer, so selecting other rows afterwards does not change
    // what it writes.
    return {total, [rows = std::move(rows), total, writer = rows_writer()](const ByteSink& sink, TaskControl& control,
                                                                           QString&) {
                return write_rows(rows, total, writer, sink, control);
            }};
}

ResultBytes RowListPage::saved() const
{
    const std::size_t n = row_count();
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    // An empty page gets no range at all, as n - 1 would wrap round; write_rows() then succeeds
    // without handing over anything.
    if (n > 0)
        rows.emplace_back(0, n - 1);
    return {n,
            [rows = std::move(rows), n, writer = rows_writer()](const ByteSink& sink, TaskControl& control, QString&) {
                return write_rows(rows, n, writer, sink, control);
            }};
}

// --- the result list ------------------------------------------------------------------

ListPage::ListPage(TextResultsModel& model, TextResultsView& view) : RowListPage(view), model_(model), view_(view)
{
}

QWidget* ListPage::widget() const
{
    return &view_;
}

QWidget* ListPage::tab_stop() const
{
    return &view_;
}

void ListPage::take_focus()
{
    view_.setFocus(Qt::OtherFocusReason);
}

std::optional<ControlId> ListPage::control_of(const QWidget* focus) const
{
    return focus == &view_ ? std::optional(ControlId::text_results) : std::nullopt;
}

// The names go with the rows, so that no pair stays named for an emptied list.
void ListPage::clear()
{
    model_.clear();
    names_ = {};
}

Printout ListPage::printout(const PairNames& names) const
{
    // The names are copied, but the model is only referred to: it must live, and keep its rows,
    // until the printing is over.
    return {model_.count(), [&model = model_, names](PrintOutput& out, TaskControl& control, Phrase&) {
                return print_lb(model, names.first, names.second, out, control);
            }};
}

void ListPage::apply_font(const QFont& font)
{
    view_.setFont(font);
}

std::size_t ListPage::row_count() const
{
    return model_.count();
}

RowListPage::RowTest ListPage::matcher(const QString& needle, bool match_case) const
{
    const QByteArray utf8 = needle.toUtf8();
    std::string bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // The bytes are looked for where they stand for the text alike: the case matters, or
    // the needle is ASCII; else the rows' texts are compared without case.
    const bool bytes_alike = match_case || is_ascii(bytes);
    // Copies of the test share this one finder, while each has a `room` of its own for reading
    // lines.
    auto finder = std::make_shared<const engine::TextFinder>(bytes, match_case);
    // The white space setting is taken once, when the test is made, so all rows of a search are
    // read alike. A needle such as "é" sought without case goes by way of the display text and
    // also finds "É"; an ASCII needle stays with the quicker search of the bytes.
    return [&model = model_, needle, bytes = std::move(bytes), finder, bytes_alike,
            whitespace = model_.show_whitespace(), room = std::string()](std::size_t row) mutable {
        const std::string_view line = model.line(row, room);
        if (bytes_alike)
            return finder->first(reinterpret_cast<const unsigned char*>(line.data()), line.size(), 0) !=
                   engine::TextFinder::npos;
        return TextResultsModel::display_text(line, whitespace).contains(needle, Qt::CaseInsensitive);
    };
}

RowListPage::RowsWriter ListPage::rows_writer() const
{
    // Appends to `out` without emptying it, in the same form as text_rows_text(); write_rows()
    // clears its piece before each call.
    return [&model = model_, room = std::string()](std::size_t first, std::size_t last, std::string& out) mutable {
        for (std::size_t i = first; i <= last && i < model.count(); ++i) {
            const std::string_view line = model.line(i, room);
            if (!line.empty())
                out.append(line.data(), line.size() - 1);
            out.push_back('\n');
        }
    };
}

RunRows ListPage::runs() const
{
    const TextResultsModel& m = model_;
    // The second test looks at row i - 1, so it may be asked only from row 1 on. Both tests refer
    // to the live model, so the result is for use at once, as in go_to_change().
    return {m.count(), [&m](std::size_t i) { return m.record(i).kind != engine::RecordKind::same; },
            [&m](std::size_t i) { return continues_text_run(m.record(i - 1), m.record(i)); }};
}

// --- the hex table ----------------------------------------------------------------------

HexPage::HexPage(HexResultsModel& model, HexResultsView& view) : RowListPage(*view.table()), model_(model), view_(view)
{
}

QWidget* HexPage::widget() const
{
    return &view_;
}

QWidget* HexPage::tab_stop() const
{
    return view_.table();
}

void HexPage::take_focus()
{
    view_.table()->setFocus(Qt::OtherFocusReason);
}

std::optional<ControlId> HexPage::control_of(const QWidget* focus) const
{
    // The focus may lie on a widget inside the view, such as its table, so descendants count as
    // the view itself.
    return focus != nullptr && (focus == &view_ || view_.isAncestorOf(focus)) ? std::optional(ControlId::hex_results)
                                                                              : std::nullopt;
}

void HexPage::clear()
{
    model_.clear();
}

Printout HexPage::printout(const PairNames& names) const
{
    return {model_.count(), [reader = model_.reader(), names](PrintOutput& out, TaskControl& control, Phrase&) {
                return print_hex(reader, names.first, names.second, out, control);
            }};
}

void HexPage::go_to()
{
    auto* dialog = new QInputDialog(view_.window());
    dialog->setObjectName(QStringLiteral("go_to_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Go To"));
    dialog->setLabelText(tr("Offset (hex):"));
    dialog->setInputMode(QInputDialog::TextInput);
    // open() returns at once, so the answer arrives here later. With `view_` as the connection's
    // context, the connection ends with the view and the page is not called after that.
    QObject::connect(dialog, &QInputDialog::textValueSelected, &view_, [this](const QString& text) {
        QString digits = text.trimmed();
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            digits = digits.mid(2);
        const QByteArray latin = digits.toLatin1();
        // strspn() stops at the first character that is no hex digit, so a length short of the
        // whole means a bad entry. "0x1F" passes as "1F"; an empty entry or "12G" closes the
        // dialog without moving.
        const bool all_digits = !latin.isEmpty() && static_cast<std::size_t>(latin.size()) ==
                                                        std::strspn(latin.constData(), "0123456789abcdefABCDEF");
        if (const auto offset = hex_row_offset(latin.constData()); all_digits && offset)
            go_to_offset(*offset);
    });
    dialog->open();
}

// Selects the row that holds `offset`, else the row with the lowest offset after it, else the last
// row. With only rows numbered 0 and 5 (bytes 0 to 15 and 80 to 95), offset 40 goes to row 5, and
// so does 200. An empty table is left alone.
void HexPage::go_to_offset(std::uint64_t offset)
{
    const HexResultsModel& m = model_;
    std::optional<std::size_t> after;
    std::uint64_t after_offset = 0;
    for (std::size_t i = 0; i < m.count(); ++i) {
        const std::uint64_t at = m.row_number(i) * 16;
        // Row number 291 starts at 4656, so offset 4660 lies 4 bytes into it. Testing at <= offset
        // first keeps the unsigned difference from wrapping round.
        if (at <= offset && offset - at < 16) {
            select_rows(i, i);
            return;
        }
        // The scan keeps the smallest later offset instead of stopping at the first, so it does
        // not depend on the order of the rows.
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

void HexPage::apply_font(const QFont& font)
{
    view_.setFont(font);
}

std::size_t HexPage::row_count() const
{
    return model_.count();
}

RowListPage::RowTest HexPage::matcher(const QString& needle, bool match_case) const
{
    const Qt::CaseSensitivity cs = match_case ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Each column is searched on its own in the form it is displayed, digit pairs included, so a
    // needle reaching across two columns is not found.
    return [reader = model_.reader(), needle, cs](std::size_t row) mutable {
        const engine::HexRow made = reader.row(row);
        const engine::HexRowTexts t = made.texts();
        for (int c = 0; c < hex_column_count; ++c)
            if (HexResultsModel::display_text(t, static_cast<HexColumn>(c), reader.pairs()).contains(needle, cs))
                return true;
        return false;
    };
}

RowListPage::RowsWriter HexPage::rows_writer() const
{
    return [reader = model_.reader()](std::size_t first, std::size_t last, std::string& out) mutable {
        for (std::size_t i = first; i <= last && i < reader.count(); ++i)
            engine::append_hex_print_lines(reader.row(i), out);
    };
}

RunRows HexPage::runs() const
{
    const HexResultsModel& m = model_;
    // A gap in the row numbers ends a run even when the rows are neighbours in the table:
    // differing rows numbered 4, 5 and 9 make two runs, 4 to 5 and 9.
    return {m.count(), [&m](std::size_t i) { return engine::differing_bytes(m.row(i)) != 0; },
            [&m](std::size_t i) { return m.row_number(i) == m.row_number(i - 1) + 1; }};
}

} // namespace verodyne::app
