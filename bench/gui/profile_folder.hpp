// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A profile of the window program's own for a benchmark: a fresh temporary folder made
// the configuration home, holding the settings record and any further keys, removed
// again at the end; and the message boxes of a run, answered at once.

#include "app/dialogs/message_box.hpp"
#include "app/settings/settings.hpp"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace verodyne::bench {

class ProfileFolder {
public:
    ProfileFolder(const char* name, const app::LiveSettings& settings,
                  std::initializer_list<std::pair<QString, QVariant>> keys = {})
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir_ = pattern;
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        const auto r = app::to_record(settings);
        std::filesystem::create_directories(dir_ / "config/verodyne");
        QSettings ini(QString::fromStdString((dir_ / "config/verodyne/verodyne.ini").string()), QSettings::IniFormat);
        ini.setValue(QStringLiteral("VERODYNE/OPTIONS"),
                     QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(r.data()), r.size()).toHex()));
        for (const auto& [key, value] : keys)
            ini.setValue(key, value);
    }
    ~ProfileFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ProfileFolder(const ProfileFolder&) = delete;
    ProfileFolder& operator=(const ProfileFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& dir() const noexcept { return dir_; }

private:
    std::filesystem::path dir_;
};

// A box would wait for a person: while this lives each one is answered at once and
// recorded.
class AnsweredBoxes {
public:
    AnsweredBoxes()
    {
        app::message_box::set_next_answer(QMessageBox::NoButton);
        app::message_box::record_into(&boxes_);
    }
    ~AnsweredBoxes() { app::message_box::record_into(nullptr); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    // Tells each box shown on standard error, under `program`'s name; true when none was.
    bool quiet(const char* program) const
    {
        for (const auto& box : boxes_)
            std::fprintf(stderr, "%s: a message box was shown: %s: %s\n", program, box.title.toUtf8().constData(),
                         box.text.toUtf8().constData());
        return boxes_.empty();
    }

private:
    std::vector<app::message_box::Shown> boxes_;
};

} // namespace verodyne::bench
