#pragma once
// Threads, their priority, and sleeping. These need no window system.

#include "pm/types.hpp"

using PFNTHREAD = void (*)(ULONG);

inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_MAX_THRDS_REACHED = 164;
inline constexpr APIRET ERROR_THREAD_NOT_TERMINATED = 294;
inline constexpr APIRET ERROR_INVALID_PCLASS = 304;
inline constexpr APIRET ERROR_INVALID_SCOPE = 305;
inline constexpr APIRET ERROR_INVALID_THREADID = 309;

inline constexpr ULONG CREATE_READY = 0;
inline constexpr ULONG STACK_SPARSE = 0;
inline constexpr ULONG STACK_COMMITTED = 2;

inline constexpr ULONG PRTYS_THREAD = 2;
inline constexpr ULONG PRTYC_NOCHANGE = 0;
inline constexpr ULONG PRTYC_IDLETIME = 1;
inline constexpr ULONG PRTYC_REGULAR = 2;
inline constexpr ULONG PRTYC_TIMECRITICAL = 3;
inline constexpr ULONG PRTYC_FOREGROUNDSERVER = 4;

inline constexpr ULONG DCWW_WAIT = 0;
inline constexpr ULONG DCWW_NOWAIT = 1;

// Starts `pfn(param)` on a new thread at once and stores its id in *ptid
// before it runs. The stack size is the system's (always at least what is
// asked). Returns NO_ERROR, or an error code when the thread cannot be made
// (*ptid is then 0). Only CREATE_READY is supported.
APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack);
// Waits until the thread has ended (DCWW_WAIT), or tells whether it has
// (DCWW_NOWAIT: ERROR_THREAD_NOT_TERMINATED while it runs).
APIRET DosWaitThread(PTID ptid, ULONG option);
// PRTYS_THREAD only. PRTYC_IDLETIME runs the thread only when nothing else
// wants the processor (SCHED_IDLE); PRTYC_REGULAR is the normal class
// (SCHED_OTHER); PRTYC_NOCHANGE changes nothing. tid 0 is the calling
// thread. The delta is not used.
APIRET DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG tid);
// Sleeps that many ms. 0 gives up the processor to other threads that want
// it; calls of one thread that follow each other within a millisecond give
// it up only once, since each time costs a system call.
APIRET DosSleep(ULONG msec);
