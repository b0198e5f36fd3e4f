// HATCHEDIT at the command line: its prompts, and the arguments each answer becomes.
#include "engine/cmd/hatch/hatchedit_command.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/hatch_pattern.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_edit_call.h"
#include "engine/cmd/hatch/hatch_internal.h"
#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/forms/color_json.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using hatch_detail::is_enter;
using hatch_detail::is_selection;
using hatch_detail::objects_of;

// Drives HATCHEDIT as a small state machine: `prompt` asks the question that belongs to `state_`,
// and `input` interprets the answer. While `hatches_` is empty a pick of hatches comes first,
// whatever the state. After that `menu_input` either runs an edit at once or moves `state_` to an
// option, and `value_input` turns that option's answer into the JSON arguments of
// `run_hatch_edit_for_tool`, whose result becomes the step's result. Only Properties spans several
// answers, gathered in `pending_` through Pattern, Scale and Angle. Keywords are compared by exact
// spelling, so a word changed in a prompt's list must change in the matching comparison too.
constexpr double kRadToDeg = 57.29577951308232;

// "add Point", "add Object" and "remove Boundary" share their capital with Properties,
// Origin and recreate Boundary, which that letter alone names; they are reached by
// their words ("add p", "add o", "remove b").
const std::vector<std::string> kMenuKeywords = {"Disassociate", "Style",           "Properties", "recreate Boundary",
                                                "ASsociate",    "separate Hatches", "Origin",     "add Point",
                                                "add Object",   "remove Boundary"};
// The capital is the letter that picks the option. "riGht" uses G because R already belongs to
// "bottom Right" and T to "Top left".
const std::vector<std::string> kOriginKeywords = {"Bottom left", "bottom Right", "Top left",
                                                  "top riGht",   "Center",       "Use current"};

// Keywords and typed text are answered alike, by their exact text.
std::optional<std::string_view> word_of(const CommandInput& in) {
  // The result is a view and not a copy, so use it only while `in` is alive.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  // Enter, points and picks carry no word. Comparing the empty result with a keyword is simply
  // false, so callers need no separate check.
  return std::nullopt;
}

// Returned by value, because the result of `point2_to_json` is a temporary that ends with this
// statement.
Json point_json(double x, double y) { return std::move(point2_to_json({x, y}).get()); }

Json handles_json(const std::vector<doc::Handle>& handles) {
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  Json list = Json::array();
  for (doc::Handle h : handles) list.push_back(doc::handle_hex(h));
  return list;
}

// A whole number above 0: an optional '+', then digits only, within 64 bits.
std::optional<std::uint64_t> positive_whole_number(std::string_view text) {
  // One sign at most is dropped: "+2" reads as 2, "++2" fails in the loop, and "+" alone is caught
  // by the empty check.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap silently. With n =
    // 1844674407370955161 a next digit of 5 still fits and gives the 64-bit maximum, while a 6 is
    // refused.
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  // Zero, also written "000", is refused. The caller subtracts 1 to get an index, and 0 would wrap
  // to the largest number.
  if (n == 0) return std::nullopt;
  return n;
}

// The first of the command's hatches still in the drawing: the source of the defaults.
std::optional<doc::Hatch> first_hatch(const Session& session, const std::vector<doc::Handle>& hatches) {
  for (doc::Handle h : hatches) {
    const doc::SharedEntity e = session_entity_by_handle(session, h);
    // Copied out, because `e` holds the entity only for this turn of the loop.
    if (const doc::Hatch* hatch = e ? e->kind.get_if<doc::Hatch>() : nullptr) return *hatch;
  }
  return std::nullopt;
}

// Expects a name already in upper case. Built-in patterns are searched first, then the ones loaded
// at run time.
bool pattern_exists(std::string_view upper) {
  return doc::find_hatch_pattern(doc::standard_hatch_patterns(), upper) || loaded_hatch_pattern(upper);
}

}  // namespace

HatcheditCommand hatch_edit_from_selection(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  // Without a drawing the command still starts, with no hatches, and so opens by asking for them.
  if (!slot || !slot->drawing) return HatcheditCommand{};
  std::vector<doc::Handle> hatches;
  for (doc::Handle h : slot->selection) {
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    // Other objects in the selection are dropped without a message, so a selected line and hatch
    // start the command on the hatch alone.
    if (e && (*e)->kind.is<doc::Hatch>()) hatches.push_back(h);
  }
  return HatcheditCommand(std::move(hatches));
}

// Changes no state, so it can be called again after a refused answer. Defaults are read from the
// drawing on each call, and with several hatches they are those of the first one found.
Prompt HatcheditCommand::prompt(Session& session) {
  if (hatches_.empty()) return new_prompt("Select hatch object", false, false, false, true, true);
  // In the flags as used here, the first is set for a point, the second for the scale and angle,
  // the third for words and the loop number, the fourth for a pick of objects. The last is true
  // throughout.
  auto question = [](std::string_view text) { return new_prompt(text, false, false, true, false, true); };
  switch (state_) {
    case AddPoint:
      return prompt_as_clicked(
          new_prompt("Pick an internal point for the new boundary", true, false, false, false, true));
    case AddObject: return new_prompt("Select closed boundary objects to add", false, false, false, true, true);
    case RemoveLoop: return question("Enter a boundary loop number to remove (starting at 1)");
    case Style: {
      const std::optional<doc::Hatch> h = first_hatch(session, hatches_);
      // Style 0 reads as "Normal", which is also the answer shown when no hatch is left to ask.
      const std::uint8_t style = h ? h->style : 0;
      return prompt_with_default(prompt_with_keywords(question("Island detection style"), {"Ignore", "Outer", "Normal"}),
                                 style == 1 ? "Outer" : style == 2 ? "Ignore" : "Normal");
    }
    case Pattern: {
      const std::optional<doc::Hatch> h = first_hatch(session, hatches_);
      Prompt p = question("Enter a pattern name");
      p.choice = PromptChoice::HatchPattern;
      // The default is only shown. Enter leaves `pending_.pattern` empty, which keeps each hatch's
      // own pattern even where several differ.
      if (h && !h->pattern.empty()) p = prompt_with_default(std::move(p), h->pattern);
      return p;
    }
    case Scale: {
      const std::optional<doc::Hatch> h = first_hatch(session, hatches_);
      return prompt_with_default(new_prompt("Specify a scale for the hatch pattern", false, true, false, false, true),
                                 fmt::format("{:.4f}", h ? h->scale : 1.0));
    }
    case Angle: {
      // The hatch keeps its angle in radians and the prompt shows degrees, so pi/6 appears as 30.
      const std::optional<doc::Hatch> h = first_hatch(session, hatches_);
      return prompt_with_default(new_prompt("Specify an angle for the hatch pattern", false, true, false, false, true),
                                 fmt::format("{:g}", h ? h->angle * kRadToDeg : 0.0));
    }
    case Origin:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Specify the pattern origin", true, false, false, false, true), kOriginKeywords),
          "Use current");
    case BoundaryType:
      return prompt_with_default(prompt_with_keywords(question("Type of boundary object"), {"Polyline"}), "Polyline");
    case AssociateNew:
      return prompt_with_default(
          prompt_with_keywords(question("Associate the hatch with the new boundary?"), {"Yes", "No"}), "No");
    case AssociateObjects:
      return new_prompt("Select boundary objects (Enter finds them)", false, false, false, true, true);
    default:
      return prompt_with_keywords(question("Enter a hatch option"), kMenuKeywords);
  }
}

StepResult HatcheditCommand::input(Session& session, const CommandInput& in) {
  if (hatches_.empty()) {
    // Before any hatch is known, Esc ends the command as done, just like Enter; later on it counts
    // as a cancel.
    if (is_enter(in) || std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Done;
    if (!is_selection(in)) return Step::Continue;
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    for (doc::Handle h : objects_of(in)) {
      const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
      if (e && (*e)->kind.is<doc::Hatch>()) hatches_.push_back(h);
    }
    // A pick without a hatch is reported and the list stays empty, so the same question is asked
    // again.
    if (hatches_.empty()) echo_refused_input(session, "No hatch selected.");
    return Step::Continue;
  }
  // Handled ahead of both handlers, so Esc at any option drops what `pending_` holds without
  // touching the drawing.
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  return state_ == Menu ? menu_input(session, in) : value_input(session, in);
}

StepResult HatcheditCommand::menu_input(Session& session, const CommandInput& in) {
  if (is_enter(in)) return Step::Done;
  const std::optional<std::string_view> w = word_of(in);
  // These two options need no further answer, so they run their edit directly and never change
  // `state_`.
  if (w == "Disassociate") return run_hatch_edit_for_tool(hatches_, session, Json{{"associative", false}});
  if (w == "separate Hatches") return run_hatch_edit_for_tool(hatches_, session, Json{{"separate", true}});
  // Pairs each keyword, spelled as in `kMenuKeywords`, with the first state of its option.
  // Properties enters at Pattern and goes on from there.
  static const std::pair<std::string_view, State> kNext[] = {
      {"Style", Style},          {"Origin", Origin},         {"ASsociate", AssociateObjects},
      {"add Point", AddPoint},   {"Properties", Pattern},    {"add Object", AddObject},
      {"remove Boundary", RemoveLoop}, {"recreate Boundary", BoundaryType}};
  for (const auto& [word, next] : kNext)
    if (w == word) {
      state_ = next;
      return Step::Continue;
    }
  // `state_` is still Menu here, so the next answer is again taken as a menu choice.
  return std::unexpected(CommandError::message("Choose one of the options."));
}

StepResult HatcheditCommand::value_input(Session& session, const CommandInput& in) {
  const std::optional<std::string_view> w = word_of(in);
  const bool enter = is_enter(in);
  switch (state_) {
    case AddPoint:
      if (const auto* p = std::get_if<CommandInput::Point>(&in.v))
        return run_hatch_edit_for_tool(hatches_, session, Json{{"addPoints", Json::array({point_json(p->x, p->y)})}});
      return enter ? StepResult(Step::Done) : StepResult(Step::Continue);
    case AddObject:
      if (is_selection(in)) return run_hatch_edit_for_tool(hatches_, session, Json{{"addBoundary", handles_json(objects_of(in))}});
      return enter ? StepResult(Step::Done) : StepResult(Step::Continue);
    case RemoveLoop: {
      // Enter carries no word and therefore ends in the error below. Unlike most options, this one
      // cannot be left with Enter.
      const std::optional<std::uint64_t> n = w ? positive_whole_number(*w) : std::nullopt;
      // The user counts loops from 1 and the edit from 0: a typed "2" is sent as 1.
      if (n) return run_hatch_edit_for_tool(hatches_, session, Json{{"removeLoops", Json::array({*n - 1})}});
      return std::unexpected(CommandError::message("Enter a positive boundary loop number."));
    }
    case Style: {
      if (enter) return Step::Done;
      // Indexed by the style number, so the order must stay 0 normal, 1 outer, 2 ignore, in step
      // with `parse_hatch_style`.
      static constexpr std::string_view kNames[] = {"normal", "outer", "ignore"};
      const std::optional<std::uint8_t> style = w ? parse_hatch_style(*w) : std::nullopt;
      if (style) return run_hatch_edit_for_tool(hatches_, session, Json{{"style", kNames[*style]}});
      return Step::Continue;
    }
    case Pattern:
      // Enter or an empty word keeps the pattern and still moves on to the scale.
      if (w && !w->empty()) {
        const std::string upper = base::ascii_to_upper(*w);
        // Checked before anything is stored, so after an unknown name the pattern question stands
        // and `pending_` is unchanged.
        if (!pattern_exists(upper)) {
          return std::unexpected(CommandError::message(fmt::format("Unknown pattern {}.", upper)));
        }
        pending_.pattern = upper;
      }
      state_ = Scale;
      return Step::Continue;
    case Scale:
      if (w) {
        const std::optional<double> s = parse_distance(*w);
        // `isfinite` is needed beside the sign test, because a NaN compares false with `<= 0` and
        // would pass. A refused scale is asked for again without a message.
        if (!s || !std::isfinite(*s) || *s <= 0) return Step::Continue;
        pending_.scale = *s;
      }
      state_ = Angle;
      return Step::Continue;
    case Angle: {
      if (w) {
        const AngleSettings settings = current_angle_settings(session);
        const std::optional<AngleReading> a = parse_angle(*w, settings.aunits);
        if (!a) return Step::Continue;
        // The drawing's unit is applied by `parse_angle`, its sense of rotation here. With degrees
        // and a clockwise sense, "30" becomes -pi/6 and is kept as -30 degrees.
        const double radians = settings.clockwise ? -a->radians : a->radians;
        if (!std::isfinite(radians)) return Step::Continue;
        pending_.angle = radians * kRadToDeg;
      }
      // Only answered questions become arguments, so "ansi37", Enter, "30" sends a pattern and an
      // angle but no scale.
      Json args = Json::object();
      if (pending_.pattern) args["pattern"] = *pending_.pattern;
      if (pending_.scale) args["scale"] = *pending_.scale;
      if (pending_.angle) args["angle"] = *pending_.angle;
      return run_hatch_edit_for_tool(hatches_, session, std::move(args));
    }
    case Origin: {
      // A picked point is sent together with mode "current", so the arguments name no corner
      // beside it.
      if (const auto* p = std::get_if<CommandInput::Point>(&in.v))
        return run_hatch_edit_for_tool(hatches_, session,
                                       Json{{"origin", point_json(p->x, p->y)}, {"originMode", "current"}});
      // Keeping the present origin changes nothing, so the command ends without an edit and
      // without an undo step.
      if (enter || w == "Use current") return Step::Done;
      // Translates the prompt's spelling into the mode names of the edit. "Use current" is absent
      // because it was answered above.
      static const std::pair<std::string_view, std::string_view> kCorners[] = {{"Center", "center"},
                                                                               {"Top left", "topLeft"},
                                                                               {"top riGht", "topRight"},
                                                                               {"Bottom left", "bottomLeft"},
                                                                               {"bottom Right", "bottomRight"}};
      for (const auto& [word, mode] : kCorners)
        if (w == word) return run_hatch_edit_for_tool(hatches_, session, Json{{"originMode", mode}});
      return Step::Continue;
    }
    case BoundaryType:
      // Polyline is the only boundary type offered, so every answer moves on.
      state_ = AssociateNew;
      return Step::Continue;
    case AssociateNew:
      // Only an exact "Yes" associates. Enter, "No" or any other word still recreates the
      // boundary, but unassociated.
      return run_hatch_edit_for_tool(hatches_, session, Json{{"recreate", "polyline"}, {"associate", w == "Yes"}});
    case AssociateObjects:
      if (is_selection(in))
        return run_hatch_edit_for_tool(hatches_, session,
                                       Json{{"associative", true}, {"boundary", handles_json(objects_of(in))}});
      // With no pick the `boundary` argument is left out, and finding the objects is up to the
      // edit, as the prompt announces.
      if (enter) return run_hatch_edit_for_tool(hatches_, session, Json{{"associative", true}});
      return Step::Continue;
    // Menu is the one state without a case above, and `input` already sends it to `menu_input`.
    default:
      return menu_input(session, in);
  }
}

}  // namespace quodra::engine
