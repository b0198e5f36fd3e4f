// The RECTANG command.
#include "engine/cmd/draw/rectangle_command.h"

#include <cmath>

#include <fmt/format.h>

#include "doc/drawing.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_internal.h"
#include "engine/cmd/draw/rectangle_call.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"
#include "geom/rectangle.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using draw_detail::four;

using Kind = RectangleCommand::RectangleStep;

// Runs the rectangle dialogue: two picks give a rectangle, and options detour through value steps
// in between. While pending_step is set, prompt asks for that value and input hands the answer to
// value_input; otherwise the corner picks and keywords apply. Settings are copied from the session
// at start, edited locally and written back after each value step, so they outlive a cancelled
// run. size_for turns a pick into signed sides for both the preview and the final rectangle, and
// create_rectangle ends the command once the entity is in the drawing.
double direction_angle(geom::Vec2 from, geom::Vec2 to) {
  return geom::normalize_angle(std::atan2(to.y - from.y, to.x - from.x));
}

// Used by both the preview and the final entity, so they share the same corners, width and
// elevation. Thickness is not part of the polyline and is set separately.
doc::LwPolyline rectangle_geometry(const RectangleSettings& s, geom::Vec2 corner, double length, double width) {
  return rectangle_polyline(corner, length, width, s.rotation, s.fillet_radius, s.chamfer_first, s.chamfer_second,
                            s.line_width, s.elevation);
}

}  // namespace

// fmod keeps the sign of its input, so a negative angle is lifted by one turn: -90 becomes 270.
// Rounding comes after that and can reach a full turn again, as with 359.999, hence the check on
// the text rather than on the number.
std::string degrees_text(double radians) {
  double d = std::fmod(radians * 180.0 / geom::kPi, 360.0);
  if (d < 0) d += 360.0;
  std::string t = fmt::format("{:.2f}", d);
  return t == "360.00" ? "0.00" : t;
}

// Loads the session's settings before anything can return, so they apply even without a drawing.
// It then echoes the modes that differ from their neutral value, and echoes nothing if there are
// none.
StepResult RectangleCommand::start(Session& session) {
  settings_ = session.rectangle_settings;
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return Step::Continue;
  const doc::HeaderMap& h = slot->drawing->header;
  // Falls back when the variable is missing or is not stored as an integer.
  auto int_or = [&](const char* name, std::int64_t fallback) {
    const doc::HeaderValue* v = doc::header_var(h, name);
    const auto* i = v ? std::get_if<std::int64_t>(v) : nullptr;
    return i ? *i : fallback;
  };
  std::int64_t lunits = int_or("LUNITS", 2), luprec = int_or("LUPREC", 4);
  auto dist = [&](double v) { return format_distance(v, lunits, luprec); };
  const RectangleSettings& s = settings_;
  std::vector<std::string> items;
  if (s.chamfer_first > 0 || s.chamfer_second > 0)
    items.push_back("Chamfer=" + dist(s.chamfer_first) + " x " + dist(s.chamfer_second));
  if (s.fillet_radius > 0) items.push_back("Fillet=" + dist(s.fillet_radius));
  if (s.elevation != 0) items.push_back("Elevation=" + dist(s.elevation));
  if (s.thickness != 0) items.push_back("Thickness=" + dist(s.thickness));
  if (s.line_width > 0) items.push_back("Width=" + dist(s.line_width));
  // The test is on the rounded text, so a rotation that would show as 0.00 is left out.
  if (std::string r = degrees_text(s.rotation); r != "0.00") items.push_back("Rotation=" + r);
  if (items.empty()) return Step::Continue;
  std::string line = "Current rectangle modes:";
  for (const std::string& item : items) line += "  " + item;
  session_echo(session, line);
  return Step::Continue;
}

// Projects the vector from the first point to `p` onto the rotated axes. At rotation 90, a pick of
// (2,3) from (0,0) gives length 3 and width -2. first_corner must be set.
std::pair<double, double> RectangleCommand::size_for(geom::Vec2 p) const {
  geom::Vec2 v = p - *first_corner;
  double c = std::cos(settings_.rotation), s = std::sin(settings_.rotation);
  double length = v.x * c + v.y * s, width = v.y * c - v.x * s;
  // Fixed dimensions replace the picked size, and the pick keeps only its signs: 6 by 4 from (5,5)
  // with a pick at (0,9) gives -6 and 4. They are full sides, so this branch comes before the
  // doubling for a centre.
  if (dimensions_) {
    length = length < 0 ? -dimensions_->first : dimensions_->first;
    width = width < 0 ? -dimensions_->second : dimensions_->second;
  } else if (from_center) {
    length *= 2;
    width *= 2;
  }
  return {length, width};
}

// Takes signed full sides, from a pick or from an area. Without a first point there is nowhere to
// place the rectangle, so the command is cancelled.
StepResult RectangleCommand::create_rectangle(Session& session, double length, double width) {
  if (!first_corner) return Step::Cancel;
  // Stored before the area check, so a rejected size does not lose the options.
  session.rectangle_settings = settings_;
  // The command keeps running after this error, so another corner can be picked.
  if (std::abs(length) < 1e-12 || std::abs(width) < 1e-12) return step_error("The rectangle has no area.");
  geom::Vec2 corner = *first_corner;
  // first_corner holds the centre here, so the start corner lies half the rotated diagonal before
  // it. Centre (5,5) and pick (7,6) give sides 4 and 2, and a corner at (3,4).
  if (from_center) {
    double c = std::cos(settings_.rotation), s = std::sin(settings_.rotation);
    corner = corner - geom::Vec2{length / 2 * c - width / 2 * s, length / 2 * s + width / 2 * c};
  }
  auto h = add_entity_to_current_space(session, rectangle_geometry(settings_, corner, length, width));
  if (!h) return std::unexpected(h.error());
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // Needs the handle, so it follows the insertion. It is set even when 0, as the new entity may
  // have taken another thickness from the current properties.
  if (auto r = doc::set_entity_thickness(doc::drawing_make_mut(slot->drawing), *h, settings_.thickness); !r)
    return std::unexpected(command_error_from_display(r.error()));
  return Step::Done;
}

// A pending value step takes precedence over the corner prompts. The step switch must stay in line
// with value_input, which interprets the answers.
Prompt RectangleCommand::prompt(Session&) {
  auto value = [](const char* text, std::string fallback) {
    Prompt p = new_prompt(text, false, true, false, false, true);
    // This is only the text shown for the default. On Enter, value_input takes the stored number
    // itself, so a value with more decimals than shown is not rounded.
    p.default_keyword = std::move(fallback);
    return p;
  };
  const RectangleSettings& s = settings_;
  if (pending_step) {
    switch (*pending_step) {
      case Kind::ChamferFirst: return value("Specify first chamfer distance for rectangles", four(s.chamfer_first));
      case Kind::ChamferSecond: return value("Specify second chamfer distance for rectangles", four(s.chamfer_second));
      case Kind::FilletRadius: return value("Specify fillet radius for rectangles", four(s.fillet_radius));
      case Kind::LineWidth: return value("Specify line width for rectangles", four(s.line_width));
      case Kind::ElevationValue: return value("Specify the elevation for rectangles", four(s.elevation));
      case Kind::ThicknessValue: return value("Specify thickness for rectangles", four(s.thickness));
      // The fallback of 100 appears again in value_input's defaults; the two must agree, or Enter
      // would accept a value other than the one shown.
      case Kind::AreaValue: return value("Enter area of rectangle in current units", four(area_ > 0 ? area_ : 100));
      case Kind::AreaBasis: {
        Prompt p = new_prompt("Calculate rectangle dimensions based on", false, false, false, false, true);
        p.keywords = {"Length", "Width"};
        p.default_keyword = "Length";
        return p;
      }
      case Kind::AreaLength: return value("Enter rectangle length", four(10));
      case Kind::AreaWidth: return value("Enter rectangle width", four(10));
      case Kind::DimensionLength:
        return value("Specify length for rectangles", four(dimensions_ ? dimensions_->first : 10));
      case Kind::DimensionWidth:
        return value("Specify width for rectangles", four(dimensions_ ? dimensions_->second : 10));
      case Kind::RotationAngle: {
        Prompt p = new_prompt("Specify rotation angle", true, true, false, false, true);
        p.keywords = {"Pick points"};
        p.default_keyword = degrees_text(s.rotation);
        return p;
      }
      case Kind::RotationFirstPoint: return new_prompt("Specify first point", true, false, false, false, true);
      case Kind::RotationSecondPoint: {
        Prompt p = new_prompt("Specify second point", true, false, false, false, true);
        p.base_point = rotation_pick_start;
        return p;
      }
    }
  }
  if (!first_corner) {
    // Center mode changes only the wording here; the point lands in first_corner either way.
    Prompt p = new_prompt(from_center ? "Specify center point for rectangle" : "Specify first corner point", true,
                          false, false, false, true);
    p.keywords = {"Chamfer", "CEnter", "Elevation", "Fillet", "Thickness", "Width"};
    return p;
  }
  Prompt p = new_prompt("Specify other corner point", true, false, false, false, true);
  p.keywords = {"Area", "Dimensions", "Rotation"};
  p.base_point = first_corner;
  p.rectangle = true;
  return p;
}

// Handles the answer to the pending step, which must be set. The word and angle steps come first
// because they accept more than numbers; the rest share one path for parsing, defaults and
// storing.
StepResult RectangleCommand::value_input(Session& session, const CommandInput& in) {
  Kind step = *pending_step;
  RectangleSettings& s = settings_;
  const auto* pt = std::get_if<CommandInput::Point>(&in.v);
  const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
  const auto* tx = std::get_if<CommandInput::Text>(&in.v);
  bool enter = std::holds_alternative<CommandInput::Enter>(in.v);

  // Only an answer starting with w or W selects the width. Anything else, Enter included, selects
  // the length.
  if (step == Kind::AreaBasis) {
    std::string_view t = kw ? std::string_view(kw->text) : tx ? std::string_view(tx->text) : std::string_view();
    pending_step = !t.empty() && (t[0] == 'w' || t[0] == 'W') ? Kind::AreaWidth : Kind::AreaLength;
    return Step::Continue;
  }
  if (step == Kind::RotationAngle) {
    // A picked point gives the direction from the first corner to it.
    if (pt) {
      s.rotation = first_corner ? direction_angle(*first_corner, {pt->x, pt->y}) : 0.0;
    } else if (kw && kw->text == "Pick points") {
      pending_step = Kind::RotationFirstPoint;
      return Step::Continue;
    } else if (tx) {
      // Typed angles go through the session's angle settings. A bad one ends the step and leaves
      // the rotation as it was.
      AngleSettings st = current_angle_settings(session);
      std::optional<double> a = parse_angle_text(st, tx->text);
      if (!a || !std::isfinite(*a)) {
        pending_step.reset();
        return step_error(std::string(valid_angle_required()));
      }
      s.rotation = *a;
    }
    // Enter arrives here with no branch taken and so keeps the current rotation.
    pending_step.reset();
    return Step::Continue;
  }
  if (step == Kind::RotationFirstPoint || step == Kind::RotationSecondPoint) {
    // Any other input abandons the pick and keeps the current rotation.
    if (!pt) {
      pending_step.reset();
      return Step::Continue;
    }
    geom::Vec2 p{pt->x, pt->y};
    if (step == Kind::RotationFirstPoint) {
      rotation_pick_start = p;
      pending_step = Kind::RotationSecondPoint;
    } else {
      s.rotation = direction_angle(rotation_pick_start, p);
      pending_step.reset();
    }
    return Step::Continue;
  }

  std::optional<double> v;
  if (tx) v = parse_distance(tx->text);
  // Only Enter may stand for the default. Other input without a number drops the option and
  // returns to the corner prompt.
  if (!v && !enter) {
    pending_step.reset();
    return step_error("Requires a number.");
  }
  // Default for Enter, matching what prompt shows. AreaLength and AreaWidth use the final 10.
  auto dflt = [&]() -> double {
    switch (step) {
      case Kind::ChamferFirst: return s.chamfer_first;
      case Kind::ChamferSecond: return s.chamfer_second;
      case Kind::FilletRadius: return s.fillet_radius;
      case Kind::LineWidth: return s.line_width;
      case Kind::ElevationValue: return s.elevation;
      case Kind::ThicknessValue: return s.thickness;
      case Kind::AreaValue: return area_ > 0 ? area_ : 100;
      case Kind::DimensionLength: return dimensions_ ? dimensions_->first : 10;
      case Kind::DimensionWidth: return dimensions_ ? dimensions_->second : 10;
      default: return 10;
    }
  };
  double x = v.value_or(dflt());
  // Cleared first, so a case that sets nothing returns to the corner prompt, and only chained or
  // repeated questions set it again. `step` still holds the step being answered.
  pending_step.reset();
  switch (step) {
    case Kind::ChamferFirst:
      // The second distance follows the first, so it becomes the default of the next question: 0.5
      // and then Enter gives 0.5 by 0.5.
      s.chamfer_first = s.chamfer_second = std::max(x, 0.0);
      pending_step = Kind::ChamferSecond;
      break;
    case Kind::ChamferSecond:
      s.chamfer_second = std::max(x, 0.0);
      // Chamfer and fillet exclude each other, and the one entered last wins. The fillet is
      // dropped only once the second distance is in.
      s.fillet_radius = 0;
      break;
    case Kind::FilletRadius:
      s.fillet_radius = std::max(x, 0.0);
      s.chamfer_first = s.chamfer_second = 0;
      break;
    case Kind::LineWidth: s.line_width = std::max(x, 0.0); break;
    case Kind::ElevationValue: s.elevation = x; break;
    case Kind::ThicknessValue: s.thickness = x; break;
    case Kind::AreaValue:
      // Written as a negation so that NaN fails too. Unlike a non-number, a value out of range
      // asks the same question again.
      if (!(x > 0)) {
        pending_step = step;
        return step_error("Value must be positive.");
      }
      area_ = x;
      pending_step = Kind::AreaBasis;
      break;
    case Kind::AreaLength:
    case Kind::AreaWidth: {
      if (!(x > 0)) {
        pending_step = step;
        return step_error("Value must be positive.");
      }
      // The other side follows from the area: 20 with width 5 gives length 4. Both sides are
      // positive, so the rectangle extends along the positive rotated axes.
      return step == Kind::AreaLength ? create_rectangle(session, x, area_ / x) : create_rectangle(session, area_ / x, x);
    }
    case Kind::DimensionLength:
      // Stored without sign, since the later pick decides the direction. The other side keeps its
      // earlier value, or 10.
      dimensions_ = std::pair{std::abs(x), dimensions_ ? dimensions_->second : 10.0};
      pending_step = Kind::DimensionWidth;
      break;
    case Kind::DimensionWidth:
      dimensions_ = std::pair{dimensions_ ? dimensions_->first : 10.0, std::abs(x)};
      break;
    default: break;
  }
  return Step::Continue;
}

// Cancel is tested before the pending step, so it ends the command from any question. Values
// accepted earlier are already in the session by then.
StepResult RectangleCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (pending_step) {
    // An accepted value is the session's for the next run; a refused one changed nothing.
    StepResult r = value_input(session, in);
    session.rectangle_settings = settings_;
    return r;
  }
  // The first point is kept as corner or centre; the second gives the size and tries to create the
  // rectangle.
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    geom::Vec2 p{pt->x, pt->y};
    if (!first_corner) {
      first_corner = p;
      return Step::Continue;
    }
    auto [length, width] = size_for(p);
    return create_rectangle(session, length, width);
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    const std::string& k = kw->text;
    // A keyword only selects the next question, except CEnter, which switches the mode and leaves
    // the point prompt in place.
    if (k == "Chamfer") pending_step = Kind::ChamferFirst;
    else if (k == "CEnter") from_center = true;
    else if (k == "Elevation") pending_step = Kind::ElevationValue;
    else if (k == "Fillet") pending_step = Kind::FilletRadius;
    else if (k == "Thickness") pending_step = Kind::ThicknessValue;
    else if (k == "Width") pending_step = Kind::LineWidth;
    else if (k == "Area") pending_step = Kind::AreaValue;
    else if (k == "Dimensions") pending_step = Kind::DimensionLength;
    else if (k == "Rotation") pending_step = Kind::RotationAngle;
    return Step::Continue;
  }
  // With no question pending, Enter has no default to accept and ends the command without a
  // rectangle.
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
  return Step::Continue;
}

// Shows what a pick at `cursor` would create, without touching the session. Nothing is shown
// during an option question or before the first point.
std::vector<doc::EntityKind> RectangleCommand::preview(Session&, geom::Vec2 cursor) {
  if (pending_step || !first_corner) return {};
  auto [length, width] = size_for(cursor);
  // The negated comparisons also drop a NaN size.
  if (!(std::abs(length) > 1e-12) || !(std::abs(width) > 1e-12)) return {};
  geom::Vec2 corner = *first_corner;
  // Must match the centre shift in create_rectangle, or the preview would sit apart from the
  // result.
  if (from_center) {
    double c = std::cos(settings_.rotation), s = std::sin(settings_.rotation);
    corner = corner - geom::Vec2{length / 2 * c - width / 2 * s, length / 2 * s + width / 2 * c};
  }
  return {rectangle_geometry(settings_, corner, length, width)};
}

}  // namespace quodra::engine
