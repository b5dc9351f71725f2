// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/checksum.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <thread>

namespace verodyne::engine {

namespace {

__extension__ typedef unsigned __int128 uint128;

// S mod d without a division: with M = ceil(2^64 / d), the remainder of a 32-bit S is
// the high 64 bits of (M * S mod 2^64) * d. Exact for every 32-bit S and d from 1 to 255.
struct Reciprocals {
    std::array<std::uint64_t, 256> m{};
    constexpr Reciprocals()
    {
        m[0] = 0;
        m[1] = 0; // unused: S mod 1 is 0
        for (unsigned d = 2; d < 256; ++d)
            m[d] = ~std::uint64_t{0} / d + 1;
    }
};
constexpr Reciprocals reciprocals;

inline std::uint32_t mod_small(std::uint32_t s, std::uint32_t d) noexcept
{
    const std::uint64_t low = reciprocals.m[d] * s;
    return static_cast<std::uint32_t>((static_cast<uint128>(low) * d) >> 64);
}

// w + (w + 1) + ... + (w + n - 1), wrapping as the weights do.
inline std::uint32_t sum_of_weights(std::uint32_t w, std::uint64_t n) noexcept
{
    const std::uint64_t pairs = n % 2 == 0 ? n / 2 * (n - 1) : (n - 1) / 2 * n; // n (n - 1) / 2
    return static_cast<std::uint32_t>(n * w + pairs);
}

// How many bytes from `p` on (before `end`) belong to a run of `value`: for 0 or 1 (both
// count as 1) every byte of 0 or 1, else every byte equal to `value`.
std::uint64_t run_length(const unsigned char* p, const unsigned char* end, unsigned value) noexcept
{
    // Bytes outside the run show as bits left over: for 0 and 1 any bit above the lowest,
    // else any bit that differs from `value`.
    const std::uint64_t flip = value <= 1 ? 0 : 0x0101010101010101ull * value;
    const std::uint64_t keep = value <= 1 ? 0xFEFEFEFEFEFEFEFEull : ~std::uint64_t{0};
    const unsigned char* q = p;
    for (; end - q >= 64; q += 64) {
        std::uint64_t w[8];
        std::memcpy(w, q, 64);
        std::uint64_t any = 0;
        for (const std::uint64_t x : w)
            any |= (x ^ flip) & keep;
        if (any != 0)
            break;
    }
    for (; end - q >= 8; q += 8) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        if (((w ^ flip) & keep) != 0)
            break;
    }
    while (q < end && (((*q ^ flip) & keep) & 0xFF) == 0)
        ++q;
    return static_cast<std::uint64_t>(q - p);
}

} // namespace

// Runs of bytes that count as a power of two are summed in closed form. A byte counted as
// 1 (0 or 1) adds just its weight, as S mod 1 is 0. For d = 2^k, S mod d is S's low k bits,
// and d * w has none, so each step doubles those bits (mod d): after at most k steps they
// are zero and stay so, and the rest of the run adds d times its weights. Every other
// byte takes the step as it is, with S + d * w added while S mod d is being made.
std::uint32_t checksum_continue(std::uint32_t s, std::uint64_t offset, const unsigned char* bytes,
                                std::uint64_t length) noexcept
{
    std::uint32_t weight = static_cast<std::uint32_t>(offset + 14); // c + 13 for the first byte
    const unsigned char* p = bytes;
    const unsigned char* const end = bytes + length;
    while (p < end) {
        const unsigned b = *p;
        if (end - p >= 2 && p[1] == b && (b & (b - 1)) == 0) [[unlikely]] {
            std::uint64_t n = run_length(p, end, b);
            p += n;
            if (b > 1) {
                for (; n > 0 && (s & (b - 1)) != 0; --n, ++weight)
                    s = s + b * weight + (s & (b - 1));
                s += b * sum_of_weights(weight, n);
            } else {
                s += sum_of_weights(weight, n);
            }
            weight += static_cast<std::uint32_t>(n);
            continue;
        }
        const std::uint32_t d = b == 0 ? 1u : b;
        const std::uint32_t t = s + d * weight;
        s = t + mod_small(s, d);
        ++weight;
        ++p;
    }
    return s;
}

std::uint32_t checksum(const unsigned char* bytes, std::uint64_t length) noexcept
{
    return checksum_continue(0, 0, bytes, length);
}

std::uint32_t checksum(FileWindow& file, const std::atomic<bool>& stop, Progress* progress) noexcept
{
    std::uint32_t s = 0;
    std::uint64_t at = 0;
    if (file.streamed()) {
        for (;;) {
            std::uint64_t n = 0;
            const unsigned char* bytes = file.bytes_at(at, file.window_size(), n);
            if (n == 0 || stop.load(std::memory_order_acquire))
                return s;
            s = checksum_continue(s, at, bytes, n);
            if (progress != nullptr)
                progress->add(n);
            at += n;
        }
    }
    while (at < file.length() && !stop.load(std::memory_order_acquire)) {
        // Zero bytes each add their weight (S mod 1 is 0).
        const std::uint64_t data = file.next_data(at);
        if (data > at) {
            s += sum_of_weights(static_cast<std::uint32_t>(at + 14), data - at);
            if (progress != nullptr)
                progress->add(data - at);
            at = data;
            continue;
        }
        const std::uint64_t n = std::min(file.window_size(), file.length() - at);
        s = checksum_continue(s, at, file.span(at, n), n);
        if (progress != nullptr)
            progress->add(n);
        at += n;
    }
    return s;
}

Sums checksums(FileWindow& old_file, FileWindow& new_file, const std::atomic<bool>& stop, Progress* progress)
{
    Sums sums;
    try {
        const std::jthread beside([&] { sums.old_sum = checksum(old_file, stop, progress); });
        sums.new_sum = checksum(new_file, stop, progress);
    } catch (const std::system_error&) {
        sums.old_sum = checksum(old_file, stop, progress);
        sums.new_sum = checksum(new_file, stop, progress);
    }
    return sums;
}

bool checksum(const unsigned char* bytes, std::uint64_t length, const std::atomic<bool>& stop, std::uint32_t& sum,
              Probe* probe) noexcept
{
    constexpr std::uint64_t piece = std::uint64_t{1} << 20; // a few milliseconds of work
    std::uint32_t s = 0;
    for (std::uint64_t done = 0; done < length; done += piece) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const std::uint64_t n = length - done < piece ? length - done : piece;
        s = checksum_continue(s, done, bytes + done, n);
        count_work(probe, &Probe::checksum_bytes, n);
    }
    sum = s;
    return true;
}

std::uint32_t checksum_reference(const unsigned char* bytes, std::uint64_t length) noexcept
{
    std::uint32_t s = 0;
    for (std::uint64_t i = 0; i < length; ++i) {
        const std::uint32_t c = static_cast<std::uint32_t>(i + 1);
        const std::uint32_t d = bytes[i] == 0 ? 1u : bytes[i];
        s = s + d * (c + 13) + s % d;
    }
    return s;
}

std::string checksum_text(std::uint32_t sum)
{
    return std::to_string(static_cast<std::int32_t>(sum));
}

} // namespace verodyne::engine
