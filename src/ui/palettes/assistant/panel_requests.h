// The requests the pieces of the assistant panel queue while it draws. They share one
// list, which the panel carries out after drawing in the order it was filled: a piece
// drawn earlier acts first, whatever kind of request it queued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace quodra::ui {

/// The requests that carry nothing but their kind.
enum class PanelRequest : std::uint8_t {
  SendInstruction,
  StopTurn,
  TurnOnFullUndo,
  PastePicture,
  AddPictures,
  KeepTurn,
  UndoTurn,
  ZoomToChanges,
  NewChat,
  TurnOn,
  NotNow,
  SwitchOff,  ///< stops a running turn as StopTurn does, then turns the assistant off
  TierQuick,
  TierStandard,
  OpenAccountOptions,  ///< the Account page of Options
};

namespace panel_action {
struct SetSteps {
  std::uint32_t steps;
};
/// The pending picture at that place.
struct RemovePicture {
  std::size_t index;
};
}  // namespace panel_action

namespace routine_action {
struct Keep {
  std::uint64_t id;
};
struct KeepAs {
  std::string name;
  std::uint64_t id;
};
struct Cancel {
  std::uint64_t id;
};
}  // namespace routine_action
/// What the offer under a chat step asks for its routine.
using RoutineAction = std::variant<routine_action::Keep, routine_action::KeepAs, routine_action::Cancel>;

using AssistantPanelAction =
    std::variant<PanelRequest, panel_action::SetSteps, panel_action::RemovePicture, RoutineAction>;

}  // namespace quodra::ui
