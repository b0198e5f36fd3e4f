// A comparison as a drawing of its own: the current drawing's objects and, beside them,
// what exists or differs only in the compared drawing, each in its category's colour and
// gathered into two groups.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "doc/drawing.h"
#include "engine/compare/compare_recolor.h"
#include "engine/compare/compare_support.h"
#include "engine/compare/drawing_compare.h"

namespace quodra::engine {

/// At most this many distinct block names of the compared drawing are examined, and the
/// blocks copied from it hold at most this many entities together.
inline constexpr std::size_t kCompareBlockNameLimit = 10000;
inline constexpr std::uint64_t kCompareCopiedEntityLimit = 1000000;

struct ComparisonDrawing {
  doc::Drawing drawing;
  std::string current_group, compared_group;
  std::uint64_t current_count = 0, compared_count = 0;
  bool truncated = false;       // the comparison stopped at its object limit
  bool blocks_skipped = false;  // some blocks of the compared drawing were not copied
  bool own_colours = false;     // some blocks keep their own colours
};

struct CompareFolders {
  std::optional<std::string> current, compared;
};

/// Copies one side's entities (each with its category colour) into the target's model
/// space, detached from their sources, block references renamed and file paths made
/// absolute, and groups them under the first free name of `base_name`; an empty side
/// adds no group but still gives the name.
std::string copy_entities_as_group(doc::Drawing& target, std::string_view base_name,
                                   std::span<const std::pair<const doc::Entity*, doc::Color>> entities,
                                   const BlockRenameMap& renames, const std::optional<std::string>& folder,
                                   RecolorContext& recolor);

ComparisonDrawing build_comparison_drawing(const doc::Drawing& current, const DrawingComparison& comparison,
                                           const CompareFolders& folders);

}  // namespace quodra::engine
