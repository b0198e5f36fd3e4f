// DIMSPACE, BREAKLINE and TOLERANCE.
#include "engine/cmd/dimedit/dimension_tool_commands.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "doc/tolerance_text.h"
#include "engine/cmd/dimedit/command_inputs.h"
#include "engine/cmd/dimedit/dimension_tool_calls.h"
#include "engine/dimensions/datum_args.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/session/typed_point.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

// ---------------------------------------------------------------------------------------
// DIMSPACE

Prompt DimSpaceCommand::prompt(Session&) {
  // The command asks three things in turn, and the state is held in two members: `base_` is empty
  // until the base dimension is picked, and `value_entry_` is set once the dimensions to space are
  // chosen.
  if (value_entry_)
    return prompt_with_default(prompt_with_keywords(new_prompt("Enter value", false, true, true, false, true), {"Auto"}),
                               "Auto");
  Prompt p = object_selection_prompt(selection_);
  p.text = base_ ? "Select dimensions to space" : "Select base dimension";
  return p;
}

StepResult DimSpaceCommand::start(Session&) {
  // The base is picked as a single object; the wider selection replaces this one once the base is
  // known.
  selection_ = new_single_object_selection();
  return Step::Continue;
}

// Without a value the `spacing` key is left out altogether, which makes dimspace_api derive the
// step from the base's style. `base_` must be set, so this is reached only from the value prompt.
StepResult DimSpaceCommand::run_spacing(Session& session, std::optional<double> spacing) {
  Json args{{"base", doc::handle_hex(*base_)}, {"handles", handles_json(to_space_)}};
  if (spacing) args["spacing"] = *spacing;
  HandlerResult r = dimspace_api(session, args);
  if (!r) return std::unexpected(r.error());
  // The selection is cleared only after the call has succeeded; a failure returns before this and
  // leaves it as it was.
  set_selection(session, {});
  session_echo_string(session, fmt::format("{} dimension(s) spaced.", result_count(*r, "spaced")));
  return Step::Done;
}

StepResult DimSpaceCommand::input(Session& session, const CommandInput& in) {
  if (is_cancel(in)) return Step::Cancel;
  if (!value_entry_) {
    SelectionStep step = select_objects_step(selection_, session, in);
    // Ending the selection with nothing chosen finishes the command without a change, whether it
    // was asking for the base or for the dimensions to space.
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    auto* done = std::get_if<SelectionStep::Done>(&step.v);
    if (!done) return Step::Continue;
    // The same selection step serves both questions, and `base_` tells which one has just been
    // answered.
    if (base_) {
      to_space_ = std::move(done->handles);
      value_entry_ = true;
      return Step::Continue;
    }
    const DocumentSlot* slot = session.current_document();
    // Any kind of dimension is accepted as the base at this point. Whether it is linear or aligned
    // is checked by dimspace_api, after the spacing has been entered.
    if (slot && slot->drawing && find_dimension(*slot->drawing, done->handles.front())) {
      base_ = done->handles.front();
      selection_ = ObjectSelection{};
      return Step::Continue;
    }
    // The rejected pick is discarded with a fresh selection, so it cannot be carried into the next
    // try.
    selection_ = new_single_object_selection();
    return stay_with("Select a dimension.");
  }
  // Typed text is read first and a chosen keyword second, so "auto" typed, "a" typed and the Auto
  // keyword end in the same place.
  std::optional<std::string> word = typed_text(in);
  if (!word) word = keyword_of(in);
  if (word) {
    const std::string t = base::ascii_to_lower(base::trim_ascii(*word));
    if (t == "a" || t == "auto") return run_spacing(session, std::nullopt);
    std::optional<double> d = parse_distance(t);
    // Zero passes, in step with dimspace_api. Negative values must be stopped here, because that
    // call would quietly use the automatic step for them.
    if (!d || !std::isfinite(*d) || *d < 0) return stay_with("Requires a non-negative number or Auto.");
    return run_spacing(session, *d);
  }
  if (is_enter(in)) return run_spacing(session, std::nullopt);
  return Step::Continue;
}

// ---------------------------------------------------------------------------------------
// BREAKLINE

Prompt BreaklineCommand::prompt(Session&) {
  // An open option prompt comes before the point prompts; the points are asked for while the
  // option is Points.
  switch (option_) {
    case Option::Block:
      return prompt_with_default(free_text_prompt("Enter name of breakline symbol block (. for the built-in symbol)"),
                                 settings_.block.empty() ? "(built-in)" : settings_.block);
    case Option::Size:
      return prompt_with_default(new_prompt("Breakline symbol size", false, true, true, false, true),
                                 fmt::format("{:.4f}", settings_.size));
    case Option::Extension:
      return prompt_with_default(new_prompt("Breakline extension distance", false, true, true, false, true),
                                 fmt::format("{:.4f}", settings_.extension));
    case Option::Points:
      break;
  }
  // The options are offered only before the first point, which matches the condition under which
  // `step` accepts keywords.
  if (!first_)
    return prompt_with_keywords(new_prompt("Specify first point for breakline", true, false, false, false, true),
                                {"Block", "Size", "Extension"});
  if (!second_) {
    Prompt p = new_prompt("Specify second point for breakline", true, false, false, false, true);
    p.base_point = first_;
    return p;
  }
  return prompt_with_default(new_prompt("Specify location for break symbol", true, false, false, false, true),
                             "Midpoint");
}

StepResult BreaklineCommand::start(Session& session) {
  // Works on a copy of the session's settings, so that the values last used become the defaults
  // shown here.
  settings_ = session.breakline_settings;
  session_echo_string(session, fmt::format("Block= {}, Size= {:.4f}, Extension= {:.4f}",
                                           settings_.block.empty() ? "(built-in)" : settings_.block, settings_.size,
                                           settings_.extension));
  return Step::Continue;
}

StepResult BreaklineCommand::commit(Session& session, std::optional<geom::Vec2> at) {
  // Both points are needed. The location is optional, and leaving it out centres the symbol on the
  // line.
  if (!first_ || !second_) return Step::Cancel;
  Json args{{"p1", point_json(*first_)}, {"p2", point_json(*second_)}, {"size", settings_.size},
            {"extension", settings_.extension}};
  // An empty name stands for the built-in symbol, so the key is sent only for a real block.
  if (!settings_.block.empty()) args["block"] = settings_.block;
  if (at) args["at"] = point_json(*at);
  HandlerResult r = breakline_api(session, args);
  if (!r) return std::unexpected(r.error());
  return Step::Done;
}

StepResult BreaklineCommand::input(Session& session, const CommandInput& in) {
  StepResult r = step(session, in);
  // Settings are written back while the command goes on, and also when a step fails. An option
  // that was changed therefore stays changed for the next break line, even if this one is
  // cancelled afterwards.
  if (!r || *r == Step::Continue) session.breakline_settings = settings_;
  return r;
}

StepResult BreaklineCommand::step(Session& session, const CommandInput& in) {
  if (is_cancel(in)) return Step::Cancel;
  std::optional<std::string> word = typed_text(in);
  if (!word) word = keyword_of(in);
  if (option_ != Option::Points) {
    // Enter at an option prompt keeps the present value and returns to the points.
    if (is_enter(in)) {
      option_ = Option::Points;
      return Step::Continue;
    }
    if (!word) return Step::Continue;
    const std::string t(base::trim_ascii(*word));
    if (option_ == Option::Block) {
      const std::string name = t == "." ? std::string() : t;
      // The block is resolved before its name is stored. On failure both the old name and the open
      // prompt remain, so an unusable block does not end up in the settings.
      if (auto symbol = breakline_symbol(session, name); !symbol) return std::unexpected(symbol.error());
      settings_.block = name;
    } else {
      const std::optional<double> v = parse_distance(t);
      const bool size = option_ == Option::Size;
      // A symbol of size zero could not be drawn, but an extension of zero is an ordinary value
      // that ends the line at its points.
      if (!v || !std::isfinite(*v) || (size ? *v <= 0 : *v < 0))
        return stay_with(size ? "Requires a positive value." : "Requires zero or a positive value.");
      (size ? settings_.size : settings_.extension) = *v;
    }
    option_ = Option::Points;
    return Step::Continue;
  }
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
    const geom::Vec2 at{p->x, p->y};
    if (!first_) {
      first_ = at;
      return Step::Continue;
    }
    // The length is tested as soon as the second point is given, with the same product of span,
    // size and DIMSCALE that breakline_api uses. The built-in symbol at size 0.5 and a DIMSCALE of
    // 48 needs 1 * 0.5 * 48 = 24 units. Without this test the user would learn of a short line
    // only after choosing the symbol's location.
    if (!second_) {
      auto symbol = breakline_symbol(session, settings_.block);
      if (!symbol) return std::unexpected(symbol.error());
      const double length = vertex_list_span(*symbol) * settings_.size * session_dimscale(session);
      const double given = std::hypot(at.x - first_->x, at.y - first_->y);
      // Written as a negation so that a distance of NaN is refused as well.
      if (!(given >= length))
        return stay_with(fmt::format("The breakline must be at least as long as the symbol ({:.4f}).", length));
      second_ = at;
      return Step::Continue;
    }
    // With both ends known, a third point is the location of the symbol and completes the command.
    return commit(session, at);
  }
  if (word && !first_ && keyword_of(in)) {
    if (*word == "Block") option_ = Option::Block;
    if (*word == "Size") option_ = Option::Size;
    if (*word == "Extension") option_ = Option::Extension;
    return Step::Continue;
  }
  // Enter accepts the midpoint once both ends are known; before that there is nothing to draw and
  // it cancels.
  if (is_enter(in)) return second_ ? commit(session, std::nullopt) : StepResult(Step::Cancel);
  return Step::Continue;
}

std::vector<doc::EntityKind> BreaklineCommand::preview(Session& session, geom::Vec2 cursor) {
  // Nothing is shown before the first point or while an option is being typed.
  if (option_ != Option::Points || !first_) return {};
  doc::LwPolyline line;
  if (!second_) {
    // Until the second point is fixed, a plain line follows the cursor. The symbol appears
    // afterwards, with the cursor as its location.
    line.vertices = {geom::PolyVertex{*first_}, geom::PolyVertex{cursor}};
    return {std::move(line)};
  }
  // Errors only leave the preview empty here; the same checks report them when the line is
  // committed.
  auto symbol = breakline_symbol(session, settings_.block);
  if (!symbol) return {};
  auto vertices = breakline_vertices(*symbol, *first_, *second_, cursor, settings_.size * session_dimscale(session),
                                     settings_.extension);
  if (!vertices) return {};
  line.vertices = std::move(*vertices);
  return {std::move(line)};
}

// ---------------------------------------------------------------------------------------
// TOLERANCE

namespace {

// The characteristics in the order they are offered; Enter keeps Position.
const std::vector<std::string> kCharacteristicKeywords = {
    "POsition", "COncentricity", "SYmmetry", "PArallelism", "PErpendicularity", "ANgularity", "CYlindricity", "Flatness",
    "CIrcularity", "STraightness", "SUrface", "LIne", "Runout", "TOtal", "None"};

// No text at all counts as "none", which is how a bare Enter skips a value or ends the datums.
bool says_none(const std::optional<std::string>& text) { return !text || base::ascii_iequal(*text, "none"); }

// Used for both the preview and the placed entity, so what follows the cursor is what gets stored.
// The frame is always horizontal here; a rotation can only be given through tolerance_api.
doc::Tolerance frame_at(const ToleranceCommand& c, geom::Vec2 at) {
  doc::Tolerance t;
  t.insert = doc::Vec3{at.x, at.y, 0};
  t.dir = doc::Vec3{1, 0, 0};
  t.style = c.style;
  t.text = doc::build_tolerance_text(tolerance_frame_spec(c.symbol, c.tol1, c.tol2, c.datums));
  return t;
}

}  // namespace

std::expected<CommandPtr, CommandError> new_tolerance_command(Session& session) {
  auto command = std::make_unique<ToleranceCommand>();
  // The frame keeps the dimension style that was current when the command started, as
  // the drawing names it: a name the style table lacks still places the frame.
  command->style = current_dimstyle_name(session);
  return CommandPtr(std::move(command));
}

Prompt tolerance_prompt(const ToleranceCommand& c) {
  auto value_prompt = [](std::string_view text) { return prompt_with_default(free_text_prompt(text), "none"); };
  // `question` runs from 0 for the characteristic, through 1 and 2 for the tolerance values and 3
  // to 5 for the datums, to 6 for the location.
  switch (c.question) {
    case 0:
      return prompt_with_default(
          prompt_with_keywords(free_text_prompt("Enter geometric characteristic"), kCharacteristicKeywords), "Position");
    case 1:
      return value_prompt("Enter first tolerance value");
    case 2:
      return value_prompt("Enter second tolerance value");
    case 3:
    case 4:
    case 5:
      // Questions 3, 4 and 5 ask for datum references 1, 2 and 3.
      return value_prompt(fmt::format("Enter datum reference {}", c.question - 2));
    default:
      break;
  }
  return new_prompt("Enter tolerance location", true, false, false, false, true);
}

// Jumps straight to the location, whichever datum question was open. A frame without content ends
// the command here instead of asking where to put nothing.
StepResult finish_tolerance_datums(ToleranceCommand& c, Session& session) {
  c.question = 6;
  const std::string text = doc::build_tolerance_text(tolerance_frame_spec(c.symbol, c.tol1, c.tol2, c.datums));
  if (doc::frame_has_content(doc::parse_frame_text(text))) return Step::Continue;
  session_echo(session, "The feature control frame is empty.");
  return Step::Cancel;
}

StepResult tolerance_input(ToleranceCommand& c, Session& session, const CommandInput& in) {
  if (is_cancel(in)) return Step::Cancel;
  // From here on only a point moves things forward. Enter gives up, as a frame has no default
  // location, and other input leaves the prompt open.
  if (c.question >= 6) {
    const auto* p = std::get_if<CommandInput::Point>(&in.v);
    if (!p) return is_enter(in) ? StepResult(Step::Cancel) : StepResult(Step::Continue);
    std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(session, frame_at(c, {p->x, p->y}));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }
  std::optional<std::string> text = typed_text(in);
  // The value prompts take text, so coordinates typed there would otherwise become a
  // tolerance or a datum; a point is no answer to them, typed or picked.
  if (text && c.question != 0 && is_point_text(base::trim_unicode(*text), {})) return Step::Continue;
  if (!text) text = keyword_of(in);
  if (text) text = std::string(base::trim_unicode(*text));
  // Blank text becomes no text, so the next line can tell an actual Enter, which takes the
  // default, from input that answers nothing.
  if (text && text->empty()) text.reset();
  if (!text && !is_enter(in)) return Step::Continue;
  switch (c.question) {
    case 0:
      // Three outcomes: "none" clears the characteristic, a name replaces it, and Enter leaves it
      // as it is. That is why the presence of text is tested before says_none, which would also be
      // true for Enter.
      if (text && says_none(text)) {
        c.symbol.reset();
      } else if (text) {
        const std::optional<doc::GdtSymbol> s = doc::gdt_symbol_by_name(*text);
        // Names of modifiers are known to the lookup too, but they start at Diameter in the
        // enumeration and cannot head a frame.
        if (!s || *s >= doc::GdtSymbol::Diameter) return stay_with("Requires a geometric characteristic or None.");
        c.symbol = s;
      }
      break;
    case 1:
      // "none" or Enter stores no value, and the command still moves on to the next question.
      c.tol1 = says_none(text) ? std::nullopt : std::optional(parse_tolerance_text(*text));
      break;
    case 2:
      c.tol2 = says_none(text) ? std::nullopt : std::optional(parse_tolerance_text(*text));
      break;
    default:
      // The first "none" or Enter ends the datums, so no gap can be left between two references.
      // After "A" and then Enter, the frame has one datum and the location is asked for next.
      if (says_none(text)) return finish_tolerance_datums(c, session);
      c.datums.push_back(parse_datum_text(*text));
      // A frame has three datum cells, so the third reference ends the questions by itself.
      if (c.datums.size() == 3) return finish_tolerance_datums(c, session);
      break;
  }
  ++c.question;
  return Step::Continue;
}

std::vector<doc::EntityKind> tolerance_preview(const ToleranceCommand& c, geom::Vec2 cursor) {
  // The frame is shown only once the questions are answered, because until then its text is
  // incomplete.
  if (c.question < 6) return {};
  return {frame_at(c, cursor)};
}

// The members only pass on to the free functions above, which work on the command's own fields.
Prompt ToleranceCommand::prompt(Session&) { return tolerance_prompt(*this); }
StepResult ToleranceCommand::input(Session& session, const CommandInput& in) { return tolerance_input(*this, session, in); }
std::vector<doc::EntityKind> ToleranceCommand::preview(Session&, geom::Vec2 cursor) {
  return tolerance_preview(*this, cursor);
}

}  // namespace quodra::engine
