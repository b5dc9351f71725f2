// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the compare session hands its results to on the window thread: the text records
// and the hex rows, each received by whatever keeps them (the results models). The
// session knows nothing else of them.

#include "app/session/text_channel.hpp"
#include "engine/hex_compare.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace verodyne::app {

class TextReceiver {
public:
    // Takes the records of `spans` behind those already taken. False once no more can be
    // taken (the comparison then ends as a Stop would).
    virtual bool append(std::vector<TextSpan> spans) = 0;
    // True once records were turned away for want of memory.
    [[nodiscard]] virtual bool full() const noexcept = 0;

protected:
    ~TextReceiver() = default;
};

class HexReceiver {
public:
    // The files the rows appended from now on are made from; null is ignored.
    virtual void keep(std::shared_ptr<const engine::HexFiles> files) = 0;
    // A batch of rows of the files kept last, by their numbers, in order.
    virtual void append(const std::vector<std::uint64_t>& rows) = 0;
    // The rows held so far.
    [[nodiscard]] virtual std::size_t count() const noexcept = 0;

protected:
    ~HexReceiver() = default;
};

} // namespace verodyne::app
