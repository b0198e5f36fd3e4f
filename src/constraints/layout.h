// The constrained entities laid out as one flat list of real unknowns: each entity a
// contiguous slice (a line its two end points, a circle its centre and radius …).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "doc/constraint.h"
#include "doc/drawing.h"
#include "geom/spline.h"
#include "geom/types.h"

namespace quodra::constraints {

enum class LayoutKind : std::uint8_t { Line, Circle, Arc, LwPolyline, Point, Ellipse, Spline, Insert };

/// The most unknowns one layout holds, which keeps the dense solve small.
inline constexpr std::size_t kMaxLayoutValues = 4000;

struct LayoutRecord {
  LayoutKind kind = LayoutKind::Line;
  bool flag_a = false;  // polyline: closed; ellipse: elliptical arc; spline: its points are fit points
  bool flag_b = false;  // polyline: closed again (nothing reads it); spline: its first and last points are the curve's ends
  std::uint64_t point_count = 0;
  doc::Handle handle;
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};

struct GeometryLayout {
  std::vector<LayoutRecord> records;
  std::vector<double> values;
  std::unordered_map<doc::Handle, std::size_t> record_index;
  std::unordered_map<doc::Handle, std::vector<geom::Vec2>> insert_points;
  std::unordered_map<doc::Handle, geom::Spline> spline_templates;  // each spline as laid out
};

/// Lays out the entities of the handles in order, each once; entities that cannot take
/// part (missing, another kind, degenerate, not finite, no room) are left out. Only the
/// scan of block references takes from `budget`.
GeometryLayout build_layout(const doc::Drawing& d, std::span<const doc::Handle> handles, std::uint64_t& budget);

/// Appends the entities of the handles that the layout does not hold yet, as
/// `build_layout` lays them out.
void add_to_layout(GeometryLayout& layout, const doc::Drawing& d, std::span<const doc::Handle> handles,
                   std::uint64_t& budget);

const LayoutRecord* layout_record(const GeometryLayout& layout, doc::Handle h);
/// The unknowns the referenced part is made of; none when it has none of its own.
std::optional<std::vector<std::size_t>> ref_unknowns(const GeometryLayout& layout, const doc::GeomRef& ref);
/// The points that stand for an entity.
std::vector<doc::GeomRef> entity_point_refs(const GeometryLayout& layout, doc::Handle h);
/// Solved ellipses with a positive ratio at most 1 (axes swapped where the minor one grew
/// longer); none on a zero ratio, a negative ratio of an elliptical arc or a short list.
std::optional<std::vector<double>> normalize_ellipse_values(const GeometryLayout& layout, std::vector<double> values);
/// A parameter on an ellipse as the values hold it, moved to name the same point once
/// `normalize_ellipse_values` has repaired them; unchanged for any other record.
double ellipse_param_in_entity(const GeometryLayout& layout, std::span<const double> values, doc::Handle h, double t);

bool is_spline(const GeometryLayout& layout, doc::Handle h);
/// What rebuilding a spline from moved points costs, relatively: a fit-mode spline is
/// refitted (cube of its fit points), a control-mode one only re-evaluated (square of
/// its control points); 0 for anything else.
double spline_rebuild_cost(const GeometryLayout& layout, doc::Handle h);
/// The spline a spline record's current points describe: refitted through moved fit
/// points, or the template with its control points replaced.
std::optional<geom::Spline> spline_from_values(const GeometryLayout& layout, std::span<const double> values,
                                               const LayoutRecord& record);

/// Into [0, 2π); a non-finite angle gives 0.
double reduce_angle(double a);

}  // namespace quodra::constraints
