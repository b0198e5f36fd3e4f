// The Plot dialog: plots model space or a layout through the `plot` command to a file
// device or a system printer, previews the sheet, stores its settings in a layout's
// page setup and picks a plot window on the canvas. It keeps its working copy of the
// settings between frames; each PLOT request starts again from the drawing.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "doc/plotter_config.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// PLOT or PRINT was asked for: the next frame of the dialog starts from the drawing.
void note_plot_request();

/// The devices the settings lists offer, read again at most every two seconds (the
/// printer listing asks the spooler), and the drawing's plot style tables.
struct PlotDeviceChoices {
  std::vector<std::string> plot_style_tables;
  std::span<const doc::PlotterConfig> devices;
};
PlotDeviceChoices plot_device_choices(const doc::Drawing& drawing, double now_ms);

/// "Drawing": the base of the proposed plot file name while the drawing has no file.
std::string default_plot_base_name();

/// The plot file name the dialog proposes for `target` ("Model" or a layout):
/// "<drawing file stem>-<target>.<extension>", "Drawing-Model.pdf" for a new drawing.
std::string plot_file_suggestion(const AppState& app, const std::string& target, const std::string& extension);

/// The "plot" dialog.
void show_plot_dialog(AppState& app, UiState& ui, bool& keep_open);

/// Once a frame: after PLOTWINDOW ended, brings the dialog back with the picked window.
void finish_plot_window_pick(AppState& app, UiState& ui);

struct SheetPicture;

/// Draws the sheet's outline and printable area in a 120-point square, with its size;
/// the sheet shows the picture of what plots on it, when there is one.
void paint_paper_sketch(double width_mm, double height_mm, const std::array<double, 4>& margins_mm,
                        const SheetPicture* picture = nullptr);

}  // namespace quodra::ui
