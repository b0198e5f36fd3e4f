/*
 * Turns style records into the field lists the style pages show, and typed numbers into commands.
 * Each field carries the command key, a translated label and the current value, so a page can draw
 * and edit the three families without knowing their records. A committed number passes
 * checked_style_number first, and style_edit_command then wraps the accepted value under the
 * field's key.
 */
#include "ui/managers/styles/style_fields.h"

#include <nlohmann/json.hpp>

#include "doc/mleader_style.h"
#include "doc/table_style.h"
#include "doc/text_style.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

// The label is translated when the entry is built, so a change of language shows only in entries
// built afterwards.
StyleNumberField style_number(const char* key, const char* label, double value, bool positive) {
  return {key, tr(label), value, positive};
}
StyleFlagField style_flag(const char* key, const char* label, bool value) { return {key, tr(label), value}; }

}  // namespace

// Height is not marked positive because 0 is a valid value there, meaning the height is asked for;
// a width factor of 0 is refused.
std::vector<StyleEntry> text_style_entries(std::span<const doc::TextStyle> styles) {
  std::vector<StyleEntry> out;
  out.reserve(styles.size());
  for (const doc::TextStyle& s : styles)
    out.push_back({s.name,
                   {style_number("height", "Height (0 = ask)", s.height, false),
                    style_number("widthFactor", "Width factor", s.width_factor, true),
                    style_flag("backwards", "Backwards", s.backwards),
                    style_flag("upsideDown", "Upside down", s.upside_down)}});
  return out;
}

std::vector<StyleEntry> table_style_entries(std::span<const doc::TableStyle> styles) {
  std::vector<StyleEntry> out;
  out.reserve(styles.size());
  for (const doc::TableStyle& s : styles)
    out.push_back({s.name,
                   {style_number("textHeight", "Text height", s.text_height, true),
                    style_number("margin", "Cell margin", s.margin, false), style_flag("title", "Title row", s.title),
                    style_flag("header", "Header row", s.header)}});
  return out;
}

// Every entry gets its own copy of the names. The style's text style is passed on without a look
// at that list.
std::vector<StyleEntry> mleader_style_entries(std::span<const doc::MLeaderStyle> styles,
                                              std::span<const std::string> text_style_names) {
  std::vector<StyleEntry> out;
  out.reserve(styles.size());
  for (const doc::MLeaderStyle& s : styles)
    out.push_back({s.name,
                   {style_number("arrowSize", "Arrowhead size", s.arrow_size, false),
                    style_number("textHeight", "Text height", s.text_height, true),
                    style_number("landingGap", "Landing gap", s.landing_gap, false),
                    style_number("dogleg", "Landing length", s.dogleg, false),
                    StyleChoiceField{"textStyle", tr("Text style"), s.text_style,
                                     {text_style_names.begin(), text_style_names.end()}}}});
  return out;
}

// The outer optional tells whether anything was committed, the inner expected whether it is
// acceptable; callers have to test them in that order.
std::optional<std::expected<double, std::string>> checked_style_number(const StyleNumberField& field,
                                                                       const NumberEntry& entry) {
  switch (entry.kind) {
    case NumberEntry::Kind::None: return std::nullopt;
    case NumberEntry::Kind::Invalid: return std::unexpected(field.label + ": Enter a valid number");
    case NumberEntry::Kind::Value: break;
  }
  // The bound depends on the field: 0 fails for a text height but passes for a cell margin, and -1
  // fails for both.
  if (field.positive && entry.value <= 0) return std::unexpected(field.label + ": must be greater than 0");
  if (!field.positive && entry.value < 0) return std::unexpected(field.label + ": must be 0 or greater");
  return entry.value;
}

PageCommand style_edit_command(std::string_view command_id, std::string_view style, std::string_view key,
                               const nlohmann::json& value) {
  nlohmann::json params{{"name", style}, {"current", false}};
  // Set after the fixed members, so a key of "name" or "current" would overwrite them. For style
  // "Notes", key "height" and value 2.5 the result is {"name": "Notes", "current": false,
  // "height": 2.5}.
  params[std::string(key)] = value;
  return {std::string(command_id), base::JsonValue(params)};
}

}  // namespace quodra::ui
