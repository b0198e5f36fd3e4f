// Strict less-than tests that commands hand to a stable sort, so that lists come out in
// the same order everywhere: multileaders along an alignment direction, named files,
// names ignoring case, closed point lists by area.
#pragma once

#include <filesystem>
#include <cstdint>
#include <string>
#include <string_view>
#include <map>
#include <vector>

#include "geom/types.h"

namespace quodra::engine {

/// By the signed position of each reference point along the line from `origin` in
/// direction `dir` (total order of reals); `descending` puts the larger first.
bool mleader_align_order(geom::Vec2 a, geom::Vec2 b, geom::Vec2 origin, geom::Vec2 dir, bool descending);

/// Names byte by byte (a prefix first), then paths component by component.
bool name_then_path_order(std::string_view name_a, const std::filesystem::path& path_a, std::string_view name_b,
                          const std::filesystem::path& path_b);

/// Byte by byte with ASCII letters upper-cased, a prefix first.
bool ascii_uppercase_less(std::string_view a, std::string_view b);
/// Byte by byte with ASCII letters lower-cased (other bytes, non-ASCII letters among
/// them, as they are), a prefix first: "_B" sorts before "a".
bool ascii_lowercase_less(std::string_view a, std::string_view b);

/// Byte by byte after the full Unicode lower-case mapping of both names (a capital
/// sigma ending a word becomes the final sigma), a prefix first: "Layer10" before
/// "layer2", "zebra" before "Ärger".
bool lowercase_less(std::string_view a, std::string_view b);

/// Kept routines by how often each was run, most first; a name missing from the
/// counts (matched exactly) counts 0, and equal counts give no order.
bool count_descending_less(const std::map<std::string, std::uint64_t>& counts, std::string_view a,
                            std::string_view b);

/// Half the absolute shoelace sum, taken relative to the list's first point; fewer than
/// three points, or an index past the end, have area 0.
double loop_area(const std::vector<geom::Vec2>& points);
/// Smaller area first; a loop whose area is not a number after every other.
bool loop_area_less(const std::vector<std::vector<geom::Vec2>>& loops, std::size_t a, std::size_t b);

}  // namespace quodra::engine
