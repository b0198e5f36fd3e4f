// POLYGON: regular polygons of 3 to 1024 sides around a centre (inscribed in or
// circumscribed about a circle) or on an edge; and the `polygon` structured call.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// n vertices (n clamped to 3..1024) around the centre: inscribed, the point is the
/// first vertex; circumscribed, it is the middle of the first edge.
std::vector<geom::PolyVertex> regular_polygon_vertices(geom::Vec2 center, std::uint64_t sides, geom::Vec2 point,
                                                       bool inscribed);
/// n vertices starting with the edge first → second, turning left at every vertex.
std::vector<geom::PolyVertex> regular_polygon_from_edge(geom::Vec2 first, geom::Vec2 second, std::uint64_t sides);

HandlerResult polygon_api(Session& session, const Json& args);

/// The inscribed/circumscribed choice of the last POLYGON run, kept for the program
/// run across drawings (false: inscribed).
bool& polygon_circumscribed();

class PolygonCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "POLYGON"; }
  Prompt prompt(Session& session) override { return polygon_prompt(session); }
  StepResult input(Session& session, const CommandInput& input) override { return polygon_input(session, input); }
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override {
    return polygon_preview(session, cursor);
  }

  Prompt polygon_prompt(Session& session);
  StepResult polygon_input(Session& session, const CommandInput& input);
  std::vector<doc::EntityKind> polygon_preview(Session& session, geom::Vec2 cursor);

 private:
  enum class Mode : std::uint8_t { Circumscribed, Inscribed, NotChosen };
  StepResult settle_sides(Session& session, std::uint64_t sides);
  StepResult add(Session& session, std::vector<geom::PolyVertex> vertices);

  std::optional<std::uint64_t> sides_;
  std::optional<geom::Vec2> center_;
  std::vector<geom::Vec2> edge_points_;
  bool edge_mode_ = false;
  Mode mode_ = Mode::NotChosen;
};

}  // namespace quodra::engine
