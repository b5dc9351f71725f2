// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printer device "prn": the file named by VERODYNE_PRN when that variable is set,
// else the default print queue, reached by piping the bytes to `lp` (started with an
// argument list, never through a shell).

#include "app/session/phrase.hpp"

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

namespace verodyne::app {

// Where a printout's bytes go: the printer device, or the pages drawn for the system's
// printer and the print preview.
class PrintOutput {
public:
    // Writes the bytes as they are. False once anything failed.
    virtual bool write(const char* bytes, std::size_t count) = 0;

protected:
    ~PrintOutput() = default;
};

class PrinterStream final : public PrintOutput {
public:
    PrinterStream() = default;
    PrinterStream(const PrinterStream&) = delete;
    PrinterStream& operator=(const PrinterStream&) = delete;
    ~PrinterStream();

    // Opens the device for writing. False, with the reason in `error`, when it cannot be
    // opened (the file cannot be created, or lp cannot be started).
    bool open(Phrase& error);
    bool write(const char* bytes, std::size_t count) override;
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Closes the device and, for the print queue, waits for lp. False, with the reason,
    // when a write failed or lp did not take the job.
    bool close(Phrase& error);
    // Closes the device without handing the job on (a print that was stopped): lp is
    // ended before it has read its end, so the queue takes nothing.
    void abandon();

private:
    std::FILE* stream_ = nullptr;
    pid_t lp_ = -1;
    std::string target_;
    int write_error_ = 0;
};

} // namespace verodyne::app
