/*
 * Draws the entries of the drop-downs once per frame and turns a click into data for the caller to
 * run later. The fixed tables pair an English label with the value to write; labels are translated
 * only while drawing. Shared helpers draw the entries and return the clicked one as an optional.
 * The list functions wrap that result as parameters for the selected objects or as a command call.
 * A frame without a choice leaves the caller's slot as it was.
 */
#include "ui/palettes/properties/picker_lists.h"

#include <imgui.h>

#include <charconv>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/properties/dim_style_fields.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/palette_records.h"
#include "ui/palettes/properties/row_contents.h"
#include "ui/palettes/properties/row_refusal.h"
#include "ui/palettes/transparency_percent_row.h"
#include "ui/pickers/pattern_gallery.h"

namespace quodra::ui {

// The labels are views of string literals, so they end in a null byte. Passing label.data() to
// tr() relies on that, and a label cut from a longer string would break it.
const std::array<ColorChoice, 9> COLOR_CHOICES = {{{"ByLayer", 256},
                                                   {"ByBlock", 0},
                                                   {"Red", 1},
                                                   {"Yellow", 2},
                                                   {"Green", 3},
                                                   {"Cyan", 4},
                                                   {"Blue", 5},
                                                   {"Magenta", 6},
                                                   {"White", 7}}};

const std::array<JustificationChoice, 13> JUSTIFICATION_CHOICES = {{{"Left", "L"},
                                                                    {"Center", "C"},
                                                                    {"Right", "R"},
                                                                    {"Middle", "M"},
                                                                    {"Top left", "TL"},
                                                                    {"Top center", "TC"},
                                                                    {"Top right", "TR"},
                                                                    {"Middle left", "ML"},
                                                                    {"Middle center", "MC"},
                                                                    {"Middle right", "MR"},
                                                                    {"Bottom left", "BL"},
                                                                    {"Bottom center", "BC"},
                                                                    {"Bottom right", "BR"}}};

// Built by a lambda run at once, because the widths come from the engine's table. An empty name
// marks an entry as a width, so a named entry's hundredths stay 0 and mean nothing.
const std::array<LineweightChoice, 27> LINEWEIGHT_CHOICES = [] {
  std::array<LineweightChoice, 27> out{};
  out[0].name = "ByLayer";
  out[1].name = "ByBlock";
  out[2].name = "Default";
  // Widths start at index 3, after the named entries: source 0 lands in entry 3 and source 23 in
  // entry 26, the last. The indexing is unchecked, so the array size must grow with the engine's
  // table.
  for (std::size_t i = 0; i < engine::STANDARD_LINEWEIGHTS.size(); ++i)
    out[3 + i].hundredths = engine::STANDARD_LINEWEIGHTS[i];
  return out;
}();

const std::array<YesNoEntry, 2> YES_NO_CHOICES = {{{"Yes", true}, {"No", false}}};

namespace {

// Writes a selection list's choice: its handles and the key with the value.
void write_choice(std::span<const std::string> handles, std::string_view key, const nlohmann::json& value,
                  std::optional<base::JsonValue>& slot) {
  // Assignment replaces whatever the slot held, so the last choice written in a frame is the one
  // that counts.
  slot = handles_params(handles, key, value);
}

// The lineweight entries; the chosen entry's value, or nothing.
std::optional<nlohmann::json> lineweight_entries() {
  // Both the selection list and the current-property list draw through here, so entry order and
  // values stay the same in the two.
  std::optional<nlohmann::json> chosen;
  for (std::size_t i = 0; i < LINEWEIGHT_CHOICES.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const std::string label = lineweight_choice_label(i);
    if (gui::MenuItem(label.c_str())) chosen = lineweight_choice_value(i);
    observe_palette_item(label, "menuitem");
    ImGui::PopID();
  }
  return chosen;
}

}  // namespace

// The name, not the width, decides the form: hundredths of 100 with no name gives "1.00 mm", and a
// width of 0 would still show as "0.00 mm". An index past the table throws std::out_of_range.
std::string lineweight_choice_label(std::size_t i) {
  const LineweightChoice& c = LINEWEIGHT_CHOICES.at(i);
  if (!c.name.empty()) return std::string(tr(c.name));
  return fmt::format("{:.2f} mm", c.hundredths / 100.0);
}

// The JSON type differs by entry: a string for a named one, a number for a width, so 25 hundredths
// become 0.25. Keeping the name untranslated makes the written value independent of the interface
// language.
nlohmann::json lineweight_choice_value(std::size_t i) {
  const LineweightChoice& c = LINEWEIGHT_CHOICES.at(i);
  if (!c.name.empty()) return std::string(c.name);
  return c.hundredths / 100.0;
}

// For an ordinary name the result views the caller's own characters, so it must not outlive them.
// The comparison is case-sensitive.
std::string_view name_label(std::string_view name) {
  return name == "ByLayer" || name == "ByBlock" ? tr(name) : name;
}

std::optional<std::string> name_list(std::span<const std::string> names) {
  std::optional<std::string> chosen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The index as ID keeps two entries apart even when their labels are equal; ImGui otherwise
    // derives an item's ID from its label.
    ImGui::PushID(static_cast<int>(i));
    const std::string label(name_label(names[i]));
    // Hands back the source name rather than the label, so a translated "ByLayer" never reaches
    // the written parameters.
    if (gui::MenuItem(label.c_str())) chosen = names[i];
    observe_palette_item(names[i], "menuitem");
    ImGui::PopID();
  }
  return chosen;
}

// "No" comes back as an optional that holds false, which differs from an empty one. Callers must
// test whether a value is present, not the value itself.
std::optional<bool> yes_no_list() {
  std::optional<bool> chosen;
  for (const YesNoEntry& e : YES_NO_CHOICES) {
    if (gui::MenuItem(std::string(tr(e.label)).c_str())) chosen = e.value;
    observe_palette_item(e.label, "menuitem");
  }
  return chosen;
}

// Seeding the two fixed entries first gives them a constant place: "Continuous", "ByLayer",
// "Dashed" becomes "ByLayer", "ByBlock", "Continuous", "Dashed".
std::vector<std::string> linetype_list_names(std::span<const std::string> names) {
  std::vector<std::string> out = {"ByLayer", "ByBlock"};
  for (const std::string& n : names)
    if (n != "ByLayer" && n != "ByBlock") out.push_back(n);
  return out;
}

std::optional<std::uint8_t> transparency_percent_text(std::string_view text) {
  // std::from_chars accepts no leading plus, so one is removed here. "+45" reads as 45, while
  // "++45" still fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be consumed, which turns away "45%". The range test precedes the narrowing
  // cast, so "300" gives nothing instead of wrapping to 44.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v > 255) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

void linetype_list(std::span<const std::string> handles, std::span<const std::string> names,
                   std::optional<base::JsonValue>& slot) {
  const std::vector<std::string> entries = linetype_list_names(names);
  if (std::optional<std::string> chosen = name_list(entries)) write_choice(handles, "linetype", *chosen, slot);
}

void plot_style_list(std::span<const std::string> handles, std::span<const std::string> names,
                     std::optional<base::JsonValue>& slot) {
  // Unlike the linetype list, the given names follow unfiltered, in the caller's order.
  std::vector<std::string> entries = {"ByLayer", "ByBlock"};
  entries.insert(entries.end(), names.begin(), names.end());
  if (std::optional<std::string> chosen = name_list(entries)) write_choice(handles, "plotStyle", *chosen, slot);
}

void lineweight_list(std::span<const std::string> handles, std::optional<base::JsonValue>& slot) {
  if (std::optional<nlohmann::json> chosen = lineweight_entries()) write_choice(handles, "lineweight", *chosen, slot);
}

void transparency_list(std::span<const std::string> handles, std::string_view current_text,
                       std::optional<base::JsonValue>& slot) {
  if (gui::MenuItem(tr("ByLayer"))) write_choice(handles, "transparency", "ByLayer", slot);
  if (gui::MenuItem(tr("ByBlock"))) write_choice(handles, "transparency", "ByBlock", slot);
  ImGui::Separator();
  const ImGuiID key = row_widget_id("prop_tr", handles);
  const std::optional<std::uint8_t> current = transparency_percent_text(current_text);
  // A live value held under this key wins over the object's own, since the local variable is
  // rebuilt each frame. With 60 live and a current text of "45" the slider shows 60; with none
  // live it shows 45, and with "*VARIES*" it shows 0.
  std::uint8_t value = live_transparency(key).value_or(current.value_or(0));
  transparency_percent_row({value, key, current, handles, slot});
}

// Writes the short code, not the label: choosing "Top center" stores "TC" under "justify".
void justification_list(std::span<const std::string> handles, std::optional<base::JsonValue>& slot) {
  for (const JustificationChoice& j : JUSTIFICATION_CHOICES)
    if (gui::MenuItem(tr(j.label.data()))) write_choice(handles, "justify", std::string(j.code), slot);
}

void flag_list(std::span<const std::string> handles, std::string_view key, std::optional<base::JsonValue>& slot) {
  // The condition tests for presence, so choosing "No" does write false.
  if (std::optional<bool> chosen = yes_no_list()) write_choice(handles, key, *chosen, slot);
}

std::optional<std::string> hatch_pattern_list(AppState& app, std::string_view current) {
  std::optional<std::string> picked = pattern_swatch_column(app, current);
  // Closes the popup being drawn, so this has to be called between that popup's begin and end.
  if (picked) ImGui::CloseCurrentPopup();
  return picked;
}

void current_color_list(std::optional<CommandCall>& slot) {
  for (const ColorChoice& c : COLOR_CHOICES) {
    // The colour is written as a number even for the named entries: "ByLayer" gives {"color":
    // 256}.
    if (gui::MenuItem(tr(c.label.data()))) slot = CommandCall{"color", nlohmann::json{{"color", c.value}}};
    observe_palette_item(c.label, "menuitem");
  }
}

// Same entries as the selection list, but the value goes into an "lweight" command that carries no
// handles.
void current_lineweight_list(std::optional<CommandCall>& slot) {
  if (std::optional<nlohmann::json> chosen = lineweight_entries())
    slot = CommandCall{"lweight", nlohmann::json{{"lineweight", *chosen}}};
}

}  // namespace quodra::ui
