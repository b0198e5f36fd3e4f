// The menus and lists a row of the layer grid opens: the layer's context menu, the
// linetype menu with its "Load..." submenu, the lineweight and plot style lists, and the
// colour popup. Each draws the body of an open popup and queues commands or hands a
// choice back; none changes the drawing.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "doc/linetype.h"
#include "doc/properties.h"
#include "ui/look/theme.h"
#include "ui/managers/layers/layer_manager_model.h"

namespace quodra::ui {

/// "Set Current", "Rename Layer" and "Delete Layer"; a choice closes the menu.
void layer_context_menu(std::string_view layer, LayerManagerState& state, PendingCommands& pending);

/// What the linetype menu of a row is lent for the frame.
struct LinetypeMenuInput {
  std::string_view layer;
  std::string_view current_linetype;
  std::span<const doc::Linetype> loaded;
  std::span<const std::string> library;  ///< built-in linetypes the drawing lacks
  Rgba heading, row, accent;
};
/// "Loaded linetypes", one row with a sample per loaded linetype (not ByLayer or
/// ByBlock), and a "Load..." submenu (`layer_linetype_load_list`) while there is a library
/// linetype to load.
void linetype_menu(const LinetypeMenuInput& in, PendingCommands& pending);

/// The largest height of the manager's value lists before they scroll.
inline constexpr float kValueListHeight = 320;

}  // namespace quodra::ui
