// The interactive TEXT command.
#include "engine/cmd/text/text_command.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/text_justification.h"
#include "engine/cmd/text/text_call.h"
#include "engine/cmd/text/text_edit_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/sysvars/header_real_rules.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

// The flag is read once, here, so a change of session.lisp_running during the command doesn't
// alter when it ends.
TextCommand::TextCommand(const Session& session) : end_after_line_(session.lisp_running) {}

// Reports the settings and sets nothing itself. The echoed "Left" agrees with the initial halign_,
// since no justification can have been chosen yet, and a style name that isn't found in the
// drawing reads as not annotative.
StepResult TextCommand::start(Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::string style = current_textstyle_name(session);
  const doc::TextStyle* found = doc::text_style_by_name(*slot->drawing, style);
  session_echo_string(session, fmt::format("Current text style:  \"{}\"  Text height:  {:.4f}  Annotative:  {}  Justify:  Left",
                                           style, current_text_height(session), found && found->annotative ? "Yes" : "No"));
  return Step::Continue;
}

// The first value still unset decides the question. input tests the same members in the same
// order, so the two must change together, or an answer would be taken for a different question.
Prompt TextCommand::prompt(Session& session) {
  if (justify_mode_)
    return prompt_with_keywords(new_prompt("Enter an option", false, false, true, false, true),
                                {"Left", "Center", "Right", "Align", "Middle", "Fit", "TL", "TC", "TR", "ML", "MC",
                                 "MR", "BL", "BC", "BR"});
  if (!start_)
    return prompt_with_keywords(new_prompt("Specify start point of text", true, false, false, false, true),
                                {"Justify", "Style"});
  if (!height_) {
    Prompt p = new_prompt("Specify height", true, true, false, false, true);
    p.base_point = start_;
    // Four decimals are for display: Enter makes input use the current height at full precision,
    // not this rounded text.
    p.default_keyword = fmt::format("{:.4f}", current_text_height(session));
    return p;
  }
  if (!rotation_) {
    Prompt p = new_prompt("Specify rotation angle of text", true, true, false, false, true);
    p.base_point = start_;
    p.default_keyword = "0";
    return p;
  }
  Prompt p = new_prompt("Enter text", false, false, true, false, true);
  p.literal_text = true;
  return p;
}

// Fills one unset value per call and then returns, so each answer serves one prompt. Keyword and
// Text are merged into `typed`, because a height, an angle or a justification is read the same way
// from either.
StepResult TextCommand::input(Session& session, const CommandInput& in) {
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  const std::string* typed = nullptr;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) typed = &k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) typed = &t->text;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (justify_mode_) {
    if (!typed) return Step::Continue;
    // A word that is not a justification leaves the alignment as it was, and the mode still ends,
    // so the start point is asked for next.
    if (auto j = parse_text_justification(*typed)) std::tie(halign_, valign_) = *j;
    justify_mode_ = false;
    return Step::Continue;
  }
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (!start_) {
    if (point) start_ = geom::Vec2{point->x, point->y};
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v); k && k->text == "Justify") justify_mode_ = true;
    return Step::Continue;
  }
  if (!height_) {
    if (enter) {
      height_ = current_text_height(session);
    } else if (point) {
      // A picked point gives its distance from the start point: from 0,0 a pick at 3,4 gives 5.
      // The floor keeps the height above zero when both points coincide.
      height_ = std::max(std::hypot(point->x - start_->x, point->y - start_->y), 1e-9);
    } else if (typed) {
      const std::optional<double> h = parse_distance(*typed);
      // A refused value returns before height_ is set, so the height counts as still missing.
      if (!h || !header_real_accepted("TEXTSIZE", *h))
        return std::unexpected(CommandError::message(std::string(header_real_rule("TEXTSIZE").refusal)));
      height_ = *h;
      // A typed height also becomes the drawing's TEXTSIZE; one that is picked or accepted with
      // Enter stays with this command.
      doc::set_drawing_header_var(slot->drawing, "TEXTSIZE", *h);
    }
    return Step::Continue;
  }
  if (!rotation_) {
    if (enter) {
      rotation_ = 0.0;
    } else if (point) {
      rotation_ = direction_angle(*start_, {point->x, point->y});
    } else if (typed) {
      // Typed angles are read under the drawing's own angle settings, while the picked and default
      // angles are already in radians.
      const std::optional<double> a = parse_angle_text(angle_settings(slot->drawing->header), *typed);
      if (!a) return std::unexpected(CommandError::message(std::string(angle_required())));
      rotation_ = *a;
    }
    return Step::Continue;
  }
  if (enter) return Step::Done;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return place_line(session, t->text, *height_);
  return Step::Continue;
}

// Needs start_, height_ and rotation_ set. Lines advance by 5/3 of the height, at a right angle to
// the baseline: with height 3 and rotation 0, the third line has lines_ = 2, so step = 2 * 5/3 * 3
// = 10 and it lies 10 below the start.
geom::Vec2 TextCommand::line_position() const {
  const double step = static_cast<double>(lines_) * (5.0 / 3.0) * *height_;
  const double a = *rotation_ - std::numbers::pi / 2;
  return {start_->x + step * std::cos(a), start_->y + step * std::sin(a)};
}

doc::Text TextCommand::line_geometry(const Session& session, std::string contents, double height) const {
  const geom::Vec2 p = line_position();
  return new_text_geometry(session, p.x, p.y, std::move(contents), height, *rotation_, halign_, valign_);
}

// The count grows after the entity was added, so a line that fails leaves no gap: the next one
// takes the same position.
StepResult TextCommand::place_line(Session& session, std::string contents, double height) {
  auto h = add_entity_to_current_space(session, line_geometry(session, std::move(contents), height));
  if (!h) return std::unexpected(h.error());
  ++lines_;
  return end_after_line_ ? Step::Done : Step::Continue;
}

// The state carries empty contents at the place of the next line. Its generation is the line
// count, so it differs after each line placed.
std::optional<TextEditorState> TextCommand::text_editor(Session& session) {
  if (!entering_text()) return std::nullopt;
  TextEditorState state;
  state.geometry = line_geometry(session, {}, *height_);
  state.generation = lines_;
  return state;
}

// Empty text ends the command, as Enter does in input. A finite positive height from the editor
// applies to this line alone; height_ is unchanged and still sets the spacing of the lines that
// follow.
StepResult TextCommand::text_input(Session& session, std::string_view text, std::optional<double> height) {
  if (!entering_text()) return text_input_default();
  if (text.empty()) return Step::Done;
  const double h = height && std::isfinite(*height) && *height > 0.0 ? *height : *height_;
  return place_line(session, single_line_text(text), h);
}

std::expected<CommandPtr, CommandError> new_text_command(Session& session) {
  return CommandPtr(std::make_unique<TextCommand>(static_cast<const Session&>(session)));
}

}  // namespace quodra::engine
