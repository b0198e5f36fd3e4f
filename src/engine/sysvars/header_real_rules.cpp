/*
 * Decides which numbers four header variables may take, by looking a name up in one constant table
 * and running that row's predicate behind a finiteness test.
 */
#include "engine/sysvars/header_real_rules.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace quodra::engine {

const std::array<HeaderRealRule, 4> HEADER_REAL_RULES{{
    {"FILLETRAD", [](double v) { return v >= 0; }, "a number of at least 0", "Requires a non-negative distance."},
    {"LTSCALE", [](double v) { return v > 0; }, "a number above 0", "Requires a positive number."},
    {"TEXTSIZE", [](double v) { return v > 0; }, "a number above 0", "Requires a positive height."},
    {"THICKNESS", [](double v) { return std::fabs(v) <= 1e12; }, "a number from -1e12 to 1e12",
     "Requires a value between -1e12 and 1e12."},
}};

const HeaderRealRule* find_header_real_rule(std::string_view name) {
  for (const HeaderRealRule& r : HEADER_REAL_RULES)
    if (r.name == name) return &r;
  return nullptr;
}

const HeaderRealRule& header_real_rule(std::string_view name) {
  if (const HeaderRealRule* r = find_header_real_rule(name)) return *r;
  throw std::logic_error("no header rule for " + std::string(name));
}

bool header_real_accepted(std::string_view name, double value) {
  // Infinity would pass `v > 0`, hence the finiteness test in front. It also short-circuits the
  // lookup, so a name without a rule throws for finite values only.
  return std::isfinite(value) && header_real_rule(name).accepts(value);
}

}  // namespace quodra::engine
