// The one-byte result codes of the dock model: every change, check and placement answers
// one of these instead of failing hard, and a refused change leaves the model as it was.
#pragma once

#include <cstdint>
#include <string_view>

namespace quodra::dock {

enum class DockError : std::uint8_t {
  LimitExceeded = 0,  ///< a path, size or depth limit
  PanelTwice = 1,     ///< a panel occurs twice, or the panel to reopen is already there
  NotFound = 2,       ///< the panel or the place its location names is gone, or nothing to move
  Missing = 3,        ///< the anchor, tree or node named is missing or of the wrong kind
  ActiveIndex = 4,    ///< an active index out of range
  BadValue = 5,       ///< a number or rectangle out of range, or an empty container
  WrongKind = 6,      ///< the change does not fit the panel's container or the layout
  NotAllowed = 7,     ///< the panel does not allow the operation
  NewerVersion = 8,   ///< saved by a newer version
  None = 255,         ///< success, a sound model
};

constexpr std::uint8_t code_of(DockError e) { return static_cast<std::uint8_t>(e); }

/// The text shown for a code; empty for `None`.
constexpr std::string_view dock_error_message(DockError e) {
  switch (e) {
    case DockError::LimitExceeded: return "docking layout exceeds its size or depth limit";
    case DockError::PanelTwice: return "panel occurs in more than one docking location";
    case DockError::NotFound: return "source panel is not present in the docking layout";
    case DockError::Missing: return "docking destination is no longer present";
    case DockError::ActiveIndex: return "active docking tab is out of bounds";
    case DockError::BadValue: return "docking geometry is not finite and bounded";
    case DockError::WrongKind: return "docking destination does not support this placement";
    case DockError::NotAllowed: return "this panel does not allow the requested docking operation";
    case DockError::NewerVersion: return "docking data was saved by a newer version";
    case DockError::None: return "";
  }
  return "";
}

}  // namespace quodra::dock
