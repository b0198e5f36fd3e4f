// Hatch pattern records (families of parallel dashed lines) and the built-in patterns,
// which stand in for a pattern name that neither the drawing nor a loaded file defines.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/curve_kinds.h"  // PolyVertex, which the fill kinds use
#include "doc/entity/fill_kinds.h"

namespace quodra::doc {

struct Drawing;

/// A named pattern: its description and its line families (angles in degrees).
struct HatchPattern {
  std::string name;
  std::string description;
  std::vector<PatternLine> lines;
  friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

/// The built-in patterns in their fixed order, in inches (SOLID first, no line families).
std::span<const HatchPattern> standard_hatch_patterns();

/// The first pattern whose name equals `name` ignoring ASCII case, or null.
const HatchPattern* find_hatch_pattern(std::span<const HatchPattern> patterns, std::string_view name);

/// A copy of the built-in pattern of that name (ASCII case ignored), in inches.
std::optional<HatchPattern> standard_hatch_pattern(std::string_view name);

/// The same in the drawing's units: every origin, delta and dash times 25.4 when its
/// MEASUREMENT reads as the integer 1 (metric), the angles unchanged.
std::optional<HatchPattern> standard_hatch_pattern_for(const Drawing& drawing, std::string_view name);

}  // namespace quodra::doc
