// SPLINE's option sub-steps: what each asks and what its answers change.
#include "engine/cmd/draw/spline_option_step.h"

#include <cmath>

#include <fmt/format.h>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/cmd/draw/spline_convert.h"
#include "engine/cmd/draw/spline_fit_options.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "geom/spline_fit_knots.h"

namespace quodra::engine {

namespace {

using OptionKind = SplineOptionStep::Kind;
using OptionOutcome = std::expected<SplineOptionOutcome, CommandError>;

// Runs the side questions of the fit-point spline command: a keyword opens a step, the prompt is
// built from its kind, and each input goes to the handler for that kind. The handlers write into
// the caller's fit options and answer with an outcome that tells the caller whether to stay, go
// back, build the spline or end. Converting objects differs in that it gathers a selection over
// several inputs and then changes the drawing itself, using the options set so far.
OptionOutcome option_error(std::string text) { return std::unexpected(CommandError::message(std::move(text))); }

// A keyword, typed text and Enter all lead to one spacing. Enter takes the one already in `opts`,
// so accepting the default writes it to the drawing as well.
OptionOutcome knots_input(Session& session, geom::FitOptions& opts, const CommandInput& in) {
  std::optional<geom::KnotSpacing> k;
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) k = geom::parse_knot_spacing(kw->text);
  else if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) k = geom::parse_knot_spacing(tx->text);
  else if (std::holds_alternative<CommandInput::Enter>(in.v)) k = opts.knots;
  else return SplineOptionOutcome::Stay;
  if (!k) return option_error("Invalid option keyword.");
  opts.knots = *k;
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The enumerator's number is what gets stored, and current_knot_spacing reads it back for
  // `spline` calls without `knots`, so renumbering geom::KnotSpacing would change the meaning of
  // saved drawings.
  doc::set_drawing_header_var(slot->drawing, "SPLKNOTS", static_cast<std::int64_t>(static_cast<int>(*k)));
  return SplineOptionOutcome::Back;
}

OptionOutcome tangent_input(Session& session, bool at_start, geom::FitOptions& opts,
                            std::span<const geom::Vec2> points, const CommandInput& in) {
  // The start tangent is measured from the first fit point and the end tangent from the last. With
  // no points yet the origin serves, so the picked point itself gives the direction.
  const geom::Vec2 from = points.empty() ? geom::Vec2{} : at_start ? points.front() : points.back();
  // Stays empty on Enter and is assigned all the same, so Enter removes a tangent set earlier.
  std::optional<geom::Vec2> dir;
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    const geom::Vec2 d = geom::Vec2{pt->x, pt->y} - from;
    // A point on the fit point has no direction to normalize. From (2, 0), picking (2, 5) gives
    // (0, 1).
    if (geom::length(d) < 1e-12) return option_error("The tangent point must differ from the fit point.");
    dir = geom::unit_or_zero(d);
  } else if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
    const AngleSettings settings = current_angle_settings(session);
    std::optional<double> a = parse_angle_text(settings, tx->text);
    if (!a || !std::isfinite(*a)) return option_error("Requires a point or an angle.");
    // Cosine and sine already form a unit vector, so a typed angle needs no normalizing; angle 0
    // gives (1, 0).
    dir = geom::Vec2{std::cos(*a), std::sin(*a)};
  } else if (!std::holds_alternative<CommandInput::Enter>(in.v)) {
    return SplineOptionOutcome::Stay;
  }
  (at_start ? opts.start_tangent : opts.end_tangent) = dir;
  return at_start ? SplineOptionOutcome::Back : SplineOptionOutcome::FinishSpline;
}

OptionOutcome tolerance_input(geom::FitOptions& opts, const CommandInput& in) {
  if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
    std::optional<double> v = parse_distance(tx->text);
    if (!v || !std::isfinite(*v) || *v < 0) return option_error("Requires a non-negative number.");
    // Adding 0.0 turns a typed -0 into plain zero, which the prompt would otherwise show as
    // -0.0000.
    opts.tolerance = *v + 0.0;
    return SplineOptionOutcome::Back;
  }
  // Enter keeps the tolerance already in `opts`.
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return SplineOptionOutcome::Back;
  return SplineOptionOutcome::Stay;
}

// Nothing is converted until the selection reports Done. While it is pending the picks wait in
// `step.selection`, so the same step object must be passed in for each input; any other result
// ends the command with no conversion.
OptionOutcome object_input(SplineOptionStep& step, Session& session, const geom::FitOptions& opts,
                           const CommandInput& in) {
  SelectionStep sel = select_objects_step(step.selection, session, in);
  if (std::holds_alternative<SelectionStep::Pending>(sel.v)) return SplineOptionOutcome::Stay;
  const auto* done = std::get_if<SelectionStep::Done>(&sel.v);
  if (!done) return SplineOptionOutcome::End;
  std::uint64_t converted = 0;
  // Locked objects and shapes that cannot become splines are reported and skipped, while a failed
  // lookup or geometry write ends the loop with an error. Of three picks, one locked and one with
  // arc segments, the count comes to 1.
  for (doc::Handle h : done->handles) {
    auto entity = require_current_entity(session, h);
    if (!entity) return std::unexpected(entity.error());
    if (object_locked(session, h)) {
      session_echo(session, "1 object was on a locked layer.");
      continue;
    }
    auto spline = polyline_to_spline(entity->kind, opts);
    if (!spline) {
      session_echo_string(session, fmt::format("Object not converted: {}.", spline.error()));
      continue;
    }
    if (auto r = active_doc_set_entity_geometry(session, h, std::move(*spline)); !r) return std::unexpected(r.error());
    ++converted;
  }
  session_echo_string(session, fmt::format("{} object(s) converted to splines", converted));
  set_selection(session, {});
  return SplineOptionOutcome::End;
}

}  // namespace

// The match is exact, capitals included, so a keyword respelled in the prompt that offers it must
// be respelled here too.
std::optional<SplineOptionStep> spline_option_step_for(std::string_view keyword) {
  if (keyword == "Knots") return SplineOptionStep{OptionKind::Knots, {}};
  if (keyword == "start Tangency") return SplineOptionStep{OptionKind::StartTangent, {}};
  if (keyword == "end Tangency") return SplineOptionStep{OptionKind::EndTangent, {}};
  if (keyword == "toLerance") return SplineOptionStep{OptionKind::Tolerance, {}};
  if (keyword == "Object") return SplineOptionStep{OptionKind::Object, {}};
  return std::nullopt;
}

std::expected<SplineOptionOutcome, CommandError> spline_option_input(SplineOptionStep& step, Session& session,
                                                                     geom::FitOptions& opts,
                                                                     std::span<const geom::Vec2> points,
                                                                     const CommandInput& in) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a kind is added.
  switch (step.kind) {
    case OptionKind::Knots: return knots_input(session, opts, in);
    case OptionKind::StartTangent: return tangent_input(session, true, opts, points, in);
    case OptionKind::EndTangent: return tangent_input(session, false, opts, points, in);
    case OptionKind::Tolerance: return tolerance_input(opts, in);
    case OptionKind::Object: return object_input(step, session, opts, in);
  }
  return SplineOptionOutcome::Stay;
}

Prompt spline_option_prompt(const SplineOptionStep& step, const geom::FitOptions& opts,
                            std::span<const geom::Vec2> points) {
  switch (step.kind) {
    case OptionKind::Knots: {
      Prompt p = new_prompt("Enter knot parameterization", false, false, false, false, true);
      p.keywords = {"Chord", "Square root", "Uniform"};
      // The display names are spelled like the keywords above, so the default shown is one of the
      // choices offered.
      p.default_keyword = std::string(knot_spacing_display_name(opts.knots));
      return p;
    }
    case OptionKind::StartTangent:
    case OptionKind::EndTangent: {
      const bool start = step.kind == OptionKind::StartTangent;
      Prompt p = new_prompt(start ? "Specify start tangent" : "Specify end tangent", true, true, false, false, true);
      // The same fit point that tangent_input measures from, so the base point shown agrees with
      // the direction stored.
      if (!points.empty()) p.base_point = start ? points.front() : points.back();
      return p;
    }
    case OptionKind::Tolerance: {
      Prompt p = new_prompt("Specify a fit tolerance", false, true, false, false, true);
      // Rounded for display only: a tolerance of 0.00004 shows as 0.0000, yet Enter keeps the
      // exact value.
      p.default_keyword = fmt::format("{:.4f}", opts.tolerance);
      return p;
    }
    case OptionKind::Object:
      return new_prompt(step.selection.mode == SelectionMode::Remove ? "Remove objects"
                                                                     : "Select spline-fit polylines to convert",
                        true, false, false, true, true);
  }
  return {};
}

}  // namespace quodra::engine
