/*
 * Moves batches of records between a comparing worker and the window thread, and fills, empties
 * and prints the container that shows them. The worker asks for a count and waits; allocate_batch
 * answers with the first record of a linked chain. After the worker offers its filled rows,
 * insert_batch puts them into the container and ends the wait of a worker whose batch was full.
 * The batch list belongs to the window thread, while the display buffers behind the record texts
 * arrive through keep_display and have their own lock. Records have to leave the container before
 * those buffers are freed.
 */
#include "results/hex_container.hpp"

#include "pm/prn.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace verodyne::results {

BatchExchange batch_exchange;

// --- the hand-over ----------------------------------------------------------------

void BatchExchange::ask(ULONG count)
{
    std::lock_guard lk(m_);
    // A batch left from the previous round would make answer() refuse and wait_for_batch() return
    // the old records at once.
    trecord_ = nullptr;
    // Until offer() overwrites it, this is the number wanted; afterwards it is the number filled.
    // With ask(100) and then offer(40, true), 100 records are allocated and 40 inserted.
    linesdone_ = count;
    asking_ = true;
}

PRECORD BatchExchange::wait_for_batch(const std::atomic<bool>& stop)
{
    std::unique_lock lk(m_);
    // The condition is tested before sleeping, so an answer given between ask() and this call is
    // not missed.
    cv_.wait(lk, [&] { return trecord_ != nullptr || stop.load(); });
    // Under the lock the window either has answered already or will find no request.
    asking_ = false;
    // If a stop and a batch arrive together, the batch is still returned; null means that none was
    // stored.
    return trecord_;
}

void BatchExchange::withdraw()
{
    std::lock_guard lk(m_);
    asking_ = false;
}

void BatchExchange::offer(ULONG filled, bool full)
{
    std::lock_guard lk(m_);
    linesdone_ = filled;
    // Has to happen before the window is told of the batch: if inserted() ran first, this 1 would
    // stay and the worker would wait until a stop. A batch that is not full leaves the flag as it
    // was.
    if (full)
        winwait_ = 1;
}

bool BatchExchange::wait_for_insertion(const std::atomic<bool>& stop)
{
    std::unique_lock lk(m_);
    cv_.wait(lk, [&] { return winwait_ == 0 || stop.load(); });
    // Looks at the flag again instead of at the stop request, so an insertion that finished just
    // before a stop still counts.
    return winwait_ == 0;
}

BatchExchange::Answer BatchExchange::answer(const std::atomic<bool>& stop,
                                            const std::function<PRECORD(ULONG)>& allocate)
{
    std::unique_lock lk(m_);
    if (!asking_ || trecord_ != nullptr || stop.load())
        return Answer::not_wanted;
    // Runs with the lock held, which keeps the worker from withdrawing or leaving its wait. The
    // callback must therefore not call back into this object, as the mutex is not recursive.
    PRECORD batch = allocate(linesdone_);
    if (batch == nullptr)
        return Answer::no_records;
    trecord_ = batch;
    // Unlocked first, so that the woken worker does not run straight into a held mutex.
    lk.unlock();
    cv_.notify_all();
    return Answer::answered;
}

PRECORD BatchExchange::batch() const
{
    std::lock_guard lk(m_);
    return trecord_;
}

ULONG BatchExchange::lines() const
{
    std::lock_guard lk(m_);
    return linesdone_;
}

void BatchExchange::inserted()
{
    {
        // The lock is needed even for this single store: without it the change could fall between
        // the worker's test and its sleep, and the wake-up would be lost.
        std::lock_guard lk(m_);
        winwait_ = 0;
    }
    cv_.notify_all();
}

void BatchExchange::wake()
{
    // Taking the lock orders the stop request before the worker's next look at it.
    { std::lock_guard lk(m_); }
    cv_.notify_all();
}

// --- the results -------------------------------------------------------------------

namespace {

// Window thread: the first record of every batch since the container was last cleared,
// in order (the batches of several compares one after another).
std::vector<PRECORD> batches;

// The display buffers of every compare whose rows may be shown. The worker hands its
// set over, so this is guarded.
std::mutex displays_mutex;
std::vector<std::unique_ptr<engine::HexDisplay>> displays;

char szContainTitle[] = "Hex Compare";
char szColumn1[] = "Offset\n (HEX)";
char szColumn2[] = "Old File\n0123456789ABCDEF";
char szColumn3[] = "Old\nData";
char szColumn4[] = "New File\n0123456789ABCDEF";
char szColumn5[] = "New\nData";
char container_font[] = "12.System Monospaced";

void release_displays()
{
    // Declared outside the locked block, so the buffers are freed after the mutex is released and
    // keep_display() waits for no more than the swap.
    std::vector<std::unique_ptr<engine::HexDisplay>> gone;
    {
        std::lock_guard lk(displays_mutex);
        gone.swap(displays);
    }
}

PRECORD next_record(PRECORD record)
{
    // The container links the records of one allocation through their headers. The cast holds
    // because RecordCore is the first member of RECORD.
    return reinterpret_cast<PRECORD>(record->RecordCore.preccNextRecord);
}

bool filled(const RECORD* record)
{
    // The two character columns are not tested, so a null there does not end a batch.
    return record->pszLinePosition != nullptr && record->pszOldFileLine != nullptr &&
           record->pszNewFileLine != nullptr;
}

} // namespace

void define_container(HWND hwnd_container)
{
    CNRINFO cnrinfo{};
    cnrinfo.cb = sizeof(CNRINFO);
    cnrinfo.pszCnrTitle = szContainTitle;
    cnrinfo.flWindowAttr = CV_DETAIL | CA_CONTAINERTITLE | CA_DETAILSVIEWTITLES | CA_TITLELEFT;
    // The container takes over just the fields named by the CMA flags; the rest of cnrinfo is
    // ignored.
    WinSendMsg(hwnd_container, CM_SETCNRINFO, MPFROMP(&cnrinfo), MPFROMLONG(CMA_CNRTITLE | CMA_FLWINDOWATTR));

    WinSetPresParam(hwnd_container, PP_FONTNAMESIZE, sizeof container_font, container_font);

    auto* pFieldInfoHead =
        static_cast<PFIELDINFO>(PVOIDFROMMR(WinSendMsg(hwnd_container, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(5), 0)));
    if (pFieldInfoHead == nullptr)
        return;
    const struct {
        char* title;
        ULONG offset;
    } columns[] = {
        {szColumn1, offsetof(RECORD, pszLinePosition)}, {szColumn2, offsetof(RECORD, pszOldFileLine)},
        {szColumn3, offsetof(RECORD, pszOldLineData)},  {szColumn4, offsetof(RECORD, pszNewFileLine)},
        {szColumn5, offsetof(RECORD, pszNewLineData)},
    };
    PFIELDINFO pFieldInfo = pFieldInfoHead;
    for (const auto& column : columns) {
        if (pFieldInfo == nullptr)
            break;
        pFieldInfo->cb = sizeof(FIELDINFO);
        pFieldInfo->flData = CFA_LEFT | CFA_SEPARATOR | CFA_HORZSEPARATOR | CFA_STRING | CFA_FIREADONLY;
        pFieldInfo->flTitle = CFA_CENTER;
        pFieldInfo->pTitleData = column.title;
        // The container finds a cell's string pointer at this offset within each record, so the
        // columns follow the layout of RECORD.
        pFieldInfo->offStruct = column.offset;
        pFieldInfo->pUserData = nullptr;
        pFieldInfo->cxWidth = 0;
        // Compares the pointers, not the texts, to pick out the first column.
        if (column.title == szColumn1) {
            // The offsets stay in sight in a left pane of their own.
            cnrinfo.pFieldInfoLast = pFieldInfo;
            cnrinfo.xVertSplitbar = 16;
            WinSendMsg(hwnd_container, CM_SETCNRINFO, MPFROMP(&cnrinfo),
                       MPFROMLONG(CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR));
        }
        pFieldInfo = pFieldInfo->pNextFieldInfo;
    }
    FIELDINFOINSERT FieldInsertInfo{};
    FieldInsertInfo.cb = sizeof(FIELDINFOINSERT);
    FieldInsertInfo.pFieldInfoOrder = field_order(CMA_END);
    FieldInsertInfo.fInvalidateFieldInfo = 1;
    // The same 5 is used for the allocation above and is the length of the column table; all three
    // have to change together.
    FieldInsertInfo.cFieldInfoInsert = 5;
    WinSendMsg(hwnd_container, CM_INSERTDETAILFIELDINFO, MPFROMP(pFieldInfoHead), MPFROMP(&FieldInsertInfo));
}

bool allocate_batch(HWND hwnd_container, const std::atomic<bool>& stop)
{
    const auto result = batch_exchange.answer(stop, [&](ULONG linesdone) {
        // A failed allocation is tried again at once a few times; after that the
        // window goes on with its other messages before the next attempt.
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto* first = static_cast<PRECORD>(PVOIDFROMMR(
                WinSendMsg(hwnd_container, CM_ALLOCRECORD, MPFROMLONG(extrabytes), MPFROMLONG(linesdone))));
            if (first != nullptr) {
                // Noted before any row is filled, so the list can hold batches that are partly
                // filled or not yet inserted.
                batches.push_back(first);
                return first;
            }
        }
        return static_cast<PRECORD>(nullptr);
    });
    // A request that is no longer wanted also counts as success, as there is nothing to try again.
    return result != BatchExchange::Answer::no_records;
}

void insert_batch(HWND hwnd_container)
{
    RECORDINSERT recordInsert{};
    recordInsert.cb = sizeof(RECORDINSERT);
    recordInsert.pRecordOrder = record_order(CMA_END);
    recordInsert.pRecordParent = nullptr;
    recordInsert.fInvalidateRecord = 1;
    recordInsert.zOrder = CMA_TOP;
    recordInsert.cRecordsInsert = batch_exchange.lines();
    WinSendMsg(hwnd_container, CM_INSERTRECORD, MPFROMP(batch_exchange.batch()), MPFROMP(&recordInsert));
    // Comes after the send has returned: a released worker may ask again at once, which clears the
    // batch pointer and changes the count.
    batch_exchange.inserted();
}

void keep_display(std::unique_ptr<engine::HexDisplay> display)
{
    std::lock_guard lk(displays_mutex);
    displays.push_back(std::move(display));
}

void reset_hex(HWND hwnd_container)
{
    // With no batch noted, the display buffers are left alone as well.
    if (batches.empty())
        return;
    // One removal of all records empties the container of every batch's rows.
    WinSendMsg(hwnd_container, CM_REMOVERECORD, MPFROMP(&batches.front()), MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
    batches.clear();
    release_displays();
}

void print_hex(const char* old_name, const char* new_name)
{
    pm::PrinterStream p;
    std::string error;
    if (!p.open(error)) {
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, error.c_str(), "Print Error", 0, MB_OK | MB_ERROR);
        return;
    }
    p.printf("Old File: %s\n", old_name);
    p.printf("New File: %s\n", new_name);
    std::string lines;
    for (PRECORD first : batches) {
        // A batch ends at its first record that was never filled.
        for (PRECORD record = first; record != nullptr && filled(record); record = next_record(record)) {
            lines.clear();
            engine::append_hex_print_lines({record->pszLinePosition, record->pszOldFileLine, record->pszOldLineData,
                                            record->pszNewFileLine, record->pszNewLineData},
                                           lines);
            p.write(lines.data(), lines.size());
        }
    }
    if (!p.close(error))
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, error.c_str(), "Print Error", 0, MB_OK | MB_ERROR);
}

void forget_hex_results()
{
    // Sends no message to the container, unlike reset_hex(); the noted pointers are simply
    // dropped.
    batches.clear();
    release_displays();
}

} // namespace verodyne::results
