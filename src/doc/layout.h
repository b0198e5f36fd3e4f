// Page setups (plot settings) and paper-space layouts, with the built-in plot devices.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "doc/entity_store.h"

namespace quodra::doc {

struct PlotSettings {
  std::string device = "None";
  std::string paper = "ANSI A (8.50 x 11.00 Inches)";
  double width_mm = 215.9;
  double height_mm = 279.4;
  std::array<double, 4> margins_mm{6.35, 6.35, 6.35, 6.35};  // left, bottom, right, top
  bool landscape = true;
  std::string plot_area = "layout";  // "layout", "extents", "display", "window", "limits"
  std::array<double, 4> plot_window{0, 0, 0, 0};
  bool scale_to_fit = false;
  double scale = 1.0;
  std::string plot_style_table;  // empty: none
  bool center = false;
  bool lineweights = true;
  bool show_plot_styles = false;
  bool plot_transparency = false;
  bool plot_with_plot_styles = true;
  bool scale_lineweights = false;
  std::array<double, 2> plot_offset_mm{0, 0};
  bool paper_mm = false;
  friend bool operator==(const PlotSettings&, const PlotSettings&) = default;
};

/// The saved paper-space view of a layout.
struct PaperView {
  double center_x = 0.0;
  double center_y = 0.0;
  double height = 0.0;
  friend bool operator==(const PaperView&, const PaperView&) = default;
};

struct DrawingLayout {
  std::optional<PaperView> paper_view;
  std::string name;
  PlotSettings plot_settings;
  EntityStore entities;
  std::string page_setup_name;
  std::int32_t tab_order = 0;
};

/// The page setup of a new paper layout.
inline PlotSettings default_plot_settings() { return PlotSettings{}; }
/// The page setup of model space: extents, scaled to fit, centred; ISO A4 when metric.
PlotSettings default_model_plot_settings(bool metric);
/// A layout with the default page setup and an empty paper space.
DrawingLayout new_layout(std::string name, std::int32_t tab_order);

/// A built-in device's alias and canonical names, when the trimmed name is one of the
/// six (ASCII case ignored).
std::optional<std::pair<std::string_view, std::string_view>> builtin_plot_device(std::string_view name);
/// The canonical name of a built-in device, else the name unchanged.
std::string canonical_plot_device_name(std::string_view name);
/// True when both names denote one device (built-in names unified, trimmed, ASCII case).
bool same_plot_device(std::string_view a, std::string_view b);

}  // namespace quodra::doc
