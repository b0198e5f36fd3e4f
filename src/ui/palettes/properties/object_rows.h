// What the properties palette's object rows show for a selection and which arguments an
// edit in them writes: the geometry rows of the one selected object, the Misc rows of
// selected layout viewports, the Text and Misc rows of selected attribute definitions
// and the Custom rows of a dynamic block reference. Built fresh each frame from the
// drawing; no toolkit here, so that what a row shows and sends can be checked alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "doc/entity/entity.h"
#include "engine/units/typed_angle.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

/// Which of the palette's edit slots a row's edit goes to; the palette runs the object
/// and attribute slots as `properties.set`, the viewport slot as `viewport.set` and the
/// dynamic slot as `blocks.reference.set`.
enum class RowSlot : std::uint8_t { Object, Attribute, Viewport, Dynamic };

/// How a row's value is shown and edited.
enum class RowWidget : std::uint8_t {
  ReadOnly,  ///< the shown text with the hover text "Read-only"
  Number,    ///< a text field read as a number or distance when committed
  Text,      ///< a text field whose committed text is sent as typed
  Names,     ///< a drop-down of `names`; the chosen name is committed
  Patterns,  ///< a drop-down of the hatch pattern swatches; the picked name is committed
  YesNo,     ///< a drop-down of "Yes" and "No"; the chosen truth value is committed
  Toggle,    ///< a button showing "Yes" or "No" that commits the flipped `flag`
};

/// What a widget hands back when the user commits an edit.
using RowCommit = std::variant<double, std::string, bool>;

struct ObjectRow {
  std::string caption;  ///< English, translated when drawn; a dynamic property's own name is not
  bool translate_caption = true;
  std::string shown;         ///< the value text ("*VARIES*" where the objects differ)
  RowWidget widget = RowWidget::ReadOnly;
  /// Names the row's widget state within one selection ("sx", "radius", "attdef.tag"), so
  /// that an edit begun in one row never shows in another.
  std::string salt;
  std::vector<std::string> names;  ///< Names: the entries, in order, as committed
  bool translate_names = false;    ///< Names: entries are shown translated
  bool translate_shown = false;    ///< the shown text is translated when drawn
  bool flag = false;               ///< Toggle: the current state
  /// Number: only a positive finite value is committed; zero, a negative or a value that
  /// is not finite is reported as text that is no number, and nothing is sent.
  bool positive_only = false;
  /// The slot's new content for a committed value; none writes nothing (a choice equal to
  /// what the row shows, for the rows that compare).
  std::function<std::optional<base::JsonValue>(const RowCommit&)> edit;
};

struct RowSection {
  std::string_view title;  ///< the band's English title
  RowSlot slot = RowSlot::Object;
  std::vector<ObjectRow> rows;
};

/// What the rows read of the drawing and the selection, once a frame.
struct ObjectRowContext {
  const doc::Drawing* drawing = nullptr;
  std::vector<const doc::Entity*> selected;  ///< found entities in selection order
  std::vector<std::string> handles;          ///< upper-case hexadecimal, as `handles` takes them
  std::int64_t lunits = 2;
  std::int64_t luprec = 4;
  engine::AngleSettings angles;  ///< ANGBASE and ANGDIR for a block reference's rotation
  bool metric = false;           ///< MEASUREMENT is 1: only metric viewport scales
};

/// The context for `handles` of the drawing: each looked up in model space, then in the
/// layouts' paper spaces; handles found nowhere are left out of `selected` but stay in
/// `handles`. LUNITS and LUPREC count as 2 and 4 when absent or not integers.
ObjectRowContext object_row_context(const doc::Drawing& drawing, std::span<const doc::Handle> handles);

/// The Geometry rows of one object by its kind; empty for kinds without rows (the band
/// still shows). Lines, points, circles, arcs, polylines, hatches, block references and
/// attribute definitions have rows.
std::vector<ObjectRow> geometry_rows(const ObjectRowContext& context, const doc::Entity& entity);

/// "Misc" with "Display locked", "Standard scale" and "Custom scale" when every selected
/// object is a layout viewport; none otherwise.
std::optional<RowSection> viewport_section(const ObjectRowContext& context);

/// "Text" and "Misc" when every selected object is an attribute definition; empty
/// otherwise.
std::vector<RowSection> attdef_sections(const ObjectRowContext& context);

/// One row per custom property of the dynamic block reference `reference`.
std::vector<ObjectRow> dynamic_property_rows(const doc::DynamicBlockProperties& properties, doc::Handle reference);

}  // namespace quodra::ui
