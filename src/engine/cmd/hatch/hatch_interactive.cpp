// HATCH / GRADIENT, BOUNDARY and REGION at the command line.
#include "engine/cmd/hatch/hatch_interactive.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/cmd/hatch/hatch_calls.h"
#include "engine/cmd/hatch/hatch_internal.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_format.h"

namespace quodra::engine {

namespace {

using hatch_detail::is_enter;
using hatch_detail::is_selection;
using hatch_detail::objects_of;

// Reads an integer header variable. The result is 0 when there is no current document or drawing,
// when the variable is missing, and also when it holds a type other than a 64-bit integer, so a
// caller can't tell a stored 0 from an absent value.
std::int64_t header_int(const Session& s, std::string_view name) {
  const DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) return 0;
  const doc::HeaderValue* v = doc::header_var(slot->drawing->header, name);
  const auto* i = v ? std::get_if<std::int64_t>(v) : nullptr;
  return i ? *i : 0;
}

}  // namespace

// Settings come from the same routine that reads call arguments, here given an empty object so
// that no argument overrides anything. The pick mode is taken from the session, where the two pick
// keywords in `main_input` store it, so the mode chosen in one run is the one the next run starts
// in.
HatchCommand::HatchCommand(const Session& session, bool gradient)
    : settings_(hatch_settings_from_args(session, nlohmann::json::object(), gradient)),
      gradient_(gradient),
      objects_(session.hatch_picks_objects) {}

StepResult HatchCommand::start(Session& session) {
  // The stored angle is in radians and is shown in whole degrees: pi / 4 is printed as 45.
  session_echo_string(session, fmt::format("Current pattern: {}  Scale: {:.4f}  Angle: {:.0f}", settings_.pattern,
                                           settings_.scale, settings_.angle * 180.0 / geom::kPi));
  return Step::Continue;
}

// Asks for whatever `pending_` names; `value_input` later reads the answer by the same field, so a
// new `Pending` value needs a case in both.
Prompt HatchCommand::prompt(Session& session) {
  switch (pending_) {
    case Pending::Pattern: {
      Prompt p = prompt_with_default(new_prompt("Enter a pattern name", false, false, true, false, true), settings_.pattern);
      p.current_value = settings_.pattern;
      if (!gradient_) {
        p.keywords = {"Solid"};
        p.choice = PromptChoice::HatchPattern;
      }
      return p;
    }
    case Pending::Scale:
      return prompt_with_default(new_prompt("Specify a scale for the hatch pattern", false, true, false, false, true),
                                 fmt::format("{:.4f}", settings_.scale));
    case Pending::Angle: {
      const DocumentSlot* slot = session.current_document();
      // In a drawing that measures angles clockwise the sign is turned for display only: a stored
      // pi / 6 is formatted from -pi / 6, while `settings_.angle` keeps its value.
      bool cw = slot && slot->drawing && angle_settings(slot->drawing->header).clockwise;
      std::string shown = format_angle(cw ? -settings_.angle : settings_.angle, header_int(session, "AUNITS"),
                                       header_int(session, "AUPREC"));
      return prompt_with_default(new_prompt("Specify an angle for the hatch pattern", false, true, false, false, true), shown);
    }
    case Pending::Origin: {
      // Only a position spelled as listed (or its letter) picks it; any other text is
      // the current origin, so it arrives as typed.
      Prompt p = prompt_with_default(
          prompt_with_keywords(new_prompt("Specify the pattern origin", true, false, false, false, true),
                               {"Bottom left", "bottom Right", "Top left", "top riGht", "Center", "Use current"}),
          "Use current");
      p.exact_keywords = true;
      return p;
    }
    case Pending::None:
      break;
  }
  // `main_input` compares keywords with these exact spellings, capitals included. An entry changed
  // here but not there matches no branch and does nothing.
  Prompt main = prompt_with_keywords(
      prompt_as_clicked(new_prompt("Pick internal point", true, false, !gradient_, false, true)),
      {"Select objects", "Undo", "seTtings", "Pattern", "sCale", "Angle", "Origin", "sEparate"});
  if (objects_)
    main = prompt_with_keywords(new_prompt("Select objects", true, false, !gradient_, true, true),
                                {"picK internal point", "Undo", "seTtings", "sCale", "Angle", "Origin", "sEparate"});
  if (!gradient_) main.current_value = settings_.pattern;
  return main;
}

// A pending value question takes the whole input, so points and Enter mean something else there
// than at the main prompt.
StepResult HatchCommand::input(Session& session, const CommandInput& in) {
  return pending_ == Pending::None ? main_input(session, in) : value_input(session, in);
}

StepResult HatchCommand::main_input(Session& session, const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
    // While objects are being selected, a lone point starts no boundary search.
    if (objects_) return Step::Continue;
    auto loops = hatch_boundaries_at_point(session, {p->x, p->y});
    if (!loops) {
      // The missing-document error is passed on with its type intact; other failures are reduced
      // to their text. Either way `groups_` still holds the earlier picks.
      if (std::holds_alternative<CommandError::NoActiveDocument>(loops.error().v)) return std::unexpected(loops.error());
      return std::unexpected(CommandError::message(loops.error().text()));
    }
    session_echo_string(session, fmt::format("Analyzing the selected data... {} loop(s)", loops->size()));
    groups_.push_back(std::move(*loops));
    return Step::Continue;
  }
  if (is_selection(in)) {
    std::vector<doc::Handle> handles = objects_of(in);
    auto loops = loops_from_handles(session, handles);
    if (!loops) {
      if (std::holds_alternative<CommandError::NoActiveDocument>(loops.error().v)) return std::unexpected(loops.error());
      return std::unexpected(CommandError::message(loops.error().text()));
    }
    session_echo_string(session, fmt::format("{} found", handles.size()));
    // With separate hatches on, the loops of one selection are split into several groups;
    // otherwise they stay together as one. The setting is read at selection time, so switching it
    // later does not regroup what is already in `groups_`.
    if (settings_.separate) {
      for (HatchGroup& one : separate_loops(std::move(*loops))) groups_.push_back(std::move(one));
    } else {
      groups_.push_back(std::move(*loops));
    }
    return Step::Continue;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    const std::string& w = k->text;
    if (w == "Undo") {
      // Drops every group picked so far, not just the last one.
      groups_.clear();
    } else if (w == "sCale") {
      pending_ = Pending::Scale;
      chain_ = false;
    } else if (w == "Angle") {
      pending_ = Pending::Angle;
      chain_ = false;
    } else if (w == "Origin") {
      pending_ = Pending::Origin;
      chain_ = false;
    } else if (w == "Pattern" || w == "seTtings") {
      pending_ = Pending::Pattern;
      // For a pattern hatch the answer leads on to scale and angle; for a gradient the pattern
      // prompt is a single question.
      chain_ = !gradient_;
    } else if (w == "sEparate") {
      DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      settings_.separate = !settings_.separate;
      // The new value goes into the drawing's header at once, without waiting for the Enter that
      // creates the hatches.
      doc::set_drawing_header_var(slot->drawing, "HPSEPARATE", static_cast<std::int64_t>(settings_.separate ? 1 : 0));
      session_echo(session, settings_.separate ? "Separate hatches: on" : "Separate hatches: off");
    } else if (w == "Select objects") {
      objects_ = true;
      session.hatch_picks_objects = true;
    } else if (w == "picK internal point") {
      objects_ = false;
      session.hatch_picks_objects = false;
    }
    return Step::Continue;
  }
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
    // Typed text at the main prompt is taken as a pattern name, which a gradient ignores.
    if (gradient_) return Step::Continue;
    auto applied = set_hatch_option(settings_, session, HatchSetting::Pattern, t->text);
    if (!applied) return std::unexpected(applied.error());
    return Step::Continue;
  }
  if (is_enter(in)) {
    auto made = create_hatches(session, settings_, std::move(groups_));
    // The groups were moved from, so clearing gives the list a known empty state. It happens
    // before the error check: after a failed creation the picks are gone too.
    groups_.clear();
    if (!made) return std::unexpected(made.error());
    return Step::Done;
  }
  return Step::Continue;
}

// Handles the answer to one value prompt. An error returned from here leaves `pending_` and
// `chain_` as they were, unlike a value refused with false, which goes on to the chain logic at
// the end.
StepResult HatchCommand::value_input(Session& session, const CommandInput& in) {
  const Pending was = pending_;
  bool accepted = false;
  auto setting_of = [](Pending p) {
    switch (p) {
      case Pending::Scale: return HatchSetting::Scale;
      case Pending::Angle: return HatchSetting::Angle;
      case Pending::Origin: return HatchSetting::OriginMode;
      default: return HatchSetting::Pattern;
    }
  };
  // A point answers only the origin question; at the others it falls through with `accepted` still
  // false.
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v); p && was == Pending::Origin) {
    DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    doc::HeaderMap& header = doc::drawing_make_mut(slot->drawing).header;
    if (std::isfinite(p->x) && std::isfinite(p->y)) {
      settings_.origin = {p->x, p->y};
      doc::set_header_var(header, "HPORIGIN", geom::Vec3{p->x, p->y, 0.0});
    }
    settings_.origin_mode = 0;
    doc::set_header_var(header, "HPORIGINMODE", std::int64_t{0});
    accepted = true;
  } else if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    // The keyword is handed on in capitals, the spelling that the chain step below compares the
    // pattern with.
    std::string text = k->text == "Solid" && was == Pending::Pattern ? std::string("SOLID") : k->text;
    auto applied = set_hatch_option(settings_, session, setting_of(was), text);
    if (!applied) return std::unexpected(applied.error());
    accepted = *applied;
  } else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
    auto applied = set_hatch_option(settings_, session, setting_of(was), t->text);
    if (!applied) return std::unexpected(applied.error());
    accepted = *applied;
  } else if (is_enter(in)) {
    // Enter keeps the current setting and counts as an answer, so it moves the chain forward.
    accepted = true;
  }

  // Outside the settings chain each value prompt is one question: accepted or refused,
  // the main prompt comes back. Inside the chain a refused value is asked again.
  if (!chain_) {
    pending_ = Pending::None;
    return Step::Continue;
  }
  if (!accepted) return Step::Continue;
  // The chain runs pattern, scale, angle, then back to the main prompt. With SOLID it ends right
  // after the pattern, and scale and angle are not asked.
  if (was == Pending::Pattern && settings_.pattern != "SOLID") {
    pending_ = Pending::Scale;
  } else if (was == Pending::Scale) {
    pending_ = Pending::Angle;
  } else {
    pending_ = Pending::None;
    chain_ = false;
  }
  return Step::Continue;
}

// Shows all picks as a single hatch, whatever the separate setting: groups of one and two loops
// give one entity with three. The loops are copied, since `groups_` is still needed for the real
// creation on Enter.
std::vector<doc::EntityKind> HatchCommand::preview(Session&, geom::Vec2) {
  HatchGroup all;
  for (const HatchGroup& g : groups_) all.insert(all.end(), g.begin(), g.end());
  if (all.empty()) return {};
  return {build_hatch_entity(settings_, std::move(all))};
}

Prompt BoundaryCommand::prompt(Session&) {
  return prompt_as_clicked(new_prompt("Pick internal point", true, false, false, false, true));
}

// Enter ends the command, and input other than a point is ignored. Nothing is collected between
// points.
StepResult BoundaryCommand::input(Session& session, const CommandInput& in) {
  if (is_enter(in)) return Step::Done;
  const auto* p = std::get_if<CommandInput::Point>(&in.v);
  if (!p) return Step::Continue;
  // Each point reports what it made at once: the polylines stay even if the command is
  // cancelled later, and a failed search only asks for the next point.
  auto made = boundary_polylines_at(session, {p->x, p->y});
  if (made)
    session_echo_string(session, fmt::format("BOUNDARY created {} polyline(s)", made->size()));
  else
    echo_refused_input(session, made.error().text());
  return Step::Continue;
}

}  // namespace quodra::engine
