// One row of the layer grid: the cells of one layer from Status to Description, with
// the in-place edits of the manager. A row changes the drawing only by queueing commands;
// selection and the edits in progress go into the manager's state.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/layer.h"
#include "doc/linetype.h"
#include "ui/managers/layers/layer_manager_model.h"

namespace quodra::ui {

struct AppState;

/// What a row is lent for one call; everything is borrowed.
struct LayerRowContext {
  AppState& app;
  const doc::Layer& layer;
  std::string_view current_layer;
  const std::unordered_set<std::string>& used_layers;
  std::span<const doc::Linetype> linetypes;
  std::span<const std::string> library_linetypes;
  LayerManagerState& state;
  PendingCommands& pending;
  const ActiveViewportView* viewport = nullptr;
  const std::vector<std::string>* plot_style_names = nullptr;
  float name_width = 150;
  float linetype_width = 130;
};

/// Queues a held rename (see `LayerManagerState::held_rename`) once no pointer button is
/// down: only that of `row` when a row is named, any left over when none is.
void queue_held_rename(LayerManagerState& state, PendingCommands& pending, std::optional<std::string_view> row);

/// Draws the row's cells into the current row of the grid's table, one column each.
void layer_grid_row(const LayerRowContext& row);

}  // namespace quodra::ui
