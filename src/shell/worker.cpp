#include "shell/worker.hpp"

#include "engine/hex_compare.hpp"
#include "engine/text_compare.hpp"
#include "results/hex_container.hpp"
#include "results/text_list.hpp"
#include "shell/state.hpp"

#include <atomic>
#include <string>

namespace verodyne::shell {

namespace {

// What the worker takes over when it starts: the loaded files and the options as they
// stood at Compare (the Options menu is disabled while it runs).
struct TextJob {
    engine::FileBuffer old_file;
    engine::FileBuffer new_file;
    engine::TextOptions options;
};
struct HexJob {
    engine::FileBuffer old_file;
    engine::FileBuffer new_file;
    engine::HexOptions options;
};
// Opened by the window thread once ThreadID is set and the priority applied, so that the
// worker neither clears ThreadID before it was set nor runs a moment at the wrong class.
std::atomic<bool> worker_may_run{false};
TextJob text_job;
HexJob hex_job;

// The id of the last worker started, kept for the wait at shutdown (ThreadID is cleared
// by the worker before its last message).
TID started_worker = 0;

// Posts every result line to the list box, handing over its text.
class PostingSink final : public engine::TextSink {
public:
    void put_line(std::string_view line) override
    {
        char* text = results::new_result_text(line);
        if (text == nullptr)
            return; // no memory for this line: it is left out rather than the program
        if (!WinPostMsg(hwnd_lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text)))
            results::release_result_text(text); // the window is gone (shutdown)
        DosSleep(0);
    }
};

void compare(ULONG)
{
    worker_may_run.wait(false);
    engine::FileBuffer old_file = std::move(text_job.old_file);
    engine::FileBuffer new_file = std::move(text_job.new_file);
    const engine::TextOptions options = text_job.options;
    PostingSink sink;
    engine::compare_text(std::move(old_file), std::move(new_file), options, sink, stop_compare,
                         engine::LookAhead::indexed);
    // The buffers are released; nothing of this run is touched after the end message.
    ThreadID = 0;
    WinPostMsg(hwndmain, WM_TEXT_DONE, 0, 0);
}

// Records come from the window thread a batch at a time: the worker asks for one and
// waits, fills it row by row, hands it back for insertion and, for a full batch, waits
// until it is in the container. Every wait also ends on the stop request.
class PostedBatches final : public engine::HexBatchProvider {
public:
    bool request_batch(std::uint32_t count) override
    {
        results::batch_exchange.ask(count);
        if (!WinPostMsg(hwndmain, WM_HEX_BATCH, 0, 0)) {
            results::batch_exchange.withdraw(); // the window is gone (shutdown)
            return false;
        }
        precord = results::batch_exchange.wait_for_batch(stop_compare);
        return precord != nullptr;
    }

    void fill(const engine::HexRowTexts& row) override
    {
        if (precord == nullptr)
            return;
        precord->RecordCore.cb = sizeof(MINIRECORDCORE);
        // The texts are the display buffers' own; the container only reads them.
        precord->pszLinePosition = const_cast<PSZ>(row.offset);
        precord->pszOldFileLine = const_cast<PSZ>(row.old_hex);
        precord->pszOldLineData = const_cast<PSZ>(row.old_chars);
        precord->pszNewFileLine = const_cast<PSZ>(row.new_hex);
        precord->pszNewLineData = const_cast<PSZ>(row.new_chars);
        precord = reinterpret_cast<results::PRECORD>(precord->RecordCore.preccNextRecord);
    }

    bool hand_over(std::uint32_t filled, bool wait) override
    {
        results::batch_exchange.offer(filled, wait);
        if (!WinPostMsg(hwndmain, WM_HEX_INSERT, 0, 0))
            return false;
        return !wait || results::batch_exchange.wait_for_insertion(stop_compare);
    }

    void keep_display(std::unique_ptr<engine::HexDisplay> display) override
    {
        results::keep_display(std::move(display));
    }

private:
    results::PRECORD precord = nullptr; // the record to fill next
};

void hexcompare(ULONG)
{
    worker_may_run.wait(false);
    engine::FileBuffer old_file = std::move(hex_job.old_file);
    engine::FileBuffer new_file = std::move(hex_job.new_file);
    const engine::HexOptions options = hex_job.options;
    PostedBatches batches;
    engine::compare_hex(std::move(old_file), std::move(new_file), options, batches, stop_compare);
    // The file buffers are released; nothing of this run is touched after the end message.
    WinPostMsg(hwndmain, WM_HEX_DONE, 0, 0);
}

// Starts `worker` with its job in place; on failure the window goes back to idle and
// the user is told.
bool start_worker(PFNTHREAD worker, ULONG stack)
{
    worker_may_run = false;
    TID tid = 0;
    const APIRET rc = DosCreateThread(&tid, worker, 0, CREATE_READY, stack);
    if (rc != NO_ERROR) {
        text_job = TextJob{};
        hex_job = HexJob{};
        apply_idle_state();
        const std::string text = "The comparison cannot be started: no thread could be created (error " +
                                 std::to_string(rc) + ").";
        WinMessageBox(HWND_DESKTOP, hwndmain, text.c_str(), "Compare Error", 0, MB_OK | MB_ERROR);
        return false;
    }
    ThreadID = tid;
    started_worker = tid;
    DosSetPriority(PRTYS_THREAD, settings.speed_ch, 0, tid);
    worker_may_run = true;
    worker_may_run.notify_one();
    return true;
}

void set_item_disabled(SHORT id, bool disabled)
{
    if (hwndMenu != nullptr)
        WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                   MPFROM2SHORT(MIA_DISABLED, disabled ? MIA_DISABLED : 0));
}

constexpr SHORT commands_of_idle[] = {410, 302, 303, 304, 307, 305};

} // namespace

void apply_comparing_state()
{
    set_item_disabled(310, false);
    for (SHORT id : commands_of_idle)
        set_item_disabled(id, true);
    WinEnableWindow(hwnd_oldef, FALSE);
    WinEnableWindow(hwnd_newef, FALSE);
}

void apply_idle_state()
{
    WinEnableWindow(hwnd_oldef, TRUE);
    WinEnableWindow(hwnd_newef, TRUE);
    for (SHORT id : commands_of_idle)
        set_item_disabled(id, false);
    set_item_disabled(310, true);
}

bool start_text_worker(engine::LoadResult files)
{
    apply_comparing_state();
    stop_compare = false;
    text_job.old_file = std::move(files.old_file);
    text_job.new_file = std::move(files.new_file);
    text_job.options.ignore_leading = settings.ignore_leading != 0;
    text_job.options.ignore_trailing = settings.ignore_trailing != 0;
    text_job.options.show_all = settings.asciishowalldata != 0;
    return start_worker(compare, 16384);
}

bool start_hex_worker(engine::LoadResult files)
{
    apply_comparing_state();
    stop_compare = false;
    hex_job.old_file = std::move(files.old_file);
    hex_job.new_file = std::move(files.new_file);
    hex_job.options.show_all = settings.hexshowalldata != 0;
    hex_job.options.batch_size = settings.hexdisp_cnt;
    return start_worker(hexcompare, 4096);
}

void request_stop()
{
    stop_compare = true;
    results::batch_exchange.wake();
}

void stop_and_wait_for_worker()
{
    // A hex worker waiting for the window's answer leaves its wait through the request.
    request_stop();
    if (started_worker != 0) {
        TID tid = started_worker;
        DosWaitThread(&tid, DCWW_WAIT);
        started_worker = 0;
    }
    text_job = TextJob{};
    hex_job = HexJob{};
    results::forget_hex_results();
}

} // namespace verodyne::shell
