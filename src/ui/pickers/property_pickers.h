// The lists that managers, palettes and editors open to pick one property value: linetypes
// to load, a layer, a saved layer state, a layer's lineweight or plot style, and a plot
// style's linetype or lineweight. Each list is drawn once a frame inside its host's
// menu, combo box or pop-up; none changes the drawing: what is chosen goes back to the
// host (a value, a pending command, a command list) and the host runs it after drawing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.h"
#include "ui/look/theme.h"
#include "ui/shell/page_command.h"
#include "ui/menus/menu_actions.h"

namespace quodra::doc {
struct Layer;
}

namespace quodra::ui {


/// A width as the lists show it, not translated: "0.25 mm".
std::string lineweight_mm_label(std::uint16_t hundredths);

/// A file chooser: the chosen path, or nothing when cancelled.
using FileChooser = std::function<std::optional<std::string>()>;

/// "All" (or the notice that every library linetype is loaded), one entry per
/// library linetype not loaded yet, and "From File..." when `chooser` is given. A choice
/// leaves a `linetype` load command in `slot`, replacing what was there; a cancelled
/// file choice leaves the slot as it was.
void linetype_load_menu(const std::vector<std::string>& not_loaded, PageCommandSlot& slot, const FileChooser* chooser);

/// One button per layer: a choice leaves {"handles": the selection, "layer": name} in
/// `pending` for `properties.set`, and closes the menu.
void palette_layer_menu(const std::vector<std::string>& layers, const std::vector<std::string>& handles,
                        std::optional<base::JsonValue>& pending);

/// "Default" and the standard widths, each with a sample line; a choice appends
/// `layer.set` on the layer's lineweight (also when it is the current one) and closes
/// the drop-down.
void layer_lineweight_list(const doc::Layer& layer, Rgba text_colour, Rgba accent, MenuActions& commands);

/// The offered plot style names; choosing another than the layer's appends `layer.set`
/// on its plot style; any choice closes the drop-down.
void layer_plot_style_list(const doc::Layer& layer, const std::vector<std::string>& plot_styles,
                           MenuActions& commands);

/// A plot style field being edited over one or more styles.
struct PlotStyleFieldValue {
  enum class State { NotSet, Set, Varies } state = State::NotSet;
  std::string linetype;       // when set, for the linetype field
  std::uint16_t lineweight{};  // when set, for the lineweight field, in hundredths
};
/// Turns a field name and its new value (null: use the object's own) into the editor's
/// change parameters.
using PlotStyleFieldEdit = std::function<base::JsonValue(std::string_view field, const base::JsonValue& value)>;

/// `use_object_label` (already translated), then the offered linetype names less ByLayer
/// and ByBlock, in their order; a choice that changes the value leaves the edit of field
/// "linetype" in `pending`.
void plot_style_linetype_list(std::string_view use_object_label, const std::vector<std::string>& linetypes,
                              const PlotStyleFieldValue& value, const PlotStyleFieldEdit& field_edit,
                              std::optional<base::JsonValue>& pending);
/// `use_object_label`, then the standard widths; a choice that changes the value leaves
/// the edit of field "lineweight" (millimetres) in `pending`.
void plot_style_lineweight_list(std::string_view use_object_label, const PlotStyleFieldValue& value,
                                const PlotStyleFieldEdit& field_edit, std::optional<base::JsonValue>& pending);

}  // namespace quodra::ui
