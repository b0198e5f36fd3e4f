// The HELIX command and the `helix` structured call.
#include "engine/cmd/draw/helix_command.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/entity/entity_curves.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/draw_internal.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using draw_detail::four;

// Helices are made here in two ways: from one JSON call, which checks its sizes and turns before
// building, and from a dialog that gathers the values one input at a time. The dialog keeps no
// step counter: the first unset value among center, base radius and top radius decides what is
// asked, and height comes last. The prompt and input handlers test these in the same order, so
// they must change together. An open sub-prompt takes precedence over that sequence in both.
// Entity building and the cursor preview share one geometry function. The constant bounds sizes in
// the call, and the height and the previewed top radius in the dialog.
constexpr double kMaxSize = 1e12;

}  // namespace

// Optional values fall back to a top radius equal to the base, 3 turns, height 1, start angle 0
// and counterclockwise. Nothing is added to the drawing until the checks have passed.
HandlerResult helix_api(Session& session, const Json& args) {
  auto center = require_point_arg(args, "center", "helix");
  if (!center) return std::unexpected(center.error());
  auto base = require_number_arg(args, "baseRadius", "helix");
  if (!base) return std::unexpected(base.error());
  double top = json_arg_f64_or(args, "topRadius", *base);
  double turns = json_arg_f64_or(args, "turns", 3.0);
  double height = json_arg_f64_or(args, "height", 1.0);
  // The comparisons are written as negated conditions so that a NaN, which fails every comparison,
  // is refused too. The top radius may be 0, which ends the helix in a point, while the base may
  // not.
  if (!(*base > 0) || !(top >= 0) || !(turns > 0 && turns <= 500))
    return std::unexpected(invalid_params("helix", "radii must be positive and turns in (0, 500]"));
  // Height is compared by magnitude because a negative one is valid and runs the helix downwards.
  if (std::abs(height) > kMaxSize || *base > kMaxSize || top > kMaxSize)
    return std::unexpected(invalid_params("helix", "sizes are out of range"));
  doc::Helix h;
  h.center = {center->x, center->y, 0.0};
  h.base_radius = *base;
  h.top_radius = top;
  h.height = height;
  h.turns = turns;
  // The caller gives degrees and the entity stores radians, so 90 becomes about 1.5708.
  h.start_angle = json_arg_f64_or(args, "startAngle", 0.0) * 0.017453292519943295;
  h.ccw = arg_bool(args, "ccw", true);
  h.constrain = doc::HelixConstrain::Height;
  auto added = add_entity_to_current_space(session, doc::clamp_helix(h));
  if (!added) return std::unexpected(added.error());
  return created_handle_json(*added);
}

StepResult HelixCommand::start(Session& session) {
  session_echo(session, "Number of turns = " + four(turns.value_or(3.0)) + "     Twist=CCW");
  return Step::Continue;
}

// The top radius is a parameter, not read from the field, so that the preview can pass the cursor
// distance before a top radius has been settled. Without one, the base radius is used and the
// helix keeps the same width throughout.
doc::Helix HelixCommand::geometry(double height, std::optional<double> top) const {
  // What is missing or not a number gets the helix defaults from the clamping.
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  doc::Helix h;
  const geom::Vec2 c = center.value_or(geom::Vec2{});
  h.center = {c.x, c.y, 0.0};
  h.base_radius = base_radius.value_or(kNone);
  h.top_radius = top.value_or(h.base_radius);
  h.turns = turns.value_or(3.0);
  h.height = height;
  h.start_angle = start_angle.value_or(0.0);
  h.ccw = !cw;
  h.constrain = doc::HelixConstrain::Height;
  return doc::clamp_helix(h);
}

// Every path that ends the dialog with a helix comes through here. A refused height leaves the
// gathered values untouched, so the user can enter another one.
StepResult HelixCommand::make_helix(Session& session, double height) {
  if (!center || !base_radius) return Step::Cancel;
  if (!std::isfinite(height) || std::abs(height) > kMaxSize) return step_error(std::string(distance_required()));
  auto h = add_entity_to_current_space(session, geometry(height, top_radius));
  if (!h) return std::unexpected(h.error());
  return Step::Done;
}

Prompt HelixCommand::prompt(Session&) {
  auto make = [&](const char* text, bool point, std::optional<std::string> fallback,
                  std::vector<std::string> keywords = {}) {
    Prompt p = new_prompt(text, point, true, false, false, true);
    p.default_keyword = std::move(fallback);
    p.keywords = std::move(keywords);
    // Point prompts measure from the center, which is also the origin that input uses to turn a
    // picked point into a distance.
    if (point) p.base_point = center;
    return p;
  };
  // A sub-prompt is opened from the height prompt, when the three main values are already set, so
  // it has to be tested before them.
  switch (sub_prompt) {
    case SubPrompt::Turns: return make("Enter number of turns", false, four(turns.value_or(3.0)));
    case SubPrompt::Twist: {
      Prompt p = new_prompt("Enter twist direction of helix", false, false, false, false, true);
      p.keywords = {"CW", "CCW"};
      p.default_keyword = "CCW";
      return p;
    }
    case SubPrompt::TurnHeight: return make("Specify distance between turns", false, std::nullopt);
    case SubPrompt::None: break;
  }
  if (!center) return new_prompt("Specify center point of base", true, false, false, false, true);
  if (!base_radius)
    return diameter ? make("Specify base diameter", true, "1.0000") : make("Specify base radius", true, "1.0000", {"Diameter"});
  if (!top_radius)
    return diameter ? make("Specify top diameter", true, four(*base_radius))
                     : make("Specify top radius", true, four(*base_radius), {"Diameter"});
  return make("Specify helix height", true, "1.0000", {"Axis endpoint", "Turns", "turn Height", "tWist"});
}

namespace {

// A typed length, or the distance from `base` to a picked point; none otherwise.
std::optional<double> length_input(const CommandInput& in, geom::Vec2 base) {
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return parse_distance(t->text);
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return geom::length(geom::Vec2{p->x, p->y} - base);
  return std::nullopt;
}

}  // namespace

// Each input is offered to the open sub-prompt first, then to the first value still unset, and
// last to the height step. Cancel is tested ahead of them all, so it ends the command from any
// prompt.
StepResult HelixCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const auto* pt = std::get_if<CommandInput::Point>(&in.v);
  const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
  const auto* tx = std::get_if<CommandInput::Text>(&in.v);
  bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  std::optional<geom::Vec2> p;
  if (pt) p = geom::Vec2{pt->x, pt->y};

  if (sub_prompt == SubPrompt::Turns) {
    if (tx) {
      std::optional<double> v = parse_distance(tx->text);
      // An error returns before the sub-prompt is closed, so the turns question stays open: after
      // 600 is refused, typing 4 is still read as turns. Input that is not text keeps the current
      // turns and goes back to the height prompt.
      if (!v || !(*v > 0 && *v <= 500)) return step_error("Turns must be in (0, 500].");
      turns = *v;
    }
    sub_prompt = SubPrompt::None;
    return Step::Continue;
  }
  if (sub_prompt == SubPrompt::Twist) {
    // Only "cw", in any letter case, selects clockwise; any other word selects counterclockwise.
    if (kw || tx) cw = base::ascii_to_lower(kw ? kw->text : tx->text) == "cw";
    sub_prompt = SubPrompt::None;
    return Step::Continue;
  }
  if (sub_prompt == SubPrompt::TurnHeight) {
    // Closed before the value is read, unlike the turns question, so a length that cannot be
    // parsed leads back to the height prompt.
    sub_prompt = SubPrompt::None;
    if (!tx) return Step::Continue;
    std::optional<double> d = parse_distance(tx->text);
    if (!d) return step_error(std::string(distance_required()));
    // The total height is the distance between turns times their number: 0.5 with 4 turns gives 2.
    // Turns must therefore be chosen before this option, since the helix is made at once.
    return make_helix(session, *d * turns.value_or(3.0));
  }
  if (!center) {
    // Input without a point leaves the center unset, and the same prompt is shown again.
    if (p) center = *p;
    return Step::Continue;
  }
  if (!base_radius || !top_radius) {
    if (kw && kw->text == "Diameter") {
      diameter = true;
      return Step::Continue;
    }
    // Base and top share this block; whichever is still unset, base first, receives the value.
    bool base = !base_radius;
    std::optional<double> r;
    if (p || tx) r = length_input(in, *center);
    else if (enter) r = base ? 1.0 : (diameter ? *base_radius * 2 : *base_radius);
    if (base) {
      if (!r || !(*r > 0)) return step_error("Requires a positive distance.");
      // Only a picked or typed point fixes where the helix starts: with the center at 0,0, the
      // point 0,2 gives radius 2 and a start angle of a quarter turn. A typed length has no
      // direction, so the angle stays unset and becomes 0.
      if (p) start_angle = geom::normalize_angle(std::atan2(p->y - center->y, p->x - center->x));
      base_radius = diameter ? *r / 2 : *r;
      // Diameter mode covers one value only. Entering 4 as the base diameter stores radius 2, and
      // the top prompt then asks for a radius again.
      diameter = false;
      return Step::Continue;
    }
    if (!r || !(*r >= 0)) return step_error(std::string(distance_required()));
    top_radius = diameter ? *r / 2 : *r;
    return Step::Continue;
  }
  if (kw) {
    if (kw->text == "Turns") sub_prompt = SubPrompt::Turns;
    else if (kw->text == "tWist") sub_prompt = SubPrompt::Twist;
    else if (kw->text == "turn Height") sub_prompt = SubPrompt::TurnHeight;
    return Step::Continue;
  }
  // Enter accepts the height of 1 that the prompt displays.
  if (enter) return make_helix(session, 1.0);
  std::optional<double> h = length_input(in, *center);
  if (!h) return step_error(std::string(distance_required()));
  return make_helix(session, *h);
}

std::vector<doc::EntityKind> HelixCommand::preview(Session&, geom::Vec2 q) {
  if (!center) return {};
  double d = geom::length(q - *center);
  if (!base_radius) return {doc::Circle{{center->x, center->y, 0.0}, d}};
  // The top radius is previewed as a flat helix of height 0 that follows the cursor. Its distance
  // is capped at the size limit, and one that is not finite falls back to the base radius.
  if (!top_radius) return {geometry(0.0, std::isfinite(d) ? std::optional<double>(std::min(d, kMaxSize)) : std::nullopt)};
  return {};
}

}  // namespace quodra::engine
