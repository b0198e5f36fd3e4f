// The Named Viewports window: the tiled-viewport configurations saved in the drawing,
// listed by name beside a small picture of the chosen one's tiles; Restore tiles model
// space again (or places the tiles in a paper layout through MVIEW) and Delete removes
// one, both through the catalog's `vports.named`.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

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

/// One frame of the dialog "namedvports".
void show_named_viewports(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
