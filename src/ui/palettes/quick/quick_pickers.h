// The item lists of the quick tools' combo boxes: where Quick Select looks, which object
// type and which comparison it uses, and the layer and linetype lists of Quick Properties.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/palettes/quick/quick_properties.h"

namespace quodra::ui {

/// The comparisons of Quick Select: the stored symbol and its (untranslated) label.
struct QuickSelectOperator {
  std::string_view symbol;
  std::string_view label;
};
inline constexpr std::array<QuickSelectOperator, 5> QUICK_SELECT_OPERATORS = {{
    {"=", "= Equals"},
    {"!=", "<> Not Equal"},
    {">", "> Greater than"},
    {"<", "< Less than"},
    {"*", "* Wildcard Match"},
}};
/// The label of a symbol; "= Equals" for one outside the table.
std::string_view quick_select_operator_label(std::string_view symbol);

/// "Multiple" then "Type (count)" per object type: the shown label (translated) and the
/// stored value (untranslated).
std::vector<std::pair<std::string, std::string>> qs_type_entries(
    std::span<const std::pair<std::string, std::uint64_t>> types);
/// ByLayer, ByBlock, then the drawing's linetypes other than those two exact names.
std::vector<std::string> qp_linetype_entries(std::span<const std::string> names);

/// "Entire drawing" and, dimmed while nothing is selected, "Current selection".
void qs_apply_list(bool& apply_to_selection, bool has_selection);
/// "Current selection": chosen only when something is selected; true when chosen now.
bool quick_select_current_selection_entry(bool has_selection, bool& apply_to_selection);
void qs_type_list(std::string& object_type, std::span<const std::pair<std::string, std::uint64_t>> types);
void qs_operator_list(std::string& op);
/// Any entry chosen (the shown one too) becomes the edit.
void qp_layer_list(std::span<const std::string> names, std::string_view shown, std::optional<QuickPropertiesEdit>& edit);
void qp_linetype_list(std::span<const std::string> names, std::string_view shown,
                      std::optional<QuickPropertiesEdit>& edit);

}  // namespace quodra::ui
