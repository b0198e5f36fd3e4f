// Hatch pattern records: families of parallel dashed lines.
#pragma once

#include <string>
#include <vector>

#include "geom/types.h"

namespace quodra::doc {

/// One line family; the angle is in degrees as written, lengths in drawing units.
struct PatternLine {
  double angle = 0.0;
  geom::Vec2 origin;
  geom::Vec2 delta;             // to the next line: x along the lines, y across them
  std::vector<double> dashes;   // empty: continuous
  friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

struct HatchPattern {
  std::string name;
  std::string description;
  std::vector<PatternLine> lines;
  friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

}  // namespace quodra::doc
