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
#include "app/results/printouts.hpp"
#include "app/results/result_bytes.hpp"
#include "app/window/long_task.hpp"
#include "engine/aligned_pair.hpp"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QFont;
class QWidget;

namespace verodyne::app {

// The two names a page's results are of, as the fields hold them (Old File, New File).
using PairNames = std::pair<std::string, std::string>;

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
    // File > Print and Print Preview: the printout of the page's results. `names` are the
    // fields' names, for pages that print under them. What it reads stays as it is while
    // a long task runs.
    [[nodiscard]] virtual Printout printout(const PairNames& names) const = 0;
    // File > Save Differences As: the bytes it writes.
    [[nodiscard]] virtual ResultBytes saved() const = 0;
    // Ctrl+C: the selected results as text, as the selection stands now.
    [[nodiscard]] virtual ResultBytes selection() const = 0;
    // The selected results as text, made at once.
    [[nodiscard]] std::string selected_text() const;
    // Find: the search for the next or previous match of `needle`; its window part
    // selects the match and tells `told` the find bar's text for it (empty, "Went round",
    // "Only this match" or "Not found"). A search that was stopped tells nothing.
    [[nodiscard]] virtual LongWork find(const QString& needle, bool match_case, bool forward,
                                        std::function<void(const QString&)> told) = 0;
    // Next or Previous Change.
    virtual void go_to_change(bool forward) = 0;
    // Go To: asks for the place to go to, where the page has places (an offset, a line).
    virtual void go_to() {}
    // The font the page is drawn in, kept under this key.
    [[nodiscard]] virtual std::optional<ResultsView> font_key() const { return ResultsView::text; }
    // Takes the font kept under the page's key.
    virtual void apply_font(const QFont& font) = 0;
};

inline std::string ResultsPage::selected_text() const
{
    std::string out;
    TaskControl control;
    QString reason;
    const ResultBytes bytes = selection();
    if (bytes.write)
        bytes.write(
            [&out](std::string_view piece) {
                out.append(piece);
                return true;
            },
            control, reason);
    return out;
}

} // namespace verodyne::app
