/*
 * Draws the Options window and turns its controls into changes of the live options. Each frame
 * reads the options as JSON, lays the draft's changes over them and lets the chosen page draw from
 * that view through OptPage, whose controls write back to the draft. Once the window has ended,
 * the changes go out together in one options command, and a refusal becomes a note shown by the
 * field concerned. The draft is kept in a static between frames and starts afresh when the dialog
 * closes or a frame passes without it.
 */
#include "ui/dialogs/options/options_dialog.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "dxf/drawing_version.h"
#include "ui/dialogs/account/account_panel.h"
#include "ui/dialogs/options/routines_tab.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/settings/languages.h"
#include "ui/settings/options.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// State carried from one frame to the next. last_frame is the ImGui frame number at which the
// dialog was last drawn; a gap before the current frame tells show_options_dialog that it had been
// closed or put aside.
struct OptionsKept {
  OptionsDraft draft;
  int last_frame = -1;
};

OptionsKept& kept_options() {
  static OptionsKept kept;
  return kept;
}

// Width of the content in points. The window sizes itself to what it holds, so an empty item of
// this width keeps it from changing between pages, and the Close row is given the same width.
constexpr float kOptionsWidth = 580;

// One entry of a choice combo: the value stored and the text shown for it. The value is a view, so
// it must point at text that outlives the list; the lists below use string literals.
struct OptChoice {
  std::string_view value;
  std::string label;  // translated
};
// The themes by their choice number (system, light, dark, forest), listed with Forest second.
std::vector<OptChoice> theme_choices() {
  return {{"system", theme_choice_label(0)}, {"forest", theme_choice_label(3)}, {"light", theme_choice_label(1)},
          {"dark", theme_choice_label(2)}};
}
// The numbers follow animation_choice_label, where 0 is the system setting, 1 is on and anything
// else is off.
std::vector<OptChoice> animation_choices() {
  return {{"system", animation_choice_label(0)}, {"on", animation_choice_label(1)}, {"off", animation_choice_label(2)}};
}
std::vector<OptChoice> workspace_choices() { return {{"ribbon", tr_string("Ribbon")}, {"toolsets", tr_string("Tool Sets")}}; }
// The values are years, whereas the stored setting may hold a version code, so files_page converts
// it with save_version_year before looking for the marked row.
std::vector<OptChoice> version_choices() {
  return {{"2000", "2000"}, {"2004", "2004"}, {"2007", "2007"}, {"2010", "2010"}, {"2013", "2013"}, {"2018", "2018"}};
}
// Percentages as shown; scale_combo stores them divided by 100, so 125 becomes 1.25.
constexpr int kInterfaceScales[] = {75, 100, 125, 150, 175, 200, 250, 300};

// A check box for one bit of a variable. The label is the untranslated text, which the check box
// translates when drawn.
struct OptBit {
  const char* label;
  std::uint32_t bit;
};
// The order here is the order on screen and need not follow the bit values, since each box carries
// its own bit.
constexpr OptBit kPreviewFilterBoxes[] = {{"Objects on locked layers", 1}, {"Xrefs", 2}, {"Tables", 4},
                                          {"Groups", 32}, {"Multiline text", 8}, {"Hatches", 16}};

// A number field's value as the command takes it: a whole number, or null when it is not
// finite; a value too large for one is sent as it is, for the command to refuse.
Json opt_whole(double v) {
  if (!std::isfinite(v)) return nullptr;
  // llround has no defined result for a value outside its integer type, so large values skip it
  // and stay doubles.
  if (std::fabs(v) >= 1e15) return v;
  return std::llround(v);
}

// A field's value that takes fractions, such as a size in pixels: null when not finite.
Json opt_number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// The dark square behind previews, which is also the model background's default colour.
Rgba opt_preview_back() {
  return current_palette_kind() == PaletteKind::Forest ? Rgba{0x0e, 0x13, 0x11} : Rgba{0x22, 0x28, 0x2f};
}

ImVec4 opt_color(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// The controls of one frame's page over the shown options.
struct OptPage {
  AppState& app;
  // A snapshot made before the page is drawn. put writes to the draft and not here, so controls
  // later in the same frame still read the old value.
  const Json& view;
  OptionsDraft& draft;
  std::optional<std::string> command;  ///< started after the frame ("dsettings")

  // Yields 0 for a key that is missing or not a number. A JSON true is not a number either, so
  // boolean options such as systemCursor are read with view.value instead.
  double real(const char* key) const {
    auto it = view.find(key);
    return it != view.end() && it->is_number() ? it->get<double>() : 0.0;
  }
  std::int64_t whole(const char* key) const { return std::llround(real(key)); }
  // A missing key or a value of another type, null included, reads as empty text;
  // color_override_row takes that as no colour set.
  std::string text(const char* key) const {
    auto it = view.find(key);
    return it != view.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  // Records the change in the draft. Nothing reaches the application until apply_options runs
  // after the window has ended.
  void put(const char* key, Json value) { put_option(draft, key, std::move(value)); }
  // Draws the message kept for this key, if there is one. The empty key holds a refusal that could
  // not be tied to an option, which is shown above the Close row.
  void note(std::string_view key) {
    const auto it = draft.notes.find(key);
    if (it == draft.notes.end()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.9f, 0.3f, 0.25f, 1));
    ImGui::TextWrapped("%s", it->second.c_str());
    ImGui::PopStyleColor();
    observe_last_item(app.control, it->second, "text");
  }
  void option_heading(const char* title) { draw_prompt_title(tr_string(title)); }
  void option_hint(const char* line) {
    ImGui::PushStyleColor(ImGuiCol_Text, opt_color(theme_palette()[palette_index::kSecondaryText]));
    ImGui::TextWrapped("%s", tr(line));
    ImGui::PopStyleColor();
  }
  // Starts a grid row and leaves the cursor in its second cell, where the next control lands. It
  // must be called between begin_option_grid and end_option_grid.
  void row_label(const char* caption) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr(caption));
    ImGui::TableNextColumn();
  }
  // ticked is a copy, so the click does not change the option by itself. The return value says
  // that the box was clicked, and the caller decides what to store, which lets a box show the
  // inverse of its variable.
  bool check(const char* label, bool ticked, bool enabled = true) {
    const bool changed = gui::Checkbox(tr(label), &ticked);
    observe_last_item(app.control, tr_string(label), "checkbox", enabled, ticked);
    return changed;
  }
  // A variable shown as on or off.
  void flag_box(const char* label, const char* key) {
    // A value other than 0 shows as on, and a click then stores 0; from 0 it stores 1. A variable
    // whose other values or bits matter needs its own handling.
    const bool on = whole(key) != 0;
    if (check(label, on)) put(key, on ? 0 : 1);
  }
  // One bit of a variable, flipped whatever the box shows.
  void bit_flag_checkbox(const char* label, const char* key, std::uint32_t bit, bool ticked) {
    // Flipping with exclusive or leaves the other bits as they were: AUTOSNAP at 39 with bit 2
    // clicked becomes 37, and a second click brings back 39.
    if (check(label, ticked)) put(key, std::uint32_t(whole(key)) ^ bit);
  }
  bool radio(const char* label, bool selected) {
    const bool clicked = gui::RadioButton(tr(label), selected);
    observe_last_item(app.control, tr_string(label), "radio", true, selected);
    // A click on the button already selected reports nothing, so no needless change is put.
    // Callers may therefore take true to mean that the other choice is wanted.
    return clicked && !selected;
  }
  void choice_combo(const char* id, const char* caption, const char* key, std::span<const OptChoice> choices) {
    choice_combo(id, caption, key, choices, text(key));
  }
  // `current` is the value shown and marked, which may be a stored text read into one of
  // the choices.
  void choice_combo(const char* id, const char* caption, const char* key, std::span<const OptChoice> choices,
                    const std::string& current) {
    // A value that matches none of the choices is shown as it is stored, with no row marked.
    std::string shown = current;
    for (const OptChoice& c : choices)
      if (c.value == current) shown = c.label;
    if (begin_combo_box(id, shown.c_str(), {220.0f, std::nullopt})) {
      std::vector<PickerRow> rows;
      for (const OptChoice& c : choices) rows.push_back({c.label, c.value == current});
      // The picker returns an index into rows, which are built in the order of choices, so the
      // same index finds the value. Picking the marked row changes nothing.
      if (const std::optional<std::size_t> i = picker_rows(rows); i && !rows[*i].selected) put(key, choices[*i].value);
      end_combo_box();
    } else {
      observe_last_item(app.control, tr_string(caption), "combobox");
    }
    note(key);
  }
  // A stored code that is not recognised is shown as it stands, while the list falls back to
  // marking Auto.
  void language_combo() {
    const std::string current = text("interfaceLanguage");
    const LanguageShowing showing = language_showing();
    const std::optional<InterfaceLanguage> lang = language_from_code(current);
    const std::string shown = lang ? std::string(language_native_name(*lang, showing)) : current;
    if (begin_combo_box("##options_language", shown.c_str(), {220.0f, std::nullopt})) {
      const std::vector<PickerRow> rows = interface_language_rows(lang.value_or(InterfaceLanguage::Auto));
      // The picked index is looked up in language_menu_order, so the rows must come in that same
      // order or another language would be stored.
      if (const std::optional<std::size_t> i = picker_rows(rows); i && !rows[*i].selected)
        put("interfaceLanguage", language_code(language_menu_order()[*i]));
      end_combo_box();
    } else {
      observe_last_item(app.control, tr_string("Interface language"), "combobox");
    }
  }
  void scale_combo() {
    const double scale = real("interfaceScale");
    const std::string shown = fmt::format("{} %", std::llround(scale * 100));
    if (begin_combo_box("##options_interface_scale", shown.c_str(), {220.0f, std::nullopt})) {
      std::vector<PickerRow> rows;
      // The scale is a double that may not equal the quotient exactly, hence the tolerance. A
      // stored 1.1 shows as "110 %" and marks no row, as 110 is not in the list.
      for (int percent : kInterfaceScales)
        rows.push_back({fmt::format("{} %", percent), std::fabs(scale - percent / 100.0) < 0.0001});
      if (const std::optional<std::size_t> i = picker_rows(rows); i && !rows[*i].selected)
        put("interfaceScale", kInterfaceScales[*i] / 100.0);
      end_combo_box();
    } else {
      observe_last_item(app.control, tr_string("Interface scale"), "combobox");
    }
  }
  // A slider over the variable: a whole number unless `whole` is false; `drop_fraction`
  // cuts a typed fraction off instead of rounding it, as a byte setting stores it.
  void slider(const char* key, const char* caption, double lo, double hi, const char* format, float width = 220,
              bool whole = true, bool drop_fraction = false) {
    // The widget edits a local copy, and the option changes through put alone. The id is built
    // from the key with its own prefix, so a slider and a number field for the same key can share
    // a row without an id clash.
    double v = real(key);
    ImGui::SetNextItemWidth(width);
    const bool changed = ImGui::SliderScalar((std::string("##slider_") + key).c_str(), ImGuiDataType_Double, &v, &lo,
                                             &hi, format, ImGuiSliderFlags_AlwaysClamp);
    // Cutting before the conversion makes 49.7 into 49, where opt_whole alone would round it to
    // 50.
    if (changed && drop_fraction) v = std::trunc(v);
    if (changed) put(key, whole ? opt_whole(v) : opt_number(v));
    observe_last_item(app.control, tr_string(caption), "slider");
  }
  // A number field held to lo ... hi: a value typed beyond either end is taken as that end.
  void number_field(const char* key, const char* caption, double lo, double hi, const char* format, float width = 90,
                    bool enabled = true, bool whole = true) {
    // As with the slider, a copy is edited under an id made from the key, here with a different
    // prefix.
    double v = real(key);
    ImGui::SetNextItemWidth(width);
    ImGui::BeginDisabled(!enabled);
    const bool changed =
        ImGui::DragScalar((std::string("##field_") + key).c_str(), ImGuiDataType_Double, &v, 0.2f, &lo, &hi, format,
                          ImGuiSliderFlags_AlwaysClamp);
    // whole decides between rounding and keeping fractions: 2.5 is put as 3 when it is true and as
    // 2.5 when it is false.
    if (enabled && changed) put(key, whole ? opt_whole(v) : opt_number(v));
    ImGui::EndDisabled();
    observe_last_item(app.control, tr_string(caption), "field", enabled);
  }
  // A grid row of a slider or a number field, with the field's message under it.
  void slider_row(const char* caption, const char* key, double lo, double hi, const char* format) {
    row_label(caption);
    slider(key, caption, lo, hi, format);
    note(key);
  }
  void field_row(const char* caption, const char* key, double lo, double hi, const char* format) {
    row_label(caption);
    number_field(key, caption, lo, hi, format);
    note(key);
  }
  // Reserves a 36-point square and outlines the size around its centre at 18. preview_side caps
  // the side at 32, so half is at most 16, and a stroke 2 points wide reaches 17 points from the
  // centre, still inside the square.
  void size_preview(double size, Rgba colour) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({36, 36});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, {at.x + 36, at.y + 36}, ImGui::GetColorU32(opt_color(opt_preview_back())), 3);
    // The outline runs on the square's own edges: the toolkit's rectangle steps half a point
    // inside them, which leaves nothing to draw of a 1-point square.
    const float half = preview_side(size) / 2;
    dl->PathRect({at.x + 18 - half, at.y + 18 - half}, {at.x + 18 + half, at.y + 18 + half});
    dl->PathStroke(ImGui::GetColorU32(opt_color(colour)), ImDrawFlags_Closed, 2);
  }
  // Edits an optional colour. Without a stored colour that can be read, the fallback is shown and
  // the Default button is disabled; editing stores a colour text, and Default puts null for the
  // key.
  void color_override_row(const char* key, const char* caption, Rgba fallback) {
    const std::string current = text(key);
    const std::optional<Rgb> set = current.empty() ? std::nullopt : color_from_text(current);
    const Rgb shown = set.value_or(Rgb{fallback.r, fallback.g, fallback.b});
    float rgb[3] = {shown.r / 255.0f, shown.g / 255.0f, shown.b / 255.0f};
    // The colour button has the same label in each row, so the key is pushed to keep their ids
    // apart.
    ImGui::PushID(key);
    if (ImGui::ColorEdit3("##colour", rgb, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel)) {
      // Clamping comes first so that the result fits a byte; 0.5 gives 127.5 and rounds to 128.
      const auto byte = [](float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
      put(key, color_text(Rgb{byte(rgb[0]), byte(rgb[1]), byte(rgb[2])}));
    }
    // The colour edit ends in a group of no id of its own: list it under the button's id.
    observe_last_item_as(app.control, ImGui::GetID("##colour"), tr_string(caption), "colorbutton");
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(color_text(shown).c_str());
    ImGui::SameLine();
    ImGui::BeginDisabled(!set);
    if (gui::Button(tr("Default"))) put(key, nullptr);
    ImGui::EndDisabled();
    observe_last_item(app.control, tr_string(caption) + " " + tr_string("Default"), "button", set.has_value());
    ImGui::PopID();
    note(key);
  }
  // The swatch takes the style's alpha, so a disabled block fades it with its field.
  void aci_color_row(const char* key, const char* caption) {
    // Bounded before it indexes the palette, so a stored 300 shows colour 255. A stored 0 is still
    // displayed, though the field below offers 1 to 255.
    const std::int64_t index = std::clamp<std::int64_t>(whole(key), 0, 255);
    const doc::Rgb c = doc::ACI_PALETTE[std::size_t(index)];
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({16, 16});
    ImGui::GetWindowDrawList()->AddRectFilled(at, {at.x + 16, at.y + 16},
                                              ImGui::GetColorU32(IM_COL32(c.r, c.g, c.b, 255)), 2);
    ImGui::SameLine();
    int v = int(index);
    ImGui::SetNextItemWidth(110);
    const std::string format = tr_string("Color") + " %d";
    const bool changed =
        ImGui::DragInt((std::string("##aci_") + key).c_str(), &v, 0.3f, 1, 255, format.c_str(), ImGuiSliderFlags_AlwaysClamp);
    // The field's lower end is 1, and the clamp holds the stored value to the same range whatever
    // the widget hands back.
    if (changed) put(key, std::clamp(v, 1, 255));
    observe_last_item(app.control, tr_string(caption), "field");
  }
};

// The grid of a page: label cells and control cells.
bool begin_option_grid(const char* id) {
  // The padding stays pushed for the length of the table. When the table does not open it is
  // popped here; otherwise end_option_grid pops it, so that function must be called exactly when
  // this one returned true.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {7, 4});
  const bool open = ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit);
  if (!open) ImGui::PopStyleVar();
  return open;
}
void end_option_grid() {
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

// The choice, colour, slider and field rows draw their own notes. The scale combo does not, so its
// note is asked for separately.
void display_page(OptPage& p) {
  if (begin_option_grid("options_display")) {
    p.row_label("Interface theme");
    p.choice_combo("##options_theme", "Interface theme", "theme", theme_choices());
    p.row_label("Workspace");
    p.choice_combo("##options_workspace", "Workspace", "workspace", workspace_choices());
    p.row_label("Animation effects");
    p.choice_combo("##options_animations", "Animation effects", "animations", animation_choices());
    p.row_label("Interface scale");
    p.scale_combo();
    p.note("interfaceScale");
    p.row_label("Model background");
    // With no colour of its own the row shows the same colour that the size previews use as their
    // background.
    p.color_override_row("modelBackground", "Model background", opt_preview_back());
    p.row_label("Layout paper");
    p.color_override_row("paperBackground", "Layout paper", {0xff, 0xff, 0xff});
    p.slider_row("Crosshair size", "CURSORSIZE", 1, 100, "%.0f %%");
    p.field_row("Command line history", "historyLines", 0, 12, "%.0f");
    end_option_grid();
  }
  ImGui::Dummy({0, 6});
  // A boolean option, read with a default of false; the numeric helpers would take a stored true
  // for 0.
  const bool cursor = p.view.value("systemCursor", false);
  if (p.check("Keep the system cursor visible over the drawing area", cursor)) p.put("systemCursor", !cursor);
  p.option_hint("Screen magnifiers, screen readers and recorders follow the system cursor.");
}

// The year a stored save version names ("AC1027" is 2013); one that names none of the
// six shows as 2018.
std::string save_version_year(std::string_view stored) {
  const std::string year = dxf::version_year_of(stored);
  return year.empty() ? std::string("2018") : year;
}

// Settings for new and saved drawings. The folder field is the exception on this page: its text is
// held in the draft while being typed and becomes a change when the field is left.
void files_page(OptPage& p) {
  if (begin_option_grid("options_files")) {
    p.row_label("Save new drawings as");
    // A value other than "dwg", a missing one included, selects DXF.
    const bool dwg = p.text("saveFormat") == "dwg";
    if (p.radio("DXF", !dwg)) p.put("saveFormat", "dxf");
    ImGui::SameLine();
    if (p.radio("DWG", dwg)) p.put("saveFormat", "dwg");
    p.row_label("Default save version");
    p.choice_combo("##options_save_version", "Default save version", "saveVersion", version_choices(),
                   save_version_year(p.text("saveVersion")));
    p.row_label("Units of new drawings");
    const bool metric = p.whole("MEASUREINIT") != 0;
    if (p.radio("Imperial (inches)", !metric)) p.put("MEASUREINIT", 0);
    ImGui::SameLine();
    if (p.radio("Metric (millimetres)", metric)) p.put("MEASUREINIT", 1);
    p.note("MEASUREINIT");
    // The joined format is a temporary that lives until the end of this statement, which covers
    // the whole call using its pointer.
    p.field_row("Automatic save every", "SAVETIME", 0, 600, ("%.0f " + tr_string("min")).c_str());
    p.row_label("Backup copy");
    p.flag_box("Create backup copy with each save", "ISAVEBAK");
    p.row_label("Automatic save file location");
    // Text still being typed takes precedence over the stored folder; without it each frame would
    // put the old path back into the field.
    std::string folder = p.draft.folder_text.value_or(p.text("SAVEFILEPATH"));
    ImGui::SetNextItemWidth(330);
    if (edit_text_field("##cc_options_savefilepath", folder)) p.draft.folder_text = folder;
    // ImGui answers for the last item, so this is asked directly after the field.
    const bool focused = ImGui::IsItemActive();
    observe_last_item(p.app.control, tr_string("Automatic save file location"), "textbox");
    // Taken when the field is left, so that each letter is not a change of its own; a
    // dialog closed under the field keeps the typed text for when the page is shown again.
    if (p.draft.folder_focused && !focused && p.draft.folder_text) {
      std::string typed = std::move(*p.draft.folder_text);
      // With the typed text gone, the next frame shows the stored folder again, which is the new
      // one if the command took it and the old one if it refused.
      p.draft.folder_text.reset();
      if (typed != p.text("SAVEFILEPATH")) p.put("SAVEFILEPATH", std::move(typed));
    }
    // Kept for the next frame: the field was left when it was active in the last frame and is not
    // active now.
    p.draft.folder_focused = focused;
    p.note("SAVEFILEPATH");
    end_option_grid();
  }
  p.option_hint("New and the first drawing at startup use these units unless a default template is set (QNEWTEMPLATE).");
  p.option_hint("A drawing opened from a file keeps that file's format.");
  p.option_hint("Drawings with no file yet are saved in the default version. 0 minutes turns automatic save off.");
}

std::uint32_t composed_autosnap(const OptPage& p) { return std::uint32_t(p.whole("AUTOSNAP")); }

// Object snap and tracking settings, several of which share one variable. AUTOSNAP is read once
// and its boxes flip single bits, while the POLARMODE and TRACKPATH controls work out the new
// value here.
void drafting_page(OptPage& p) {
  if (begin_option_grid("options_drafting")) {
    p.row_label("Object snap marker size");
    p.slider("snapMarkerSize", "Object snap marker size", 5, 31, "%.0f");
    ImGui::SameLine();
    p.size_preview(p.real("snapMarkerSize"), theme_palette()[33]);  // the canvas's marker colour
    p.note("snapMarkerSize");
    p.slider_row("Object snap aperture", "APERTURE", 1, 50, "%.0f px");
    end_option_grid();
  }
  p.option_hint("The aperture is how near the cursor must come to a point for an object snap to find it.");
  ImGui::Dummy({0, 8});
  const std::uint32_t autosnap = composed_autosnap(p);
  if (ImGui::BeginTable("options_drafting_columns", 2, ImGuiTableFlags_SizingStretchSame)) {
    ImGui::TableNextColumn();
    p.option_heading("Object snap display");
    p.bit_flag_checkbox("Show the snap marker", "AUTOSNAP", 1, autosnap & 1);
    p.bit_flag_checkbox("Magnet: lock the crosshair onto snap points", "AUTOSNAP", 2, autosnap & 2);
    p.bit_flag_checkbox("Show the snap name tooltip", "AUTOSNAP", 4, autosnap & 4);
    ImGui::Dummy({0, 6});
    p.option_heading("Alignment point acquisition");
    const std::uint32_t polar = std::uint32_t(p.whole("POLARMODE"));
    const bool shift = polar & 8;
    // Both buttons may write the same flipped bit, because radio reports a click for the
    // unselected one alone. From 5 the Shift button gives 13, and from 13 the automatic button
    // gives 5.
    if (p.radio("Automatically, by resting the cursor on a point", !shift)) p.put("POLARMODE", polar ^ 8);
    if (p.radio("Hold Shift to acquire", shift)) p.put("POLARMODE", polar ^ 8);
    ImGui::TableNextColumn();
    p.option_heading("Tracking display");
    // TRACKPATH packs two inverted switches: 2 hides the polar paths and 1 keeps paths from
    // spanning the screen. At 0 both boxes are ticked; unticking the first gives 2, unticking the
    // second gives 1, and both together give 3. Larger values are treated as 3.
    const std::uint32_t t = std::uint32_t(std::min<std::int64_t>(p.whole("TRACKPATH"), 3));
    if (p.check("Show polar tracking paths", t < 2)) p.put("TRACKPATH", t ^ 2);
    if (p.check("Run tracking paths across the whole screen", t % 2 == 0)) p.put("TRACKPATH", t ^ 1);
    p.option_hint("With polar paths hidden, unticking this hides object snap tracking paths as well.");
    p.bit_flag_checkbox("Show the tracking tooltip", "AUTOSNAP", 32, autosnap & 32);
    ImGui::EndTable();
  }
  ImGui::Dummy({0, 8});
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Snap, grid, polar tracking and Dynamic Input:"));
  ImGui::SameLine();
  // Just noted here; show_options_dialog starts the command after its window has ended and the
  // frame's changes are applied.
  if (gui::Button(tr("Drafting Settings..."))) p.command = "dsettings";
  observe_last_item(p.app.control, tr_string("Drafting Settings..."), "button");
}

// Slider and field edit the same variable, so a change in one shows in the other from the next
// frame. preview_factor enlarges the sample: a pick box of 5 with factor 3 is drawn 15 points
// wide, and sizes beyond 32 are drawn as 32.
void size_row(OptPage& p, const char* key, const char* caption, double lo, double hi, double preview_factor,
              Rgba colour) {
  // The pick box and grip sizes are reals: a typed 2.5 stays 2.5.
  p.slider(key, caption, lo, hi, "%.0f", 150, false);
  ImGui::SameLine();
  // The %g format lets a fraction be seen, where the slider's own text shows whole numbers.
  p.number_field(key, caption, lo, hi, "%g px", 70, true, false);
  ImGui::SameLine();
  p.size_preview(preview_factor * p.real(key), colour);
  p.note(key);
}

// The opacity as a slider and a drag value side by side across the width left in the
// column; either enters the opacity.
void selection_opacity_row(OptPage& p) {
  constexpr float kValueWidth = 50;
  // What remains after the gap and the value field: with 270 points available and a spacing of 8,
  // the slider gets 212. The call below keeps it at 60 or more in a narrow column.
  const float slider = ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x - kValueWidth;
  p.slider("SELECTIONAREAOPACITY", "Selection area opacity", 0, 100, "%.0f", std::max(slider, 60.0f), true, true);
  ImGui::SameLine();
  p.number_field("SELECTIONAREAOPACITY", "Selection area opacity", 0, 100, "%.0f", kValueWidth);
}

// Called while the Options window is still the current one, so the position and size read first
// are those of Options. They have to be read before Begin makes this window current.
void visual_effects_window(OptPage& p, bool& open) {
  // Beside the Options window, whose tabs it would hide otherwise.
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  // Applied when the window appears, so the user can move it afterwards without it jumping back.
  ImGui::SetNextWindowPos({at.x + size.x + 8, at.y}, ImGuiCond_Appearing);
  if (gui::Begin((tr_string("Visual Effect Settings") + "###cc_visual_effects").c_str(), &open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(p.app.control, tr_string("Visual Effect Settings"), "dialog");
    if (ImGui::BeginTable("visual_effects_columns", 2, ImGuiTableFlags_SizingStretchSame)) {
      ImGui::TableNextColumn();
      p.option_heading("Selection Area Effect");
      p.flag_box("Indicate selection area", "SELECTIONAREA");
      const bool area = p.whole("SELECTIONAREA") != 0;
      // The colours and the opacity have no use while the area is not indicated, so the block is
      // disabled up to the matching EndDisabled.
      ImGui::BeginDisabled(!area);
      ImGui::TextUnformatted(tr("Window selection color:"));
      p.aci_color_row("WINDOWAREACOLOR", "Window selection color");
      ImGui::TextUnformatted(tr("Crossing selection color:"));
      p.aci_color_row("CROSSINGAREACOLOR", "Crossing selection color");
      ImGui::TextUnformatted(tr("Selection area opacity:"));
      selection_opacity_row(p);
      ImGui::EndDisabled();
      // Drawn after EndDisabled so that the message is not faded along with the block.
      p.note("SELECTIONAREAOPACITY");
      ImGui::TableNextColumn();
      p.option_heading("Selection Preview Filter");
      ImGui::TextUnformatted(tr("Exclude:"));
      const std::uint32_t filter = std::uint32_t(p.whole("PREVIEWFILTER"));
      for (const OptBit& b : kPreviewFilterBoxes) p.bit_flag_checkbox(b.label, "PREVIEWFILTER", b.bit, filter & b.bit);
      ImGui::EndTable();
    }
    ImGui::Separator();
    // The Close row clears the caller's flag, which selection_page then writes to the window
    // storage.
    if (show_prompt_row(PromptRow::OptionsClose, {}, prompt_accent(), ImGui::GetContentRegionAvail().x) ==
        RowAnswer::Close)
      open = false;
  }
  ImGui::End();
}

// Pick box, grips, selection modes and preview, plus the button for the Visual Effect Settings
// window. Several boxes state the opposite of their variable, so their values are worked out here
// and not through flag_box.
void selection_page(OptPage& p) {
  const Palette& palette = theme_palette();
  // The Visual Effect Settings window stays open, for the run, over closing Options and
  // over the other pages, so its flag lives in the toolkit's memory, not in the draft.
  ImGuiStorage* memory = ImGui::GetStateStorage();
  // GetID and the state storage both belong to the current window, so the flag must be read and
  // written inside Options for the key to match.
  const ImGuiID open_key = ImGui::GetID("cc_options_visual_effects");
  bool open = memory->GetBool(open_key, false);
  if (ImGui::BeginTable("options_selection_columns", 2, ImGuiTableFlags_SizingStretchSame)) {
    ImGui::TableNextColumn();
    p.option_heading("Pickbox size");
    size_row(p, "PICKBOX", "Pickbox size", 0, 50, 3, {0xe8, 0xe8, 0xe8});
    ImGui::Dummy({0, 8});
    p.option_heading("Selection modes");
    p.flag_box("Select objects first, then choose a command", "PICKFIRST");
    const bool pickadd = p.whole("PICKADD") != 0, pickdrag = p.whole("PICKDRAG") != 0;
    // The box is ticked when PICKADD is 0, so a click that ticks it stores 0 and one that unticks
    // it stores 1.
    if (p.check("Hold Shift to add to the selection", !pickadd)) p.put("PICKADD", pickadd ? 0 : 1);
    // Ticked when PICKDRAG is 0. Unticking stores 2, not 1, and other non-zero values also show as
    // unticked.
    if (p.check("Select using two clicks only", !pickdrag)) p.put("PICKDRAG", pickdrag ? 0 : 2);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Define each corner of the selection window with a separate click."));
    const std::uint32_t pickstyle = std::uint32_t(p.whole("PICKSTYLE"));
    // Replaces bit 1 and keeps the rest: 3 becomes 2, and 2 becomes 3.
    if (p.check("Object grouping", pickstyle & 1)) p.put("PICKSTYLE", (pickstyle & ~1u) | ((pickstyle & 1) ? 0 : 1));
    p.flag_box("Show Quick Properties for selected objects", "QPMODE");
    ImGui::Dummy({0, 4});
    ImGui::TextUnformatted(tr("Selection effect color"));
    p.color_override_row("selectionColor", "Selection effect color", {0x4a, 0x8f, 0xff});
    ImGui::TableNextColumn();
    p.option_heading("Grip size");
    size_row(p, "GRIPSIZE", "Grip size", 1, 20, 2, palette[30]);
    ImGui::Dummy({0, 8});
    p.option_heading("Grips");
    // Read from the frame's view, so the limit field below is enabled or disabled one frame after
    // the box is clicked.
    const bool grips = p.whole("GRIPS") != 0;
    p.flag_box("Show grips", "GRIPS");
    p.number_field("GRIPOBJLIMIT", "Object selection limit for display of grips", 0, 32767, "%.0f", 70, grips);
    ImGui::SameLine();
    ImGui::TextWrapped("%s", tr("Object selection limit for display of grips"));
    p.note("GRIPOBJLIMIT");
    ImGui::Dummy({0, 8});
    p.option_heading("Preview");
    ImGui::TextUnformatted(tr("Selection preview"));
    const std::uint32_t preview = std::uint32_t(p.whole("SELECTIONPREVIEW"));
    // Bit 2 stands for the preview during a command and bit 1 for the preview between commands.
    bool active = preview & 2, idle = preview & 1;
    const bool a = p.check("When a command is active", active), b = p.check("When no command is active", idle);
    // One value is composed from both boxes, with the clicked one inverted. From 3, unticking the
    // first box gives 2 * 0 + 1 = 1.
    if (a || b) p.put("SELECTIONPREVIEW", 2 * (a ? !active : active) + (b ? !idle : idle));
    if (gui::Button(tr("Visual Effect Settings..."))) open = true;
    observe_last_item(p.app.control, tr_string("Visual Effect Settings..."), "button");
    ImGui::EndTable();
  }
  // Drawn once the table is closed but still within Options, whose place on screen it needs.
  if (open) visual_effects_window(p, open);
  // Written last, since both the button above and the Close row of the other window can change the
  // flag.
  memory->SetBool(open_key, open);
}

// Language, array limit and right-click behaviour. The array limit has its own drag field because,
// unlike number_field, it does not clamp typed values.
void preferences_page(OptPage& p) {
  if (begin_option_grid("options_preferences")) {
    p.row_label("Interface language");
    p.language_combo();
    p.row_label("Largest array");
    double v = p.real("MAXARRAY");
    const double lo = 100, hi = 10000000;
    const std::string format = "%.0f " + tr_string("objects");
    ImGui::SetNextItemWidth(180);
    // Dragging stays between lo and hi, but without the AlwaysClamp flag a typed number may lie
    // outside them. It is then put as typed, and a refusal by the command appears in the note
    // below.
    const bool changed = ImGui::DragScalar("##options_maxarray", ImGuiDataType_Double, &v, 1000, &lo, &hi, format.c_str());
    if (changed) p.put("MAXARRAY", opt_whole(v));
    observe_last_item(p.app.control, tr_string("Largest array"), "field");
    p.note("MAXARRAY");
    end_option_grid();
  }
  p.option_hint("An array that would create more objects than this is refused.");
  ImGui::Dummy({0, 6});
  // A missing option counts as on here, the opposite of the default used for systemCursor.
  const bool timed = p.view.value("timeSensitiveRightClick", true);
  if (p.check("Time-sensitive right-click: a quick click is Enter, holding opens the menu", timed))
    p.put("timeSensitiveRightClick", !timed);
  p.option_hint("Turned off, a right-click while a command runs always opens the shortcut menu.");
}

// Takes the live options as well as the page, so that the copied JSON holds the applied values
// without the draft's changes.
void profiles_page(OptPage& p, const Json& live) {
  ImGui::TextWrapped("%s", tr("Quodra keeps these preferences, object snap modes and drafting toggles for your user "
                              "account and restores them when it starts."));
  ImGui::Dummy({0, 8});
  // Reset travels as a change under the key "reset" and is carried out by the same options command
  // as the other settings.
  if (gui::Button(tr("Reset to Defaults"))) p.put("reset", true);
  observe_last_item(p.app.control, tr_string("Reset to Defaults"), "button");
  ImGui::SameLine();
  if (gui::Button(tr("Copy as JSON"))) ImGui::SetClipboardText(live.dump(2).c_str());
  observe_last_item(p.app.control, tr_string("Copy as JSON"), "button");
  p.option_hint("Reset keeps the interface language.");
}

// A dialog closed, or put aside for another, starts afresh, except for a folder text
// still being typed, which is shown again.
void restart_options_draft(OptionsDraft& draft) {
  // The text is moved out before the draft is replaced and put back afterwards. folder_focused
  // returns to its default with the rest, so a kept text becomes a change once the field has been
  // entered and left again.
  std::optional<std::string> folder = std::move(draft.folder_text);
  draft = OptionsDraft{};
  draft.folder_text = std::move(folder);
}

}  // namespace

// "options:files" gives the page id "files"; plain "options", an empty suffix or an unknown page
// gives the first page. The view returned points into OPTIONS_PAGES and not into name, so it stays
// valid when the dialog name is changed.
std::string_view options_page_of(std::string_view name) {
  if (name.size() > 8 && name.starts_with("options:"))
    for (const auto& [id, title] : OPTIONS_PAGES)
      if (name.substr(8) == id) return id;
  return OPTIONS_PAGES[0].first;
}

Json shown_options(const Json& live, const OptionsDraft& draft) {
  // The result is an object whatever came in, because the pages call value on it, which throws for
  // other JSON types. Changes are laid over the live options key by key, so a changed key wins.
  Json out = live.is_object() ? live : Json::object();
  const Json& changes = draft.changes.get();
  if (changes.is_object())
    for (auto it = changes.begin(); it != changes.end(); ++it) out[it.key()] = it.value();
  return out;
}

// Finds which change a refusal is about, so the note can be drawn by its field. From "options:
// invalid value for cursorsize: ..." the two prefixes of 9 and 18 characters are cut, and the word
// up to the next space or colon is compared with the changed keys, ignoring ASCII case.
std::string refused_option_key(std::string_view message, const Json& changes) {
  if (message.starts_with("options: ")) message.remove_prefix(9);
  if (message.starts_with("invalid value for ")) message.remove_prefix(18);
  // With no space or colon left, find_first_of returns npos and the minimum takes the whole
  // message.
  const std::string_view word = message.substr(0, std::min(message.find_first_of(" :"), message.size()));
  // The key is returned as spelled in the changes, not as in the message, because notes are looked
  // up by that exact spelling.
  if (changes.is_object())
    for (auto it = changes.begin(); it != changes.end(); ++it)
      if (base::ascii_iequal(it.key(), word)) return it.key();
  // The empty key sends the message to the general note above the Close row.
  return {};
}

void put_option(OptionsDraft& draft, const std::string& key, Json value) {
  // Parsing into a throwaway object tells whether the key takes this value; the parsed result
  // itself is not used.
  OptionChanges scratch;
  if (auto r = parse_option_key(key, value, scratch); !r)
    draft.notes[key] = r.error();
  else
    draft.notes.erase(key);
  // The change is recorded even when the check failed, so the command gives its own verdict on it.
  // A second put of the same key replaces the first. The changes may be null, as apply_options
  // leaves them, and are made an object before use.
  Json& changes = draft.changes.get();
  if (!changes.is_object()) changes = Json::object();
  changes[key] = std::move(value);
}

// Height left for a scrolling area after what is already used: a work area of 800 with 120 used
// gives 800 - 113 - 120 = 567. A negative use counts as 0, and the result does not fall below 160.
float options_scroll_height(float used) {
  const float screen = ImGui::GetMainViewport()->WorkSize.y;
  return std::max(160.0f, screen - 113 - std::max(0.0f, used));
}

std::string theme_choice_label(int choice) {
  switch (choice) {
    case 1: return tr_string("Light");
    case 2: return tr_string("Dark");
    case 3: return tr_string("Forest");
    default: return tr_string("Use System Setting");
  }
}

// An unknown number reads as "Off" here, whereas an unknown theme number reads as the system
// setting.
std::string animation_choice_label(int choice) {
  switch (choice) {
    case 0: return tr_string("Use System Setting");
    case 1: return tr_string("On");
    default: return tr_string("Off");
  }
}

// Clamping does not bound a NaN, so non-finite sizes are sorted out first and drawn as 1; that
// includes infinity, which does not become 32.
float preview_side(double size) { return std::isfinite(size) ? float(std::clamp(size, 1.0, 32.0)) : 1.0f; }

// Sends the draft's changes as one options command and returns false when it is refused. Notes are
// replaced by the outcome: success clears them, and a refusal leaves its own message alone.
bool apply_options(AppState& app, OptionsDraft& draft) {
  // The changes are taken out before the command runs, so a refused value is not sent again in the
  // next frame.
  const Json changes = std::exchange(draft.changes.get(), Json());
  // With nothing to send the notes stay untouched, which keeps a refusal on screen through later
  // frames without a change.
  if (!changes.is_object() || changes.empty()) return true;
  auto r = run_command_from_ui(app, "options", base::JsonValue(changes));
  if (!r) {
    draft.notes.clear();
    draft.notes[refused_option_key(r.error(), changes)] = r.error();
    return false;
  }
  draft.notes.clear();
  return true;
}

// Runs one frame of the dialog in a fixed order: refresh the draft, build the view, draw the tabs
// and the chosen page, and act on what was clicked after End. Closing, page changes and commands
// are held back until then, so the whole frame is drawn from one consistent state.
void show_options_dialog(AppState& app, UiState& ui, bool& keep_open) {
  OptionsKept& kept = kept_options();
  const int frame = ImGui::GetFrameCount();
  // Drawn at frame 100 and next at 140, the dialog compares 100 with 139 and starts afresh; drawn
  // in consecutive frames, it keeps its notes.
  if (kept.last_frame != frame - 1) restart_options_draft(kept.draft);
  kept.last_frame = frame;
  OptionsDraft& draft = kept.draft;
  const std::string name = ui.dialog.value_or("options");
  const std::string_view page = options_page_of(name);
  // Without the service the options are an empty object, and the pages then show their fallbacks,
  // such as 0 for numbers.
  const Json live = app.services.options_json ? app.services.options_json(app).get() : Json::object();
  const Json view = shown_options(live, draft);
  // p refers to the local view and to the kept draft, so it must not outlive this call.
  OptPage p{app, view, draft, std::nullopt};
  std::optional<std::string_view> requested_page;
  bool close = false;
  if (gui::Begin((tr_string("Options") + "###cc_options").c_str(), &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, tr_string("Options"), "dialog");
    ImGui::Dummy({kOptionsWidth, 0});
    for (const auto& [id, title] : OPTIONS_PAGES) {
      const std::string label = tr_string(title);
      // The tab is sized by its text plus the padding on both sides, and the same width decides
      // whether it still fits on the line.
      const float width = ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
      if (id != OPTIONS_PAGES[0].first) {
        ImGui::SameLine();
        // SameLine has already moved the cursor behind the last tab, so the space left there can
        // be measured; NewLine then undoes it when the tab would not fit.
        if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
      }
      // Kept aside until the window has ended, so the tab marks and the page drawn below agree for
      // the rest of this frame.
      if (gui::Selectable(label.c_str(), id == page, 0, {width, 0})) requested_page = id;
      observe_last_item(app.control, tr_string(title), "tab", true, id == page);
    }
    ImGui::Separator();
    ImGui::Dummy({0, 4});
    const float top = ImGui::GetCursorPosY();
    // The default width for controls that do not set their own; the matching pop follows the
    // pages.
    ImGui::PushItemWidth(220);
    if (page == "display") display_page(p);
    if (page == "files") files_page(p);
    if (page == "drafting") drafting_page(p);
    if (page == "selection") selection_page(p);
    if (page == "preferences") preferences_page(p);
    if (page == "profiles") profiles_page(p, live);
    if (page == "account") show_account_tab(app);
    // The routines tab receives the open flag itself and can close the dialog, which the steps
    // after End take into account.
    if (page == "routines") show_routines_tab(app, keep_open);
    ImGui::PopItemWidth();
    // The page area is at least 200 points high, so the Close row keeps its place.
    const float space = std::max(200 - (ImGui::GetCursorPosY() - top), 8.0f);
    // A page 150 points high leaves 50 to fill, and one of 200 or more still gets 8. The gap is
    // rounded to 1/32 of a point, a step a float holds exactly at this size: 50.02 becomes 1601/32
    // = 50.03125.
    ImGui::Dummy({0, std::round(space * 32) / 32});
    ImGui::Separator();
    p.note("");
    close = show_prompt_row(PromptRow::OptionsCloseWithNote, {}, prompt_accent(), kOptionsWidth) == RowAnswer::Close;
  }
  ImGui::End();
  // Every change of the frame takes effect at once; the pages show the applied values
  // from the next frame on, so a refused one shows its field going back.
  if (close) keep_open = false;
  if (requested_page) ui.dialog = "options:" + std::string(*requested_page);
  // Runs before the draft is restarted below, which would otherwise throw away a change made in
  // the frame that closes the dialog.
  apply_options(app, draft);
  // Notes go with the draft, so a refusal in the closing frame is not shown when the dialog opens
  // again.
  if (!keep_open) restart_options_draft(kept.draft);
  // Comes last, so the command starts with the options of this frame already applied.
  if (p.command) start_command_from_ui(app, *p.command);
}

}  // namespace quodra::ui
