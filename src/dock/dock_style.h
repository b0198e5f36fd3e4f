// DockStyle: every size, colour, label and switch the docking renderer and the layout
// rules read. The renderer lays a dock out with a style only while it passes
// dock_style_valid, so that no size read from settings can make the layout divide by
// zero or grow without bound.
#pragma once

#include <cstdint>
#include <string>

#include "dock/column_side.h"

namespace quodra::dock {

/// A colour with premultiplied alpha.
struct DockColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const DockColor&, const DockColor&) = default;
};

/// Every byte, alpha included, scaled and rounded.
DockColor scale_color(DockColor c, float factor);

enum class FontFamily : std::uint8_t { Proportional, Monospace };
struct DockFont {
  FontFamily family = FontFamily::Proportional;
  float size = 12.0f;
};

struct DockStroke {
  float width = 1.0f;
  DockColor color;
  friend bool operator==(const DockStroke&, const DockStroke&) = default;
};

/// The colours of the current theme the style is made from; the drawing code that reads
/// them fixes their roles.
struct DockThemeColors {
  DockColor base;
  DockColor native_window_fill;
  DockColor further[5];
  DockStroke strokes[2];
  DockColor window_fill;     ///< behind a floating window drawn inside the main window
  DockStroke window_stroke;  ///< that window's border, drawn outside it
};

struct DockLabels {
  std::string float_panel = "Float Panel";
  std::string close_panel = "Close Panel";
  std::string move_panel_to_group = "Move Panel to Group";
  std::string panels = "Panels";
  std::string resize_panels = "Resize panels";
  std::string resize_panel_window = "Resize panel window";
  std::string move_tab_group = "Move tab group";
  std::string close_tab_group = "Close Tab Group";
  std::string minimize = "Minimize";
  std::string expand = "Expand";
  std::string float_tab_group = "Float Tab Group";
  std::string move_group_to = "Move Group To";
  std::string auto_collapse_iconic = "Auto-Collapse Iconic Panels";
  std::string move_panel_column = "Move panel column";
  std::string collapse_to_icons = "Collapse to Icons";
  std::string expand_panels = "Expand Panels";
  std::string collapse_column_to_icons = "Collapse column to icons";
  std::string expand_column = "Expand column";
  std::string move_panel_window = "Move panel window";
  std::string close_panel_window = "Close panel window";
  std::string close_other_panels = "Close Other Panels in Group";
  std::string maximize_frame = "Maximize Frame";
  std::string restore_frame_size = "Restore Frame Size";
  std::string undock_hint = "Hold {key} to undock";  ///< {key}: the modifier's name
};

struct DockStyle {
  DockFont font;
  float tab_bar_height = 26.0f;
  float separator_thickness = 4.0f;
  float min_panel_extent = 40.0f;
  float tab_header_reserve = 40.0f;
  float min_tab_width = 54.0f;
  float column_bar_height = 14.0f;
  float drop_fraction = 1.0f / 3.0f;
  float iconic_min_width = 36.0f;
  float iconic_max_width = 240.0f;
  /// Drawing metrics 1 to 8: floating-group strip, group header, strip thickness of
  /// drop previews (never 0), group body, two of dock columns, icon column, icon width.
  float metrics[8] = {14.0f, 28.0f, 4.0f, 28.0f, 28.0f, 28.0f, 20.0f, 96.0f};
  DockStroke strokes[2];

  /// Switches 1 to 4: the allowed drop sides left, right, top and bottom.
  bool drop_sides[4] = {true, true, true, true};
  /// The window-edge bands offered, left, right, top and bottom (left and right are
  /// never offered, whatever these say).
  bool edge_sides[4] = {true, true, true, true};
  bool fixed_drop_bands = false;
  bool switch5 = true;  ///< while on, the fraction-mode target search allows no side
  ColumnSide left_column_side = ColumnSide::Start;
  bool offer_close_others = false;
  bool offer_maximize_frame = false;
  bool show_undock_hint = false;
  bool switch6 = false;
  bool switch7 = true;
  bool switch8 = true;
  bool switch9 = true;
  bool switch10 = true;
  bool tab_wheel = false;
  bool switch11 = false;
  /// The bar of a floating window, inside the main window or in one of its own, has a
  /// close button (when nothing is locked and every panel may close).
  bool floating_close_button = true;

  DockColor base;
  DockColor native_window_fill;
  DockColor further[5];
  DockColor blocked_overlay;  ///< the base colour scaled by 0.6
  DockColor window_fill;
  DockStroke window_stroke;
  /// Around the tab header holding the keyboard focus: the accent, 1 point wide. A width
  /// that is not a positive number draws none.
  DockStroke focus_outline;

  DockLabels labels;
};

/// Sides mirrored: the start side's columns stand at the right, and the bars of
/// floating windows have their close button at their left end.
inline bool mirrored_sides(const DockStyle& s) { return s.left_column_side == ColumnSide::End; }

DockStyle default_dock_style(const DockThemeColors& theme);
bool dock_style_valid(const DockStyle& s);

}  // namespace quodra::dock
