// The drop-down lists of panels outside the properties palette: the fields of the
// dimension-override grid (yes/no, fixed choices, colours, linetypes), the layer
// manager's linetype loading menu and the in-place text editor's colour menu. Each is
// drawn inside its open drop-down; a choice writes the list's result and closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.h"
#include "text/mtext_edit_doc.h"
#include "ui/shell/page_command.h"

namespace quodra::doc {
struct Rgb;
}

namespace quodra::ui {

struct PendingCommand;

/// A field of the dimension-override grid as it lends it to a list.
struct PickerField {
  struct Choice {
    std::string label;
    base::JsonValue value;
  };
  base::JsonValue value;        ///< the selection's common value
  bool varies = false;          ///< the selection holds several values ("*VARIES*")
  std::vector<Choice> choices;  ///< a field with a fixed choice list
};
/// What a field list chose this frame; none when nothing was chosen.
using FieldResult = std::optional<base::JsonValue>;

void field_yes_no_list(FieldResult& result);
/// The field's choices; labels through the translation when `translate_labels`.
void field_choice_list(const PickerField& field, bool translate_labels, FieldResult& result);
/// ByBlock, ByLayer and the seven standard colours, chosen as their colour numbers; the
/// field's own value chosen again (named as the entry, the selection not mixed) writes
/// nothing.
void field_color_list(const PickerField& field, FieldResult& result);
/// "ByBlock", then the given names less ByBlock and ByLayer in any case.
void field_linetype_list(std::span<const std::string> linetypes, FieldResult& result);

/// One button per library linetype; a click queues loading it and giving it to `layer`,
/// and closes the menu.
void library_linetype_list(std::span<const std::string> library, std::vector<PendingCommand>& queue,
                           std::string_view layer);
/// The body of the "Load..." submenu of a layer's linetype cell in the layer manager: a
/// scroll area at most 300 points high with one button per library linetype, which loads
/// it and gives it to the layer; then "Load all", which loads them all. Either closes the
/// menu; the commands go to the manager's queue, marked for the layer's linetype cell.
void layer_linetype_load_list(std::span<const std::string> library, std::string_view layer,
                              std::vector<PendingCommand>& queue);

/// What the text editor lends its colour menu for a frame.
struct EditorColorState {
  text::CharColor current;                ///< of the first selected character, else of what is typed next
  std::optional<text::CharColor> chosen;  ///< the colour chosen in this frame, for the editor to set
  bool changed = false;                   ///< a choice that closed the menu and hands the keyboard back
};

/// The colour the colour-edit swatch starts from: white for ByLayer, the palette's entry
/// of a colour number, a true colour itself.
doc::Rgb editor_color_rgb(const text::CharColor& colour);

/// "ByLayer" and the seven standard colours as swatches, each of which closes the menu,
/// and a colour-edit swatch whose changes apply at once while the menu stays open.
/// The swatches of the colours 1 to 7; a click chooses that index colour, marks the
/// change and closes the drop-down.
void aci_swatch_row(EditorColorState& state);
void mtext_color_list(EditorColorState& state);

}  // namespace quodra::ui
