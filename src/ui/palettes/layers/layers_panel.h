// The docked Layers panel: the layer tools, the current layer with its drop-down, the
// layer-state field and, on demand, every layer with its on, freeze and lock toggles.
// It lists the drawing afresh every frame, so a change made anywhere shows at once, and
// changes the drawing only through the layer commands.
#pragma once

#include <string>

#include "dock/screen_rect.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// What the panel keeps between frames: the refusal of the last command it ran, shown
/// under its fields until a later command of the panel succeeds.
struct LayersPanelState {
  std::string refusal;
};

/// One frame of the panel in `region` (screen points). Clicks are collected while the
/// rows are drawn and run afterwards, at most one new current layer and then one toggle.
void show_layers_panel(AppState& app, UiState& ui, LayersPanelState& state, const dock::ScreenRect& region);

}  // namespace quodra::ui
