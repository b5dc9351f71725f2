#pragma once
// The text results list: result lines arrive as posted LM_INSERTITEM messages that carry
// their text's ownership; the list keeps its own copy and the text is released. The
// printout writes the whole list to the printer device.

#include "pm/pm.hpp"

#include <cstddef>
#include <string_view>

namespace verodyne::results {

// Makes the list box take over posted result lines: each LM_INSERTITEM's text is
// released once the list holds its copy. Called once, after the list box is created.
void take_over_result_lines(HWND hwnd_lb);

// A result line ready to be posted: a heap copy of `line` that LM_INSERTITEM hands over.
[[nodiscard]] char* new_result_text(std::string_view line);
// Releases a text that could not be posted.
void release_result_text(char* text) noexcept;

// Writes the list to the printer device: "Old File: %s\n", "New File: %s\n" with the
// names as the buffers hold them, then every item less its last character, followed by
// a line feed and a carriage return. When the device cannot be opened or the printing
// fails, a message box says so.
void print_lb(HWND hwnd_lb, const char* old_name, const char* new_name);

} // namespace verodyne::results
