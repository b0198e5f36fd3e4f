// The start page, shown where the drawings go while no drawing is open: the program's
// name and version, buttons to open a drawing, make a new one in either measurement
// system or open the sample drawing, and the recently opened files. Every button runs
// the command the menus and keys run for the same thing.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::ui {

struct AppState;

struct StartAction {
  std::string_view caption;
  std::string_view id;
  friend bool operator==(const StartAction&, const StartAction&) = default;
};

/// The buttons from the top: "Open...", "New", a new drawing in the measurement system
/// that is not the default ("New (imperial)" when new drawings are metric), and "Open
/// sample drawing".
std::array<StartAction, 4> start_actions(bool metric_default);

/// The name a recent file is listed by: the last part of its path, trailing separators
/// left out; empty for the root and for a path ending in "..".
std::string recent_file_name(std::string_view path);

/// The width of the recent-file rows in an area from `x0` to `x1`: up to 640 points, what
/// is left right of the list's left edge with a 36-point margin, never below 0.
float recent_row_width(float x0, float x1);

/// Draws the page over the area (window points) and carries out the click of this
/// frame, if any.
void show_start_page(AppState& app, float x, float y, float width, float height, std::string_view version,
                     const std::vector<std::string>& recent_files);

/// Puts the page into the frame's slot; `recent_files` (most recent first) must outlive
/// the application object.
void install_start_page(AppState& app, std::string version, const std::vector<std::string>& recent_files);

}  // namespace quodra::ui
