#include "engine/memory.hpp"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace verodyne::engine {

namespace {
std::atomic<std::uint64_t> pretended{0};
} // namespace

std::uint64_t available_memory() noexcept
{
    if (const std::uint64_t p = pretended.load(std::memory_order_relaxed); p != 0)
        return p;
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (f == nullptr)
        return ~std::uint64_t{0};
    char line[128];
    std::uint64_t result = ~std::uint64_t{0};
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned long long kib = 0;
        if (std::strncmp(line, "MemAvailable:", 13) == 0 && std::sscanf(line + 13, "%llu", &kib) == 1) {
            result = static_cast<std::uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(f);
    return result;
}

bool fits_in_memory(std::uint64_t bytes) noexcept
{
    // An eighth of what is available stays for the rest of the program and the system.
    const std::uint64_t available = available_memory();
    return bytes <= available - available / 8;
}

void set_available_memory_for_testing(std::uint64_t bytes) noexcept
{
    pretended.store(bytes, std::memory_order_relaxed);
}

} // namespace verodyne::engine
