// SETVAR, GETVAR and SYSVARS: structured handlers and the classic SETVAR prompts.
#include "engine/sysvars/sysvar_commands.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

using nlohmann::json;

// Arrays recurse, so nested ones flatten into a single list: [1,[2,"a"]] gives "1,2,a". An empty
// array gives empty text and a null gives "null".
std::string json_value_text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array()) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i) out += ",";
      out += json_value_text(value[i]);
    }
    return out;
  }
  return value.dump();
}

namespace {

void bump_document(Session& session) {
  if (DocumentSlot* doc = session.current_document()) ++doc->change_counter;
}

// Arguments that are no object and a `name` that is no string end in the same refusal as a missing
// name. A known variable that has no value at the moment is also reported as unknown, because the
// lookup does not tell the two apart.
HandlerResult getvar_command(Session& session, const Json& args) {
  const Json* name = nullptr;
  if (args.is_object())
    if (auto it = args.find("name"); it != args.end() && it->is_string()) name = &*it;
  if (!name) return std::unexpected(CommandError::invalid_params("getvar", "`name` is required"));
  const std::string& given = name->get_ref<const std::string&>();
  auto value = get_system_variable(session, given);
  if (!value) return std::unexpected(CommandError::invalid_params("getvar", fmt::format("unknown variable `{}`", given)));
  return Json{{"name", base::ascii_to_upper(given)}, {"value", std::move(*value)}};
}

HandlerResult setvar_command(Session& session, const Json& args) {
  const Json* name = nullptr;
  const Json* value = nullptr;
  if (args.is_object()) {
    if (auto it = args.find("name"); it != args.end() && it->is_string()) name = &*it;
    // Any JSON type counts as given here, null included; whether it suits the variable is decided
    // when it is set.
    if (auto it = args.find("value"); it != args.end()) value = &*it;
  }
  if (!name) return std::unexpected(CommandError::invalid_params("setvar", "`name` is required"));
  if (!value) return std::unexpected(CommandError::invalid_params("setvar", "`value` is required"));
  const std::string& given = name->get_ref<const std::string&>();
  if (auto r = set_system_variable(session, given, *value); !r) return std::unexpected(r.error());
  bump_document(session);
  // The value is read back and not echoed from the arguments, so the reply shows the form that a
  // later GETVAR would give.
  auto now = get_system_variable(session, given);
  return Json{{"name", base::ascii_to_upper(given)}, {"value", now ? std::move(*now) : Json(nullptr)}};
}

HandlerResult sysvars_command(Session& session, const Json&) { return list_system_variables(session); }

// Works in two stages told apart by `name_`: while it is empty the input is a variable name,
// afterwards it is the new value. `name_` is filled only once the variable is known to have a
// value and not to be read-only.
class SetvarCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SETVAR"; }

  Prompt prompt(Session& session) override {
    if (!name_) return prompt_with_keywords(new_prompt("Enter variable name", false, false, true, false, true), {"?"});
    Prompt p = new_prompt("Enter new value for " + *name_, false, false, true, false, true);
    // The current value is shown as the default; pressing Enter ends the command without a store,
    // which leaves that value in place.
    if (auto v = get_system_variable(session, *name_)) p.default_keyword = json_value_text(*v);
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    // Tested before the stages, so Enter and Cancel end the command at either prompt and change
    // nothing.
    if (std::holds_alternative<CommandInput::Enter>(in.v) || std::holds_alternative<CommandInput::Cancel>(in.v))
      return Step::Done;
    if (!name_) {
      if (auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
        if (k->text != "?") return Step::Continue;
        list(session);
        return Step::Done;
      }
      auto* t = std::get_if<CommandInput::Text>(&in.v);
      if (!t) return Step::Continue;
      std::string n = normalize_sysvar_name(t->text);
      // The question mark can come in as typed text as well as a keyword, so both routes lead to
      // the listing.
      if (n == "?") {
        list(session);
        return Step::Done;
      }
      // Looked up before the read-only test, since an unknown name needs its own message and a
      // read-only variable is answered with its value.
      auto value = get_system_variable(session, n);
      if (!value) return finish_refused(session, "Unknown variable " + n + ". Type SETVAR ? to list variables.");
      if (is_read_only_sysvar(n)) {
        session_echo(session, n + " = " + json_value_text(*value) + " (read only)");
        return Step::Done;
      }
      name_ = n;
      return Step::Continue;
    }
    auto* t = std::get_if<CommandInput::Text>(&in.v);
    if (!t) return Step::Continue;
    // Typed input is passed on as a JSON string, so numeric variables depend on their readers
    // accepting text such as "25".
    auto r = set_system_variable(session, *name_, Json(t->text));
    if (r) {
      bump_document(session);
      return Step::Done;
    }
    // A variable that is not available ends the command. Any other refusal is returned as an error
    // with `name_` still set, so the object stays at the value stage.
    if (std::holds_alternative<CommandError::NotAvailable>(r.error().v)) return finish_refused(session, r.error().text());
    return std::unexpected(CommandError::message(r.error().text()));
  }

 private:
  static void list(Session& session) {
    Json all = list_system_variables(session);
    // Names are padded to 12 columns; a longer one is not cut and pushes its value to the right.
    for (auto it = all.begin(); it != all.end(); ++it)
      session_echo_string(session, fmt::format("{:<12} {}", it.key(), json_value_text(it.value())));
  }

  std::optional<std::string> name_;
};

std::expected<CommandPtr, CommandError> new_setvar_command(Session&) { return std::make_unique<SetvarCommand>(); }

}  // namespace

// Only setvar has an interactive form and asks for a document; the other two are plain calls with
// no command factory.
QUODRA_CATALOG_LIST std::vector<CommandSpec> sysvar_command_specs() {
  std::vector<CommandSpec> specs;
  specs.push_back(CommandSpec{std::nullopt, "setvar", "Set Variable", {"Tools", "Inquiry", "Set Variable"}, {"set"},
                              "{name, value}", &new_setvar_command, &require_document, &setvar_command, true, true});
  specs.push_back(CommandSpec{std::nullopt, "getvar", "Get Variable", {}, {}, "{name}", nullptr, &always_ok,
                              &getvar_command, false, false});
  specs.push_back(CommandSpec{std::nullopt, "sysvars", "List System Variables", {}, {}, "", nullptr, &always_ok,
                              &sysvars_command, false, false});
  return specs;
}

}  // namespace quodra::engine
