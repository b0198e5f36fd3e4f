// The blend spline between two curve ends, its structured call and BLEND.
#include "engine/cmd/curve/blend.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/curve/curve_internal.h"
#include "engine/curves/curve_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "geom/bulge.h"
#include "geom/spline_construction.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// The direction of travel at fraction t of the piece.
Vec2 travel_direction(const geom::Segment& s, double t) {
  // A line has one direction along its whole length, so t matters for arcs alone.
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) return geom::unit_or_zero(l->end - l->start);
  const geom::ArcSegment& a = std::get<geom::ArcSegment>(s);
  const Vec2 q = geom::segment_point_at(s, t) - a.arc.center;
  // Turning the radius a quarter counter-clockwise gives the tangent: at (1, 0) from the center it
  // is (0, 1). An arc run clockwise travels the other way.
  const Vec2 ccw = geom::unit_or_zero({-q.y, q.x});
  return a.ccw ? ccw : -ccw;
}

}  // namespace

// Picks the end of an open curve nearer to the pick and gives it a unit tangent that points out of
// the curve, which is what blend_curve builds on. A closed curve has no free end and gives none.
std::optional<BlendEnd> blend_end_near(const doc::EntityKind& g, Vec2 pick) {
  std::optional<CurvePath> path = curve_path_of_entity(g);
  if (!path || path->segments.empty() || path->closed) return std::nullopt;
  const geom::Segment& first = path->segments.front();
  const geom::Segment& last = path->segments.back();
  const Vec2 s = geom::segment_point_at(first, 0), e = geom::segment_point_at(last, 1);
  // At equal distance the end wins over the start.
  if (geom::length(pick - e) <= geom::length(pick - s)) return BlendEnd{e, travel_direction(last, 1)};
  // Travel at the start leads into the curve, so it is reversed. For a line (0, 0)-(10, 0) picked
  // at (2, 0) the result is the point (0, 0) with tangent (-1, 0).
  return BlendEnd{s, -travel_direction(first, 0)};
}

// The picks matter only for choosing an end of each curve; the blend itself starts and stops
// exactly at those ends. The two handles are not compared, so both ends of one open curve can be
// joined. The source curves stay as they are, and the new spline's handle is returned.
std::expected<doc::Handle, CommandError> blend_curve(Session& session, doc::Handle h1, Vec2 p1, doc::Handle h2, Vec2 p2,
                                                    bool smooth) {
  auto e1 = require_current_entity(session, h1);
  if (!e1) return std::unexpected(e1.error());
  auto e2 = require_current_entity(session, h2);
  if (!e2) return std::unexpected(e2.error());
  constexpr std::string_view kNoEnd = "Select an open line, arc, polyline, ellipse arc or spline.";
  std::optional<BlendEnd> a = blend_end_near(e1->kind, p1);
  if (!a) return std::unexpected(command_failed(kNoEnd));
  std::optional<BlendEnd> b = blend_end_near(e2->kind, p2);
  if (!b) return std::unexpected(command_failed(kNoEnd));
  const double gap = geom::length(a->point - b->point);
  // Written in the negative so that a gap that is NaN is refused as well. A gap near zero would
  // put the control points on top of each other.
  if (!(gap >= 1e-12)) return std::unexpected(command_failed("The ends coincide."));
  std::vector<Vec2> control;
  // Both tangents point away from their curves, so both are added. With a gap of 10 the smooth
  // form places points 2 and 4 units out from each end, which puts three in a row on each tangent
  // line; the tangent form places one point a third of the gap out.
  if (smooth)
    control = {a->point, a->point + a->tangent * (gap / 5), a->point + a->tangent * (2 * gap / 5),
               b->point + b->tangent * (2 * gap / 5), b->point + b->tangent * (gap / 5), b->point};
  else
    control = {a->point, a->point + a->tangent * (gap / 3), b->point + b->tangent * (gap / 3), b->point};
  // The degree is one less than the number of control points, six or four, so a single polynomial
  // piece spans the gap.
  geom::Spline spline = geom::spline_from_control_points(std::move(control), smooth ? 5 : 3);
  // An empty control list is how the construction reports that it made no spline.
  if (spline.control.empty()) return std::unexpected(command_failed("The ends coincide."));
  return add_entity_to_current_space(session, doc::EntityKind{std::move(spline)});
}

HandlerResult blend_api(Session& session, const Json& args) {
  auto handle = [&](const char* key) -> std::optional<doc::Handle> {
    // Tested first because at() throws for a missing key. A missing handle and one that cannot be
    // read end in the same message.
    if (!args.is_object() || !args.contains(key)) return std::nullopt;
    return json_value_as_handle(args.at(key));
  };
  std::optional<doc::Handle> h1 = handle("h1");
  if (!h1) return std::unexpected(invalid_params_str("blend", "`h1` is required"));
  std::optional<doc::Handle> h2 = handle("h2");
  if (!h2) return std::unexpected(invalid_params_str("blend", "`h2` is required"));
  auto p1 = require_point_arg(args, "p1", "blend");
  if (!p1) return std::unexpected(p1.error());
  auto p2 = require_point_arg(args, "p2", "blend");
  if (!p2) return std::unexpected(p2.error());
  bool smooth = false;
  // The length is checked before the letters, so the loop stays inside the text. Upper and lower
  // case both count; an absent value or any other text leaves the tangent form in force without an
  // error.
  if (std::optional<std::string_view> c = arg_str(args, "continuity"); c && c->size() == 6) {
    smooth = true;
    for (std::size_t i = 0; i < 6; ++i)
      smooth = smooth && std::tolower(static_cast<unsigned char>((*c)[i])) == "smooth"[i];
  }
  auto h = blend_curve(session, *h1, *p1, *h2, *p2, smooth);
  if (!h) return std::unexpected(h.error());
  return Json{{"handle", doc::handle_hex(*h)}};
}

namespace {

class BlendCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BLEND"; }

  StepResult start(Session& session) override {
    set_selection(session, {});
    session_echo(session, smooth_ ? "Continuity = Smooth" : "Continuity = Tangent");
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    // The prompt follows the same state as input(): an open continuity question comes first, then
    // whether a first curve is held.
    if (awaiting_)
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Enter continuity", false, false, true, false, true), {"Tangent", "Smooth"}),
          "Tangent");
    if (first_) return new_prompt("Select second point", true, false, false, false, true);
    return prompt_with_keywords(new_prompt("Select first object", true, false, false, false, true), {"CONtinuity"});
  }

  StepResult input(Session& session, const CommandInput& in) override {
    const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    if (awaiting_) {
      // Cleared before the answer is read, so one input closes the question whatever it is, and
      // the command returns to picking with a first curve, if any, still held.
      awaiting_ = false;
      if (keyword || text) {
        const std::string& t = keyword ? keyword->text : text->text;
        // The first letter decides, so "s" and "Smooth" both work; empty text and other words mean
        // tangent. The cast is needed because tolower is undefined for negative char values.
        smooth_ = !t.empty() && std::tolower(static_cast<unsigned char>(t.front())) == 's';
      }
      return Step::Continue;
    }
    // A bare point has to be matched to an object first, while a pick already carries its handle.
    // Both then go through picked().
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      std::optional<doc::Handle> h = pick_object_at_point(session, p->x, p->y);
      if (!h) return std::unexpected(command_failed("*Invalid selection*"));
      return picked(session, *h, {p->x, p->y});
    }
    if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) return picked(session, pk->pick.handle, pk->pick.point);
    // A keyword opens the continuity question at the next prompt, and Enter gives the command up.
    // Other text changes nothing and the same prompt comes back.
    if (keyword) awaiting_ = true;
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
    return Step::Continue;
  }

 private:
  StepResult picked(Session& session, doc::Handle h, Vec2 at) {
    if (!first_) {
      auto e = require_current_entity(session, h);
      if (!e) return std::unexpected(e.error());
      // Tested at once so that a closed or unsuitable curve is refused on its own pick, not after
      // the second one. blend_curve looks the end up again from the stored point.
      if (!blend_end_near(e->kind, at)) return std::unexpected(command_failed("Select an open curve."));
      first_ = std::pair{h, at};
      return Step::Continue;
    }
    auto made = blend_curve(session, first_->first, first_->second, h, at, smooth_);
    if (!made) return std::unexpected(made.error());
    return Step::Done;
  }

  // Empty until a usable first curve is picked. The pick point is kept with the handle because it
  // decides which end of the curve is joined.
  std::optional<std::pair<doc::Handle, Vec2>> first_;
  bool smooth_ = false;
  bool awaiting_ = false;
};

}  // namespace

std::expected<CommandPtr, CommandError> blend_command_factory(Session&) { return std::make_unique<BlendCommand>(); }

}  // namespace quodra::engine
