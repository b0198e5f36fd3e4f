// Catalog build and the lookups over it.
#include "engine/session/catalog.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/ascii.h"
#include "engine/session/alias_file.h"
#include "engine/session/command_class_tables.h"
#include "engine/session/session.h"
#include "engine/sysvars/drafting_settings.h"
#include "engine/sysvars/sysvar_commands.h"

namespace quodra::engine {

namespace {

// Null until a list is installed; the catalog build then falls back to the core entries.
std::atomic<CommandListFn> installed_command_list{nullptr};

// The engine core's own lists, in their catalog order, for a program without the families.
QUODRA_CATALOG_LIST std::vector<CommandSpec> core_entries() {
  // Order matters: the lookups take the first match, so an earlier entry wins over a later one
  // with the same id or alias.
  std::vector<CommandSpec> entries = alias_command_specs();
  for (CommandSpec& e : sysvar_command_specs()) entries.push_back(std::move(e));
  for (CommandSpec& e : options_command_specs()) entries.push_back(std::move(e));
  return entries;
}

}  // namespace

// Must run before the first command_catalog call, which reads the pointer once; a list installed
// later is ignored.
void install_command_list(CommandListFn list) { installed_command_list.store(list); }

bool is_withheld_command(std::string_view id) {
  return base::ascii_iequal(id, "helix") || base::ascii_iequal(id, "3dpoly") || base::ascii_iequal(id, "3dorbit");
}

Catalog make_catalog(std::vector<CommandSpec> entries) {
  // These ids are supplied by family lists but never offered.
  Catalog catalog;
  catalog.entries.reserve(entries.size());
  // Each spec goes to exactly one of the two lists, and both keep the incoming order.
  for (CommandSpec& e : entries) (is_withheld_command(e.id) ? catalog.withheld : catalog.entries).push_back(std::move(e));
  return catalog;
}

const Catalog& command_catalog() {
  static const Catalog catalog = [] {  // thread-safe one-time build
    const CommandListFn list = installed_command_list.load();
    return make_catalog(list ? list() : core_entries());
  }();
  return catalog;
}

// Only `name` is folded, so an entry whose id has capitals is never found. Withheld commands give
// null too, since only `entries` is searched. The pointer refers into the catalog and must not
// outlive it.
const CommandSpec* find_command(const Catalog& catalog, std::string_view name) {
  std::string folded = base::ascii_to_lower(name);
  for (const CommandSpec& e : catalog.entries)
    if (e.id == folded) return &e;
  return nullptr;
}

// A real id beats a user alias, which beats a built-in one. The user's target is returned without
// checking that it exists. An unmatched word comes back in lowercase: "3DORBIT" is withheld, so
// with no alias for it the result is "3dorbit", and callers still have to look that up.
std::string resolve_command_alias(const Catalog& catalog, std::string_view word) {
  std::string folded = base::ascii_to_lower(word);
  if (find_command(catalog, folded)) return folded;
  if (std::optional<std::string> user = lookup_user_alias(folded)) return *user;
  for (const CommandSpec& e : catalog.entries)
    for (std::string_view a : e.aliases)
      if (base::ascii_iequal(a, folded)) return std::string(e.id);
  return folded;
}

std::optional<CommandClass> command_class(std::string_view id) {
  std::string folded = base::ascii_to_lower(id);
  // Binary search needs each table sorted and in lowercase; an id out of order could be missed and
  // the command left without a class.
  auto in = [&](const auto& table) { return std::binary_search(table.begin(), table.end(), std::string_view(folded)); };
  if (in(detail::kOrdinaryIds)) return CommandClass::Ordinary;
  if (in(detail::kFileAccessIds)) return CommandClass::FileAccess;
  if (in(detail::kSessionControlIds)) return CommandClass::SessionControl;
  if (in(detail::kUndoRedoIds)) return CommandClass::UndoRedo;
  return std::nullopt;
}

// As a precondition, a returned text is the reason for refusal and nullopt lets the command run.
std::optional<std::string> require_document(const Session& session) {
  if (session.has_document()) return std::nullopt;
  return std::string("no drawing open");
}

std::optional<std::string> always_ok(const Session&) { return std::nullopt; }

// Every spec built here requires an open document; a command that must run without one needs its
// precondition replaced afterwards, for instance by always_ok. The vectors are moved in but hold
// views, so their text must outlive the spec, as string literals do.
CommandSpec command_entry(std::string_view id, std::string_view title, std::vector<std::string_view> menu_path,
                          std::vector<std::string_view> aliases, std::string_view argument_text,
                          CommandFactory factory, StructuredHandler handler, bool edits_drawing) {
  return CommandSpec{.id = id,
                     .title = title,
                     .menu_path = std::move(menu_path),
                     .aliases = std::move(aliases),
                     .argument_text = argument_text,
                     .factory = factory,
                     .precondition = require_document,
                     .handler = handler,
                     .edits_drawing = edits_drawing};
}

}  // namespace quodra::engine
