// PLINE: one lightweight polyline of straight and arc segments with widths, built
// vertex by vertex (the entity exists from the second vertex on and is updated in
// place), and the `pline` structured call.
#pragma once

#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/curves/polyline_arc_step.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// {vertices: [[x,y] | {p, bulge, startWidth, endWidth}], closed?, width?} → {handle}.
HandlerResult pline_api(Session& session, const Json& args);

/// One vertex from [x, y], "x,y", {x, y} or {p, bulge?, startWidth?, endWidth?}.
std::optional<geom::PolyVertex> poly_vertex_from_json(const Json& value);

/// The polyline's direction at its last vertex: (1, 0) for a single vertex.
geom::Vec2 last_segment_tangent(const std::vector<geom::PolyVertex>& vertices);
/// The bulge of the arc from the last vertex to p that continues tangentially.
double tangent_arc_bulge(const std::vector<geom::PolyVertex>& vertices, geom::Vec2 p);

class PolylineCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "PLINE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  enum class WidthEntry : std::uint8_t { None, Starting, Ending };
  StepResult sync_polyline_entity(Session& session, bool closed);
  StepResult append_vertex(Session& session, geom::Vec2 p, std::optional<double> bulge);

  std::optional<doc::Handle> entity;
  std::optional<PolylineArcStep> arc_step;
  std::vector<geom::PolyVertex> vertices;
  double start_width = 0.0;
  double end_width = 0.0;
  bool arc_mode = false;
  bool half_width_entry = false;
  WidthEntry width_entry = WidthEntry::None;
};

}  // namespace quodra::engine
