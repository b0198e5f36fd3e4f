/*
 * Draws one page of a dimension style's fields as label and value rows and writes edits into the
 * working JSON. show_dimstyle_fields walks the engine's field table, keeps the fields whose page
 * matches the state's, and hands each to a row helper chosen by its key or type. A helper returns
 * an empty optional when the user changed nothing this frame, otherwise the new value, which
 * store_dimstyle_field normalises, compares and writes. The caller must have an ImGui table with
 * at least two columns open, since the rows call TableNextRow.
 */
#include "ui/managers/dimstyles/dimstyle_fields.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/ascii.h"
#include "base/json_text.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/properties/dim_style_fields.h"
#include "engine/properties/dimension_rows.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"
#include "ui/look/combo_box.h"
#include "ui/look/dialog_text_fields.h"
#include "ui/look/interface_helpers.h"
#include "ui/look/number_text.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/style_forms.h"
#include "ui/look/translation.h"
#include "ui/managers/dimstyles/dimstyle_pickers.h"
#include "ui/managers/dimstyles/dimstyle_state.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

using nlohmann::json;
using engine::DimFieldType;
using engine::DimStyleField;
using DimChoices = std::vector<std::pair<base::JsonValue, std::string>>;

namespace {

// The drop-downs and the prefix and suffix fields; number fields keep the dialogs' width.
constexpr float kDimFieldWidth = 160.0f;

// Only the label is translated; the value paired with it is the one stored in the style.
DimChoices dim_choices_of(const DimStyleField& field) {
  DimChoices out;
  for (const engine::PropertyChoice& c : engine::field_choices(field))
    out.emplace_back(c.value, std::string(tr(std::string_view(c.label))));
  return out;
}

DimChoices dim_text_style_choices(const doc::Drawing& d) {
  DimChoices out;
  for (const doc::TextStyle& t : d.text_styles) out.emplace_back(json(t.name), t.name);
  return out;
}

// ByBlock comes first and is stored as an empty string, so the value does not depend on the
// interface language.
DimChoices dim_linetype_choices(const doc::Drawing& d) {
  DimChoices out;
  out.emplace_back(json(""), std::string(tr("ByBlock")));
  for (const doc::Linetype& l : d.linetypes)
    if (is_listable_linetype_name(l.name)) out.emplace_back(json(l.name), l.name);
  return out;
}

struct DimFixedHeight {
  std::string style;
  double height = 0;
};

// The first text style whose name matches, ignoring ASCII case, decides. The result is empty when
// the field is missing or not a string, when no style matches, and when the height is 0 or less,
// which means the style leaves the height free. The returned name has the drawing's spelling, not
// the one in the working JSON.
std::optional<DimFixedHeight> dim_fixed_text_height(const doc::Drawing& d, const json& working) {
  auto it = working.find("textStyle");
  if (it == working.end() || !it->is_string()) return std::nullopt;
  const std::string& name = it->get_ref<const std::string&>();
  for (const doc::TextStyle& t : d.text_styles)
    if (base::ascii_iequal(t.name, name)) return t.height > 0 ? std::optional(DimFixedHeight{t.name, t.height}) : std::nullopt;
  return std::nullopt;
}

// What the rows of one frame share. It holds references, so it must not outlive the call that
// builds it.
struct DimPageContext {
  AppState& app;
  const doc::Drawing& drawing;
  DimStyleManagerState& state;
  std::int64_t lunits, luprec;
  std::optional<DimFixedHeight> fixed;
};

// Leaves the cursor in column 1, so the caller's next widget lands beside the label.
void ds_label_cell(std::string_view label) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::AlignTextToFramePadding();
  const std::string_view text = tr(label);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::TableSetColumnIndex(1);
}

std::string dim_field_id(std::string_view key) { return fmt::format("dimstyle_field_{}", key); }

std::optional<json> dim_number_row(DimPageContext& c, const DimStyleField& f, const json& current) {
  // A missing or non-numeric value is shown as 0 but is not stored unless the user types a number.
  const double value = current.is_number() ? current.get<double>() : 0.0;
  // A fixed height in the text style overrides this field, so the row shows that height as
  // disabled text. Returning empty leaves the stored textHeight untouched, and it comes back into
  // use once the style's height is 0.
  if (f.key == "textHeight" && c.fixed) {
    ImGui::BeginDisabled();
    const std::string shown = engine::format_distance(c.fixed->height, c.lunits, c.luprec);
    ImGui::TextUnformatted(shown.c_str());
    ImGui::EndDisabled();
    // ImGui reports disabled items as not hovered unless this flag is given, and the tooltip would
    // then never appear.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("%s", tr_fill("Set by text style \"{style}\", which has a fixed height. Give the style a height "
                                      "of 0 to use the dimension text height.",
                                      {{"style", c.fixed->style}})
                                  .c_str());
    observe_last_item(c.app.control, std::string(f.label), "field", false);
    return std::nullopt;
  }
  // Distances follow the drawing's unit format and precision; numbers and angles are shown
  // plainly.
  const std::string shown =
      f.type == DimFieldType::Distance ? engine::format_distance(value, c.lunits, c.luprec) : plain_number_text(value);
  const std::uint64_t key = ImGui::GetID(dim_field_id(f.key).c_str());
  std::optional<std::string> typed = dialog_text_field(c.app.control, key, shown, f.label);
  if (!typed) return std::nullopt;
  // Text that does not parse is dropped and the stored value stays.
  if (std::optional<double> v = typed_field_number(*typed)) return json(*v);
  return std::nullopt;
}

// One stored string fills two rows. A prefix "R" and a suffix " mm" are stored as "R<> mm", with
// "<>" standing where the measured value goes.
std::optional<json> dim_prefix_suffix_rows(DimPageContext& c, const DimStyleField& f, const json& current) {
  const bool alt = f.key == "altPost";
  const std::string text = current.is_string() ? current.get<std::string>() : std::string();
  auto [prefix, suffix] = engine::split_dim_text_override(text);
  std::string p = prefix, s = suffix;
  auto row = [&](const char* label, std::string& value, const char* id) {
    ds_label_cell(label);
    ImGui::SetNextItemWidth(kDimFieldWidth);
    edit_text_field(fmt::format("##{}_{}", dim_field_id(f.key), id).c_str(), value);
    observe_last_item(c.app.control, label, "field");
  };
  row(alt ? "Alt prefix" : "Dim prefix", p, "prefix");
  row(alt ? "Alt suffix" : "Dim suffix", s, "suffix");
  // The parts are compared, not the joined text, so merely showing a value that join_prefix_suffix
  // would spell differently does not rewrite it.
  if (p == prefix && s == suffix) return std::nullopt;
  return json(join_prefix_suffix(p, s));
}

std::optional<json> dim_zero_row(DimPageContext& c, const DimStyleField& f, const json& current) {
  const bool angular = f.key == "angularZeroSuppression";
  // A negative or non-integer value counts as no flags set. Angular fields keep leading and
  // trailing in bits 1 and 2, the others in bits 4 and 8.
  std::int64_t bits = current.is_number_integer() && current.get<std::int64_t>() >= 0 ? current.get<std::int64_t>() : 0;
  if (!show_zero_suppression_flags(c.app, f.label, bits, angular ? 1 : 4, angular ? 2 : 8)) return std::nullopt;
  return json(bits);
}

std::optional<json> dim_flag_row(DimPageContext& c, const DimStyleField& f, const json& current) {
  bool on = current.is_boolean() && current.get<bool>();
  const bool clicked = gui::Checkbox(fmt::format("##{}", dim_field_id(f.key)).c_str(), &on);
  observe_last_item(c.app.control, std::string(f.label), "checkbox", true, on);
  return clicked ? std::optional(json(on)) : std::nullopt;
}

// A colour that does not read is shown as ByBlock, the style's own default.
std::optional<json> dim_colour_combo(DimPageContext& c, const DimStyleField& f, const json& current) {
  // Both JSON forms of a colour are accepted, the array pair and the object.
  const std::expected<doc::Color, std::string> read =
      current.is_array() ? color_from_json_pair(current) : color_from_json_object(current);
  const doc::Color colour = read.value_or(doc::Color::by_block());
  const std::string face(tr(std::string_view(doc::color_display_name(colour))));
  std::optional<json> picked;
  if (begin_combo_box(dim_field_id(f.key).c_str(), face.c_str(), {.width = kDimFieldWidth, .popup_height = 300.0f})) {
    dimstyle_color_list(colour, picked);
    end_combo_box();
  } else {
    observe_last_item(c.app.control, std::string(f.label), "combo");
  }
  return picked;
}

std::optional<json> dim_field_row(DimPageContext& c, const DimStyleField& f, const json& working) {
  // A key the style does not hold is passed on as null, which each row must accept.
  const json current = working.contains(f.key) ? working.at(std::string(f.key)) : json(nullptr);
  const std::string id = dim_field_id(f.key);
  auto combo = [&](const DimChoices& choices, const json& shown) {
    return json_choice_combo(c.app, id.c_str(), f.label, shown, choices);
  };
  switch (f.type) {
    case DimFieldType::Distance:
    case DimFieldType::Number:
    case DimFieldType::Angle: return dim_number_row(c, f, current);
    case DimFieldType::Flag: return dim_flag_row(c, f, current);
    case DimFieldType::OwnChoices:
    case DimFieldType::Precision:
    case DimFieldType::Lineweight:
    case DimFieldType::DecimalSeparator: return combo(dim_choices_of(f), current);
    // The face shows the value the engine works out from the whole style, not the raw key;
    // store_dimstyle_field compares against the same value.
    case DimFieldType::ArrowBlock: return combo(dim_choices_of(f), engine::style_field_value(f, base::JsonValue(working)).get());
    case DimFieldType::TextStyle: return combo(dim_text_style_choices(c.drawing), current);
    case DimFieldType::Linetype: return combo(dim_linetype_choices(c.drawing), current);
    case DimFieldType::Color: return dim_colour_combo(c, f, current);
  }
  return std::nullopt;
}

}  // namespace

// The numbers must agree with those in the state's page. "Lines & Arrows" is split in two:
// "arrowSize" is in the list and goes to page 1, while a key of that section outside the list goes
// to page 0. An unknown section falls to page 6, so its fields still have a page.
unsigned dimstyle_field_page(const DimStyleField& field) {
  static constexpr std::array<std::string_view, 9> kSymbols{"arrowBlock1", "arrowBlock2", "arrowBlock",
                                                             "arrowSize",   "tickSize",    "centerMark",
                                                             "jogAngle",    "arcSymbol",   "leaderArrowBlock"};
  if (field.section == "Lines & Arrows")
    return std::find(kSymbols.begin(), kSymbols.end(), field.key) != kSymbols.end() ? 1 : 0;
  if (field.section == "Text") return 2;
  if (field.section == "Fit") return 3;
  if (field.section == "Primary Units") return 4;
  if (field.section == "Alternate Units") return 5;
  return 6;
}

// Returns true only when the style really changed. The value is normalised before the comparison,
// so picking the empty arrow while "_CLOSEDFILLED" is in effect counts as no change.
bool store_dimstyle_field(nlohmann::json& working, const engine::DimStyleField& field, nlohmann::json value) {
  const std::string_view key = field.key;
  if ((key == "arrowBlock1" || key == "arrowBlock2") && value.is_string() && value.get_ref<const std::string&>().empty())
    value = "_CLOSEDFILLED";
  // Assigning by key throws on JSON that is neither an object nor null, so anything else is
  // replaced by an empty object first.
  if (!working.is_object()) working = json::object();
  const std::string k(key);
  if (field.type == DimFieldType::ArrowBlock) {
    // An arrow block is compared with its effective value, so choosing what already applies does
    // not add an explicit key.
    if (engine::style_field_value(field, base::JsonValue(working)).get() == value) return false;
  } else if (auto it = working.find(k); it != working.end() && *it == value) {
    return false;
  }
  working[k] = std::move(value);
  return true;
}

// Without a prefix the suffix stands alone, with no "<>": an empty prefix and " mm" give " mm",
// "R" and an empty suffix give "R<>", and two empty parts give an empty string.
std::string join_prefix_suffix(std::string_view prefix, std::string_view suffix) {
  return prefix.empty() ? std::string(suffix) : fmt::format("{}<>{}", prefix, suffix);
}

std::optional<double> typed_field_number(std::string_view text) {
  std::optional<double> v = engine::parse_distance(text);
  // JSON has no notation for infinity or NaN, so such results are refused like unreadable text.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<nlohmann::json> json_choice_combo(AppState& app, const char* id, std::string_view name,
                                                const nlohmann::json& current,
                                                std::span<const std::pair<base::JsonValue, std::string>> choices) {
  std::string face;
  // A value outside the list still gets a face: a string shows itself, and anything else its JSON
  // text, so null reads "null".
  auto found = std::find_if(choices.begin(), choices.end(), [&](const auto& c) { return base::json_strict_equal(c.first.get(), current); });
  if (found != choices.end()) face = found->second;
  else if (current.is_string()) face = current.get<std::string>();
  else face = current.dump();
  std::optional<json> picked;
  if (begin_combo_box(id, face.c_str(), {.width = kDimFieldWidth, .popup_height = 300.0f})) {
    dimstyle_value_list(choices, current, picked);
    end_combo_box();
  } else {
    observe_last_item(app.control, std::string(name), "combo");
  }
  return picked;
}

// Flips the chosen bit in place and leaves the others alone: with bits 12 and leading 4, unticking
// "Leading" leaves 8. True when either box was clicked.
bool show_zero_suppression_flags(AppState& app, std::string_view name, std::int64_t& bits, std::int64_t leading,
                                 std::int64_t trailing) {
  bool changed = false;
  auto flag = [&](const char* label, std::int64_t bit) {
    bool on = (bits & bit) != 0;
    ImGui::PushID(label);
    if (gui::Checkbox(tr(label), &on)) bits ^= bit, changed = true;
    ImGui::PopID();
    observe_last_item(app.control, fmt::format("{} {}", name, label), "checkbox", true, (bits & bit) != 0);
  };
  // Several fields have boxes with these same two labels; the field's name on the ID stack keeps
  // their ImGui IDs apart.
  ImGui::PushID(name.data(), name.data() + name.size());
  flag("Leading", leading);
  ImGui::SameLine();
  flag("Trailing", trailing);
  ImGui::PopID();
  return changed;
}

void show_dimstyle_fields(AppState& app, const doc::Drawing& drawing, DimStyleManagerState& state) {
  json& working = state.working.get();
  if (!working.is_object()) working = json::object();
  // The fixed height is looked up once, before the rows, so a text style picked in this frame
  // affects the height row from the next one.
  DimPageContext c{app, drawing, state, 2, 4, dim_fixed_text_height(drawing, working)};
  c.lunits = doc::header_int_or(drawing.header, "LUNITS", 2);
  c.luprec = doc::header_int_or(drawing.header, "LUPREC", 4);
  for (const DimStyleField& f : engine::DIM_STYLE_FIELDS) {
    if (dimstyle_field_page(f) != state.page) continue;
    const json current = working.contains(f.key) ? working.at(std::string(f.key)) : json(nullptr);
    std::optional<json> value;
    // These fields lay out two labelled rows themselves, so no label cell is made for them here.
    if (f.key == "post" || f.key == "altPost") {
      value = dim_prefix_suffix_rows(c, f, current);
    } else {
      ds_label_cell(f.label);
      // The cut-off ending matches both "zeroSuppression" and "angularZeroSuppression" despite the
      // capital, and it is tested before the field's type is looked at.
      value = f.key.ends_with("eroSuppression") ? dim_zero_row(c, f, current) : dim_field_row(c, f, working);
    }
    if (value) store_dimstyle_field(working, f, std::move(*value));
  }
}

}  // namespace quodra::ui
