// What the Layer Properties Manager knows apart from drawing: the state it keeps between
// frames, the commands a frame queues, the frame's view of the drawing (rows sorted and
// filtered, used layers, the active viewport) and the small rules its cells follow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/json_value.h"
#include "doc/layer.h"
#include "doc/linetype.h"
#include "doc/properties.h"
#include "ui/shell/page_command.h"

namespace quodra::doc {
struct Drawing;
}
namespace quodra::engine {
struct DocumentSlot;
}

namespace quodra::ui {

using PendingCommands = std::vector<PendingCommand>;

/// The last command of the manager that the engine refused, and where it was asked for.
struct LayerRefusal {
  std::string layer;
  std::string field;
  std::string message;
};

/// The manager's memory between frames (kept while the program runs, also across
/// closing and reopening the window). Layer names in it compare ignoring ASCII case.
struct LayerManagerState {
  std::string filter_text;
  std::string new_state_name;
  std::optional<std::string> selected_layer;
  std::optional<std::pair<std::string, std::string>> rename;            ///< (layer, text being edited)
  std::optional<std::pair<std::string, std::string>> description_edit;  ///< (layer, text being edited)
  /// A rename finished by a press elsewhere in the grid: it waits for the frame the button
  /// is let go, when the click acts too, and is queued there at the end of its row.
  std::optional<PendingCommand> held_rename;
  std::optional<std::string> selected_state;
  bool sort_descending = false;
  bool used_only = false;
  std::optional<LayerRefusal> refusal;
};

/// The floating viewport the user works through, with what the grid shows of it.
struct ActiveViewportView {
  std::uint64_t handle = 0;
  std::vector<std::string> frozen_layers;
  std::vector<std::pair<std::string, doc::Color>> layer_colors;
};

/// Everything one frame of the manager shows, read from the drawing and dropped after it.
struct LayerManagerView {
  std::string current_layer;
  std::unordered_set<std::string> used_layers;  ///< ASCII-lower-cased names
  std::optional<ActiveViewportView> viewport;
  std::vector<doc::Linetype> linetypes;
  std::vector<std::string> library_linetypes;  ///< built-in names the drawing lacks
  std::vector<std::string> state_names;
  std::optional<std::vector<std::string>> plot_style_names;  ///< only under named plot styles
  std::vector<doc::Layer> rows;  ///< sorted and filtered
  std::size_t total = 0;         ///< layers before filtering
};

/// Entities visited at most to find the used layers; layers used only beyond show empty.
inline constexpr std::uint64_t kUsedLayerScanLimit = 5'000'000;

/// ASCII-lower-cased layer names of model space, the layouts and the block definitions,
/// in that order, visiting at most `limit` entities.
std::unordered_set<std::string> scan_used_layers(const doc::Drawing& d, std::uint64_t limit = kUsedLayerScanLimit);

/// The layers ordered by their full Unicode lower-case names (stable, byte order, a
/// prefix first), reversed when `descending`.
void sort_layer_rows(std::vector<doc::Layer>& rows, bool descending);


/// Whether a layer is listed: used (when only used ones are), and its lower-cased name
/// matched by the lower-cased filter.
bool layer_row_listed(const doc::Layer& layer, const LayerManagerState& state,
                      const std::unordered_set<std::string>& used);

/// The frame's view of the document's drawing.
LayerManagerView build_layer_manager_view(const engine::DocumentSlot& slot, const LayerManagerState& state);

/// "Layer1", "Layer2", ...: the first that names no layer (ASCII case ignored).
std::string next_new_layer_name(std::span<const doc::Layer> layers);

/// The grid's column captions, with the viewport columns only while one is active.
std::vector<const char*> layer_column_labels(bool viewport);

/// The Name column: the widest name plus 8, within 150 to 420 points.
float name_column_width(float widest_name);
/// The Linetype column: the widest linetype name plus 44, within 130 to 300 points.
float linetype_column_width(float widest_linetype);

/// The colour number a colour-dependent plot style is named by: the index of an index
/// colour, the nearest index of a true colour, 7 for ByLayer and ByBlock.
std::uint8_t plot_style_color_number(const doc::Color& c);

/// The width of a lineweight's sample line: millimetres × 3 within 1 to 7 points, 1 for
/// ByLayer, ByBlock and Default.
float lineweight_stroke_width(const doc::Lineweight& lw);

/// Upper-case hexadecimal without leading zeros ("1A2").
std::string handle_hex(std::uint64_t handle);

/// The override colour of a layer in the viewport (names compared ignoring ASCII case).
std::optional<doc::Color> viewport_color_override(const ActiveViewportView& vp, std::string_view layer);
bool frozen_in_viewport(const ActiveViewportView& vp, std::string_view layer);

/// The command of a finished rename: none for an empty or blank text or the same name;
/// otherwise `layer.set` {"name", "newName": trimmed}.
std::optional<PendingCommand> rename_command(const doc::Layer& layer, std::string_view text);
/// Whether double-clicking the name starts a rename (not for "0" and "Defpoints").
bool renamable_by_double_click(std::string_view name);

/// `layer.set` {"name", key: value} for the cell `key`.
PendingCommand layer_set(std::string_view layer, std::string_view key, base::JsonValue value);

/// "Layers displayed: {shown} of {total}.   Current layer: {layer}", translated.
std::string layer_status_text(std::size_t shown, std::size_t total, std::string_view current);

/// ASCII case ignored, as layer names compare.
bool same_layer_name(std::string_view a, std::string_view b);

}  // namespace quodra::ui
