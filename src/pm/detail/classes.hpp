#pragma once
// Window classes registered by the program.

#include <string>

#include "pm/types.hpp"

namespace pm::detail {

struct ClassInfo {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
};

// Null when no class of that name is registered.
const ClassInfo* find_class(PCSZ name);

}  // namespace pm::detail
