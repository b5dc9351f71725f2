#pragma once
// Everything the program uses of the window layer.

#include "pm/help.hpp"
#include "pm/listbox.hpp"
#include "pm/messages.hpp"
#include "pm/mparam.hpp"
#include "pm/msgbox.hpp"
#include "pm/paint.hpp"
#include "pm/position.hpp"
#include "pm/profile.hpp"
#include "pm/queue.hpp"
#include "pm/resources.hpp"
#include "pm/styles.hpp"
#include "pm/threads.hpp"
#include "pm/types.hpp"
#include "pm/window_state.hpp"
#include "pm/windows.hpp"
