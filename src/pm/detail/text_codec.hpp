#pragma once
// Texts cross the layer as bytes. On the Qt side they are UTF-8 where the
// bytes are valid UTF-8; other bytes are shown one character per byte
// (Latin-1), so that no byte of a file's line is ever dropped from view.

#include <string>
#include <string_view>

#include "pm/types.hpp"

class QString;

namespace pm::detail {

bool is_valid_utf8(std::string_view bytes);
QString decode_bytes(std::string_view bytes);
std::string encode_text(const QString& text);

// Copies at most size - 1 bytes of `text` and a terminator into `buffer`;
// returns the number of bytes copied without the terminator. Nothing is
// written when size is 0.
LONG copy_text(std::string_view text, char* buffer, LONG size);

}  // namespace pm::detail
