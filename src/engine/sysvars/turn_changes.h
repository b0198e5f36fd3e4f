// What an assistant turn did to a drawing: the objects it added, modified and erased,
// and the tables and collections it changed, from the state kept when the turn began to
// the state when it ends; its JSON form, and that form read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/entity.h"
#include "engine/state/drawing_ptr.h"

namespace quodra::engine {

struct ErasedObject {
  std::uint64_t handle = 0;
  std::string type;   // the kind's display name in the state before
  std::string layer;  // its layer in the state before
};

struct TurnChanges {
  std::vector<std::uint64_t> added;     // ascending
  std::vector<std::uint64_t> modified;  // ascending
  std::vector<ErasedObject> erased;     // ascending by handle
  std::vector<std::string> tables;      // the changed collections, in their fixed order
};

/// One record per entity, in the order given: its handle, its kind's display name and its
/// layer.
std::vector<ErasedObject> change_records_of(std::span<const doc::SharedEntity> entities);
/// The records as a JSON array of {"handle", "layer", "type"}, at most `limit` of them.
nlohmann::json change_records_json(const std::vector<ErasedObject>& records, std::size_t limit);
/// Up to `limit` elements of such an array read back; none when one of them is not a
/// record (the handle a hexadecimal text, type and layer texts).
std::optional<std::vector<ErasedObject>> change_records_from_json(const nlohmann::json& list, std::size_t limit);

TurnChanges assistant_turn_changes(const DrawingPtr& before, const DrawingPtr& after);
/// The lists are cut at 100000 entries; "counts" keeps the full lengths.
nlohmann::json assistant_changes_json(const TurnChanges& changes);
/// A stored change summary read back; none when it is not well formed. Only the known
/// collection names stay, in their own order.
std::optional<TurnChanges> assistant_changes_from_json(const nlohmann::json& value);

}  // namespace quodra::engine
