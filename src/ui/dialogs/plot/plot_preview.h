// The Plot Preview window: the sheet as the plot writes it, rendered once per request
// by the engine (the `preview` command, or `plot` with the Plot dialog's settings) and
// shown as a picture that pans and zooms; "Print..." goes on to plot.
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

/// PREVIEW was asked for: the window renders the current sheet again.
void note_preview_request();

/// The Plot dialog's preview: the window renders `plot` with these arguments and, when it
/// closes, hands back to the Plot dialog.
void preview_from_plot(UiState& ui, const nlohmann::json& plot_args, std::string caption);

/// Whether the preview asked the Plot dialog to plot at once; reading clears it.
bool take_plot_now();

/// The "preview" dialog.
void show_plot_preview(AppState& app, UiState& ui, bool& keep_open);

/// How the picture lies in its region: zoom 1 fits it (never enlarging), the pan moves
/// its centre off the region's centre, in points.
struct PreviewView {
  float zoom = 1;
  float pan_x = 0, pan_y = 0;
};
/// The picture's rectangle (left, top, right, bottom) in a region of `region_w` by
/// `region_h` points whose top left is at the origin.
std::array<float, 4> preview_image_rect(const PreviewView& view, float region_w, float region_h, float image_w,
                                        float image_h);
/// How many times the fitted resolution a picture shown at `magnification` region points
/// per picture pixel is rendered at: doubled while its pixels would show larger than 1.5
/// points, at most kMaxPreviewDetail times, never less than `detail`.
inline constexpr int kMaxPreviewDetail = 4;
int preview_detail(int detail, float magnification);
/// A wheel step at a point of the region: the zoom changes by a factor of 1.25 a notch,
/// within 1/4 to 64, and the point under the pointer stays where it is.
void zoom_preview_at(PreviewView& view, float notches, float x, float y, float region_w, float region_h);

}  // namespace quodra::ui
