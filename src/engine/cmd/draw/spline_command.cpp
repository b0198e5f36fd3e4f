// Splines through fit points, called and typed.
#include "engine/cmd/draw/spline_command.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/draw/draw_internal.h"
#include "engine/cmd/draw/spline_convert.h"
#include "engine/cmd/draw/spline_cv_command.h"
#include "engine/cmd/draw/spline_fit_options.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "geom/spline_construction.h"
#include "geom/spline_fit.h"

namespace quodra::engine {

namespace {

using draw_detail::kMaxControl;

}  // namespace

// Makes splines from a structured call or from typed input, adding the result to the current
// space. The call picks one of three forms, testing `object` first, then `fit`, then `control`.
// The typed command is a small state machine: a nested command takes everything once it is set,
// then an open option step, then the method question, and otherwise input goes to the point list.
// prompt and input test these states in the same order, which keeps the question shown in step
// with the answer expected.
HandlerResult spline_api(Session& session, const Json& args) {
  if (args.is_object() && args.contains("object")) return spline_convert_api(session, args);
  // A list that does not parse yields no value and drops through to `control`, so a bad `fit`
  // alone ends in the error at the bottom.
  if (std::optional<std::vector<geom::Vec2>> fit = arg_points(args, "fit")) {
    // The deduplicated copy only decides whether there is a curve to draw. The full list is what
    // gets stored: (0,0), (1,0), (1,0) passes with two different points and keeps three fit
    // points.
    if (dedupe_points(*fit).size() < 2)
      return std::unexpected(invalid_params("spline", "need 2+ different fit points"));
    // Only a JSON true closes the curve; a number such as 1 leaves it open. The contains test must
    // come first, because indexing a const object with a missing key is undefined.
    const bool closed = args.contains("closed") && args["closed"] == true;
    auto opts = spline_fit_options_arg(session, args);
    if (!opts) return std::unexpected(opts.error());
    auto h = add_entity_to_current_space(session, geom::spline_through_points(*fit, closed, *opts));
    if (!h) return std::unexpected(h.error());
    return created_handle_json(*h);
  }
  if (std::optional<std::vector<geom::Vec2>> control = arg_points(args, "control")) {
    if (control->size() < 2 || control->size() > kMaxControl)
      return std::unexpected(invalid_params("spline", "need 2+ control points"));
    // The points are moved out, so the list must not be read after this. `closed` is not looked at
    // in this form.
    auto h = add_entity_to_current_space(
        session, geom::spline_from_control_points(std::move(*control), spline_degree_arg(args)));
    if (!h) return std::unexpected(h.error());
    return created_handle_json(*h);
  }
  return std::unexpected(invalid_params("spline", "`fit` or `control` points are required"));
}

StepResult SplineCommand::start(Session& session) {
  // Options start afresh on each run, with only the knot spacing taken over from the session's
  // current setting.
  fit_opts_ = geom::FitOptions{};
  fit_opts_.knots = current_knot_spacing(session);
  session_echo(session,
               fmt::format("Current settings: Method=Fit   Knots={}", knot_spacing_display_name(fit_opts_.knots)));
  return Step::Continue;
}

Prompt SplineCommand::prompt(Session& session) {
  // After the switch to control vertices the nested command asks its own questions.
  if (nested_) return nested_->prompt(session);
  if (option_step_) return spline_option_prompt(*option_step_, fit_opts_, points_);
  if (method_prompt) {
    Prompt p = new_prompt("Enter spline creation method", false, false, false, false, true);
    p.keywords = {"Fit", "CV"};
    p.default_keyword = "Fit";
    return p;
  }
  Prompt p = new_prompt(points_.empty() ? "Specify first point" : "Enter next point", true, false, false, false, true);
  if (points_.empty()) {
    p.keywords = {"Method", "Knots", "Object"};
    return p;
  }
  // The tangent on offer depends on the count: with one point it is the start tangent, from two on
  // the end tangent. Close appears from the third point.
  if (points_.size() == 1) p.keywords = {"start Tangency", "toLerance"};
  else if (points_.size() == 2) p.keywords = {"end Tangency", "toLerance", "Undo"};
  else p.keywords = {"end Tangency", "toLerance", "Undo", "Close"};
  p.base_point = points_.back();
  return p;
}

StepResult SplineCommand::add_spline(Session& session, bool closed) {
  // Points that all coincide make no curve: the command ends without one.
  if (dedupe_points(points_).size() < 2) return Step::Done;
  auto h = add_entity_to_current_space(session, geom::spline_through_points(points_, closed, fit_opts_));
  if (!h) return std::unexpected(h.error());
  return Step::Done;
}

StepResult SplineCommand::input(Session& session, const CommandInput& in) {
  // Comes before the Cancel test, so the nested command handles its own cancel and its result ends
  // or continues this one.
  if (nested_) return nested_->input(session, in);
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (option_step_) {
    // The step edits fit_opts_ in place, and its outcome only says where the command goes next. An
    // error leaves the step open, so the same question is asked again.
    auto outcome = spline_option_input(*option_step_, session, fit_opts_, points_, in);
    if (!outcome) return std::unexpected(outcome.error());
    switch (*outcome) {
      case SplineOptionOutcome::Stay: return Step::Continue;
      case SplineOptionOutcome::Back: option_step_.reset(); return Step::Continue;
      case SplineOptionOutcome::FinishSpline:
        option_step_.reset();
        // The step is cleared before the spline is added, so if the add fails the command is back
        // at the point prompt with its points kept.
        return points_.size() >= 2 ? add_spline(session, false) : StepResult(Step::Done);
      case SplineOptionOutcome::End: return Step::Done;
    }
  }
  if (method_prompt) {
    if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
      // Any keyword but CV, Fit included, returns to fit points.
      if (kw->text != "CV") {
        method_prompt = false;
        return Step::Continue;
      }
      // The command is found through the catalog by id. Without an entry or a factory the method
      // question stays open.
      const CommandSpec* entry = find_command(*session.catalog, "spline.cv");
      if (!entry || !entry->factory) return step_error("CV: not available yet");
      auto made = entry->factory(session);
      if (!made) return std::unexpected(made.error());
      method_prompt = false;
      CommandPtr cv = std::move(*made);
      StepResult started = cv->start(session);
      // The command is kept only if it started. On failure nested_ stays empty and, with
      // method_prompt already false, the fit prompt comes back.
      if (started) nested_ = std::move(cv);
      return started;
    }
    if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      method_prompt = false;
      return Step::Continue;
    }
    if (std::holds_alternative<CommandInput::Text>(in.v)) return step_error("Invalid option keyword.");
    return Step::Continue;
  }
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    points_.push_back({pt->x, pt->y});
    return Step::Continue;
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (kw->text == "Undo") {
      if (!points_.empty()) points_.pop_back();
      return Step::Continue;
    }
    if (kw->text == "Close") return add_spline(session, true);
    if (kw->text == "Method") {
      method_prompt = true;
      return Step::Continue;
    }
    // Tried after the keywords handled directly above; a keyword that maps to no step is reported
    // as invalid.
    if (std::optional<SplineOptionStep> step = spline_option_step_for(kw->text)) {
      option_step_ = std::move(step);
      return Step::Continue;
    }
    return step_error("Invalid option keyword.");
  }
  if (std::holds_alternative<CommandInput::Text>(in.v)) return step_error("Point or option keyword required.");
  if (std::holds_alternative<CommandInput::Enter>(in.v))
    return points_.size() >= 2 ? add_spline(session, false) : StepResult(Step::Done);
  return Step::Continue;
}

std::vector<doc::EntityKind> SplineCommand::preview(Session& session, geom::Vec2 q) {
  if (nested_) return nested_->preview(session, q);
  if (points_.empty()) return {};
  if (!option_step_) {
    // The cursor acts as one more fit point on a copy, so points_ changes only through input.
    std::vector<geom::Vec2> pts = points_;
    pts.push_back(q);
    return {geom::spline_through_points(pts, false, fit_opts_)};
  }
  // Options are copied so that a hovering cursor can show a tangent without setting it.
  geom::FitOptions opts = fit_opts_;
  if (option_step_->kind == SplineOptionStep::Kind::StartTangent) {
    const geom::Vec2 d = q - points_.front();
    opts.start_tangent = geom::length(d) > 1e-12 ? std::optional(d) : std::nullopt;
  } else if (option_step_->kind == SplineOptionStep::Kind::EndTangent) {
    // The direction runs from the last fit point to the cursor: from (3,3) to (4,3) it is (1,0). A
    // cursor on the point itself has no direction, so the tangent is left unset.
    const geom::Vec2 d = q - points_.back();
    opts.end_tangent = geom::length(d) > 1e-12 ? std::optional(d) : std::nullopt;
  }
  // While an option step is open the cursor is not a fit point, and one point alone makes no
  // curve.
  if (points_.size() == 1) return {};
  return {geom::spline_through_points(points_, false, opts)};
}

}  // namespace quodra::engine
