/*
 * Moves the live settings to and from one binary record in the user profile, converting with
 * from_record and to_record on the way.
 */
#include "shell/profile.hpp"

#include "shell/state.hpp"

namespace verodyne::shell {

namespace {
constexpr PCSZ app_name = "VERODYNE";
constexpr PCSZ key_name = "OPTIONS";
} // namespace

void read_settings()
{
    OPTOINS OPTIONS{};
    // Goes in as the buffer's size and comes back as the length of the stored value, which
    // from_record then receives.
    ULONG ulBufferMax = options_record_size;
    if (!PrfQueryProfileData(HINI_PROFILE, app_name, key_name, OPTIONS.data(), &ulBufferMax))
        return;
    if (const auto stored = from_record(std::span(OPTIONS.data(), ulBufferMax)))
        settings = *stored;
}

void write_settings()
{
    const OPTOINS OPTIONS = to_record(settings);
    PrfWriteProfileData(HINI_PROFILE, app_name, key_name, OPTIONS.data(), options_record_size);
}

} // namespace verodyne::shell
