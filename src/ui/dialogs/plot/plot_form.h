// What the Plot dialog and the Page Setup Manager compute without drawing anything: the
// dialog's working copy of a page setup, how one edit of the settings form lands in it,
// the arguments of the `plot` and `pagesetup` commands built from it, the preview's
// resolution and caption, and the line a finished plot leaves in the history.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "doc/layout.h"
#include "doc/plotter_config.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

/// The Plot dialog's working copy, kept between frames until the next PLOT request.
struct PlotDialogState {
  std::string target = "Model";  ///< "Model" or a paper layout's name
  doc::PlotSettings settings;
  std::array<double, 4> window{0, 0, 12, 9};  ///< first corner x, y, opposite corner x, y
  std::array<double, 2> model_offset{0, 0};   ///< mm
  bool model_center = false;
  bool plot_with_plot_styles = true;
  bool scale_lineweights = false;
  std::uint32_t generation = 0;
};

/// One edit of the settings form: a key and its JSON value.
struct PlotFormChange {
  std::string key;
  base::JsonValue value;
};

/// "Layout", "Limits", "Window", "Extents", "Display" (translated) for the lower-case
/// names; any other text unchanged.
std::string plot_area_label(std::string_view area);

/// The page setup a plot of `space` starts from: a layout's own (plot area "layout"), or
/// model space's with a plot area that model space can plot ("extents" otherwise).
doc::PlotSettings plot_settings_for_space(const doc::Drawing& drawing, std::string_view space);

/// "Model", then the paper layouts in tab order.
std::vector<std::string> plot_target_list(const doc::Drawing& drawing);

/// A fresh working copy for `target`: its page setup, the extents of model space as the
/// window (0, 0 to 12, 9 when empty) and model space's centre flag and offset.
PlotDialogState fresh_plot_state(const doc::Drawing& drawing, std::string target, std::uint32_t generation);

/// Another target: its page setup replaces the settings; window and offsets stay.
void retarget_plot_state(PlotDialogState& state, const doc::Drawing& drawing, std::string target);

/// A page setup that names no device starts on the built-in PDF device when it is
/// listed, with its paper when the device has it: a plot then keeps to the device's
/// printable area, where a sheet of no device is drawn to its very edges.
void start_on_pdf_device(PlotDialogState& state, std::span<const doc::PlotterConfig> devices);

/// The device of that name among `devices` (built-in names unified, ASCII case ignored).
const doc::PlotterConfig* device_named(std::span<const doc::PlotterConfig> devices, std::string_view name);
/// The output kind plotting to `name` gives: PDF for a device that is not listed.
doc::PlotOutput device_output(std::span<const doc::PlotterConfig> devices, std::string_view name);

/// Applies one form edit to the working copy. A device or paper is read as the plot
/// command reads it: a device change takes the device's orientation and its default
/// paper when the current one is not among its papers; a paper the device does not
/// offer is still taken when it names a standard size. Returns the table to edit for
/// "editPlotStyleTable" (empty text when its value is no text).
std::optional<std::string> apply_plot_form_change(PlotDialogState& state, const PlotFormChange& change);

/// The `pagesetup` arguments that store the working copy in the target layout.
nlohmann::json apply_to_layout_params(const PlotDialogState& state);

enum class PlotMode { Plot, Preview };
/// The `plot` arguments for the working copy: a preview renders a PNG of the sheet at
/// `resolution` dots per inch; a plot goes to the chosen device.
nlohmann::json plot_command_params(const PlotDialogState& state, PlotMode mode, double resolution,
                                   std::span<const doc::PlotterConfig> devices);

/// The preview's picture region in points: a sheet rendered to fit it shows at zoom 1
/// pixel for pixel.
inline constexpr float kPreviewRegionW = 760, kPreviewRegionH = 540;
/// The resolution that gives the sheet's long side about 1600 pixels, within 50
/// to 300 dpi; zooming in renders it again in more detail.
double preview_resolution(const doc::PlotSettings& settings);
/// "target · paper", with " · landscape" for a landscape sheet.
std::string preview_caption(std::string_view target, const doc::PlotSettings& settings);

/// The history line of a finished plot, from the command's result.
std::string plotted_line(std::string_view target, const nlohmann::json& result);

/// The sheet's width and height in millimetres as it lies (swapped when landscape).
std::array<double, 2> sheet_size_mm(const doc::PlotSettings& settings);

}  // namespace quodra::ui
