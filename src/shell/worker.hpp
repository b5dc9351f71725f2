#pragma once
// The compare worker: started by Compare in text or hex mode, it hands each result line
// to the results list (text) or fills batches of container records (hex), and tells the
// window when it has ended.

#include "engine/load.hpp"

namespace verodyne::shell {

// The menu and entry-field states around a comparison.
void apply_comparing_state();
void apply_idle_state();

// Starts the text comparison of the loaded files on the worker thread. The files belong
// to the worker from here until its end message. False (the window back in the idle
// state, a message box shown) when the thread cannot be created.
bool start_text_worker(engine::LoadResult files);

// The same for the hex comparison, with the hex options and batch size of the settings.
bool start_hex_worker(engine::LoadResult files);

// Stop: raises the stop request and wakes a worker that waits for the window.
void request_stop();

// Shutdown: raises the stop request and waits until a running worker has ended.
void stop_and_wait_for_worker();

} // namespace verodyne::shell
