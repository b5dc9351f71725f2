// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One page of results in the main window's results area: the result list, Side by Side,
// the hex table, the folder tree (and the list as checksum mode leaves it). The window
// holds the page in sight and asks it for everything that depends on what is shown:
// printing, saving, copying, finding, moving to a change or a place, the font, Refresh,
// the focus and the help of the control that has it. A new way of showing results is a
// new page and one line where the window chooses its pages.

#include "app/commands/ids.hpp"
#include "app/dialogs/font_choice.hpp"
#include "app/session/phrase.hpp"
#include "engine/aligned_pair.hpp"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>

class QFont;
class QWidget;

namespace verodyne::app {

// The two names a page's results are of, as the fields hold them (Old File, New File).
using PairNames = std::pair<std::string, std::string>;

// What Save As writes, handed to the window that asks for the name and writes the file.
class SaveTarget {
public:
    // Writes `bytes` into `name` (a box tells a failure).
    virtual void write_text(const QString& name, const std::string& bytes) = 0;
    // Hands a pair to the save that runs beside the window, as a unified diff under the
    // names it was compared under.
    virtual void write_unified(const QString& name, std::shared_ptr<const engine::AlignedPair> pair,
                               const PairNames& names) = 0;

protected:
    ~SaveTarget() = default;
};

class ResultsPage {
public:
    virtual ~ResultsPage() = default;

    // The widget that takes the results area while the page is in sight.
    [[nodiscard]] virtual QWidget* widget() const = 0;
    // Whether the page lies over the mode's container (Side by Side over the list, the
    // folder tree over either) and is hidden while another page is in sight; the list and
    // the hex container stay where the layout put them.
    [[nodiscard]] virtual bool lies_over() const { return false; }
    // The widget that Tab reaches while the page is in sight; null where its own widgets
    // take care of that.
    [[nodiscard]] virtual QWidget* tab_stop() const { return nullptr; }
    // Gives the page's own widget the keyboard focus.
    virtual void take_focus() = 0;
    // The help of the control of this page that holds `focus`, if one does.
    [[nodiscard]] virtual std::optional<ControlId> control_of(const QWidget* focus) const = 0;

    // Whether the page shows the latest results of this pair (else choosing it compares
    // the pair again). Pages that are not chosen as a view of text results say false.
    [[nodiscard]] virtual bool holds(const PairNames& names) const
    {
        (void)names;
        return false;
    }
    // File > Refresh: the page lets its results go.
    virtual void clear() = 0;
    // File > Print: false, with the reason, when it cannot be printed. `names` are the
    // fields' names, for pages that print under them.
    virtual bool print(const PairNames& names, Phrase& error) const = 0;
    // File > Save As: whether the save runs beside the window (one at a time).
    [[nodiscard]] virtual bool saves_beside() const { return false; }
    // Writes the page's results into `name` through `target`.
    virtual void save(const QString& name, SaveTarget& target) const = 0;
    // Ctrl+C: the selected results as text.
    [[nodiscard]] virtual std::string selected_text() const = 0;
    // Find: the next or previous match of `needle` and the find bar's text for it (empty,
    // "Went round", "Only this match" or "Not found").
    virtual QString find(const QString& needle, bool match_case, bool forward) = 0;
    // Next or Previous Change.
    virtual void go_to_change(bool forward) = 0;
    // Go To: asks for the place to go to, where the page has places (an offset, a line).
    virtual void go_to() {}
    // The font the page is drawn in, kept under this key.
    [[nodiscard]] virtual std::optional<ResultsView> font_key() const { return ResultsView::text; }
    // Takes the font kept under the page's key.
    virtual void apply_font(const QFont& font) = 0;
};

} // namespace verodyne::app
