// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printout on pages, for the system's printers (and PDF files) and the print
// preview: the printout's bytes line by line (a line feed ends a line; the carriage
// return the printer device gets after it is not drawn), in a fixed-width font, as many
// lines a page as fit; a line longer than the page is wide goes on on the next line.

#include "app/results/printer_stream.hpp"

#include <QFont>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace verodyne::app {

// How many characters fit on a line and lines on a page.
struct PageGrid {
    int columns = 80;
    int lines = 60;
};

// The printed lines of one line of the printout: tabs to the next multiple of eight
// columns, cut into pieces of `columns` characters (an empty line is one empty piece).
[[nodiscard]] std::vector<QString> printed_lines(const QString& line, int columns);

// The font pages are printed in.
[[nodiscard]] QFont printout_font();

// Draws the printout's lines onto the pages of a printer. The pages from
// QPrinter::fromPage() to toPage() are drawn (all when both are 0); the rest are laid
// out and passed over.
class PagePainter final : public PrintOutput {
public:
    PagePainter(QPrinter& printer, QFont font);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    // Starts the first page; false when the printer cannot be painted on.
    bool begin();
    bool write(const char* bytes, std::size_t count) override;
    // The next copy of the printout starts on a page of its own, counted from 1 again.
    void next_copy();
    // Draws what is left and ends the document; false when the printer failed.
    bool end();
    // The pages laid out so far (drawn or passed over).
    [[nodiscard]] int pages() const noexcept { return page_; }
    [[nodiscard]] const PageGrid& grid() const noexcept { return grid_; }

private:
    void line(const std::string& bytes);
    void next_line();

    QPrinter& printer_;
    QFont font_;
    std::unique_ptr<QPainter> painter_;
    PageGrid grid_;
    double line_height_ = 0;
    double ascent_ = 0;
    int from_ = 0;
    int to_ = 0;
    int page_ = 0;            // the page being laid out, from 1
    int line_on_page_ = 0;    // lines laid out on it
    bool page_drawn_ = false; // whether a page was drawn before (a new one starts with newPage)
    std::string pending_;     // a line's bytes up to its line feed
    bool after_line_feed_ = false;
    bool failed_ = false;
};

} // namespace verodyne::app
