// Input readers of the typed dimension-edit commands.
#include "engine/cmd/dimedit/command_inputs.h"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"

namespace quodra::engine {

// Turns one command input into the value a dimension-edit step asked for, and turns results back
// into JSON or prompts. The readers look at which alternative the input's variant holds and answer
// nullopt or false for the others, so a caller can try them one after another. Only
// selection_ended works on lasting state: it steps the caller's selection and may empty it.
std::optional<std::vector<doc::Handle>> picked_handles(const CommandInput& in) {
  if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) return h->handles;
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return std::vector<doc::Handle>{p->pick.handle};
  return std::nullopt;
}

std::optional<std::string> typed_text(const CommandInput& in) {
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  return std::nullopt;
}

std::optional<std::string> keyword_of(const CommandInput& in) {
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  return std::nullopt;
}

bool is_enter(const CommandInput& in) { return std::holds_alternative<CommandInput::Enter>(in.v); }
bool is_cancel(const CommandInput& in) { return std::holds_alternative<CommandInput::Cancel>(in.v); }

std::optional<double> typed_angle(const Session& session, std::string_view text) {
  const AngleSettings settings = current_angle_settings(session);
  return parse_angle_text(settings, text);
}

// pi/2 gives 90. NaN and infinity become a real JSON null, which is_null() sees; a float holding
// NaN would still count as a number.
nlohmann::json degrees_json(double radians) {
  const double deg = radians * (180 / std::numbers::pi);
  return std::isfinite(deg) ? nlohmann::json(deg) : nlohmann::json();
}

nlohmann::json point_json(geom::Vec2 p) {
  auto c = [](double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(); };
  return nlohmann::json::array({c(p.x), c(p.y)});
}

std::optional<std::vector<doc::Handle>> selection_ended(std::optional<ObjectSelection>& selection, Session& session,
                                                        const CommandInput& in) {
  // The optional must hold a selection on entry, since it is dereferenced untested.
  SelectionStep step = select_objects_step(*selection, session, in);
  if (std::holds_alternative<SelectionStep::Pending>(step.v)) return std::nullopt;
  selection.reset();
  if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return std::move(done->handles);
  // An empty list, not nullopt, so that the caller can tell an ended selection from a running one.
  return std::vector<doc::Handle>{};
}

std::uint64_t result_count(const nlohmann::json& result, std::string_view key) {
  if (!result.is_object()) return 0;
  auto it = result.find(key);
  // The stored kind decides, not the value: a 2 built from a signed int reads as 0.
  return it != result.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

Prompt free_text_prompt(std::string_view text) {
  Prompt p = new_prompt(text, false, false, true, false, true);
  p.literal_text = true;
  return p;
}

StepResult stay_with(std::string_view message) { return std::unexpected(CommandError::message(std::string(message))); }

}  // namespace quodra::engine
