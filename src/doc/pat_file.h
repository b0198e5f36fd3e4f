// The reader of hatch pattern (.pat) text.
#pragma once

#include <string_view>

#include "doc/hatch_pattern.h"
#include "doc/resource_report.h"

namespace quodra::doc {

/// The most patterns one text gives; each complete pattern past it gets a warning.
inline constexpr std::size_t kMaxPatFilePatterns = 4096;
/// The most line families of one pattern, and dashes of one family.
inline constexpr std::size_t kMaxPatternFamilies = 1024;
inline constexpr std::size_t kMaxFamilyDashes = 256;

/// Reads .pat text: `*NAME[,description]` starts a pattern (its name in ASCII capitals),
/// each following line is a family `angle, x, y, dx, dy[, dash...]`; `;` starts a
/// comment. Never fails: a pattern with a bad family line is skipped whole with a
/// warning naming the line; of two with one name (ASCII case ignored) the first is kept.
ResourceParseReport<HatchPattern> parse_pat_file(std::string_view text);

}  // namespace quodra::doc
