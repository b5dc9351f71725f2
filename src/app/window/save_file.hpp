// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing what File > Save As saves: into a new file beside the target that then takes
// the target's name, so that a failed write leaves any file of that name as it was.

#include "engine/aligned_pair.hpp"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace verodyne::app {

// False, with the system's reason in `reason`, when the file cannot be written.
bool save_file(const QString& name, const std::string& bytes, QString& reason);

// Saves the differences of two files shown side by side as a unified diff, which patch
// applies to the Old File to make the New File, with the labels verodyne-cli -u writes
// for the names the files were opened under. False, with the reason, when the diff
// cannot be made (a file changed after the comparison, a file holds a zero byte, or
// memory ran out) or written.
bool save_unified(const QString& name, const engine::AlignedPair& pair, const std::string& old_name,
                  const std::string& new_name, QString& reason);

// Save As of a pair shown side by side, made and written on a thread of its own so that
// the window goes on meanwhile (a pair of millions of lines takes a good part of a
// second); a small pair is saved at once. One save at a time.
class UnifiedSave final : public QObject {
    Q_OBJECT
public:
    // Pairs of fewer lines than this (both files together) are saved before start()
    // returns.
    static constexpr std::uint64_t at_once_lines = 200000;

    explicit UnifiedSave(QObject* parent = nullptr);
    // Waits for a save that still runs, so that its file is written whole.
    ~UnifiedSave() override;

    // Saves `pair` into `name` as save_unified() does; `finished` tells the end (before
    // this returns when the pair is saved at once). Only while !saving().
    void start(const QString& name, std::shared_ptr<const engine::AlignedPair> pair, const std::string& old_name,
               const std::string& new_name);
    // Whether a save runs (its `finished` not yet told).
    [[nodiscard]] bool saving() const noexcept { return saving_; }
    // The file the running save writes.
    [[nodiscard]] const QString& saving_name() const noexcept { return name_; }

signals:
    // The save into `name` has ended; `reason` tells why it failed.
    void finished(const QString& name, bool saved, const QString& reason);
    // A save into `name` goes on on its thread.
    void started(const QString& name);

private:
    void end(const QString& name, bool saved, const QString& reason);

    std::jthread worker_;
    bool saving_ = false;
    QString name_;
};

} // namespace verodyne::app
