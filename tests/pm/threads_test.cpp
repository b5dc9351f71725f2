/*
 * Checks thread creation, waiting and priority classes against the scheduling policy that the
 * system reports. The stepping worker and the test take turns over one mutex and condition
 * variable: the test raises go, the worker notes its policy and raises done. Each change of class
 * is thus made between two steps and shows in the next one. The worker finds its Stepper through a
 * global pointer, which has to be set before the thread starts.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "pm/testing.hpp"
#include "pm/threads.hpp"

namespace {

// A worker that runs in steps: each step waits for the test's go and
// reports the scheduling policy that the worker itself sees.
struct Stepper {
  std::mutex mutex;
  std::condition_variable cv;
  int go = 0;          // steps the test allowed
  int done = 0;        // steps the worker finished
  int policy_seen = -1;
  int own_policy_seen = -1;
  bool quit = false;

  // Steps must be asked for in rising order from 1, because the worker counts them itself. After
  // the return the worker writes nothing until go is raised again, so the test reads the results
  // without the lock.
  void step_and_wait(int step) {
    std::unique_lock lock(mutex);
    go = step;
    cv.notify_all();
    cv.wait(lock, [&] { return done >= step; });
  }
};

Stepper* stepper = nullptr;

void EXPENTRY stepping_worker(ULONG) {
  for (int step = 1;; ++step) {
    std::unique_lock lock(stepper->mutex);
    stepper->cv.wait(lock, [&] { return stepper->go >= step || stepper->quit; });
    if (stepper->quit) return;
    sched_param param{};
    int policy = -1;
    pthread_getschedparam(pthread_self(), &policy, &param);
    stepper->policy_seen = policy;
    // Asks the kernel as well as the thread library; 0 means the calling thread.
    stepper->own_policy_seen = sched_getscheduler(0);
    stepper->done = step;
    stepper->cv.notify_all();
  }
}

// Ends the worker and waits for it, because the Stepper lives on the test's stack and the worker
// uses it until it returns. quit is set under the lock so that the change cannot fall between the
// worker's check and its sleep, which would lose the wake-up.
void finish(TID tid) {
  {
    std::lock_guard lock(stepper->mutex);
    stepper->quit = true;
  }
  stepper->cv.notify_all();
  EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
}

TEST(Threads, IdleTimeClassIsSchedIdleAndRegularIsSchedOther) {
  Stepper s;
  stepper = &s;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, stepping_worker, 0, 0, 16384), NO_ERROR);
  ASSERT_NE(tid, 0u);

  ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 0, tid), NO_ERROR);
  s.step_and_wait(1);
  EXPECT_EQ(s.policy_seen, SCHED_IDLE);
  EXPECT_EQ(s.own_policy_seen, SCHED_IDLE);

  ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, 0, tid), NO_ERROR);
  s.step_and_wait(2);
  EXPECT_EQ(s.policy_seen, SCHED_IDLE);

  const APIRET back = DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, tid);
  if (back == ERROR_ACCESS_DENIED) {
    // GTEST_SKIP returns from the test, so the worker has to be ended first.
    finish(tid);
    GTEST_SKIP() << "this account may not leave SCHED_IDLE (RLIMIT_NICE)";
  }
  ASSERT_EQ(back, NO_ERROR);
  s.step_and_wait(3);
  EXPECT_EQ(s.policy_seen, SCHED_OTHER);
  finish(tid);
}

std::atomic<ULONG> argument_seen{0};
std::atomic<bool> release_worker{false};

// Stays alive until it is released, so that the test can ask about a thread that is certain to be
// running still.
void EXPENTRY arg_worker(ULONG arg) {
  argument_seen = arg;
  while (!release_worker) DosSleep(0);
}

TEST(Threads, RunsWithItsArgumentAndCanBeWaitedFor) {
  argument_seen = 0;
  release_worker = false;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, arg_worker, 4711, CREATE_READY | STACK_SPARSE, 4096), NO_ERROR);
  TID probe = tid;
  EXPECT_EQ(DosWaitThread(&probe, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
  release_worker = true;
  EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(argument_seen.load(), 4711u);
  EXPECT_EQ(DosWaitThread(&tid, DCWW_NOWAIT), NO_ERROR);  // ended stays ended
  TID second = 0;
  release_worker = true;
  ASSERT_EQ(DosCreateThread(&second, arg_worker, 1, 0, 4096), NO_ERROR);
  EXPECT_NE(second, tid);  // ids are not reused
  EXPECT_EQ(DosWaitThread(&second, DCWW_WAIT), NO_ERROR);
}

TEST(Threads, CallingThreadCanChangeItsOwnClass) {
  int policy = -1;
  std::atomic<bool> ok{false};
  // The change is tried on a thread of its own, because an account may be unable to leave the idle
  // class again and the test's main thread would then stay in it.
  std::thread t([&] {
    ok = DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 0, 0) == NO_ERROR;
    policy = sched_getscheduler(0);
  });
  // policy is a plain int; the join makes the thread's write to it visible here.
  t.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(policy, SCHED_IDLE);
}

TEST(Threads, ErrorsAreReported) {
  // Starts with a value other than 0, so that the failed creation can be seen to clear it.
  TID tid = 55;
  // Holds for one creation only: the next call but one already fails for its own reason, the flag
  // it is given.
  pm::testing::fail_next_thread_creation(ERROR_MAX_THRDS_REACHED);
  EXPECT_EQ(DosCreateThread(&tid, arg_worker, 0, 0, 4096), ERROR_MAX_THRDS_REACHED);
  EXPECT_EQ(tid, 0u);
  EXPECT_EQ(DosCreateThread(&tid, arg_worker, 0, 1 /* suspended */, 4096), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, 987654), ERROR_INVALID_THREADID);
  EXPECT_EQ(DosSetPriority(0 /* process */, PRTYC_REGULAR, 0, 0), ERROR_INVALID_SCOPE);
  EXPECT_EQ(DosSetPriority(PRTYS_THREAD, 9, 0, 0), ERROR_INVALID_PCLASS);
  TID unknown = 987654;
  EXPECT_EQ(DosWaitThread(&unknown, DCWW_WAIT), ERROR_INVALID_THREADID);
}

}  // namespace
