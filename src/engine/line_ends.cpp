// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/line_ends.hpp"

#include <algorithm>
#include <cstring>

namespace verodyne::engine {

namespace {

// The length of the run of bytes that `a` and `b` share from their start, at most `n`:
// long runs a block at a time.
std::uint64_t shared_run(const unsigned char* a, const unsigned char* b, std::uint64_t n) noexcept
{
    constexpr std::uint64_t block = 64;
    std::uint64_t k = 0;
    while (k + block <= n && std::memcmp(a + k, b + k, block) == 0)
        k += block;
    while (k < n && a[k] == b[k])
        ++k;
    return k;
}

} // namespace

LineEndsOnly line_ends_only(const unsigned char* old_bytes, std::uint64_t old_length, const unsigned char* new_bytes,
                            std::uint64_t new_length) noexcept
{
    std::uint64_t i = 0;
    std::uint64_t j = 0;
    bool cr_in[2] = {false, false}; // a CR LF where the other has an LF, in the Old, the New
    for (;;) {
        const std::uint64_t k = shared_run(old_bytes + i, new_bytes + j, std::min(old_length - i, new_length - j));
        i += k;
        j += k;
        if (i == old_length && j == new_length)
            break;
        const bool old_cr = i + 1 < old_length && old_bytes[i] == '\r' && old_bytes[i + 1] == '\n' &&
                            j < new_length && new_bytes[j] == '\n';
        const bool new_cr = j + 1 < new_length && new_bytes[j] == '\r' && new_bytes[j + 1] == '\n' &&
                            i < old_length && old_bytes[i] == '\n';
        if (old_cr) {
            cr_in[0] = true;
            ++i;
        } else if (new_cr) {
            cr_in[1] = true;
            ++j;
        } else {
            return LineEndsOnly::no;
        }
        if (cr_in[0] && cr_in[1])
            return LineEndsOnly::no;
    }
    return cr_in[0] ? LineEndsOnly::crlf_lf : cr_in[1] ? LineEndsOnly::lf_crlf : LineEndsOnly::no;
}

const char* old_line_end(LineEndsOnly ends) noexcept
{
    return ends == LineEndsOnly::lf_crlf ? "LF" : ends == LineEndsOnly::crlf_lf ? "CR LF" : "";
}

const char* new_line_end(LineEndsOnly ends) noexcept
{
    return ends == LineEndsOnly::lf_crlf ? "CR LF" : ends == LineEndsOnly::crlf_lf ? "LF" : "";
}

} // namespace verodyne::engine
