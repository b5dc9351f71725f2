#pragma once
// What the window-layer tests share: a window class whose procedure records
// every message, and a way to run the event loop until something happened.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pm/pm.hpp"

namespace pmtest {

struct Message {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};

// Class "PmTestRecorder": records each message it gets (in the order it
// gets them), calls the hook if one is set, and answers with the hook's
// result or the default processing.
inline constexpr PCSZ recorder_class = "PmTestRecorder";
std::vector<Message>& received();
std::vector<Message> received(ULONG msg);
using Hook = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT&)>;
void set_hook(Hook hook);

HAB hab();
HMQ hmq();

// Runs the event loop until `done` holds; false if it never did (after a
// generous limit, so that a broken test fails instead of hanging).
bool pump_until(const std::function<bool()>& done);
// One pass over the events that are waiting.
void pump();

// Names parameterised cases after their row's `name`.
struct ByName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return info.param.name;
  }
};

// A frame with a recorder client, created hidden; destroyed at scope end.
struct RecorderFrame {
  explicit RecorderFrame(ULONG fcf = FCF_TITLEBAR, ULONG id = 0);
  ~RecorderFrame();
  RecorderFrame(const RecorderFrame&) = delete;
  RecorderFrame& operator=(const RecorderFrame&) = delete;
  HWND frame = NULLHANDLE;
  HWND client = NULLHANDLE;
};

}  // namespace pmtest
