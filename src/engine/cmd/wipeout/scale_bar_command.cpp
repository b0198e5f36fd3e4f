// The SCALEBAR command.
#include "engine/cmd/wipeout/scale_bar_command.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/cmd/wipeout/scale_bar_calls.h"
#include "engine/cmd/wipeout/wipeout_internal.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using wipeout_detail::fail;

// Drives the scale bar dialogue as a small state machine whose resting stage is Location. There, a
// point hands the collected settings to draw_scale_bar and ends the command, while a keyword or
// Enter moves to a setting stage whose input goes to setting_input. An accepted setting returns to
// Location, so options can be set in any order and changed again before the point is given. The
// scale is also written to the session, from which the next run's constructor takes it; length and
// divisions stay with the command object.
bool scale_in_range(double n) { return n >= 1 && n <= 1000000; }

}  // namespace

// A remembered scale is checked against the range again; outside it, the member's default of 500
// stands.
ScalebarCommand::ScalebarCommand(const Session& session) {
  if (session.scale_bar_scale && scale_in_range(*session.scale_bar_scale)) scale_ = *session.scale_bar_scale;
}

Prompt ScalebarCommand::prompt(Session&) {
  switch (stage_) {
    case Stage::Location:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Specify scale bar location", true, false, false, false, true),
                               {"Scale", "Length", "Divisions"}),
          fmt::format("Scale 1:{}", scale_));
    case Stage::Scale:
      return prompt_with_default(new_prompt("Specify the drawing scale 1:n", false, true, true, false, true),
                                 fmt::format("{}", scale_));
    case Stage::Length:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Specify the bar length in metres", false, true, true, false, true),
                               {"Auto"}),
          length_ ? fmt::format("{}", *length_) : std::string("Auto"));
    case Stage::Divisions:
      return prompt_with_default(new_prompt("Enter the number of divisions", false, true, true, false, true),
                                 fmt::format("{}", divisions_.value_or(5)));
  }
  return new_prompt("", false, false, false, false, true);
}

StepResult ScalebarCommand::setting_input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    // Enter accepts the value shown in the prompt, so just the stage changes.
    stage_ = Stage::Location;
    return Step::Continue;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (base::ascii_to_lower(k->text) == "auto") {
      length_.reset();
      stage_ = Stage::Location;
    }
    return Step::Continue;
  }
  const auto* t = std::get_if<CommandInput::Text>(&in.v);
  if (!t) return Step::Continue;
  switch (stage_) {
    case Stage::Scale: {
      std::optional<double> n = read_scale_text(t->text);
      // Refused before anything is assigned: the old scale and the stage stay, and the same
      // question is asked again.
      if (!n || !scale_in_range(*n)) return fail("Enter a scale 1:n with n from 1 to 1000000.");
      scale_ = *n;
      // Stored as soon as it is accepted, not when the bar is placed, so the scale outlives a
      // cancelled run.
      session.scale_bar_scale = *n;
      break;
    }
    case Stage::Length: {
      std::optional<double> d = parse_distance(t->text);
      // Written as a negated range so that NaN, which fails every comparison, is refused too.
      if (!d || !(*d > 0 && *d <= 1e9)) return fail("Enter a length above zero, in metres.");
      length_ = *d;
      break;
    }
    case Stage::Divisions: {
      std::optional<double> d = parse_distance(t->text);
      // 2.5 is refused because its floor is 2. The range test also keeps the cast to an unsigned
      // integer below well defined.
      if (!d || !(*d >= 1 && *d <= 20) || std::floor(*d) != *d) return fail("Enter a whole number from 1 to 20.");
      divisions_ = std::uint32_t(*d);
      break;
    }
    case Stage::Location:
      break;
  }
  stage_ = Stage::Location;
  return Step::Continue;
}

StepResult ScalebarCommand::input(Session& session, const CommandInput& in) {
  // Tested ahead of the stage, so Cancel ends the command from a setting prompt as well.
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (stage_ != Stage::Location) return setting_input(session, in);
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
    HandlerResult r = draw_scale_bar(session, {p->x, p->y}, ScaleBarSettings{scale_, length_, divisions_});
    if (!r) return std::unexpected(r.error());
    if (r->is_object() && r->contains("message") && (*r)["message"].is_string())
      session_echo(session, (*r)["message"].get<std::string>());
    return Step::Done;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    const std::string w = base::ascii_to_lower(k->text);
    if (w == "scale") stage_ = Stage::Scale;
    if (w == "length") stage_ = Stage::Length;
    if (w == "divisions") stage_ = Stage::Divisions;
    return Step::Continue;
  }
  if (std::holds_alternative<CommandInput::Text>(in.v)) return fail("Point or option keyword required.");
  // Enter takes the offered default, "Scale 1:n", and therefore opens the scale prompt instead of
  // finishing.
  if (std::holds_alternative<CommandInput::Enter>(in.v)) stage_ = Stage::Scale;
  return Step::Continue;
}

std::vector<doc::EntityKind> ScalebarCommand::preview(Session& session, geom::Vec2 cursor) {
  if (stage_ != Stage::Location) return {};
  auto items = scale_bar_items(cursor, ScaleBarSettings{scale_, length_, divisions_});
  // Settings or a cursor position that the builder refuses show no preview; the error is reported
  // when the point is given.
  if (!items) return {};
  return scale_bar_item_geometry(*items, scale_bar_text_style(session));
}

}  // namespace quodra::engine
