// The program's dock area: the interface record's dock workspace shown by the dock frame
// every frame, repaired first when it breaks the program's rules, and every gesture of
// the frame applied to the record through the one road of docking requests, all or
// nothing, so that the workspace file keeps what the user arranged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dock/workspace.h"
#include "ui/docking/dock_frame.h"
#include "ui/settings/ui_state.h"

namespace quodra::ui {

/// Draws a panel's body in the body's rectangle (screen points).
using PanelBody = std::function<void(const dock::ScreenRect& body)>;

/// The bodies of the panels that draw content of their own; an empty one shows the
/// panel's title.
struct PanelContents {
  PanelBody tool_sets;
  PanelBody layers;
  PanelBody external_references;
  PanelBody razivoduz;
  PanelBody properties;
  PanelBody assistant;
  /// While true, every body but the canvas's and the assistant's is shown disabled:
  /// a command in progress takes the drawing's input.
  std::function<bool()> busy;
};

/// What draws the panel's body: its entry of `contents` when set, else its title (the
/// canvas draws itself and gets nothing).
PanelBody panel_body(const PanelContents& contents, dock::Panel p);

/// What the glue keeps between frames: the frame's interaction and the record's workspace
/// as last read into the model, so that it is read again only when it changed.
struct DockGlue {
  DockFrameState frame;
  std::optional<Workspace> read_from;
  dock::Workspace workspace;
  PanelContents contents;
};

struct DockAreaFrame {
  std::optional<dock::ScreenRect> canvas;  ///< the document view's body, when shown
  std::vector<ShownPanel> tabs;
  std::vector<std::string> notices;  ///< for the user, in order
  bool layout_changed = false;       ///< a gesture changed the record's workspace
  std::vector<WindowDrop> dropped_files;  ///< onto the windows of floating groups
  std::vector<dock::DockEvent> events;      ///< the dock frame's notices
  std::optional<double> repaint_after;      ///< seconds until the dock wants another frame
};

/// A panel's title in English; its tab shows it in the interface language.
std::string_view panel_title(dock::Panel p);
/// The command icon that stands for a panel where the dock shows panels as icons; none
/// for the canvas.
std::optional<std::uint16_t> panel_icon(dock::Panel p);

/// The dock style of the program under the current toolkit colours.
dock::DockStyle program_dock_style();

/// One frame of the dock area in `area` (screen points). The dock takes no input while
/// `input_blocked` or a modal dialog is open. `reveal` is a panel just opened or
/// activated by a request: its floating window comes forward, its flyout opens.
DockAreaFrame show_dock_area(DockGlue& glue, UiState& state, const dock::ScreenRect& area, bool input_blocked,
                             std::optional<dock::Panel> reveal = std::nullopt);

}  // namespace quodra::ui
