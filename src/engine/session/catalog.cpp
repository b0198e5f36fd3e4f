// Catalog build and the lookups over it.
#include "engine/session/catalog.h"

#include <algorithm>
#include <mutex>

#include "base/ascii.h"
#include "engine/cmd/families.h"
#include "engine/session/alias_file.h"
#include "engine/session/command_class_tables.h"
#include "engine/session/session.h"
#include "engine/sysvars/drafting_settings.h"
#include "engine/sysvars/sysvar_commands.h"

namespace quodra::engine {

namespace {

// The command families in their fixed order. A family that is not built yet has no
// function here; adding one keeps the order of those before and after it.
std::vector<CommandSpec> build_entries() {
  std::vector<CommandSpec> entries;
  auto append = [&](std::vector<CommandSpec> family) {
    for (CommandSpec& e : family) entries.push_back(std::move(e));
  };
  append(file_command_specs());
  append(alias_command_specs());
  append(audit_command_specs());
  append(edit_command_specs());
  append(view_command_specs());
  append(draw_command_specs());
  append(draw_variant_specs());
  append(hatch_command_specs());
  append(overkill_command_specs());
  append(grip_command_specs());
  append(compare_command_specs());
  append(exchange_command_specs());
  append(inquiry_command_specs());
  // Drafting settings family: the system-variable commands.
  append(sysvar_command_specs());
  // The "options" entry follows the drafting settings family.
  append(options_command_specs());
  return entries;
}

}  // namespace

Catalog make_catalog(std::vector<CommandSpec> entries) {
  // These ids are supplied by family lists but never offered.
  std::erase_if(entries, [](const CommandSpec& e) {
    return base::ascii_iequal(e.id, "helix") || base::ascii_iequal(e.id, "3dpoly") ||
           base::ascii_iequal(e.id, "3dorbit");
  });
  return Catalog{std::move(entries)};
}

const Catalog& command_catalog() {
  static const Catalog catalog = make_catalog(build_entries());  // thread-safe one-time build
  return catalog;
}

const CommandSpec* find_command(const Catalog& catalog, std::string_view name) {
  std::string folded = base::ascii_to_lower(name);
  for (const CommandSpec& e : catalog.entries)
    if (e.id == folded) return &e;
  return nullptr;
}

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
  auto in = [&](const auto& table) { return std::binary_search(table.begin(), table.end(), std::string_view(folded)); };
  if (in(detail::kOrdinaryIds)) return CommandClass::Ordinary;
  if (in(detail::kFileAccessIds)) return CommandClass::FileAccess;
  if (in(detail::kSessionControlIds)) return CommandClass::SessionControl;
  if (in(detail::kUndoRedoIds)) return CommandClass::UndoRedo;
  return std::nullopt;
}

std::optional<std::string> require_document(const Session& session) {
  if (session.has_document()) return std::nullopt;
  return std::string("no drawing open");
}

std::optional<std::string> always_ok(const Session&) { return std::nullopt; }

}  // namespace quodra::engine
