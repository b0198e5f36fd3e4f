// What the assistant's last turn changed in a drawing, kept by the application from the
// turn's end summary until the next turn begins or the turn is undone; the canvas
// highlights it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quodra::ui {

struct AppState;

/// What the assistant's last turn changed in one drawing; `revision` is new for every
/// turn recorded.
struct AssistantChangeSet {
  std::uint64_t document_id = 0;
  std::vector<std::uint64_t> added, modified;
  std::uint64_t revision = 0;
};

struct AssistantChanges {
  std::optional<AssistantChangeSet> last;
  std::uint64_t revisions = 0;
};

/// Takes an assistant turn's end summary ({"added": [...], "modified": [...]}, handles as
/// hexadecimal texts) as the change set of the current drawing; a summary that is not
/// well formed leaves no change set.
void record_assistant_changes(AppState& app, const nlohmann::json& summary);
void forget_assistant_changes(AppState& app);

}  // namespace quodra::ui
