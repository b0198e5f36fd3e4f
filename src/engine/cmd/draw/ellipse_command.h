// ELLIPSE: full ellipses and elliptical arcs by axis end points, centre, rotation or
// isometric circle, with arc angles or parameters; and the three ellipse calls.
#pragma once

#include <optional>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

/// {center, major, ratio, start?, end? (degrees, as parameters)} | {isocircle: {...}}.
HandlerResult ellipse_api(Session& session, const Json& args);
/// {p1, p2, distance} | {p1, p2, p3}: axis end points, then half the other axis.
HandlerResult ellipse_axis_api(Session& session, const Json& args);
/// A full ellipse given either way, cut at start and end angles from the major axis.
HandlerResult ellipse_arc_api(Session& session, const Json& args);
/// {isocircle: {center, radius | diameter, plane?}} → {handle, plane}.
HandlerResult isocircle_api(Session& session, const Json& args);

/// A full or partial ellipse before it is added; z is 0.
struct EllipseValue {
  geom::Vec2 center;
  geom::Vec2 major;
  double ratio = 1.0;
  double start = 0.0;
  double end = geom::kTau;
};

/// The ellipse of {p1, p2, distance} or {p1, p2, p3} (axis end points, then the other half
/// axis), shared by the axis and arc calls; errors name the command `id`.
std::expected<EllipseValue, CommandError> ellipse_from_axis_args(std::string_view id, const Json& args);
/// The parameter where the ray from the centre along d meets the ellipse.
double ellipse_parameter_of_direction(const EllipseValue& e, geom::Vec2 d);

/// The Isocircle step of ELLIPSE: the centre once picked, and whether a diameter is
/// asked for instead of a radius.
struct IsocircleStep {
  std::optional<geom::Vec2> center;
  bool diameter = false;
};

/// The isocircle the step's centre and a point or typed length give in the current
/// isometric plane; nothing yet (a centre taken, "Diameter", an input it cannot use);
/// "Requires a distance." for text that reads as no length.
std::expected<std::optional<EllipseValue>, CommandError> isocircle_radius_step(IsocircleStep& step,
                                                                               const Session& session,
                                                                               const CommandInput& input);

class EllipseCommand : public InteractiveCommand {
 public:
  explicit EllipseCommand(bool arc_mode = false) : arc_mode_(arc_mode) {}
  std::string_view name() const override { return "ELLIPSE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  std::optional<std::pair<geom::Vec2, geom::Vec2>> ellipse_axis_of_points() const;
  std::optional<EllipseValue> ellipse_from_other_axis_point(geom::Vec2 q) const;
  std::optional<EllipseValue> ellipse_from_rotation(double a) const;
  StepResult finish_ellipse_axes(Session& session, const EllipseValue& e);
  StepResult angles_input(Session& session, const CommandInput& in);

  bool angles_phase_ = false;
  EllipseValue arc_ellipse;
  bool start_given = false;
  double start_param_ = 0.0;
  std::optional<IsocircleStep> iso_;
  std::vector<geom::Vec2> points_;
  bool center_mode = false;
  bool arc_mode_ = false;
  bool rotation_mode = false;
  bool parameter_mode = false;
  bool included_mode = false;
};

}  // namespace quodra::engine
