// Hatch pattern records (families of parallel dashed lines), the built-in patterns and
// the reader of hatch pattern (.pat) text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/curve_kinds.h"  // PolyVertex, which the fill kinds use
#include "doc/entity/fill_kinds.h"

namespace quodra::doc {

/// A named pattern: its description and its line families (angles in degrees).
struct HatchPattern {
  std::string name;
  std::string description;
  std::vector<PatternLine> lines;
  friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

/// The built-in patterns in their fixed order (SOLID first, no line families for it).
std::span<const HatchPattern> standard_hatch_patterns();

/// The first pattern whose name equals `name` ignoring ASCII case, or null.
const HatchPattern* find_hatch_pattern(std::span<const HatchPattern> patterns, std::string_view name);

/// What a .pat text yields: its patterns in file order and the problems met.
struct PatFileContents {
  std::vector<HatchPattern> patterns;
  std::vector<std::string> warnings;  // each starts with its line number
};

/// The most patterns one text gives, and the most warnings listed before one last
/// "more problems not listed".
inline constexpr std::size_t kMaxPatFilePatterns = 4096;
inline constexpr std::size_t kMaxPatFileWarnings = 100;

/// Reads .pat text: `*NAME[,description]` starts a pattern, each following line is a
/// family `angle, x, y, dx, dy[, dash...]`; `;` starts a comment. A later pattern whose
/// name repeats an earlier one (ignoring ASCII case) is dropped with a warning. Never
/// fails: bad lines are skipped and reported.
PatFileContents parse_pat_file(std::string_view text);

}  // namespace quodra::doc
