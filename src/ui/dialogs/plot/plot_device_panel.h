// The rows both the Plot dialog and the Page Setup Manager show for a page setup:
// device, paper, orientation, plot area, fit and scale, offsets, the lineweight,
// transparency and plot style switches and the plot style table. The panel changes
// nothing itself: it reports the one edit of the frame for its host to apply, except
// the Plot dialog's offsets, which it edits in place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/layout.h"
#include "doc/plotter_config.h"
#include "ui/dialogs/plot/plot_form.h"

namespace quodra::ui {

struct AppState;

struct PlotPanelOptions {
  std::vector<std::string> plot_areas;
  bool plot_with_plot_styles = true;
  bool scale_lineweights = false;
  bool show_scale = true;
  bool show_center = false;
  bool show_display_plot_styles = false;
};

/// Whether the device can move the plot by an offset (SVG output cannot); a host without
/// an offset passes no binding at all.
enum class OffsetMode : std::uint8_t { Unsupported, Supported };

/// The plot offset of a model-space plot, edited in place.
struct PlotOffsetBinding {
  bool* center = nullptr;
  std::array<double, 2>* offset_mm = nullptr;
  OffsetMode mode = OffsetMode::Supported;
};

/// What the lists offer: the drawing's plot style tables and the plot devices.
struct PlotPanelSources {
  std::span<const std::string> plot_style_tables;
  std::span<const doc::PlotterConfig> devices;
};

/// The 25 standard paper names, offered when the device is none of the listed ones.
std::vector<std::string> standard_paper_names();

/// The paper names the paper list offers for the settings' device.
std::vector<std::string> paper_choices(const doc::PlotSettings& settings, std::span<const doc::PlotterConfig> devices);

/// Whether the name is a table (neither blank nor "none" in any letter case): the panel
/// then shows it as it stands and enables "Edit..."; otherwise it shows None.
bool plot_style_table_chosen(std::string_view name);

/// Draws the panel's rows into the settings grid its host has open, with the ids of its
/// controls made from `panel_id`; the edit of this frame, when there is one, is written
/// to `change` (a later control replaces an earlier one).
void plot_device_panel(AppState& app, std::string_view panel_id, const doc::PlotSettings& settings,
                       const PlotPanelOptions& options, const PlotPanelSources& sources,
                       const std::optional<PlotOffsetBinding>& offsets, std::optional<PlotFormChange>& change);

/// The two-column settings grid (label and control) under `id`, 10 points between the
/// columns and 6 between the rows, with `rows` drawn into it.
void plot_settings_grid(std::string_view id, const std::function<void()>& rows);

/// Starts a row of the settings grid: `label` translated in the label column (nothing
/// when it is empty), the cursor in the control column.
void plot_grid_row(const char* label);

/// One corner of a plot window (x1, y1, x2, y2 in drawing units) as a row of the
/// settings grid: its caption, then the X and Y fields of values `first` and `first + 1`
/// ("##plot_window{i}"; 0 is the first corner, 2 the opposite one). A committed finite
/// number replaces the value and the row answers true; any other text leaves the window
/// as it was.
bool plot_window_corner_row(AppState& app, std::array<double, 4>& window, int first);

}  // namespace quodra::ui
