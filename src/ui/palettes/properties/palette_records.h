// The records the properties palette and its row bodies share: the names the palette
// gives entity kinds, the selection grouped by kind, the per-frame slots in which rows
// hand their edits back, and the length units the palette shows values in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.h"
#include "doc/drawing.h"
#include "doc/entity/entity.h"

namespace quodra::ui {

/// The text shown wherever the selected objects disagree on a value; never translated.
inline constexpr std::string_view kVaries = "*VARIES*";

/// The palette's English name of each kind, in `doc::KindTag` order.
extern const std::array<std::string_view, doc::kKindCount> KIND_NAMES;
/// The kind's name; "Proxy" for a tag outside the table.
std::string_view kind_name(doc::KindTag tag);

/// A handle as the palette passes it to commands: upper-case hexadecimal, no prefix or
/// leading zeros.
std::string handle_text(doc::Handle h);
std::vector<std::string> handle_texts(std::span<const doc::Handle> handles);

/// One kind present in the selection: its untranslated name and its objects' handles.
struct SelectionGroup {
  std::string_view kind;
  std::vector<std::string> handles;
  friend bool operator==(const SelectionGroup&, const SelectionGroup&) = default;
};

/// A command id with its JSON parameters (an object).
struct CommandCall {
  std::string id;
  base::JsonValue params;
  friend bool operator==(const CommandCall&, const CommandCall&) = default;
};

/// A `properties.set` object made by a described row, with that row's label.
struct DescribedEdit {
  base::JsonValue params;
  std::string label;
};

/// What the rows of one frame hand back to the palette. Every slot is empty when the
/// frame starts and is read once at its end; a row that commits an edit replaces its
/// slot's content, so the last edit of the frame wins.
struct PropertyEditSlots {
  std::optional<CommandCall> header_command;    ///< run after the header row
  std::optional<std::string> header_start;      ///< started after the header row
  std::optional<base::JsonValue> object_params;     ///< `properties.set`
  std::optional<base::JsonValue> attribute_params;  ///< `properties.set`
  std::optional<base::JsonValue> viewport_params;   ///< `viewport.set`
  std::optional<DescribedEdit> described;           ///< `properties.set`
  std::optional<base::JsonValue> dynamic_params;    ///< `blocks.reference.set`
  std::optional<CommandCall> pending_command;       ///< rows without a selection
  std::optional<std::string> invalid_text;          ///< typed text that is no number or distance
};

/// LUNITS and LUPREC of a drawing, 2 and 4 when absent or not integers.
struct LengthUnits {
  std::int64_t lunits = 2;
  std::int64_t luprec = 4;
};
LengthUnits length_units(const doc::Drawing& drawing);
/// A length in those units.
std::string format_length(const LengthUnits& units, double value);

}  // namespace quodra::ui
