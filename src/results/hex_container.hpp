#pragma once
// The hex results container: one record per shown row of a hex comparison, five text
// columns. Records come from the container in batches that the hex worker asks for and
// fills; the window thread allocates and inserts them. The texts live in the compare's
// display buffers, which are kept as long as any record points into them.

#include "engine/hex_compare.hpp"
#include "pm/pm.hpp"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace verodyne::results {

struct RECORD {
    MINIRECORDCORE RecordCore;
    PSZ pszLinePosition; // the row's offset: six or more hex digits and a line feed
    PSZ pszOldFileLine;  // the Old File's 16 high digits, a line feed, 16 low digits
    PSZ pszOldLineData;  // the Old File's characters, up to 16
    PSZ pszNewFileLine;
    PSZ pszNewLineData;
};
using PRECORD = RECORD*;

// The bytes of a record beyond its header: the five text fields.
inline constexpr ULONG extrabytes = sizeof(RECORD) - sizeof(MINIRECORDCORE);

// What the hex worker and the window thread share while a batch is asked for or handed
// over. Every wait of the worker ends on the window's answer or on the stop request
// (after which wake() must be called); the window answers a request for a batch only
// while the worker still waits for it, so a batch is either taken or never allocated.
class BatchExchange {
public:
    // Worker: asks for `count` records (trecord null, linesdone = count).
    void ask(ULONG count);
    // Worker: the batch, or null when the stop request ended the wait first.
    PRECORD wait_for_batch(const std::atomic<bool>& stop);
    // Worker: the request could not be sent; nothing is to be answered.
    void withdraw();
    // Worker: hands over the `filled` records of the batch; `full` makes it wait.
    void offer(ULONG filled, bool full);
    // Worker: true once the window inserted the full batch, false when a stop came first.
    bool wait_for_insertion(const std::atomic<bool>& stop);

    // Window: allocates the batch for the waiting worker and stores it. Nothing is
    // allocated when no request is open, a batch is already there, or the stop request
    // is raised; the worker cannot give up its wait meanwhile.
    enum class Answer { not_wanted, answered, no_records };
    Answer answer(const std::atomic<bool>& stop, const std::function<PRECORD(ULONG)>& allocate);
    PRECORD batch() const;
    ULONG lines() const;
    void inserted(); // winwait = 0

    // Either thread: wakes a waiting worker so that it sees the stop request.
    void wake();

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    PRECORD trecord_ = nullptr;
    ULONG linesdone_ = 0;
    ULONG winwait_ = 0;
    bool asking_ = false;
};

extern BatchExchange batch_exchange;

// Sets up the container: details view, its title, the fixed-width font, five columns.
void define_container(HWND hwnd_container);

// WM_USER+4: allocates the batch the worker asked for, unless one is there already or
// the stop request is raised. False when the container could not supply it; the caller
// asks again later, so that the window stays responsive meanwhile.
bool allocate_batch(HWND hwnd_container, const std::atomic<bool>& stop);
// WM_USER+7: inserts the handed-over records at the end, then releases the worker.
void insert_batch(HWND hwnd_container);

// Keeps a compare's display buffers as long as the results are shown. Any thread.
void keep_display(std::unique_ptr<engine::HexDisplay> display);

// Refresh in hex mode: removes every record and releases every set of display buffers.
void reset_hex(HWND hwnd_container);

// Print in hex mode: "Old File: %s\n", "New File: %s\n", then two lines per filled
// record of every batch, in order. When the device cannot be opened or the printing
// fails, a message box says so.
void print_hex(const char* old_name, const char* new_name);

// The window is gone (shutdown, after the worker has ended): forgets the batches and
// releases the display buffers.
void forget_hex_results();

} // namespace verodyne::results
