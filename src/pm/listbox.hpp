#pragma once
// List-box parameters beyond the 16-bit index of the original messages.
//
// The list holds any number of items (a million result lines fit); it is not
// limited to 32767. LM_QUERYITEMCOUNT returns the full count, and
// LM_INSERTITEM, LM_DELETEITEM and LM_QUERYITEMTEXTLENGTH take a full
// 32-bit index. LM_QUERYITEMTEXT packs the index into the low 16 bits of
// mp1 beside the 16-bit buffer size; the index's higher bits may ride in bits
// 32 to 47 of mp1 and the size's in bits 48 to 63 (a result line may be longer
// than 65535 bytes), which listbox_text_query builds.

#include <cstddef>

#include "pm/types.hpp"

namespace pm {

static_assert(sizeof(MPARAM) >= 8, "the wide list-box index needs 64-bit message parameters");

constexpr MPARAM listbox_text_query(ULONG index, ULONG cchMax) {
  return (static_cast<MPARAM>(index) & 0xFFFF) | ((static_cast<MPARAM>(cchMax) & 0xFFFF) << 16) |
         (static_cast<MPARAM>(index >> 16) << 32) | (static_cast<MPARAM>(cchMax >> 16) << 48);
}

constexpr std::size_t listbox_text_index(MPARAM mp1) {
  return static_cast<std::size_t>((mp1 & 0xFFFF) | (((mp1 >> 32) & 0xFFFF) << 16));
}

constexpr std::size_t listbox_text_max(MPARAM mp1) {
  return static_cast<std::size_t>(((mp1 >> 16) & 0xFFFF) | (((mp1 >> 48) & 0xFFFF) << 16));
}

}  // namespace pm
