// Selecting objects like the given ones.
#include "engine/cmd/inquiry/select_similar_command.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/hide_objects.h"
#include "engine/selection/object_selection.h"
#include "engine/selection/object_selection_command.h"
#include "engine/selection/select_similar.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"

namespace quodra::engine {

namespace {

// Used both to run the call and to word its errors. selectsimilar_entry spells the id out
// separately, so the two must be kept equal.
constexpr std::string_view kSelectSimilarName = "selectsimilar";

// A missing or null `mode` falls back to the session's variable; a given one applies to this call
// only and is not stored.
std::expected<std::uint32_t, CommandError> read_mode(const Session& session, const Json& args) {
  if (!args.is_object() || !args.contains("mode") || args["mode"].is_null()) return session.settings.selectsimilarmode;
  const Json& m = args["mode"];
  // The type tests come first because get would throw on text. They also turn away 2.0, which JSON
  // holds as a floating-point number. An unsigned value too large for int64 turns negative in the
  // conversion and fails the range test.
  if ((m.is_number_integer() || m.is_number_unsigned()) && m.get<std::int64_t>() >= 0 && m.get<std::int64_t>() <= 255)
    return static_cast<std::uint32_t>(m.get<std::int64_t>());
  return std::unexpected(
      invalid_params(kSelectSimilarName, "`mode` must be a SELECTSIMILARMODE bit code from 0 to 255"));
}

// Runs the call on the chosen objects and echoes how many were found.
StepResult run_select_similar(Session& session, const std::vector<doc::Handle>& handles) {
  // The typed command goes through the same call as the API, so matching, messages and errors are
  // the same for both.
  if (auto r = run_command_on_handles(session, kSelectSimilarName, handles); !r) return std::unexpected(r.error());
  return Step::Done;
}

// The object selection and, while the user types a SELECTSIMILARMODE code, the
// settings-mode flag.
struct SelectSimilarCommand final : public InteractiveCommand {
  std::string_view name() const override;
  StepResult start(Session& s) override;
  Prompt prompt(Session& s) override;
  StepResult input(Session& s, const CommandInput& in) override;

  ObjectSelection selection;
  // While true, typed text is read as a mode code instead of as part of the selection. Enter or an
  // accepted code clears it.
  bool settings = false;
};

std::string_view select_similar_name() { return "SELECTSIMILAR"; }

// A pre-selection is matched at once.
StepResult select_similar_command_start(SelectSimilarCommand& c, Session& s) {
  // The selection is set up here rather than in the factory, so start must run before prompt or
  // input.
  c.selection = new_object_selection(s);
  if (c.selection.done) return run_select_similar(s, c.selection.selected);
  return Step::Continue;
}

// The current value is offered as the default, which agrees with input: Enter there leaves the
// variable as it is.
Prompt select_similar_command_prompt(const SelectSimilarCommand& c, const Session& s) {
  if (c.settings) {
    return prompt_with_default(
        new_prompt("Enter properties to match (SELECTSIMILARMODE bit code)", false, false, true, false, true),
        std::to_string(s.settings.selectsimilarmode));
  }
  return prompt_with_keywords(object_selection_prompt(c.selection), {"SEttings"});
}

StepResult select_similar_command_input(SelectSimilarCommand& c, Session& s, const CommandInput& in) {
  // Points into `in`, so it is valid for this call only. Keyword and plain text are treated alike
  // from here on.
  const std::string* typed = nullptr;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) typed = &k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) typed = &t->text;
  if (c.settings) {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      c.settings = false;
    } else if (typed) {
      // A refused value returns before the flag is cleared, so the command asks for the code
      // again. After 300 is refused, for example, typing 0 is still taken as a code.
      auto set = apply_system_variable(s, "SELECTSIMILARMODE", Json(std::string(base::trim_unicode(*typed))));
      if (!set) return std::unexpected(set.error());
      c.settings = false;
    }
    // Input that is neither Enter nor text is dropped here, so objects picked during the settings
    // question do not join the selection.
    return Step::Continue;
  }
  // Only the whole word matches, in any letter case; a short form has to be expanded before it
  // arrives here.
  if (typed && base::ascii_iequal(base::trim_unicode(*typed), "settings")) {
    c.settings = true;
    return Step::Continue;
  }
  // Finished selections run the match, an empty one ends the command quietly, and anything else
  // keeps asking.
  SelectionStep step = select_objects_step(c.selection, s, in);
  if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return run_select_similar(s, done->handles);
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  return Step::Continue;
}

std::string_view SelectSimilarCommand::name() const { return select_similar_name(); }
StepResult SelectSimilarCommand::start(Session& s) { return select_similar_command_start(*this, s); }
Prompt SelectSimilarCommand::prompt(Session& s) { return select_similar_command_prompt(*this, s); }
StepResult SelectSimilarCommand::input(Session& s, const CommandInput& in) {
  return select_similar_command_input(*this, s, in);
}

std::expected<CommandPtr, CommandError> new_select_similar_command(Session&) {
  return std::make_unique<SelectSimilarCommand>();
}

}  // namespace

// Resolves the handles and the mode, gathers the existing objects as seeds, walks the current
// space for objects that match them, and makes those the new selection. Every refusal returns
// before set_selection, so a failed call leaves the old selection in place.
HandlerResult selectsimilar_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto mode = read_mode(session, args);
  if (!mode) return std::unexpected(mode.error());
  if (handles->empty()) return std::unexpected(invalid_params(kSelectSimilarName, "select objects to match"));
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());

  std::vector<doc::Entity> seeds;
  // Handles that name nothing are skipped. The lookup covers the whole drawing, so a seed from a
  // paper layout can select like objects in model space.
  for (doc::Handle h : *handles)
    if (const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h); e && *e) seeds.push_back(**e);
  std::vector<doc::Handle> kept;
  // Without seeds the walk is skipped, and the call ends in the same refusal as a walk that
  // matches nothing.
  if (!seeds.empty())
    walk_current_space(session, [&](const doc::Entity& e) {
      if (select_similar_matches(*slot->drawing, seeds, *mode, e)) kept.push_back(e.handle);
    });
  if (kept.empty())
    return std::unexpected(invalid_params(kSelectSimilarName, "none of the given objects exist in the current space"));

  set_selection(session, std::move(kept));
  // The reply is read back from the session, as `kept` has been moved away; the count and handles
  // therefore describe the selection as it now stands.
  const std::vector<doc::Handle> selected = selection_handles(session);
  Json list = Json::array();
  for (doc::Handle h : selected) list.push_back(doc::handle_hex(h));
  return Json{{"handles", std::move(list)},
              {"message", fmt::format("{} found", selected.size())},
              {"selected", selected.size()}};
}

// The default of 130 in the text is 128 + 2, that is, name and layer.
QUODRA_CATALOG_LIST CommandSpec selectsimilar_entry() {
  CommandSpec s;
  s.id = "selectsimilar";
  s.title = "Select Similar";
  s.argument_text =
      "{handles? (default the selection), mode?: SELECTSIMILARMODE bits (1 colour, 2 layer, 4 linetype, 8 linetype "
      "scale, 16 lineweight, 32 plot style, 64 object style, 128 name; default the variable, 130)} \u2192 selects every "
      "visible object in the current space of the same type with those properties: {selected, handles}";
  s.factory = &new_select_similar_command;
  s.precondition = &require_document;
  s.handler = &selectsimilar_api;
  return s;
}

}  // namespace quodra::engine
