// The command catalog: every command described once, and the lookups by id, alias and
// class through which the rest of the system reaches it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/session/command.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// Marks the functions that make the catalog's lists. They run once, as a program starts,
/// and lie in every family's library: the kernel maps the pages around each page of code a
/// start touches, so each of them cost every process a stretch of the program's pages.
/// Marked so, the linker keeps them together in the start-up code, and a start maps about
/// 1 MB less of the program.
#define QUODRA_CATALOG_LIST [[gnu::section(".text.startup.catalog")]]

/// Structured results and arguments are JSON values whose objects keep their keys in
/// ascending byte order.
using Json = nlohmann::json;
using HandlerResult = std::expected<Json, CommandError>;
using StructuredHandler = HandlerResult (*)(Session&, const Json& args);
using CommandFactory = std::expected<CommandPtr, CommandError> (*)(Session&);
/// None lets the command start; a text is the reason it may not.
using CommandPrecondition = std::optional<std::string> (*)(const Session&);

/// One catalog entry. All texts are static.
struct CommandSpec {
  std::optional<std::string_view> shortcut;
  std::string_view id;  // lower case; a dotted suffix names a variant ("zoom.window")
  std::string_view title;  // menus, palettes and the undo label
  std::vector<std::string_view> menu_path;
  std::vector<std::string_view> aliases;  // lower case
  std::string_view argument_text;  // the structured call's arguments and result
  CommandFactory factory = nullptr;  // none: the command runs only through its handler
  CommandPrecondition precondition = nullptr;
  StructuredHandler handler = nullptr;
  bool edits_drawing = false;  // its end runs the after-change checks and records an undo step
  bool transparent = false;    // it may start while another command runs
};

/// The catalog in its fixed order, built once from the command families' lists.
struct Catalog {
  std::vector<CommandSpec> entries;
  /// Entries the families supply that are never offered: no lookup, menu, listing or
  /// call reads this list.
  std::vector<CommandSpec> withheld;
};

/// The whole list of commands in catalog order. The command families sit above the
/// engine core, so the program installs theirs at start (engine/cmd/families.h).
using CommandListFn = std::vector<CommandSpec> (*)();
/// Sets the list the catalog is built from; call before the first `command_catalog()`.
void install_command_list(CommandListFn list);

/// The program's catalog, built once from the installed list (the engine core's own
/// commands when none was installed); concurrent first callers wait for the one build.
const Catalog& command_catalog();
/// Whether an id is one the catalog never offers (helix, 3dpoly, 3dorbit; ASCII case
/// ignored).
bool is_withheld_command(std::string_view id);
/// Builds a catalog from entries in order, moving the withheld ids to their own list.
Catalog make_catalog(std::vector<CommandSpec> entries);

/// The first entry whose id equals the name folded to ASCII lower case; aliases are
/// not searched.
const CommandSpec* find_command(const Catalog& catalog, std::string_view name);
/// The id a typed word stands for: a catalog id, then a user alias, then the first
/// built-in alias; the folded word itself when nothing matches.
std::string resolve_command_alias(const Catalog& catalog, std::string_view word);

/// User aliases (the alias file), consulted after ids and before built-in aliases.
void set_user_alias(std::string_view alias, std::string_view command);
void clear_user_aliases();

enum class CommandClass : std::uint8_t { Ordinary, FileAccess, SessionControl, UndoRedo };
/// The class of an id; none when it is in no class table. Only Ordinary commands may
/// run on the assistant's behalf.
std::optional<CommandClass> command_class(std::string_view id);

/// The usual precondition: an open drawing.
std::optional<std::string> require_document(const Session& session);
std::optional<std::string> always_ok(const Session& session);

/// The usual entry: a command on the open drawing (require_document), typed through the
/// factory (none: only the structured call) and called through the handler.
CommandSpec command_entry(std::string_view id, std::string_view title, std::vector<std::string_view> menu_path,
                          std::vector<std::string_view> aliases, std::string_view argument_text,
                          CommandFactory factory, StructuredHandler handler, bool edits_drawing = true);

}  // namespace quodra::engine
