// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/side_by_side_page.hpp"

#include "app/results/printouts.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/window/save_file.hpp"

#include <algorithm>

namespace verodyne::app {

void SideBySidePage::show_pair(std::shared_ptr<engine::AlignedPair> pair, const PairNames& names)
{
    // The pointer is tested before the move below empties it. Without a pair the names are dropped
    // as well, so names() does not go on naming a pair that is gone.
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
    // The focus can sit in a widget within the view, and such a widget still counts as the one
    // control.
    return focus != nullptr && view_.isAncestorOf(focus) ? std::optional(ControlId::side_by_side) : std::nullopt;
}

bool SideBySidePage::holds(const PairNames& names) const
{
    // With no pair names_ is empty, so without the null test an empty pair of names would match
    // here.
    return view_.pair() != nullptr && names_ == names;
}

void SideBySidePage::clear()
{
    // Going through show_pair() drops the pair and its names together.
    show_pair(nullptr, {});
}

namespace {

// The size of the work that printout() and saved() announce: 120 old lines and 80 new ones give
// 200.
std::uint64_t lines_of(const engine::AlignedPair& pair)
{
    return pair.lines(engine::FileSide::old_file) + pair.lines(engine::FileSide::new_file);
}

} // namespace

Printout SideBySidePage::printout(const PairNames&) const
{
    std::shared_ptr<const engine::AlignedPair> pair = view_.pair();
    // Zero units and a writer that returns true: printing nothing counts as success.
    if (pair == nullptr)
        return {0, [](PrintOutput&, TaskControl&, Phrase&) { return true; }};
    // The worker holds the pair (and so its files) to its end.
    const std::uint64_t units = lines_of(*pair);
    // The names are copied into the writer, since show_pair() may replace names_ before it has
    // run.
    return {units, [pair = std::move(pair), names = names_](PrintOutput& out, TaskControl& control, Phrase& error) {
                return print_unified(*pair, names.first, names.second, out, control, error);
            }};
}

ResultBytes SideBySidePage::saved() const
{
    // The differences as a unified diff, which patch applies to the Old File; no pair
    // (after Refresh), no differences.
    std::shared_ptr<const engine::AlignedPair> pair = view_.pair();
    // The sink still gets one empty piece here, and its answer is the result.
    if (pair == nullptr)
        return {0, [](const ByteSink& sink, TaskControl&, QString&) { return sink({}); }};
    const std::uint64_t units = lines_of(*pair);
    return {units,
            [pair = std::move(pair), names = names_](const ByteSink& sink, TaskControl& control, QString& reason) {
                // The whole diff is built in memory first, so a failure there returns before the
                // sink has been given anything.
                std::string diff;
                if (!unified_diff(*pair, names.first, names.second, diff, reason))
                    return false;
                // Written a few MiB at a time, looking at Stop between them.
                constexpr std::size_t piece = std::size_t{4} << 20;
                // A diff of 10 MiB goes out as 4, 4 and 2 MiB, as substr() cuts the last piece at
                // the end of the text. An empty diff skips the loop.
                for (std::size_t at = 0; at < diff.size(); at += piece) {
                    if (control.stopped())
                        return false;
                    if (!sink(std::string_view(diff).substr(at, piece)))
                        return false;
                    // The last step may reach past the end (12 of 10 MiB), so it is held to the
                    // size.
                    control.progress(std::min(at + piece, diff.size()), diff.size());
                }
                // A Stop that comes during the last piece still makes the result false.
                return !control.stopped();
            }};
}

ResultBytes SideBySidePage::selection() const
{
    return view_.selection();
}

LongWork SideBySidePage::find(const QString& needle, bool match_case, bool forward,
                              std::function<void(const QString&)> told)
{
    const QByteArray text = needle.toUtf8();
    // The length is passed along with the UTF-8 bytes, so a null character in the needle does not
    // cut it short.
    return view_.find_work(std::string(text.constData(), static_cast<std::size_t>(text.size())), match_case, forward,
                           std::move(told));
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
    // The null test has to come first, as changes() is asked of the pair itself.
    return view_.pair() != nullptr && view_.pair()->changes() > 0 ? view_.changes_text() : QString();
}

} // namespace verodyne::app
