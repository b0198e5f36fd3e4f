/*
 * Builds the suggestion list in four passes: the command the word names, ids starting with it,
 * aliases starting with it, and routine names. The passes share a set of ids already offered, so a
 * command appears once, under its earliest match. Their order is also the ranking, because the
 * list is cut from the end when it is too long.
 */
#include "ui/cmdline/suggestions.h"

#include <algorithm>
#include <set>

#include "base/ascii.h"
#include "engine/session/catalog.h"
#include "engine/session/session.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

// The size test comes first because substr would otherwise compare a shortened name. Case is
// folded for ASCII letters only.
bool iprefix(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && base::ascii_iequal(name.substr(0, prefix.size()), prefix);
}

// A cut after n bytes lands between two characters of the UTF-8 text.
bool on_char_boundary(std::string_view text, std::size_t n) {
  // UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9) a cut after one byte meets A9,
  // which masks to 0x80, so it is no boundary.
  return n >= text.size() || (static_cast<unsigned char>(text[n]) & 0xC0) != 0x80;
}

// Length decides before bytes, so "list" sorts ahead of "layer".
bool shorter_then_bytes(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

Suggestion command_row(const engine::CommandSpec& entry, std::string label) {
  return {base::ascii_to_upper(entry.id), std::move(label), std::string(tr(entry.title))};
}

}  // namespace

std::vector<Suggestion> command_suggestions(const engine::Catalog& catalog, std::string_view typed,
                                            std::span<const std::string> routines) {
  std::vector<Suggestion> out;
  if (typed.empty() || typed.find(' ') != std::string_view::npos) return out;
  const std::string t = base::ascii_to_lower(typed);
  // Holds views of the entries' ids, not copies, so the catalog must stay unchanged during the
  // call.
  std::set<std::string_view> offered;

  const std::string exact_id = engine::resolve_command_alias(catalog, t);
  if (const engine::CommandSpec* entry = engine::find_command(catalog, exact_id);
      entry && entry->id.find('.') == std::string_view::npos) {
    // Typing "line" is labelled "LINE", while the alias "lt" is labelled "LT (LINETYPE)" to show
    // what it leads to.
    std::string label = entry->id == t ? base::ascii_to_upper(entry->id)
                                       : base::ascii_to_upper(t) + " (" + base::ascii_to_upper(entry->id) + ")";
    out.push_back(command_row(*entry, std::move(label)));
    offered.insert(entry->id);
  }

  std::vector<const engine::CommandSpec*> by_id;
  for (const engine::CommandSpec& entry : catalog.entries)
    if (entry.id.find('.') == std::string_view::npos && !offered.contains(entry.id) && entry.id.starts_with(t))
      by_id.push_back(&entry);
  std::stable_sort(by_id.begin(), by_id.end(),
                   [](const auto* a, const auto* b) { return shorter_then_bytes(a->id, b->id); });
  for (const engine::CommandSpec* entry : by_id)
    if (offered.insert(entry->id).second) out.push_back(command_row(*entry, base::ascii_to_upper(entry->id)));

  struct AliasMatch {
    std::string_view alias;
    const engine::CommandSpec* entry;
  };
  std::vector<AliasMatch> by_alias;
  for (const engine::CommandSpec& entry : catalog.entries) {
    if (entry.id.find('.') != std::string_view::npos || offered.contains(entry.id)) continue;
    // One row per command: of the aliases "li" and "ls", both matching "l", the shorter or else
    // bytewise first one is kept.
    std::optional<std::string_view> best;
    for (std::string_view a : entry.aliases)
      if (a.starts_with(t) && (!best || shorter_then_bytes(a, *best))) best = a;
    if (best) by_alias.push_back({*best, &entry});
  }
  std::stable_sort(by_alias.begin(), by_alias.end(), [](const AliasMatch& a, const AliasMatch& b) {
    if (a.alias != b.alias) return shorter_then_bytes(a.alias, b.alias);
    // Two commands behind one alias: plain byte order of the ids, not length first.
    return a.entry->id < b.entry->id;
  });
  for (const AliasMatch& m : by_alias)
    if (offered.insert(m.entry->id).second)
      out.push_back(
          command_row(*m.entry, base::ascii_to_upper(m.alias) + " (" + base::ascii_to_upper(m.entry->id) + ")"));

  std::vector<std::string_view> names;
  for (const std::string& n : routines) {
    if (!iprefix(n, typed) || !on_char_boundary(n, typed.size())) continue;
    // A name that resolves to a command is skipped, so a routine called "print" gives way to the
    // alias of plot.
    if (engine::find_command(catalog, engine::resolve_command_alias(catalog, n))) continue;
    names.push_back(n);
  }
  std::sort(names.begin(), names.end(), shorter_then_bytes);
  // unique removes only neighbouring duplicates, so the sort has to come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (std::string_view n : names) out.push_back({std::string(n), std::string(n), {}});

  // Routines were added last and are the first to go: "l" already fills eight rows with commands,
  // so "lroutine" is dropped.
  if (out.size() > kMaxSuggestions) out.resize(kMaxSuggestions);
  return out;
}

// Only a first filter by prefix. Character boundaries, clashes with commands and duplicates are
// dealt with in command_suggestions.
std::vector<std::string> kept_routine_names(const engine::Session& session, std::string_view typed) {
  std::vector<std::string> names;
  if (typed.empty() || typed.find(' ') != std::string_view::npos) return names;
  for (const engine::RoutineFile& r : session.routines)
    if (iprefix(r.name, typed)) names.push_back(r.name);
  return names;
}

}  // namespace quodra::ui
