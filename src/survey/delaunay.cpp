// The Delaunay triangulation with exact predicates, so that nearly collinear or nearly
// co-circular survey points never give a crossing or missing triangle.
#include "survey/delaunay.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <utility>

namespace quodra::survey {
namespace {
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<std::uint32_t, Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, Tds>;

// The exact predicates work on doubles whose products stay finite.
constexpr double MAX_COORDINATE = 1e100;
}  // namespace

std::expected<std::vector<std::array<std::uint32_t, 3>>, std::string> delaunay_faces(std::span<const geom::Vec2> points) {
  std::vector<std::pair<Kernel::Point_2, std::uint32_t>> input;
  input.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const geom::Vec2 p = points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::unexpected("a coordinate is not a number");
    if (std::abs(p.x) > MAX_COORDINATE || std::abs(p.y) > MAX_COORDINATE)
      return std::unexpected("a coordinate is beyond 1e100");
    input.emplace_back(Kernel::Point_2(p.x, p.y), static_cast<std::uint32_t>(i));
  }
  // Inserting the range at once sorts it along a space-filling curve first, which keeps
  // each point's location walk short.
  Delaunay dt;
  dt.insert(input.begin(), input.end());
  std::vector<std::array<std::uint32_t, 3>> faces;
  faces.reserve(dt.number_of_faces());
  for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
    faces.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
  return faces;
}

}  // namespace quodra::survey
