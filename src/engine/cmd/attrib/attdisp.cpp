// The ATTDISP command and its calls.
#include "engine/cmd/attrib/attdisp.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Turns a chosen attribute display mode into a write of the ATTMODE header variable of the current
// drawing. The structured call and the typed command both read their word through
// parse_attdisp_mode, while the three menu entries carry their number with them. All three routes
// end in this function, so the check for an open document before the write is in one place. The
// value is stored as a 64-bit integer and handed back as `attmode`.
HandlerResult set_attmode(Session& session, int value) {
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  doc::set_drawing_header_var(slot->drawing, "ATTMODE", std::int64_t{value});
  return Json{{"attmode", value}};
}

// The value is a template argument so that each menu entry gets its own function with the ordinary
// handler signature; the call's arguments are ignored.
template <int Value>
HandlerResult set_fixed_attmode(Session& session, const Json&) {
  return set_attmode(session, Value);
}

}  // namespace

std::optional<int> parse_attdisp_mode(std::string_view text) {
  // Trimming and lower-casing come first, so " ON " is compared as "on" and gives 2.
  const std::string t = base::ascii_to_lower(base::trim_ascii(text));
  if (t == "n" || t == "normal") return 1;
  if (t == "on") return 2;
  if (t == "off") return 0;
  return std::nullopt;
}

HandlerResult attdisp_api(Session& session, const Json& args) {
  const auto mode = arg_str(args, "mode");
  // A missing `mode` and an unknown word both end up as no value, and so share the one error
  // below.
  const std::optional<int> value = mode ? parse_attdisp_mode(*mode) : std::nullopt;
  if (!value) return std::unexpected(invalid_params("attdisp", "`mode` (\"normal\", \"on\" or \"off\") is required"));
  return set_attmode(session, *value);
}

QUODRA_CATALOG_LIST std::vector<CommandSpec> attdisp_command_specs() {
  return {
      CommandSpec{.id = "attdisp.normal", .title = "Normal", .menu_path = {"View", "Attribute Display", "Normal"},
                  .argument_text = "{} (ATTDISP Normal: ATTMODE 1) \u2192 {attmode}", .precondition = require_document,
                  .handler = set_fixed_attmode<1>, .edits_drawing = true},
      CommandSpec{.id = "attdisp.on", .title = "On", .menu_path = {"View", "Attribute Display", "On"},
                  .argument_text = "{} (ATTDISP ON: ATTMODE 2) \u2192 {attmode}", .precondition = require_document,
                  .handler = set_fixed_attmode<2>, .edits_drawing = true},
      CommandSpec{.id = "attdisp.off", .title = "Off", .menu_path = {"View", "Attribute Display", "Off"},
                  .argument_text = "{} (ATTDISP OFF: ATTMODE 0) \u2192 {attmode}", .precondition = require_document,
                  .handler = set_fixed_attmode<0>, .edits_drawing = true},
  };
}

Prompt AttdispCommand::prompt(Session& session) {
  std::optional<std::int64_t> mode;
  if (const DocumentSlot* slot = session.current_document())
    if (const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "ATTMODE")) mode = doc::header_value_as_int(*v);
  // Only 2 and 0 have their own default; 1, any other number and a missing variable are shown as
  // Normal.
  return prompt_with_default(
      prompt_with_keywords(new_prompt("Enter attribute visibility setting", false, false, true, false, true),
                           {"Normal", "ON", "OFF"}),
      mode == 2 ? "ON" : mode == 0 ? "OFF" : "Normal");
}

StepResult AttdispCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  // Enter ends the command without a write, so ATTMODE stays as it was even where the prompt
  // showed Normal for a missing variable.
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  const std::string* typed = nullptr;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) typed = &k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) typed = &t->text;
  // Input that carries no word, such as a pick, leaves the command waiting at the same prompt.
  if (!typed) return Step::Continue;
  const std::optional<int> value = parse_attdisp_mode(*typed);
  if (!value) return std::unexpected(CommandError::message("Invalid option keyword."));
  auto done = set_attmode(session, *value);
  if (!done) return std::unexpected(done.error());
  return Step::Done;
}

}  // namespace quodra::engine
