// Cross sections: the ground square to an alignment at regular chainages, each drawn
// as a section sheet against offset, arranged in a grid.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"
#include "survey/ground_surface.h"
#include "survey/section_sheet.h"

namespace quodra::engine {

struct Session;

struct CrossSectionParams {
  std::uint32_t columns = 4;
  double interval = 20;
  double left = 15;
  double right = 15;
  double step = 5;
  double hscale = 200;
  double vscale = 100;
  double start = 0;
};

/// Refuses sections too narrow to draw: `left` and `right` together under 0.01 m.
/// The `columns` argument: sections to a row, a whole number from 1 to 100 (4 when absent).
std::expected<std::uint32_t, CommandError> columns_arg(const Json& args);
std::expected<void, std::string> check_section_width(double left, double right);

/// The sections that reach the ground, each laid out at the origin, and the grid of
/// equal cells they are drawn in.
struct CrossSectionLayout {
  std::vector<survey::SectionSheet> sheets;
  std::vector<double> chainages, partly_off, skipped;
  double length = 0;
  double cell_w = 0, cell_h = 0, gap = 0;
};
std::expected<CrossSectionLayout, CommandError> build_cross_sections(const survey::GroundSurface& surface,
                                                                    const std::vector<geom::Vec2>& points,
                                                                    const CrossSectionParams& params);
/// The bottom-left corner of section i, the first section's top-left corner at `at`.
geom::Vec2 cross_section_corner(const CrossSectionLayout& layout, std::size_t i, std::uint32_t columns, geom::Vec2 at);

/// Draws the sections that reach the ground, from the top-left corner `at`.
HandlerResult draw_cross_sections(Session& session, const survey::GroundSurface& surface,
                                  const std::vector<geom::Vec2>& points, const CrossSectionParams& params, geom::Vec2 at);

/// The `crosssection` call.
HandlerResult crosssection_handler(Session& session, const Json& args);

}  // namespace quodra::engine
