// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/hex_results.hpp"

#include "app/results/hex_delegate.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/result_colours.hpp"
#include "app/results/text_codec.hpp"
#include "app/results/text_results.hpp"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace verodyne::app {

namespace {

// Serves the hex table's cells on demand from stored row numbers, reading the compared files again
// for each row rather than holding any text. `keep` adds a pair of files as the newest source and
// `append` ties row numbers to it, so files have to be kept before their rows are appended. `data`
// then finds the row's source, makes the row and turns its texts into digits, characters, spoken
// text or a mask of differing bytes that the delegate highlights. Once a source's file has shrunk,
// all rows of that source turn blank. `Reader` takes its own hold on the files for another thread,
// and the view sets fonts, row height and column widths to suit the current form.
const char* const column_titles[hex_column_count] = {
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "Offset\n (HEX)"),
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "Old File\n0123456789ABCDEF"),
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "Old\nData"),
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "New File\n0123456789ABCDEF"),
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "New\nData"),
};

// The widest texts a column holds, for sizing it before any row is there.
const char* const column_samples[hex_column_count] = {
    "0000000000\n",     "0000000000000000\n0000000000000000", "MMMMMMMMMMMMMMMM", "0000000000000000\n0000000000000000",
    "MMMMMMMMMMMMMMMM",
};

// The same in the form Hex Pairs show.
const char* const pair_titles[hex_column_count] = {
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "Offset\n (HEX)"),
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "Old File\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"),
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "Old\nData"),
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "New File\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"),
    QT_TRANSLATE_NOOP("verodyne::app::HexResultsModel", "New\nData"),
};
// One line each, as a row in this form has no second line: 16 pairs and 15 spaces make the digit
// columns 47 characters wide.
const char* const pair_samples[hex_column_count] = {
    "0000000000", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "MMMMMMMMMMMMMMMM",
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "MMMMMMMMMMMMMMMM",
};

// 'A' and 'a' both give 10. Any character that is no hex digit gives 0, a space included, so
// callers have to test for a blank byte first.
int digit_value(char c) noexcept
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
}

// Bit i set when the row holds byte i of the file whose hex text this is (a space
// stands for a byte past the file's end).
std::uint16_t present_bytes(const char* hex) noexcept
{
    // Looks at the 16 high digits alone and does not stop at a terminator, so a text that is not
    // null must hold at least 16 characters. A row with three bytes gives 0x0007; null gives 0.
    std::uint16_t mask = 0;
    for (int i = 0; hex != nullptr && i < 16; ++i)
        if (hex[i] != ' ')
            mask = static_cast<std::uint16_t>(mask | (1u << i));
    return mask;
}

// The offset of a row's offset text ("000030\n" is 0x30).
std::uint64_t offset_of(const char* offset)
{
    // Base 16 has to be named: read as decimal, "000030" would be thirty instead of 48.
    return QByteArray(offset != nullptr ? offset : "").trimmed().toULongLong(nullptr, 16);
}

// "0x3A" for 58.
QString hex_name(std::uint64_t n)
{
    // Only the digits are put in capitals, so the prefix keeps its small x.
    return QStringLiteral("0x") + QString::number(n, 16).toUpper();
}

// "26 30 31" for the bytes of a row's hex text (a space stands for a byte past the file's
// end, which is left out).
QString byte_pairs(const char* hex)
{
    QStringList bytes;
    // The line feed at index 16 puts the low digit of byte i at i + 17: high digits "233" above
    // low digits "601" give "26 30 31".
    for (int i = 0; hex != nullptr && i < 16 && hex[i] != '\0' && hex[i + 17] != '\0'; ++i)
        if (hex[i] != ' ')
            bytes << QString(QLatin1Char(hex[i])) + QLatin1Char(hex[i + 17]);
    return bytes.join(QLatin1Char(' '));
}

} // namespace

// The offset column names every differing byte of the row, while a digit or character column names
// only those its own file has, so a file that ends inside the row is not said to differ at bytes
// it lacks.
QString HexResultsModel::accessible_text(const engine::HexRowTexts& row, HexColumn column)
{
    const std::uint64_t first = offset_of(row.offset);
    const QString offset = hex_name(first);
    const bool old_side = column == HexColumn::old_hex || column == HexColumn::old_chars;
    const std::uint16_t differing = column == HexColumn::offset
                                        ? engine::differing_bytes(row)
                                        : static_cast<std::uint16_t>(engine::differing_bytes(row) &
                                                                     present_bytes(old_side ? row.old_hex : row.new_hex));
    // The bytes that differ, by their offsets, so that they are told in words as well as
    // by their highlight.
    QStringList at;
    // Bit i stands for the byte at first + i: in the row at 0x30, bit 10 is told as 0x3A.
    for (int i = 0; i < 16; ++i)
        if ((differing & (1u << i)) != 0)
            at << hex_name(first + static_cast<std::uint64_t>(i));
    const QString differ = at.isEmpty() ? tr("no byte differs") : tr("differing: %1").arg(at.join(QStringLiteral(", ")));
    switch (column) {
    case HexColumn::offset:
        return tr("offset %1, %2").arg(offset, differ);
    case HexColumn::old_hex:
    case HexColumn::new_hex: {
        // No pairs at all means that this side has no byte in the row, which is put into words
        // rather than left silent.
        const QString bytes = byte_pairs(text(row, column));
        return tr("offset %1: %2; %3").arg(offset, bytes.isEmpty() ? tr("past the end of the file") : bytes, differ);
    }
    case HexColumn::old_chars:
    case HexColumn::new_chars:
        // All three texts go into one `arg` call, which fills the places in a single pass. Chained
        // calls would take a "%3" among the file's own characters for a place to fill.
        return tr("offset %1, characters: %2; %3").arg(offset, decode_bytes(text(row, column)).trimmed(), differ);
    }
    return {};
}

QString hex_pairs_text(const char* hex)
{
    QString text;
    if (hex == nullptr)
        return text;
    // Stops at the line feed, so the low digits are reached only through 17 + i.
    for (int i = 0; i < 16 && hex[i] != '\0' && hex[i] != '\n'; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QChar(QLatin1Char(hex[i])).toUpper();
        // A blank byte gets two spaces whatever its low digit place holds, which keeps byte i at
        // character 3 * i, the stride `data` gives for these columns.
        text += QChar(QLatin1Char(hex[i] == ' ' ? ' ' : hex[17 + i])).toUpper();
    }
    // Blanks at the end carry nothing: a row of three bytes ends up 8 characters long.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QString hex_pairs_chars(const char* hex)
{
    QString text;
    if (hex == nullptr)
        return text;
    for (int i = 0; i < 16 && hex[i] != '\0' && hex[i] != '\n'; ++i) {
        // Ends at the first blank, as bytes past the file's end can only be the last ones of a
        // row.
        if (hex[i] == ' ')
            break;
        // High digit '4' and low digit '1' give 4 * 16 + 1 = 65, shown as "A". Each byte adds
        // exactly one character, so character i remains byte i for the highlight.
        const int byte = digit_value(hex[i]) * 16 + digit_value(hex[17 + i]);
        text += byte >= 0x20 && byte <= 0x7e ? QChar(byte) : QChar(0x00b7);
    }
    return text;
}

HexResultsModel::HexResultsModel(QObject* parent) : QAbstractTableModel(parent)
{
}

int HexResultsModel::rowCount(const QModelIndex& parent) const
{
    // The cast holds because `append` never lets the count pass the largest int. A valid parent
    // has no rows, as a table's cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(runs_.size());
}

int HexResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : hex_column_count;
}

// Hands back the row's own pointer, not a copy, so the result must not be used after the row's
// texts are gone.
const char* HexResultsModel::text(const engine::HexRowTexts& row, HexColumn column) noexcept
{
    switch (column) {
    case HexColumn::offset:
        return row.offset;
    case HexColumn::old_hex:
        return row.old_hex;
    case HexColumn::old_chars:
        return row.old_chars;
    case HexColumn::new_hex:
        return row.new_hex;
    case HexColumn::new_chars:
        return row.new_chars;
    }
    return nullptr;
}

std::uint64_t HexResultsModel::row_number(std::size_t i) const
{
    return runs_.at(i).row;
}

// Const because `row` calls it while a cell is being read; `sources_` is mutable for this. The
// entry itself stays in place, since the runs refer to sources by index and removing one would
// shift the later ones.
void HexResultsModel::forget_unreadable(std::size_t source) const
{
    sources_[source].readable = false;
    sources_[source].files.reset();
}

engine::HexRow HexResultsModel::row(std::size_t i) const
{
    const HexRunList::Place at = runs_.at(i);
    const std::uint64_t n = at.row;
    const engine::HexRow blank(n, {}, {});
    const Source& source = sources_[at.source];
    // Also covers rows that were appended before any files were kept.
    if (!source.readable || !source.files)
        return blank;
    // A mapped file that shrank reads as zeros where its pages are gone, and its guard
    // tells; the row is then not shown, nor is any other row of those files.
    if (source.files->damaged()) {
        forget_unreadable(at.source);
        return blank;
    }
    const engine::HexRow made = source.files->row(n);
    // Asked again after the read, because the file may shrink while the row is being made; zeros
    // from lost pages would otherwise be shown as data.
    if (source.files->damaged()) {
        forget_unreadable(at.source);
        return blank;
    }
    return made;
}

QString HexResultsModel::display_text(const engine::HexRowTexts& t, HexColumn column, bool pairs)
{
    // Both character columns are built from the hex texts here, not from the row's own character
    // texts, so that unprintable bytes become middle dots. The offset loses its line feed, as the
    // row has one line.
    if (pairs) {
        switch (column) {
        case HexColumn::offset:
            return QString::fromLatin1(t.offset).trimmed();
        case HexColumn::old_hex:
            return hex_pairs_text(t.old_hex);
        case HexColumn::new_hex:
            return hex_pairs_text(t.new_hex);
        case HexColumn::old_chars:
            return hex_pairs_chars(t.old_hex);
        case HexColumn::new_chars:
            return hex_pairs_chars(t.new_hex);
        }
    }
    const char* text_of = text(t, column);
    return text_of != nullptr ? decode_bytes(text_of) : QString();
}

// The run list is pointed to, not copied, so the model must outlive the reader and its rows must
// not change meanwhile. Unreadable sources are passed as null instead of being skipped, which
// keeps the indexes in step with the runs.
HexResultsModel::Reader HexResultsModel::reader() const
{
    Reader r;
    r.runs_ = &runs_;
    r.count_ = runs_.size();
    r.pairs_ = pairs_;
    r.files_.reserve(sources_.size());
    for (const Source& source : sources_)
        r.files_.push_back(source.readable ? source.files : nullptr);
    return r;
}

// Looks up through its own cursor and, on damage, drops only its own share of the files. The
// model's sources are left alone, so nothing is written that the window's thread may be reading.
engine::HexRow HexResultsModel::Reader::row(std::size_t i)
{
    const HexRunList::Place at = runs_->at(i, cursor_);
    const engine::HexRow blank(at.row, {}, {});
    std::shared_ptr<const engine::HexFiles>& files = files_[at.source];
    if (!files || files->damaged()) {
        files.reset();
        return blank;
    }
    engine::HexRow made = files->row(at.row);
    if (files->damaged()) {
        files.reset();
        return blank;
    }
    return made;
}

QVariant HexResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= runs_.size() || index.column() < 0 ||
        index.column() >= hex_column_count)
        return {};
    const auto column = static_cast<HexColumn>(index.column());
    // Answered before a row is made, as it depends on the form and the column alone.
    if (role == byte_stride_role)
        return pairs_ && (column == HexColumn::old_hex || column == HexColumn::new_hex) ? 3 : 1;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
    // Views ask for many roles for each cell they paint; those not listed here return at once,
    // without a read from the files. The offset column gives no mask, and on that the delegate
    // falls back to plain painting.
    const bool wanted = role == Qt::DisplayRole || role == Qt::AccessibleTextRole ||
                        (role == differing_bytes_role && column != HexColumn::offset) ||
                        (role == Qt::BackgroundRole && column == HexColumn::offset);
    if (!wanted)
        return {};
    const engine::HexRow made = row(static_cast<std::size_t>(index.row()));
    const engine::HexRowTexts t = made.texts();
    if (role == Qt::DisplayRole)
        return display_text(t, column, pairs_);
    if (role == Qt::AccessibleTextRole)
        return accessible_text(t, column);
    if (role == differing_bytes_role) {
        // Past a file's end its columns are blank: only the bytes it has are marked.
        const bool old_side = column == HexColumn::old_hex || column == HexColumn::old_chars;
        // With differing bytes 0x00F0 and a file that has only the row's first six bytes (0x003F),
        // 0x0030 is left.
        return static_cast<uint>(engine::differing_bytes(t) & present_bytes(old_side ? t.old_hex : t.new_hex));
    }
    // Only the background of the offset column gets this far.
    if (engine::differing_bytes(t) != 0)
        // A row that differs is marked at its offset, so it stands out among the same
        // rows that Show all data adds.
        return row_mark(QGuiApplication::palette());
    return {};
}

QVariant HexResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= hex_column_count)
        return {};
    // The tables hold marked source texts; the translation is looked up on each call.
    if (role == Qt::DisplayRole)
        return tr((pairs_ ? pair_titles : column_titles)[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter | Qt::AlignVCenter));
    return {};
}

void HexResultsModel::append(const std::vector<std::uint64_t>& rows)
{
    // Qt counts rows as int, so rows beyond the largest int are left out.
    const std::size_t room = static_cast<std::size_t>(std::numeric_limits<int>::max()) - runs_.size();
    const std::size_t n = rows.size() < room ? rows.size() : room;
    // An empty insertion must not be announced: its last row would come before its first.
    if (n == 0)
        return;
    if (sources_.empty())
        sources_.push_back({nullptr, false}); // rows without their files: shown blank
    const std::size_t source = sources_.size() - 1;
    const int first = static_cast<int>(runs_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(n) - 1);
    // A row that follows the last run's last row in the same files lengthens it.
    for (std::size_t k = 0; k < n; ++k)
        runs_.push_back(rows[k], source);
    endInsertRows();
}

// Adds and never replaces, so rows already held go on being read from the files they came from.
void HexResultsModel::keep(std::shared_ptr<const engine::HexFiles> files)
{
    if (files)
        sources_.push_back({std::move(files), true});
}

bool HexResultsModel::file_now(bool old_side, std::uint64_t length)
{
    bool any = false;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        const Source& s = sources_[i];
        if (!s.readable || !s.files)
            continue;
        // Only a shorter file counts: for one compared at 100 bytes, a length of 64 gives up the
        // whole source, both sides of its rows included, while 100 or 200 changes nothing.
        if ((old_side ? s.files->old_file.length() : s.files->new_file.length()) > length) {
            forget_unreadable(i);
            any = true;
        }
    }
    // The whole table is reported as changed, which spares a search for the rows of the sources
    // given up. Without rows there would be no valid index to report.
    if (any && runs_.size() > 0)
        emit dataChanged(index(0, 0), index(static_cast<int>(runs_.size()) - 1, hex_column_count - 1));
    return any;
}

void HexResultsModel::set_pairs(bool on)
{
    // A reset makes views drop their selection and current cell, so it is avoided when nothing
    // changes.
    if (pairs_ == on)
        return;
    beginResetModel();
    pairs_ = on;
    endResetModel();
}

void HexResultsModel::clear()
{
    beginResetModel();
    runs_.clear();
    endResetModel();
    // The runs refer to these entries by index, so they are emptied first.
    sources_ = {};
}

HexResultsView::HexResultsView(HexResultsModel* model, QWidget* parent)
    : QFrame(parent), model_(model), title_(new QLabel(tr("Hex Compare"), this)), table_(new HexTable(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title_);
    layout->addWidget(table_);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title_->setMargin(2);
    // Set before the sizes are worked out below, as those are measured in the table's font.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table_->setModel(model);
    table_->setAccessibleName(tr("Hex Compare"));
    // A view does not own its delegate; the table is made its parent so that it is deleted with
    // the table.
    table_->setItemDelegate(new HexBytesDelegate(table_));
    fit_rows_and_columns();
    table_->installEventFilter(this);
    // The table may have received the focus while it was still empty, so what is done on focus is
    // repeated when rows arrive.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (table_->hasFocus())
            show_current_row(*table_);
    });
}

bool HexResultsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::FocusIn)
        show_current_row(*table_);
    // The event is only watched, and the table still gets it.
    return QFrame::eventFilter(watched, event);
}

void HexResultsView::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit_rows_and_columns();
}

void HexResultsView::set_pairs(bool on)
{
    // The model goes first, because the fitting reads the form from it.
    model_->set_pairs(on);
    fit_rows_and_columns();
}

void HexResultsView::fit_rows_and_columns()
{
    // Every row holds two lines; every column's texts have the same form in each row,
    // so the columns are sized once from their titles and widest texts.
    const QFontMetrics fm = table_->fontMetrics();
    // Hex Pairs hold a row on one line.
    const bool pairs = model_->pairs();
    // With a line spacing of 15 this makes 34 pixels for two lines and 19 for one.
    table_->set_row_height((pairs ? 1 : 2) * fm.lineSpacing() + 4);
    const int pad = 2 * fm.horizontalAdvance(QLatin1Char(' '));
    for (int c = 0; c < hex_column_count; ++c) {
        int width = 0;
        // Titles and samples are measured line by line, since the width of a two-line text is that
        // of its longer line. In a fixed-width font the digit columns come to 16 characters, or 47
        // with Hex Pairs, plus two spaces of padding.
        for (const QString& text : {HexResultsModel::tr((pairs ? pair_titles : column_titles)[c]),
                                    QString::fromLatin1((pairs ? pair_samples : column_samples)[c])})
            for (const QString& line : text.split(QLatin1Char('\n')))
                width = std::max(width, fm.horizontalAdvance(line));
        table_->setColumnWidth(c, width + pad);
    }
}

} // namespace verodyne::app
