// The requests the pieces of the assistant panel queue while it draws. They share one
// list, which the panel carries out after drawing in the order it was filled: a piece
// drawn earlier acts first, whatever kind of request it queued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace quodra::ui {

namespace panel_action {
struct Send {};
struct Stop {};
struct KeepChanges {};
struct UndoChanges {};
struct ZoomToChanges {};
struct NewChat {};
struct TurnOnFullUndo {};
struct TurnOn {};
struct NotNow {};
/// Stops a running turn as Stop does, then turns the assistant off.
struct SwitchOff {};
/// The tier as its stored byte (AssistantTier).
struct SetTier {
  std::uint8_t tier;
};
/// Clamped to the steps a turn may take when carried out.
struct SetStepLimit {
  std::uint32_t steps;
};
/// Moves the pictures the picture sources handed over into the pending pictures.
struct TakeDeliveredPictures {};
/// Attaches a picture of the current drawing's view, within the pictures' limits.
struct AddDrawingPicture {};
/// The pending picture with that key; a picture's place in the list may have moved by
/// the time the request is carried out.
struct RemovePicture {
  std::uint64_t key;
};
/// The Account page of Options.
struct OpenAccountOptions {};
/// Steps are numbered by their place in the current drawing's chat.
struct KeepStepAsRoutine {
  std::size_t step;
};
struct KeepStepAsNamedRoutine {
  std::size_t step;
  std::string name;
};
struct CancelRoutineName {
  std::size_t step;
};
}  // namespace panel_action

/// The kinds in a fixed numbering: the variant's index is the kind's number.
using AssistantPanelAction =
    std::variant<panel_action::Send, panel_action::Stop, panel_action::KeepChanges, panel_action::UndoChanges,
                 panel_action::ZoomToChanges, panel_action::NewChat, panel_action::TurnOnFullUndo,
                 panel_action::TurnOn, panel_action::NotNow, panel_action::SwitchOff, panel_action::SetTier,
                 panel_action::SetStepLimit, panel_action::TakeDeliveredPictures, panel_action::AddDrawingPicture,
                 panel_action::RemovePicture, panel_action::OpenAccountOptions, panel_action::KeepStepAsRoutine,
                 panel_action::KeepStepAsNamedRoutine, panel_action::CancelRoutineName>;
static_assert(std::variant_size_v<AssistantPanelAction> == 19);

}  // namespace quodra::ui
