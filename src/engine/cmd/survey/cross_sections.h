// Cross sections: the ground square to an alignment at regular chainages, each drawn
// as a section sheet against offset, arranged in a grid.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/session/catalog.h"
#include "geom/types.h"
#include "survey/ground_surface.h"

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

/// Draws the sections that reach the ground, from the top-left corner `at`.
HandlerResult draw_cross_sections(Session& session, const survey::GroundSurface& surface,
                                  const std::vector<geom::Vec2>& points, const CrossSectionParams& params, geom::Vec2 at);

/// The `crosssection` call.
HandlerResult crosssection_api(Session& session, const Json& args);

}  // namespace quodra::engine
