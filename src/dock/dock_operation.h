// Dock operation requests: the JSON parameters of the `ui.dock` command, by which the
// control channel, the command runner and the program's own palettes rearrange the
// panels. A request names its operation under "operation" (or first, in the array
// form); a request with an "action" key carries a serialised dock change instead.
// Reading never touches the model; each operation then becomes exactly one change.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "dock/dock_model.h"

namespace quodra::dock {

/// Where a moved panel goes beside its target.
enum class MoveZone : std::uint8_t { Tab, Center, Left, Right, Top, Bottom, Above, Below };

namespace operation {
struct Open {
  Panel panel{};
  friend bool operator==(const Open&, const Open&) = default;
};
struct Close {
  Panel panel{};
  friend bool operator==(const Close&, const Close&) = default;
};
struct Activate {
  Panel panel{};
  friend bool operator==(const Activate&, const Activate&) = default;
};
struct Float {
  Panel panel{};
  DockRect rect;
  friend bool operator==(const Float&, const Float&) = default;
};
struct MoveFloating {
  Panel panel{};
  DockRect rect;
  friend bool operator==(const MoveFloating&, const MoveFloating&) = default;
};
struct Move {
  Panel panel{};
  Panel target{};
  std::optional<MoveZone> zone;
  /// Absent, present without a panel (null), or present with one.
  std::optional<std::optional<Panel>> before;
  friend bool operator==(const Move&, const Move&) = default;
};
struct SetStackOpen {
  Panel panel{};
  bool open = false;
  friend bool operator==(const SetStackOpen&, const SetStackOpen&) = default;
};
struct ResizeStack {
  Panel panel{};
  std::optional<float> height;
  friend bool operator==(const ResizeStack&, const ResizeStack&) = default;
};
struct ResizeSplit {
  NodePath path;
  SplitSize size;
  friend bool operator==(const ResizeSplit&, const ResizeSplit&) = default;
};
}  // namespace operation

using DockOperation =
    std::variant<operation::Open, operation::Close, operation::Activate, operation::Float, operation::MoveFloating,
                 operation::Move, operation::SetStackOpen, operation::ResizeStack, operation::ResizeSplit>;

std::expected<DockOperation, std::string> dock_operation_from_json(const nlohmann::json& v);

/// Either request form: an object with "action" holds a change, anything else is read
/// as an operation.
using DockRequest = std::variant<DockChange, DockOperation>;
std::expected<DockRequest, std::string> dock_request_from_json(const nlohmann::json& v);

/// The placement of a move against its target: `before` asks for a tab (and allows only
/// the tab and center zones), the other zones split, group or add a column by where the
/// target sits. `fallback` is the zone when none is given.
std::expected<DockPlacement, DockError> move_placement(const DockModel& model, Panel target,
                                                       std::optional<MoveZone> zone,
                                                       const std::optional<std::optional<Panel>>& before,
                                                       MoveZone fallback = MoveZone::Center);

/// Open and activate of a panel that is not in the layout: it comes back at its
/// remembered place, which the caller's workspace knows.
struct RestorePanel {
  Panel panel{};
  friend bool operator==(const RestorePanel&, const RestorePanel&) = default;
};
using OperationStep = std::variant<DockChange, RestorePanel>;
std::expected<OperationStep, DockError> operation_change(const DockModel& model, const DockOperation& op);

}  // namespace quodra::dock
