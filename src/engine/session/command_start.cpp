// Starting commands: typed words, catalog entries, transparent starts and activation.
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/guarded_command.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_access.h"

namespace quodra::engine {

namespace {

// An entry whose precondition holds with no drawing open, such as RECOVER, which asks for
// the file it opens, or that has none at all, such as the calculator: its command runs
// without a document (and without a snapshot). Entries that need a drawing say so with
// `require_document`.
bool runs_without_document(const Session& session, std::string_view id) {
  const CommandSpec* entry = session.catalog ? find_command(*session.catalog, id) : nullptr;
  return entry && (!entry->precondition || !entry->precondition(session));
}

bool refused_for_assistant(std::string_view id) {
  return assistant_file_flag() && command_class(id) != CommandClass::Ordinary;
}

// The name a command without a label of its own is prompted under: a variant (arc.cse)
// shows as the command it is a way of running, and radius, angle and volume measuring as
// MEASUREGEOM, whose options they start directly (the volume form of the area command
// names itself so). The start's echo names the entry itself, so that the history (and the
// recent commands read from it) tells the variants apart.
std::string shown_command_name(std::string_view id) {
  if (id == "radius.measure" || id == "angle.measure" || id == "volume.measure") return "MEASUREGEOM";
  return base::ascii_to_upper(id.substr(0, id.find('.')));
}

std::string_view strip_leading(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  return s;
}

// Echoes what a handler answers when it is typed: a string, or an object's "message".
void echo_handler_result(Session& session, const Json& result) {
  if (result.is_string()) {
    session_echo(session, result.get_ref<const std::string&>());
  } else if (result.is_object()) {
    auto it = result.find("message");
    if (it != result.end() && it->is_string()) session_echo(session, it->get_ref<const std::string&>());
  }
}

}  // namespace

bool end_realtime_pan(Session& session) {
  if (session.lisp_running || !session.running || session.running->name != "pan") return false;
  std::optional<Prompt> p = active_prompt(session);
  if (!p || p->text != kRealtimePanPrompt) return false;
  (void)deliver_input(session, CommandInput::enter());
  return true;
}

Outcome start_catalog_command(Session& session, const CommandSpec& entry, bool transparent,
                              std::optional<std::string_view> display_name) {
  if (!transparent && session.running) {
    end_realtime_pan(session);
    if (session.pending_edit_text && !session.lisp_running) {
      end_transparent_over_editor(session);
      auto committed = commit_edited_text(session);
      if (!committed) return std::unexpected(committed.error());
    }
    if (session.running) cancel_command(session);
  }
  if (auto refusal = block_editor_refuses_command(session, entry.id))
    return std::unexpected(CommandError::not_available(std::string(entry.id), *refusal));
  if (entry.precondition)
    if (auto reason = entry.precondition(session)) return std::unexpected(CommandError::not_available(std::string(entry.id), *reason));
  if (transparent) {
    session_echo(session, ">>" + base::ascii_to_upper(entry.id));
  } else {
    std::string_view name = display_name.value_or(entry.id);
    // What a kept routine starts is not what Enter should start again.
    if (!session.routine_run) session.repeat_command = base::ascii_to_lower(name);
    session_echo(session, "Command: " + base::ascii_to_upper(name));
  }
  return {};
}

Outcome activate_command(Session& session, std::string_view id, CommandPtr command, bool transparent) {
  DocumentSlot* doc = session.current_document();
  if (!doc && !runs_without_document(session, id)) return std::unexpected(CommandError::no_active_document());
  RunningCommand rc{std::string(id), doc ? doc->selection : std::vector<doc::Handle>{}, std::move(command),
                    doc ? doc->drawing : nullptr};
  if (!transparent) {
    ++session.command_serial;
  } else {
    session.suspended = std::move(session.running);
  }
  session.running = std::move(rc);
  if (!transparent) session.window_corner.reset();
  return deliver_input(session, std::nullopt);
}

Outcome start_prepared_command(Session& session, std::string_view id, CommandPtr command,
                               std::string_view display_name) {
  const CommandSpec* entry = find_command(*session.catalog, id);
  if (!entry) return std::unexpected(CommandError::unknown_command(std::string(id)));
  if (refused_for_assistant(entry->id))
    return std::unexpected(CommandError::not_available(std::string(entry->id), std::string(kAssistantRefusal)));
  if (auto r = start_catalog_command(session, *entry, false, display_name); !r) return r;
  return activate_command(session, entry->id, guard_command(std::move(command)), false);
}

namespace {

// The entry's command object; a fault of its factory is the entry's internal error.
std::expected<CommandPtr, CommandError> made_command(Session& session, const CommandSpec& entry) {
  try {
    return entry.factory(session);
  } catch (...) {
    // An exception's text or a thrown text; a failure without one leaves the error bare.
    return std::unexpected(
        CommandError::internal(std::string(entry.id), failure_message(std::current_exception()).value_or("")));
  }
}

// The entry's command, made under the guard and wrapped in it, so that a fault in the
// command's code reaches the user as that command's error.
std::expected<CommandPtr, CommandError> create_guarded_command(Session& session, const CommandSpec& entry) {
  std::expected<CommandPtr, CommandError> made = made_command(session, entry);
  if (!made) return made;
  return guard_command(std::move(*made));
}

}  // namespace

std::string running_command_name(const RunningCommand& running) {
  if (running.command)
    if (std::optional<std::string> label = running.command->label()) return *label;
  if (!running.shown_name.empty()) return running.shown_name;
  return shown_command_name(running.name);
}

Outcome start_command_as(Session& session, std::string_view id, std::string_view shown) {
  const CommandSpec* entry = find_command(*session.catalog, id);
  if (!entry || !entry->factory) return std::unexpected(CommandError::unknown_command(std::string(id)));
  std::expected<CommandPtr, CommandError> made = made_command(session, *entry);
  if (!made) return std::unexpected(made.error());
  const std::string upper = base::ascii_to_upper(shown);
  if (auto r = start_prepared_command(session, entry->id, std::move(*made), upper); !r) return r;
  if (session.running && session.running->name == entry->id) session.running->shown_name = upper;
  return {};
}

namespace {

// The word (its apostrophe taken off) names a system variable; a leading "-", "." or
// "_" never does.
bool names_system_variable(Session& session, std::string_view word) {
  if (word.empty() || word.front() == '-' || word.front() == '.' || word.front() == '_') return false;
  return get_system_variable(session, base::ascii_to_upper(word)).has_value();
}

}  // namespace

Outcome start_command(Session& session, std::string_view typed) {
  session.point_context.reset();
  std::string_view word = base::trim_ascii(typed);
  bool apostrophe = false;
  if (!word.empty() && word.front() == '\'') {
    apostrophe = true;
    word.remove_prefix(1);
  }
  // "-LAYER" may name an entry of its own: try the word with its dash first.
  std::string name_a = base::ascii_to_lower(strip_leading(word, "-._"));
  std::string name_b = base::ascii_to_lower(strip_leading(word, "._"));
  const Catalog& catalog = *session.catalog;
  const CommandSpec* entry = find_command(catalog, resolve_command_alias(catalog, name_b));
  if (!entry) entry = find_command(catalog, resolve_command_alias(catalog, name_a));

  if (entry) {
    if (refused_for_assistant(entry->id))
      return std::unexpected(CommandError::not_available(std::string(entry->id), std::string(kAssistantRefusal)));
    if (entry->id == "pan" && end_realtime_pan(session)) return {};
    bool transparent = apostrophe && entry->transparent && session.running;
    if (transparent) {
      if (entry->factory) {
        if (session.suspended) {
          session_echo(session, "A transparent command is already in progress.");
          return {};
        }
        if (auto r = start_catalog_command(session, *entry, true); !r) return r;
      } else {
        session_echo(session, ">>" + std::string(entry->title));
        auto result = run_command_handler(session, entry->id, Json(nullptr));
        if (!result) return std::unexpected(result.error());
        return {};
      }
    } else {
      if ((entry->id == "u" || entry->id == "undo") && session.running) {
        std::optional<Prompt> p = active_prompt(session);
        if (p && std::find(p->keywords.begin(), p->keywords.end(), "Undo") != p->keywords.end()) {
          session_echo(session, "Command: " + base::ascii_to_upper(entry->id));
          return submit_input(session, CommandInput::keyword("Undo"));
        }
      }
      if (auto r = start_catalog_command(session, *entry, false); !r) return r;
    }
    if (!entry->factory) {
      auto result = run_command_handler(session, entry->id, Json(nullptr));
      if (!result) return std::unexpected(result.error());
      echo_handler_result(session, *result);
      return {};
    }
    std::expected<CommandPtr, CommandError> made = create_guarded_command(session, *entry);
    if (!made) return std::unexpected(made.error());
    return activate_command(session, entry->id, std::move(*made), transparent);
  }

  // A command function a LISP routine defined (C:NAME) runs like a command.
  if (CommandFunctionLookup lookup = command_function_lookup(); lookup && !apostrophe)
    if (auto r = lookup(session, name_a)) return *r;

  // A system variable typed as a command starts SETVAR, which takes the name as the
  // answer to its first question; Enter then starts SETVAR again.
  if (names_system_variable(session, word)) {
    if (auto r = start_command(session, apostrophe ? "'setvar" : "setvar"); !r) return r;
    return submit_input(session, CommandInput::text(base::ascii_to_upper(name_a)));
  }
  return std::unexpected(CommandError::unknown_command(std::string(word)));
}

}  // namespace quodra::engine
