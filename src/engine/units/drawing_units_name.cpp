// The INSUNITS code names.
#include "engine/units/drawing_units_name.h"

#include <iterator>

namespace quodra::engine {

// Looks a unit code up in a fixed table whose position is the code, so the order of the names must
// not change.
std::optional<std::string_view> drawing_units_name(std::int64_t code) {
  static constexpr std::string_view kNames[] = {
      "unitless",     "inches",         "feet",          "miles",      "millimetres",    "centimetres",
      "metres",       "kilometres",     "microinches",   "mils",       "yards",          "angstroms",
      "nanometres",   "microns",        "decimetres",    "decametres", "hectometres",    "gigametres",
      "astronomical units", "light years", "parsecs",    "US survey feet", "US survey inches", "US survey yards",
      "US survey miles"};
  // Checked before indexing: 24 is the last code with a name, and 25 or -1 gives none.
  if (code < 0 || code >= std::int64_t(std::size(kNames))) return std::nullopt;
  return kNames[code];
}

}  // namespace quodra::engine
