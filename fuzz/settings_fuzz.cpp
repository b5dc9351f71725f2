// SPDX-License-Identifier: GPL-3.0-or-later
// The settings record reader on any stored value: only 40-byte values are records; what
// comes back is within the program's ranges, is written back as the same record but for
// the corrected fields, and reads back as itself.

#include "common.hpp"
#include "app/settings/settings.hpp"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    namespace settings = verodyne::app;
    const auto read = settings::from_record(std::span<const unsigned char>(data, size));
    FUZZ_CHECK(read.has_value() == (size == settings::settings_record_size));
    if (!read)
        return 0;
    FUZZ_CHECK(read->hexdisp_cnt >= 1 && read->hexdisp_cnt <= 1000);
    FUZZ_CHECK(read->tab_cnt <= 10);

    const settings::SettingsRecord written = settings::to_record(*read);
    // Bytes 32-33 hold tab_cnt and 34-35 hexdisp_cnt, the fields that may be corrected.
    for (std::size_t i = 0; i < settings::settings_record_size; ++i)
        if (i < 32 || i > 35)
            FUZZ_CHECK(written[i] == data[i]);
    const auto again = settings::from_record(written);
    FUZZ_CHECK(again.has_value() && *again == *read);
    return 0;
}
