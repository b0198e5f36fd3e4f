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
#include <variant>
#include <vector>

#include "base/json_value.h"
#include "ui/managers/page_command.h"

namespace quodra::ui {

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

/// The layer manager's "Load..." submenu of a layer's linetype cell: a library linetype
/// loads and becomes the layer's; "Load all" loads them all.
void layer_linetype_load_list(std::span<const std::string> library, std::string_view layer,
                              std::vector<PageCommand>& queue);

/// A colour of the text editor: ByLayer, a colour number, or red, green and blue.
struct EditorTextColor {
  struct ByLayer {
    friend bool operator==(const ByLayer&, const ByLayer&) = default;
  };
  struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
  };
  std::variant<ByLayer, std::uint16_t, Rgb> v;
  friend bool operator==(const EditorTextColor&, const EditorTextColor&) = default;
};

/// What the text editor lends its colour menu.
struct EditorColorState {
  std::vector<EditorTextColor> characters;  ///< a colour per character
  std::size_t anchor = 0, cursor = 0;       ///< the selection's ends
  EditorTextColor typing;                   ///< what characters typed next get
  bool changed = false;                     ///< the toolbar's flag for the editor
};

/// The colour given to the selected characters (from the smaller end to the larger, cut
/// at the last character), or, with nothing selected, to those typed next.
void set_editor_text_color(EditorColorState& state, const EditorTextColor& colour);
/// The colour the colour-edit swatch starts from: white for ByLayer, the palette's entry
/// of a colour number (entry 7 above 255), a true colour itself.
EditorTextColor::Rgb editor_color_rgb(const EditorTextColor& colour);

/// "ByLayer", the seven standard colours as swatches, and a colour-edit swatch.
void mtext_color_list(EditorColorState& state);

}  // namespace quodra::ui
