// Hatch boundaries made ready to fill: loops flattened, duplicate loops removed, the
// island style applied, and the record that carries this through one render request.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"
#include "render/gradient.h"

namespace quodra::render {

using Polygon = std::vector<geom::Vec2>;  // closed implicitly; the first point is not repeated

/// The crossing table of one pattern family: the fill polygons in the family frame and,
/// for each line from `first` on, its sorted crossings `values[index[j]..index[j + 1])`.
struct FamilyScan {
  std::vector<Polygon> frame_polygons;
  std::vector<double> values;
  std::vector<std::uint64_t> index;
  geom::Extents extent;
  std::int64_t first = 0;
};

/// One hatch prepared for drawing. The fields up to `fill_polygons` never change after
/// `prepare_hatch`; the optional parts are each computed once, at first use.
struct PreparedHatch {
  std::string pattern;
  std::vector<doc::HatchLoop> loops;
  std::vector<doc::PatternLine> own_pattern_lines;
  std::optional<doc::Gradient> gradient;
  double scale = 1.0;
  double angle = 0.0;
  double elevation = 0.0;
  geom::Vec2 origin;
  std::optional<doc::Color> background;
  bool solid = false;
  bool associative = false;
  std::uint8_t style = 0;
  std::vector<Polygon> raw_polygons;
  std::vector<Polygon> fill_polygons;
  std::optional<std::vector<geom::Vec2>> fill_triangles;
  std::optional<std::optional<GradientBands>> gradient_bands;
  std::optional<std::vector<doc::PatternLine>> pattern_lines;
  std::optional<std::vector<std::optional<FamilyScan>>> family_scans;
  /// The render request's shared hatch budget; set only on cached records.
  std::shared_ptr<std::uint64_t> budget;
  std::uint32_t uses = 0;
};

/// The hatch's loops as closed polygons flattened with the chord tolerance, in order.
std::vector<Polygon> flatten_hatch_loops(const std::vector<doc::HatchLoop>& loops, double tolerance);

/// Whether polygon i lies inside at most `allowed` of the others, tested at the midpoint
/// of its first usable edge (a polygon without one stays).
bool island_depth_allows(const std::vector<Polygon>& polygons, std::size_t i, std::size_t allowed);

/// Drops loops of fewer than three points and loops that repeat an earlier one (from any
/// start, in either direction, within 1e-4), then applies the island style: 1 keeps
/// loops nested at most one deep, 2 only the outermost, any other value all.
std::vector<Polygon> clean_hatch_loops(std::vector<Polygon> polygons, std::uint8_t style);

/// The hatch's record with its fill polygons; nothing computed yet, not cached.
PreparedHatch prepare_hatch(const doc::Hatch& hatch, std::vector<Polygon> raw_polygons);

/// The polygons inside which a solid hatch counts as hit (even-odd over all of them).
std::vector<Polygon> hatch_fill_loops(const doc::Hatch& hatch, double tolerance);

/// The record's fill triangles from the scan-line filler (even-odd, bounded in work and
/// output whatever the loops), computed at first use and charged to its budget when cached.
const std::vector<geom::Vec2>& hatch_fill_triangles(PreparedHatch& record);

/// Adds to the shared budget without passing the largest value.
void charge_hatch_budget(PreparedHatch& record, std::uint64_t values);

}  // namespace quodra::render
