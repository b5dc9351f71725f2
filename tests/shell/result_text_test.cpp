// Result texts handed from the worker to the window: each one its own until released,
// whatever its length, released on another thread than the one that made it.

#include "results/text_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace verodyne::test {
namespace {

TEST(ResultTexts, KeepTheirBytesUntilReleasedOnAnotherThread)
{
    // Short and long lines mixed, some longer than a slab of texts.
    const std::size_t lengths[] = {0, 1, 15, 300, 70000, 262100, 262144, 300000, 5, 1000000, 2, 40};
    std::vector<std::string> made;
    std::vector<char*> texts;
    std::thread maker([&] {
        for (int round = 0; round < 40; ++round)
            for (std::size_t n : lengths) {
                std::string line(n, static_cast<char>('a' + (round + n) % 26));
                if (n > 0)
                    line[n / 2] = '#';
                made.push_back(line);
                texts.push_back(results::new_result_text(line));
            }
    });
    maker.join();
    ASSERT_EQ(texts.size(), made.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_NE(texts[i], nullptr);
        ASSERT_EQ(std::string(texts[i]), made[i]) << i;
    }
    // Released out of order: every other one first; the rest must stay intact.
    for (std::size_t i = 0; i < texts.size(); i += 2)
        results::release_result_text(texts[i]);
    for (std::size_t i = 1; i < texts.size(); i += 2)
        ASSERT_EQ(std::string(texts[i]), made[i]) << i;
    for (std::size_t i = 1; i < texts.size(); i += 2)
        results::release_result_text(texts[i]);
}

} // namespace
} // namespace verodyne::test
