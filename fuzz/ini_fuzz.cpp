// SPDX-License-Identifier: GPL-3.0-or-later
// The profile's INI file as the window program reads it, whatever it holds: what comes
// back is within the program's ranges, and once written back it reads as itself.

#include "common.hpp"
#include "app/settings/profile.hpp"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string ini_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/verodyne-ini-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(folder) != nullptr);
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    std::filesystem::create_directories(std::string(folder) + "/verodyne");
    ini_path = std::string(folder) + "/verodyne/verodyne.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    namespace app = verodyne::app;
    {
        QFile ini(QString::fromStdString(ini_path));
        FUZZ_CHECK(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(ini.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
                   static_cast<qint64>(size));
    }
    app::LiveSettings read;
    app::read_settings(read);
    FUZZ_CHECK(read.hexdisp_cnt >= 1 && read.hexdisp_cnt <= 1000);
    FUZZ_CHECK(read.tab_cnt >= 0 && read.tab_cnt <= 10);
    FUZZ_CHECK(read.own.ignore_line_ends <= 1 && read.own.nearest_match <= 1);

    QString error;
    FUZZ_CHECK(app::write_settings(read, error));
    app::LiveSettings again;
    app::read_settings(again);
    FUZZ_CHECK(again == read);
    return 0;
}
