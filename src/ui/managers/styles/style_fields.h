// The style records of the text, table and multileader style pages as the pages edit
// them: per style its name and the fields shown, each with the key its family's command
// takes, and the checks a typed number passes before it becomes that command.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/shell/page_command.h"

namespace quodra::doc {
struct TextStyle;
struct TableStyle;
struct MLeaderStyle;
}  // namespace quodra::doc

namespace quodra::ui {

struct StyleNumberField {
  std::string key, label;
  double value = 0;
  bool positive = false;  ///< greater than 0 when set, else 0 or greater
  friend bool operator==(const StyleNumberField&, const StyleNumberField&) = default;
};
struct StyleFlagField {
  std::string key, label;
  bool value = false;
  friend bool operator==(const StyleFlagField&, const StyleFlagField&) = default;
};
struct StyleChoiceField {
  std::string key, label;
  std::string value;
  std::vector<std::string> options;
  friend bool operator==(const StyleChoiceField&, const StyleChoiceField&) = default;
};
using StyleField = std::variant<StyleNumberField, StyleFlagField, StyleChoiceField>;

struct StyleEntry {
  std::string name;
  std::vector<StyleField> fields;  ///< in display order
  friend bool operator==(const StyleEntry&, const StyleEntry&) = default;
};

/// One entry per style in table order; labels in the interface language.
std::vector<StyleEntry> text_style_entries(std::span<const doc::TextStyle> styles);
std::vector<StyleEntry> table_style_entries(std::span<const doc::TableStyle> styles);
/// Each entry's "Text style" offers `text_style_names`, and shows the style's own text
/// style even when the drawing has none of that name.
std::vector<StyleEntry> mleader_style_entries(std::span<const doc::MLeaderStyle> styles,
                                              std::span<const std::string> text_style_names);

/// The value a committed number becomes, or the message shown in its place: "{label}:
/// Enter a valid number", "{label}: must be greater than 0" or "{label}: must be 0 or
/// greater". None when nothing was committed.
std::optional<std::expected<double, std::string>> checked_style_number(const StyleNumberField& field,
                                                                       const NumberEntry& entry);

/// The family's command changing one field of a style without making it current:
/// {"name", key: value, "current": false}.
PageCommand style_edit_command(std::string_view command_id, std::string_view style, std::string_view key,
                               const nlohmann::json& value);

}  // namespace quodra::ui
