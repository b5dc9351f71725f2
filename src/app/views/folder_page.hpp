// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder tree as a page of the results area: two folders entry by entry, lying over
// the mode's results while it is in sight.

#include "app/views/results_page.hpp"

namespace verodyne::app {

class FolderResultsModel;
class FolderResultsView;

class FolderPage final : public ResultsPage {
public:
    FolderPage(FolderResultsModel& model, FolderResultsView& view) : model_(model), view_(view) {}

    // The two folders whose result the tree holds.
    void take_folders(const PairNames& folders) { folders_ = folders; }
    [[nodiscard]] const PairNames& folders() const noexcept { return folders_; }

    [[nodiscard]] QWidget* widget() const override;
    [[nodiscard]] bool lies_over() const override { return true; }
    void take_focus() override;
    [[nodiscard]] std::optional<ControlId> control_of(const QWidget*) const override { return std::nullopt; }
    [[nodiscard]] bool holds(const PairNames&) const override { return true; }
    void clear() override;
    [[nodiscard]] Printout printout(const PairNames& names) const override;
    [[nodiscard]] ResultBytes saved() const override;
    [[nodiscard]] ResultBytes selection() const override;
    [[nodiscard]] LongWork find(const QString& needle, bool match_case, bool forward,
                                std::function<void(const QString&)> told) override;
    void go_to_change(bool) override {}
    [[nodiscard]] std::optional<ResultsView> font_key() const override { return std::nullopt; }
    void apply_font(const QFont&) override {}

private:
    FolderResultsModel& model_;
    FolderResultsView& view_;
    PairNames folders_;
};

} // namespace verodyne::app
