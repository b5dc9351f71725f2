// Names that resource scripts may use for style and attribute values.

#include <unordered_map>

#include "pm/detail/rc_script.hpp"
#include "pm/styles.hpp"

namespace pm::detail::rc {

// Matches the exact upper-case spelling and leaves `value` alone when the name is unknown.
// evaluate() asks here only after the script's own defines, so a #define of the same name takes
// precedence.
bool known_constant(const std::string& name, long& value) {
  static const std::unordered_map<std::string, long> table = {
      {"MIS_TEXT", MIS_TEXT},         {"MIS_SEPARATOR", MIS_SEPARATOR}, {"MIS_SUBMENU", MIS_SUBMENU},
      {"MIS_BREAK", MIS_BREAK},       {"MIA_NODISMISS", MIA_NODISMISS}, {"MIA_FRAMED", MIA_FRAMED},
      {"MIA_CHECKED", MIA_CHECKED},   {"MIA_DISABLED", MIA_DISABLED},   {"MIA_HILITED", MIA_HILITED},
  };
  auto it = table.find(name);
  if (it == table.end()) return false;
  value = it->second;
  return true;
}

}  // namespace pm::detail::rc
