// The Named Viewports window: the tiled-viewport configurations saved in the drawing,
// listed by name beside a small picture of the chosen one's tiles; Restore tiles model
// space again (or places the tiles in a paper layout through MVIEW) and Delete removes
// one, both through the catalog's `vports.named`.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json_value.h"
#include "doc/view_records.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// The configuration to select: the remembered one while it still exists, else the one
/// matching the live tiling, else the first; none for an empty list.
std::optional<std::string> named_viewports_selection(std::span<const doc::ViewportConfig> saved,
                                                     const std::optional<std::string>& remembered,
                                                     const std::optional<std::string>& current);

/// A tile's outline in a preview area (y down on screen): left, top, right, bottom.
struct PreviewRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};
/// The outlines of the tiles whose corners are all finite, clamped to the area.
std::vector<PreviewRect> vports_preview_rects(std::span<const doc::VportTile> tiles, float left, float top, float width,
                                              float height);

/// A command the dialog asks its caller to run this frame.
struct NamedViewportsRequest {
  std::string command;
  base::JsonValue params;
};
/// Nothing, or the command request of this frame.
using NamedViewportsDialogResult = std::optional<NamedViewportsRequest>;

/// The window's content without a drawing.
void named_viewports_no_drawing();
/// The window's content: the current name (model space) or the layout note, the saved
/// configurations with the selected one's preview, and Restore, Delete and Close. A pick
/// changes `selected`; Delete puts its request into `result`.
void named_viewports_content(AppState& app, bool model_space, const std::optional<std::string>& current,
                             std::span<const doc::ViewportConfig> saved, std::optional<std::string>& selected,
                             bool& restore, NamedViewportsDialogResult& result, bool& close);

/// One frame of the dialog while `keep_open` is set. Restore in model space and Delete
/// come back as the request to run; on a paper layout Restore starts MVIEW itself.
NamedViewportsDialogResult show_named_viewports_dialog(AppState& app, bool& keep_open);

/// The dialog "namedvports" as the dialog host shows it: one frame, then its request run.
void run_named_viewports_dialog(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
