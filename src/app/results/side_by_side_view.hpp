// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Side by Side: the Old File in the left pane and the New File in the right one, aligned
// row by row, each pane with a gutter of line numbers counted from 1. Deleted lines are
// tinted on the left facing a filler band, inserted lines the other way round, the lines
// of a changed block tinted on both sides with their differing characters marked more
// strongly. A change map beside the scroll bar shows where every change lies in the
// whole pair. Both panes scroll together.
//
// The panes draw from the aligned pair (the files themselves and the blocks that are not
// the same): only the rows in sight are read at each paint, nothing is copied per line,
// so a pair of millions of lines scrolls and jumps as quickly as a small one.

#include "app/results/result_bytes.hpp"
#include "engine/aligned_pair.hpp"

#include <QRawFont>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class QScrollBar;

namespace verodyne::app {

class SideBySidePane;
class ChangeMap;
class PushStrip;

// How one side of a row is drawn.
enum class RowTint : std::uint8_t {
    none,     // a line the same on both sides (or a blank line out of the comparison)
    deleted,  // a line of the Old File only, or of a changed block
    inserted, // a line of the New File only, or of a changed block
    filler,   // no line on this side: the band that faces the other side's lines
};

class SideBySideView final : public QWidget {
    Q_OBJECT
public:
    explicit SideBySideView(QWidget* parent = nullptr);
    ~SideBySideView() override;

    // The pair to show (null: empty panes). The view goes back to the top.
    void set_pair(std::shared_ptr<engine::AlignedPair> pair);
    [[nodiscard]] const std::shared_ptr<engine::AlignedPair>& pair() const noexcept { return pair_; }
    // Whether a side's text differs from its file as loaded or last saved.
    [[nodiscard]] bool edited(engine::FileSide side) const noexcept { return pair_ && pair_->edited(side); }
    [[nodiscard]] std::uint64_t rows() const noexcept;

    // Spaces as middle dots, tabs as arrows, a carriage return and the line end as marks.
    void set_show_whitespace(bool on);
    // The columns between tab stops.
    void set_tab_width(int columns);
    // Wrap Lines: a line wider than its pane goes on below, on as many lines as it needs
    // (a row as tall as the longer of its two sides), and nothing scrolls sideways.
    void set_wrap_lines(bool on);
    [[nodiscard]] bool wrap_lines() const noexcept { return wrap_; }

    // --- what a row of a side shows ---------------------------------------------------
    // The gutter's text: the line number from 1, empty for a filler.
    [[nodiscard]] QString gutter_text(engine::FileSide side, std::uint64_t row) const;
    [[nodiscard]] RowTint tint(engine::FileSide side, std::uint64_t row) const;
    // The row's line of that side as it is drawn (without the marks of Show Whitespace).
    [[nodiscard]] QString line_text(engine::FileSide side, std::uint64_t row) const;

    // --- moving about -------------------------------------------------------------------
    // Next or previous change (round at either end): its rows are selected.
    void go_to_change(bool forward);
    // Selects the row that shows `line` (from 1) of `side` and brings it into sight; a
    // number past the end goes to the side's last line.
    void go_to_line(engine::FileSide side, std::uint64_t line);
    // Ctrl+G: asks for a line number of the Old File or the New File.
    void ask_line();
    // Find: the next (or previous) match of `needle` after the current one, through the
    // left and then the right side of each row, round at the ends. The text for the find
    // bar: empty, "Went round", "Only this match" or "Not found".
    QString find(const std::string& needle, bool match_case, bool forward);
    // The same as a long task: the search of the pair on the worker (which holds the
    // pair), the match shown by the window, which tells `told` the find bar's text.
    [[nodiscard]] LongWork find_work(const std::string& needle, bool match_case, bool forward,
                                     std::function<void(const QString&)> told);
    // Selects a match found after `before` (if any) and brings it into sight: the find
    // bar's text for it.
    QString show_match(const engine::PairMatch& hit, const std::optional<engine::PairMatch>& before,
                       const std::string& needle, bool forward);
    // Brings `row` into sight with the rows before it, without moving the selection.
    void show_row(std::uint64_t row);

    // --- the selection and the clipboard -------------------------------------------------
    // The current row and the selected rows [first, last] of the pane that has (or last
    // had) the focus.
    [[nodiscard]] std::optional<std::uint64_t> current_row() const noexcept { return current_; }
    [[nodiscard]] std::uint64_t selection_first() const noexcept;
    [[nodiscard]] std::uint64_t selection_last() const noexcept;
    [[nodiscard]] engine::FileSide selection_side() const noexcept { return side_; }
    void select_rows(engine::FileSide side, std::uint64_t first, std::uint64_t last);
    void select_all();
    // The lines of the selected rows of the selected side, each ended by a line feed
    // (a filler has none).
    [[nodiscard]] std::string selected_text() const;
    // The same bytes, made from the pair (which it holds) by a long task.
    [[nodiscard]] ResultBytes selection() const;
    // Ctrl+C: the selected text onto the clipboard, through the copy handler when there
    // is one (the window runs it as a long task).
    void copy();
    void set_copy_handler(std::function<void()> handler) { copy_handler_ = std::move(handler); }
    // The selected text onto the clipboard at once (Cut, which edits the pair next).
    void copy_now();

    // --- editing --------------------------------------------------------------------------
    // Both panes take edits while `on` (not while another thread reads the pair, as a
    // save of its differences does).
    void set_editable(bool on);
    [[nodiscard]] bool editable() const noexcept { return editable_; }
    // Where a side's caret stands (a line of the side and a byte of it).
    [[nodiscard]] engine::TextPlace caret(engine::FileSide side) const noexcept;
    // Puts the caret of `side` at `place` and its row in sight.
    void set_caret(engine::FileSide side, engine::TextPlace place);
    // The edits, as the keys make them, at the caret of `side`: text typed or pasted (a
    // line feed ends a line), Backspace (`forward` false) and Delete, the selected rows'
    // lines cut, and undo and redo of the side's own edits. False when nothing changed.
    bool type_text(engine::FileSide side, std::string_view text);
    bool erase(engine::FileSide side, bool forward);
    bool cut(engine::FileSide side);
    bool undo(engine::FileSide side);
    bool redo(engine::FileSide side);
    // Undoes every edit of both sides that is not saved.
    void discard_edits();
    // Alt+Right and Alt+Left: the lines of `from` in the change of the current row (or the
    // change `change`) take the place of the other side's lines there.
    bool push_current_change(engine::FileSide from);
    bool push_change(std::uint64_t change, engine::FileSide from);
    // Moves the caret of `side` a character left or right, or to the line's start or end;
    // with `extend` the text between the caret and where the selection began is selected.
    void move_caret(engine::FileSide side, int characters, bool extend = false);
    void caret_to_line_edge(engine::FileSide side, bool end, bool extend = false);
    // Puts the caret of `side` at `place`; with `extend` the text from where the
    // selection began (or the caret stood) to there is selected, as a drag selects it.
    void select_to(engine::FileSide side, engine::TextPlace place, bool extend);
    // The text selected in `side` (Shift with the arrow keys, Home and End): from one
    // place to the other, in order; none when the two are the same.
    [[nodiscard]] std::optional<std::pair<engine::TextPlace, engine::TextPlace>> text_selection(
        engine::FileSide side) const noexcept;

    // --- what is shown ------------------------------------------------------------------
    [[nodiscard]] std::uint64_t top_row() const noexcept { return top_; }
    [[nodiscard]] int left_pixel() const noexcept { return left_; }
    [[nodiscard]] int row_height() const noexcept { return metrics_.row_height; }
    // The rows in sight whole, from the top row (one at least).
    [[nodiscard]] std::uint64_t rows_in_sight() const noexcept;
    // How many lines of the panes row `r` takes: 1, or with Wrap Lines the lines its
    // longer side wraps onto.
    [[nodiscard]] int row_lines(std::uint64_t r) const;
    // Where row `r` (the top row or after it) begins in the panes, in pixels from their top.
    [[nodiscard]] int row_y(std::uint64_t r) const;
    // The row at the panes' y coordinate `y` (clamped to the rows there are) and which of
    // its lines that is.
    [[nodiscard]] std::pair<std::uint64_t, int> row_at(int y) const;
    // The columns a wrapped line takes in a pane before it goes on below.
    [[nodiscard]] std::uint64_t wrap_columns() const noexcept;
    // The left (Old File) or right (New File) pane, and the change map.
    [[nodiscard]] QWidget* pane(engine::FileSide side) const noexcept;
    [[nodiscard]] QWidget* change_map() const noexcept;
    // The strip of arrows between the panes.
    [[nodiscard]] QWidget* push_strip() const noexcept;
    [[nodiscard]] QScrollBar* vertical_bar() const noexcept { return vbar_; }
    [[nodiscard]] QScrollBar* horizontal_bar() const noexcept { return hbar_; }
    // "N changes: D deleted, I inserted".
    [[nodiscard]] QString changes_text() const;
    // "change k of N" where the current row lies in a change, else the changes' text.
    [[nodiscard]] QString position_text() const;
    // --- what a screen reader reads (side_by_side_accessible.cpp) -------------------------
    // What a row of a side is: "same", "deleted", "inserted", "changed" or "filler".
    [[nodiscard]] QString kind_text(engine::FileSide side, std::uint64_t row) const;
    // A row of a side: "line 12, deleted: its text", or "filler" where the side has no line.
    [[nodiscard]] QString accessible_line(engine::FileSide side, std::uint64_t row) const;
    // The current row of `side`, after "change k of N, " where it lies in a change.
    [[nodiscard]] QString accessible_current(engine::FileSide side) const;
    // Where the changes are: the changes' text, then each change's kind and lines.
    [[nodiscard]] QString changes_places() const;
    // The changes whose arrows the push strip shows.
    [[nodiscard]] QString arrows_in_sight() const;

    // The match of the latest Find.
    [[nodiscard]] const std::optional<engine::PairMatch>& match() const noexcept { return match_; }

signals:
    // The status bar's text changed (the changes, or where among them the current row is).
    void status_changed(const QString& text);
    // A side's text was edited (or an edit undone): what is unsaved may have changed.
    void sides_edited();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class SideBySidePane;
    friend class ChangeMap;
    friend class PushStrip;

    struct Metrics {
        double char_width = 8.0;
        int row_height = 16;
        int ascent = 12;
    };

    void fit_metrics();
    // The rows' heights kept for Wrap Lines are let go (the text, the font or the width changed).
    void forget_row_lines();
    // The top row that shows `row` whole at the foot of the panes.
    [[nodiscard]] std::uint64_t top_for_bottom(std::uint64_t row) const;
    void fit_bars();
    void scroll_to(std::uint64_t top);
    void scroll_by(std::int64_t rows);
    void scroll_sideways(int pixels);
    // Moves the current row (selecting from the anchor with `extend`) and keeps it in sight.
    void move_current(std::uint64_t row, bool extend);
    // Selects the rows of a change and brings them into sight.
    void select_change(std::uint64_t change);
    void set_side(engine::FileSide side);
    void changed_place();
    // Tells a screen reader that the current row (or the change it lies in) moved.
    void announce_place();
    void repaint_panes();
    [[nodiscard]] bool readable() const noexcept;
    [[nodiscard]] std::uint64_t max_top() const noexcept;
    [[nodiscard]] const engine::InlineMarks& marks(std::uint64_t row) const;
    // The widest line seen so far, in columns; the sideways range follows it.
    void saw_columns(std::uint64_t columns);
    // After an edit of `outcome.side`: the marks, the map, the bars, the caret and the
    // current row follow; false when nothing changed.
    bool after_edit(const engine::EditOutcome& outcome);
    // The line of `side` that the caret takes at row `r` (a filler: the side's next line).
    [[nodiscard]] std::uint64_t caret_line_at(engine::FileSide side, std::uint64_t r) const noexcept;
    // A move with Shift (`extend`) selects from where the caret stands, one without it
    // ends the selection.
    void begin_or_end_selection(engine::FileSide side, bool extend);
    // Moves the caret of `side` to `place` as set_caret() does, keeping the selection;
    // with `least_scroll` its row comes into sight by the fewest rows (as a click or a
    // drag wants), else with the rows before it.
    void place_caret(engine::FileSide side, engine::TextPlace place, bool least_scroll = false);
    // Scrolls sideways so that the caret of `side` is in sight.
    void show_caret(engine::FileSide side);
    // Keeps the caret of the side that has the focus on the current row.
    void caret_to_current(engine::FileSide side);

    std::shared_ptr<engine::AlignedPair> pair_;
    std::uint64_t pair_generation_ = 0; // pairs set so far: what the change map was drawn for
    SideBySidePane* panes_[2] = {nullptr, nullptr};
    ChangeMap* map_ = nullptr;
    PushStrip* strip_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    Metrics metrics_;
    QRawFont face_;                         // the font's own face, whose glyphs are drawn
    std::array<quint32, 128> ascii_glyphs_{}; // its glyphs of the ASCII characters (0: none)
    std::uint64_t top_ = 0;
    int left_ = 0;
    std::uint64_t bar_scale_ = 1; // rows a step of the vertical bar stands for
    std::uint64_t widest_columns_ = 0;
    std::optional<std::uint64_t> current_;
    std::uint64_t anchor_ = 0;
    engine::FileSide side_ = engine::FileSide::old_file;
    bool show_whitespace_ = false;
    int tab_width_ = 8;
    bool wrap_ = false;
    std::uint64_t wrapped_at_ = 0; // the wrap columns the kept heights were found for
    mutable std::unordered_map<std::uint64_t, int> row_lines_; // with Wrap Lines: rows' heights found lately
    std::optional<engine::PairMatch> match_;
    bool editable_ = true;
    std::function<void()> copy_handler_; // Ctrl+C, where the window takes it
    engine::TextPlace carets_[2];
    // Where a side's selection of text began (the caret is its other end); none: no text
    // selected.
    std::optional<engine::TextPlace> selection_from_[2];
    std::string needle_;
    bool match_case_ = false;
    // The in-line marks of the changed rows drawn lately.
    mutable std::unordered_map<std::uint64_t, engine::InlineMarks> marks_;
};

} // namespace verodyne::app
