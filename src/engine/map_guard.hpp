// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets a mapped file shrink under a running comparison without ending the program.
//
// Reading a mapped page that the file no longer has raises SIGBUS. Within a watched
// mapping the program's handler puts a page of zeros in its place and marks the watch
// as damaged; the read then goes on, and whoever compared the file can tell the user
// that it changed meanwhile. A SIGBUS anywhere else ends the program as it always would.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace verodyne::engine::map_guard {

// A watch, or 0 when none could be had (then the mapping is not guarded).
using Watch = std::uint64_t;

[[nodiscard]] Watch watch(const void* begin, std::size_t size) noexcept;
// Ends the watch (the mapping goes); damaged() still answers for it until its place
// is taken by another watch.
void forget(Watch w) noexcept;
// True when a page of the watched mapping had to be replaced by zeros.
[[nodiscard]] bool damaged(Watch w) noexcept;
// Has `alarm` raised (set to true) at the first damage, or at once when the mapping is
// damaged already; a comparison given it as its stop request then ends at the first
// fault instead of going on through zeros. The alarm must outlive the watch, or be
// taken back first (nullptr); forget() takes it back.
void raise_on_damage(Watch w, std::atomic<bool>* alarm) noexcept;

} // namespace verodyne::engine::map_guard
