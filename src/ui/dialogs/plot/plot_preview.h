// The Plot Preview window: the sheet as the plot writes it, rendered once per request
// by the engine (the `preview` command, or `plot` with the Plot dialog's settings) and
// shown fitted to its region; "Print..." goes on to plot.
#pragma once

#include <array>
#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quodra::ui {

struct AppState;
struct UiState;

/// A sheet rendered by the engine, as a texture (to be released with
/// gpu::release_texture) and its size in pixels.
struct SheetPicture {
  unsigned texture = 0;
  float width = 0, height = 0;
};
/// The picture that a `plot` call with PNG output, or a `preview` call, answered with;
/// or why there is none.
std::expected<SheetPicture, std::string> sheet_picture(const nlohmann::json& result);

/// PREVIEW was asked for: the window renders again. Over the open window (`window_open`)
/// a preview of the Plot dialog's plot renders that plot again and still hands back to
/// the dialog; otherwise the window shows the current sheet, and a plot request left by
/// a preview that another dialog took the place of is dropped.
void note_preview_request(bool window_open);

/// The Plot dialog's preview: the window renders `plot` with these arguments and, when it
/// closes, hands back to the Plot dialog.
void preview_from_plot(UiState& ui, const nlohmann::json& plot_args, std::string caption);

/// Whether the preview asked the Plot dialog to plot at once; reading clears it.
bool take_plot_now();

/// The "preview" dialog.
void show_plot_preview(AppState& app, UiState& ui, bool& keep_open);

/// The picture's rectangle (left, top, right, bottom), centred in a region of `region_w`
/// by `region_h` points whose top left is at the origin: fitted, never enlarged.
std::array<float, 4> preview_image_rect(float region_w, float region_h, float image_w, float image_h);

}  // namespace quodra::ui
