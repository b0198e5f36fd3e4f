// The rows of one edit page of a dimension style: a label and a control per field of the
// page, each change written straight into the manager's working copy. The drawing is
// only read (its units, text styles and linetypes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"

namespace quodra::doc {
struct Drawing;
}
namespace quodra::engine {
struct DimStyleField;
}

namespace quodra::ui {

struct AppState;
struct DimStyleManagerState;

/// The page (0 Lines .. 6 Tolerances) a field is edited on.
unsigned dimstyle_field_page(const engine::DimStyleField& field);

/// Writes a row's new value into the working copy: an empty Arrow 1 or Arrow 2 is kept as
/// "_CLOSEDFILLED" (empty would mean "as Arrowheads"); a value equal to the one the row
/// shows (for an arrowhead, the block it stands for after falling back and naming it the
/// usual way) writes nothing. True when the copy changed.
bool store_dimstyle_field(nlohmann::json& working, const engine::DimStyleField& field, nlohmann::json value);

/// "P<>S", or S alone without a prefix.
std::string join_prefix_suffix(std::string_view prefix, std::string_view suffix);

/// The text a number field commits, read as a distance: none when it does not read or
/// is not finite.
std::optional<double> typed_field_number(std::string_view text);

/// A drop-down of JSON values: its face is the label of the value equal to `current`,
/// else `current` as text. The picked value, when one was picked.
std::optional<nlohmann::json> json_choice_combo(AppState& app, const char* id, std::string_view name,
                                                const nlohmann::json& current,
                                                std::span<const std::pair<base::JsonValue, std::string>> choices);

/// "Leading" and "Trailing" for two bits of `bits`; true when a click flipped one.
bool show_zero_suppression_flags(AppState& app, std::string_view name, std::int64_t& bits, std::int64_t leading,
                                 std::int64_t trailing);

/// The page's rows inside the caller's two-column table.
void show_dimstyle_fields(AppState& app, const doc::Drawing& drawing, DimStyleManagerState& state);

}  // namespace quodra::ui
