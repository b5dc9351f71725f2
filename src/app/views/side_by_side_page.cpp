// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/side_by_side_page.hpp"

#include "app/results/printouts.hpp"
#include "app/results/side_by_side_view.hpp"

namespace verodyne::app {

void SideBySidePage::show_pair(std::shared_ptr<engine::AlignedPair> pair, const PairNames& names)
{
    names_ = pair ? names : PairNames{};
    view_.set_pair(std::move(pair));
}

QWidget* SideBySidePage::widget() const
{
    return &view_;
}

void SideBySidePage::take_focus()
{
    view_.setFocus(Qt::OtherFocusReason);
}

std::optional<ControlId> SideBySidePage::control_of(const QWidget* focus) const
{
    return focus != nullptr && view_.isAncestorOf(focus) ? std::optional(ControlId::side_by_side) : std::nullopt;
}

bool SideBySidePage::holds(const PairNames& names) const
{
    return view_.pair() != nullptr && names_ == names;
}

void SideBySidePage::clear()
{
    show_pair(nullptr, {});
}

bool SideBySidePage::print(const PairNames&, Phrase& error) const
{
    return view_.pair() == nullptr || print_unified(*view_.pair(), names_.first, names_.second, error);
}

void SideBySidePage::save(const QString& name, SaveTarget& target) const
{
    // The differences as a unified diff, which patch applies to the Old File; no pair
    // (after Refresh), no differences.
    if (view_.pair() != nullptr)
        target.write_unified(name, view_.pair(), names_);
    else
        target.write_text(name, {});
}

std::string SideBySidePage::selected_text() const
{
    return view_.selected_text();
}

QString SideBySidePage::find(const QString& needle, bool match_case, bool forward)
{
    const QByteArray text = needle.toUtf8();
    return view_.find(std::string(text.constData(), static_cast<std::size_t>(text.size())), match_case, forward);
}

void SideBySidePage::go_to_change(bool forward)
{
    view_.go_to_change(forward);
}

void SideBySidePage::go_to()
{
    view_.ask_line();
}

void SideBySidePage::apply_font(const QFont& font)
{
    view_.setFont(font);
}

QString SideBySidePage::end_text() const
{
    return view_.pair() != nullptr && view_.pair()->changes() > 0 ? view_.changes_text() : QString();
}

} // namespace verodyne::app
