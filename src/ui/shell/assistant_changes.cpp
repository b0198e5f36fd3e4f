/*
 * Turns the summary of a finished assistant turn into the change set stored in the application
 * state. The old set is dropped first, and a new one is stored once both handle lists have parsed,
 * so a bad entry leaves none rather than half of one.
 */
#include "ui/shell/assistant_changes.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/handle.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// A missing key gives an empty list; a non-array, a non-string entry or an unparsable handle gives
// nullopt, which rejects the whole summary.
std::optional<std::vector<std::uint64_t>> hex_handles(const nlohmann::json& summary, const char* key) {
  std::vector<std::uint64_t> out;
  const auto it = summary.find(key);
  if (it == summary.end()) return out;
  if (!it->is_array()) return std::nullopt;
  out.reserve(std::min<std::size_t>(it->size(), 100000));
  for (const nlohmann::json& v : *it) {
    if (!v.is_string()) return std::nullopt;
    const std::optional<doc::Handle> h = doc::parse_hex_handle(v.get_ref<const std::string&>());
    if (!h) return std::nullopt;
    out.push_back(h->value);
  }
  return out;
}

}  // namespace

void record_assistant_changes(AppState& app, const nlohmann::json& summary) {
  AssistantChanges& state = app.assistant_changes;
  state.last.reset();
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !summary.is_object()) return;
  std::optional<std::vector<std::uint64_t>> added = hex_handles(summary, "added");
  std::optional<std::vector<std::uint64_t>> modified = hex_handles(summary, "modified");
  if (!added || !modified || (added->empty() && modified->empty())) return;
  // The counter sits outside `last`, so it survives resets: after revision 1 is forgotten, the
  // next recorded turn gets 2.
  state.last = AssistantChangeSet{slot->id, std::move(*added), std::move(*modified), ++state.revisions};
}

void forget_assistant_changes(AppState& app) { app.assistant_changes.last.reset(); }

}  // namespace quodra::ui
