// What an assistant turn did to a drawing: the objects it added, modified and erased,
// and the tables and collections it changed, from the state kept when the turn began to
// the state when it ends; and the turn's undo bracket, which makes the whole turn one
// undo step.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "assistant/texts.h"
#include "engine/session/drawing_ptr.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::assistant {

struct ErasedObject {
  std::uint64_t handle = 0;
  std::string type;
  std::string layer;
};

struct TurnChanges {
  std::vector<std::uint64_t> added;
  std::vector<std::uint64_t> modified;
  std::vector<ErasedObject> erased;
  std::vector<std::string> tables;
};

TurnChanges assistant_turn_changes(const engine::DrawingPtr& before, const engine::DrawingPtr& after);
Json assistant_changes_json(const TurnChanges& changes);
/// A stored change summary read back; none when it is not well formed. Only the known
/// collection names stay, in their own order.
std::optional<TurnChanges> assistant_changes_from_json(const Json& value);

/// An open turn on one drawing: the drawing it started from and its undo group.
struct TurnBracket {
  std::uint64_t document_id = 0;
  engine::DrawingPtr before;
};

/// Opens the turn's undo group on the current drawing (closing one left open first).
std::expected<TurnBracket, std::string> begin_assistant_turn(engine::Session& session);
/// Closes the group into one undo step named by `label` (white space folded, at most 60
/// characters, "Scrivel" when empty) and answers the change summary.
std::expected<Json, std::string> end_assistant_turn(engine::Session& session, const TurnBracket& bracket,
                                                    std::string_view label);

}  // namespace quodra::assistant
