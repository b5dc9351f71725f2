#include "shell/worker.hpp"

#include "engine/text_compare.hpp"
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
// Opened by the window thread once ThreadID is set and the priority applied, so that the
// worker neither clears ThreadID before it was set nor runs a moment at the wrong class.
std::atomic<bool> worker_may_run{false};
TextJob text_job;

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

    worker_may_run = false;
    TID tid = 0;
    const APIRET rc = DosCreateThread(&tid, compare, 0, CREATE_READY, 16384);
    if (rc != NO_ERROR) {
        text_job = TextJob{};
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

void stop_and_wait_for_worker()
{
    stop_compare = true;
    if (started_worker != 0) {
        TID tid = started_worker;
        DosWaitThread(&tid, DCWW_WAIT);
        started_worker = 0;
    }
    text_job = TextJob{};
}

} // namespace verodyne::shell
