// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/printed_pages.hpp"

#include "app/results/text_codec.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace verodyne::app {

// Lays text out on printer pages in a fixed-pitch font. PagePainter takes bytes in pieces of any
// size between begin() and end(), gathers them into lines, and has each cut here to the page's
// columns. Tabs go to the next multiple of 8, so "ab", a tab and "c" put the c at column 8, and an
// empty line still gives one empty piece, which keeps its place on the page. Pages outside the
// chosen range are counted but not drawn.
std::vector<QString> printed_lines(const QString& line, int columns)
{
    columns = std::max(columns, 1);
    QString expanded;
    expanded.reserve(line.size());
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            expanded += QString(8 - expanded.size() % 8, QLatin1Char(' '));
        else
            expanded += c;
    }
    std::vector<QString> out;
    for (qsizetype at = 0; at < expanded.size(); at += columns)
        out.push_back(expanded.mid(at, columns));
    if (out.empty())
        out.emplace_back();
    return out;
}

QFont printout_font()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(9);
    return font;
}

PagePainter::PagePainter(QPrinter& printer, QFont font) : printer_(printer), font_(std::move(font))
{
}

PagePainter::~PagePainter() = default;

bool PagePainter::begin()
{
    from_ = printer_.fromPage();
    to_ = printer_.toPage();
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) {
        failed_ = true;
        return false;
    }
    painter_->setFont(font_);
    // Measured for the printer, so the sizes are in its dots, like the page rectangle they divide.
    const QFontMetricsF metrics(font_, &printer_);
    const QRectF page = printer_.pageRect(QPrinter::DevicePixel);
    line_height_ = std::max(metrics.lineSpacing(), 1.0);
    ascent_ = metrics.ascent();
    const double char_width = std::max(metrics.horizontalAdvance(QLatin1Char('M')), 1.0);
    grid_.columns = std::max(1, static_cast<int>(std::floor(page.width() / char_width)));
    grid_.lines = std::max(1, static_cast<int>(std::floor(page.height() / line_height_)));
    page_ = 1;
    line_on_page_ = 0;
    return true;
}

bool PagePainter::write(const char* bytes, std::size_t count)
{
    if (failed_ || !painter_)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        // The flag outlives the call, so a line feed ending one piece and a carriage return
        // starting the next are still taken together.
        const char c = bytes[i];
        // The carriage return right after a line feed is the printer device's.
        if (after_line_feed_) {
            after_line_feed_ = false;
            if (c == '\r')
                continue;
        }
        if (c == '\n') {
            line(pending_);
            pending_.clear();
            after_line_feed_ = true;
        } else {
            pending_.push_back(c);
        }
    }
    return !failed_;
}

void PagePainter::line(const std::string& bytes)
{
    for (const QString& piece : printed_lines(decode_bytes(bytes), grid_.columns)) {
        // The page is turned only when another line arrives, so text that exactly fills a page
        // leaves no blank one after it.
        if (line_on_page_ == grid_.lines)
            next_line();
        const bool draw = (from_ == 0 && to_ == 0) || (page_ >= from_ && page_ <= to_);
        if (draw) {
            // The printer starts with a page ready, so a new one is asked for only after something
            // was drawn: printing from page 3 puts it on the first sheet.
            if (line_on_page_ == 0 && page_drawn_ && !printer_.newPage())
                failed_ = true;
            page_drawn_ = true;
            painter_->drawText(QPointF(0, ascent_ + line_on_page_ * line_height_), piece);
        }
        ++line_on_page_;
    }
}

void PagePainter::next_copy()
{
    // The last line may lack a line feed. Page numbers restart so the range applies to each copy,
    // while page_drawn_ stays set and makes the copy begin on a new sheet.
    if (!pending_.empty()) {
        line(pending_);
        pending_.clear();
    }
    after_line_feed_ = false;
    page_ = 1;
    line_on_page_ = 0;
}

void PagePainter::next_line()
{
    ++page_;
    line_on_page_ = 0;
}

bool PagePainter::end()
{
    if (!painter_)
        return false;
    if (!pending_.empty()) {
        line(pending_);
        pending_.clear();
    }
    const bool ended = painter_->end();
    // With the painter gone, a later write() or second end() returns false.
    painter_.reset();
    return ended && !failed_;
}

} // namespace verodyne::app
