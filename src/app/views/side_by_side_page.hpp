// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Side by Side as a page of the results area: the aligned pair in two panes, lying over
// the result list while it is the chosen view of text results.

#include "app/views/results_page.hpp"

namespace verodyne::app {

class SideBySideView;

class SideBySidePage final : public ResultsPage {
public:
    explicit SideBySidePage(SideBySideView& view) : view_(view) {}

    // The pair of `names` is now shown (null: none).
    void show_pair(std::shared_ptr<engine::AlignedPair> pair, const PairNames& names);
    // The names the pair shown was compared under (and its edits are saved under).
    [[nodiscard]] const PairNames& names() const noexcept { return names_; }

    [[nodiscard]] QWidget* widget() const override;
    [[nodiscard]] bool lies_over() const override { return true; }
    void take_focus() override;
    [[nodiscard]] std::optional<ControlId> control_of(const QWidget* focus) const override;
    [[nodiscard]] bool holds(const PairNames& names) const override;
    void clear() override;
    [[nodiscard]] Printout printout(const PairNames& names) const override;
    [[nodiscard]] ResultBytes saved() const override;
    [[nodiscard]] ResultBytes selection() const override;
    [[nodiscard]] LongWork find(const QString& needle, bool match_case, bool forward,
                                std::function<void(const QString&)> told) override;
    void go_to_change(bool forward) override;
    void go_to() override;
    void apply_font(const QFont& font) override;
    // What the status bar says once the pair is aligned: the changes of a pair that
    // differs; empty when the comparison's own verdict says it.
    [[nodiscard]] QString end_text() const;

private:
    SideBySideView& view_;
    PairNames names_; // the names the pair shown was compared under
};

} // namespace verodyne::app
