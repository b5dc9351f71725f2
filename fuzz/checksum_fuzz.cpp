// SPDX-License-Identifier: GPL-3.0-or-later
// The checksum against the plain loop with a division per byte. The input is also read
// as runs (a byte value and a run length) so that long runs of one value, the shapes the
// sum takes shortcuts on, are reached quickly.

#include "common.hpp"
#include "engine/checksum.hpp"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace verodyne;
    FUZZ_CHECK(engine::checksum(data, size) == engine::checksum_reference(data, size));

    std::string runs;
    for (std::size_t i = 0; i + 2 < size && runs.size() < (1u << 18); i += 3) {
        const std::size_t length =
            (static_cast<std::size_t>(data[i + 1]) | static_cast<std::size_t>(data[i + 2]) << 8) + 1;
        runs.append(length, static_cast<char>(data[i]));
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(runs.data());
    FUZZ_CHECK(engine::checksum(bytes, runs.size()) == engine::checksum_reference(bytes, runs.size()));
    return 0;
}
