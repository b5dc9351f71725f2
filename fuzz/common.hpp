// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the fuzz targets: loaded buffers from bytes, and a check that stops the
// run with a message when two answers disagree.

#include "engine/file_buffer.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace verodyne::fuzz {

inline engine::FileBuffer buffer_of(std::string_view bytes)
{
    engine::FileBuffer b;
    if (!b.allot(bytes.size()))
        std::abort();
    if (!bytes.empty())
        std::memcpy(b.data(), bytes.data(), bytes.size());
    b.set_length(bytes.size());
    return b;
}

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// Splits the input after its first `header` bytes into two files at a point that the
// two bytes behind the header choose.
struct Split {
    const unsigned char* header = nullptr;
    std::string_view old_bytes;
    std::string_view new_bytes;
};

inline bool split(const unsigned char* data, std::size_t size, std::size_t header, Split& s)
{
    if (size < header + 2)
        return false;
    s.header = data;
    const std::size_t rest = size - header - 2;
    const std::size_t at =
        (static_cast<std::size_t>(data[header]) | static_cast<std::size_t>(data[header + 1]) << 8) % (rest + 1);
    const char* body = reinterpret_cast<const char*>(data + header + 2);
    s.old_bytes = std::string_view(body, at);
    s.new_bytes = std::string_view(body + at, rest - at);
    return true;
}

} // namespace verodyne::fuzz
