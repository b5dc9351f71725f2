// DosCreateThread, DosWaitThread, DosSetPriority and DosSleep on std::thread
// and the POSIX scheduler.

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "pm/testing.hpp"
#include "pm/threads.hpp"

namespace {

struct ThreadRecord {
  std::thread thread;
  std::atomic<bool> finished{false};
  // Guards `thread` and `joined`: its handle is only used while it is
  // known not to have been joined. Held only for short moments (a join
  // happens after the thread has finished).
  std::mutex mutex;
  bool joined = false;
};

void join_finished(ThreadRecord& record) {
  std::lock_guard lock(record.mutex);
  if (!record.joined && record.thread.joinable()) record.thread.join();
  record.joined = true;
}

struct ThreadTable {
  std::mutex mutex;
  std::map<TID, std::shared_ptr<ThreadRecord>> threads;
  TID next = 2;  // 1 is the program's main thread
  APIRET fail_next = NO_ERROR;
};

ThreadTable& table() {
  // Never destroyed: threads still running at exit must not be joined or
  // terminated by a static destructor.
  static ThreadTable* t = new ThreadTable;
  return *t;
}

// Threads that ended and that nobody waited for are joined when the next
// one is made, so that finished workers do not pile up.
void reap_locked(ThreadTable& t) {
  for (auto& [tid, record] : t.threads)
    if (record->finished.load()) join_finished(*record);
}

std::shared_ptr<ThreadRecord> find(TID tid) {
  ThreadTable& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.threads.find(tid);
  return it == t.threads.end() ? nullptr : it->second;
}

APIRET set_policy(pthread_t thread, int policy) {
  sched_param param{};
  param.sched_priority = 0;
  const int rc = pthread_setschedparam(thread, policy, &param);
  if (rc == 0) return NO_ERROR;
  if (rc == EPERM) return ERROR_ACCESS_DENIED;
  if (rc == ESRCH) return ERROR_INVALID_THREADID;
  return ERROR_INVALID_PARAMETER;
}

}  // namespace

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG /*cbStack*/) {
  if (!ptid || !pfn) return ERROR_INVALID_PARAMETER;
  *ptid = 0;
  if (flag & ~STACK_COMMITTED) return ERROR_INVALID_PARAMETER;  // CREATE_SUSPENDED is not offered
  ThreadTable& t = table();
  std::lock_guard lock(t.mutex);
  if (t.fail_next != NO_ERROR) return std::exchange(t.fail_next, NO_ERROR);
  reap_locked(t);
  auto record = std::make_shared<ThreadRecord>();
  const TID tid = t.next;
  *ptid = tid;
  try {
    std::lock_guard record_lock(record->mutex);
    record->thread = std::thread([pfn, param, record] {
      pfn(param);
      record->finished.store(true);
      record->finished.notify_all();
    });
  } catch (const std::system_error&) {
    *ptid = 0;
    return ERROR_MAX_THRDS_REACHED;
  } catch (const std::bad_alloc&) {
    *ptid = 0;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  ++t.next;
  t.threads.emplace(tid, std::move(record));
  return NO_ERROR;
}

APIRET DosWaitThread(PTID ptid, ULONG option) {
  if (!ptid) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<ThreadRecord> record = find(*ptid);
  if (!record) return ERROR_INVALID_THREADID;
  {
    std::lock_guard lock(record->mutex);
    if (!record->joined && record->thread.get_id() == std::this_thread::get_id()) return ERROR_INVALID_THREADID;
  }
  if (option == DCWW_NOWAIT && !record->finished.load()) return ERROR_THREAD_NOT_TERMINATED;
  record->finished.wait(false);
  join_finished(*record);
  return NO_ERROR;
}

APIRET DosSetPriority(ULONG scope, ULONG ulClass, LONG /*delta*/, ULONG tid) {
  if (scope != PRTYS_THREAD) return ERROR_INVALID_SCOPE;
  if (ulClass > PRTYC_FOREGROUNDSERVER) return ERROR_INVALID_PCLASS;
  if (ulClass == PRTYC_NOCHANGE) return NO_ERROR;
  // The time-critical and server classes would need privileges here; they
  // run in the regular class.
  const int policy = ulClass == PRTYC_IDLETIME ? SCHED_IDLE : SCHED_OTHER;
  if (tid == 0) return set_policy(pthread_self(), policy);
  std::shared_ptr<ThreadRecord> record = find(tid);
  if (!record) return ERROR_INVALID_THREADID;
  std::lock_guard lock(record->mutex);
  if (record->joined || !record->thread.joinable()) return ERROR_INVALID_THREADID;
  return set_policy(record->thread.native_handle(), policy);
}

APIRET DosSleep(ULONG msec) {
  if (msec > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
    return NO_ERROR;
  }
  // A yield is a system call of about a microsecond, and a worker that
  // yields after every result line would spend most of its time in it. The
  // kernel shares the processor fairly anyway, so within a millisecond only
  // the first of a thread's yields goes to the kernel; that still gives
  // other threads their turn many times within each time slice.
  thread_local std::chrono::steady_clock::time_point next_yield{};
  thread_local unsigned calls = 0;
  // Reading the clock costs about as much as the rest of a result line's hand-over;
  // it is read on every 64th call only.
  if ((++calls & 63) != 0) return NO_ERROR;
  const auto now = std::chrono::steady_clock::now();
  if (now >= next_yield) {
    std::this_thread::yield();
    next_yield = now + std::chrono::milliseconds(1);
  }
  return NO_ERROR;
}

void pm::testing::fail_next_thread_creation(APIRET error) {
  ThreadTable& t = table();
  std::lock_guard lock(t.mutex);
  t.fail_next = error;
}
