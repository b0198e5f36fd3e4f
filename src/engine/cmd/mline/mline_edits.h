// The edits MLEDIT is built from: fetching and storing a multiline, adding and deleting
// vertices, recording cuts, splitting, crossings, tees, corners, cuts and welds.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The twelve tools in their fixed order.
enum class MLineEditTool : std::uint8_t { CC, OC, MC, CT, OT, MT, CJ, AV, DV, CS, CA, WA };

/// The tool of a two-letter code (blanks around and letter case ignored).
std::optional<MLineEditTool> mline_edit_tool(std::string_view code);
/// Whether the tool works on two multilines (CC to CJ).
inline bool mline_tool_takes_two(MLineEditTool t) { return t <= MLineEditTool::CJ; }

/// The most cuts one vertex keeps.
inline constexpr std::size_t kMaxMLineCuts = 1000;

using EditResult = std::expected<void, CommandError>;

/// A copy of the multiline, or "The object is on a locked layer.", the missing-object
/// error, or "Select a multiline.".
std::expected<doc::MLine, CommandError> fetch_mline_for_edit(const Session& session, doc::Handle handle);
/// Puts the geometry in place of the entity's, keeping its properties.
EditResult store_edited_mline(Session& session, doc::Handle handle, doc::MLine geometry);

/// Where the foot of p falls on the segment s→e, as 0..1 (0 for a point-like segment).
double segment_parameter(geom::Vec2 p, geom::Vec2 s, geom::Vec2 e);
/// Index of the segment nearest the point (ties to the first); none below 2 vertices.
std::optional<std::size_t> nearest_mline_segment(const doc::MLine& ml, geom::Vec2 p);
/// (index of the largest, index of the smallest offset): the last of equal largest,
/// the first of equal smallest; none for no offsets.
std::optional<std::pair<std::size_t, std::size_t>> outer_mline_elements(const std::vector<double>& offsets);
/// Appends {element, min, max} to the vertex's cuts unless the index is out of range,
/// the stretch is empty (or NaN) or the list is full.
void add_mline_cut(std::vector<doc::MLineVertex>& vertices, std::size_t index, std::uint64_t element, double a,
                   double b);
/// The part before (keep_first) or after the point at distance x along segment a; a
/// closed multiline opens there instead. None when nothing would be left.
std::optional<doc::MLine> split_mline_at(const doc::MLine& ml, std::size_t a, double x, bool keep_first);

/// AV adds a vertex on the nearest segment, DV deletes the nearest vertex.
EditResult edit_mline_vertex(Session& session, MLineEditTool tool, doc::Handle handle, geom::Vec2 point);

/// Element e's line on segment i, from its point at vertex i to the next vertex's.
std::optional<std::pair<geom::Vec2, geom::Vec2>> mline_element_line(const doc::MLine& ml,
                                                                    const std::vector<double>& offsets,
                                                                    const std::vector<geom::Vec2>& miters,
                                                                    std::size_t e, std::size_t i);
/// Distance from a0 along a0→a1 to the crossing with the infinite line b0→b1; none
/// when they are parallel or the result is not finite.
std::optional<double> segment_crossing_distance(geom::Vec2 a0, geom::Vec2 a1, geom::Vec2 b0, geom::Vec2 b1);
/// [largest, smallest] offset indices, one index for a one-element style, none for none.
std::vector<std::size_t> outer_element_list(const std::vector<double>& offsets);
/// Cuts the listed elements of A on segment a where B's outer element lines of
/// segment b cross them.
void cut_elements_across(doc::MLine& a, std::size_t seg_a, const std::vector<std::size_t>& elements,
                         const doc::MLine& b, std::size_t seg_b);

/// Crosses, tees and the corner joint of two multilines picked at two points.
EditResult edit_mline_pair(Session& session, MLineEditTool tool, doc::Handle first, geom::Vec2 p1,
                           doc::Handle second, geom::Vec2 p2);
/// CS, CA and WA between two points on the segment nearest the first.
EditResult cut_or_weld_mline(Session& session, MLineEditTool tool, doc::Handle handle, geom::Vec2 p1,
                             geom::Vec2 p2);

}  // namespace quodra::engine
