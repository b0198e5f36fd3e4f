/*
 * Draws the property grid in immediate mode and turns what the user settles into at most one
 * returned edit per frame. plot_style_props_column resolves the picked indices, bundles the styles
 * with a shared edit slot in PlotStyleCells and calls the rows in turn; a row compares the picked
 * styles, draws the common value or the varies text, and fills the slot when its control settles.
 * The styles stay unchanged while a control is in use, so typing, dragging and colour picking are
 * held between frames in a static buffer map or in the toolkit's state storage.
 */
#include "ui/dialogs/plotstyles/plot_style_props.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <climits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/plot_style_table.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/combo_box.h"
#include "ui/look/dialog_pieces.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/style_forms.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/pickers/colour_picker.h"
#include "ui/pickers/property_pickers.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

constexpr float kPropsFieldWidth = 260;
constexpr float kPropsChoiceWidth = 200;
// Marks that no percent is held. Held percents are between 0 and 100, so INT_MIN cannot be
// mistaken for one.
constexpr int kNoScreening = INT_MIN;

// The edit buffers of the committed fields, kept only while a field holds the focus.
std::unordered_map<ImGuiID, std::string>& committed_field_buffers() {
  // Static, so that typed text survives from frame to frame. The keys are ids made in
  // committed_text_field, which also adds and erases the entries.
  static std::unordered_map<ImGuiID, std::string> buffers;
  return buffers;
}

ImVec4 props_palette_colour(std::size_t index) { return ImGui::ColorConvertU32ToFloat4(packed(theme_palette()[index])); }

// Whether the picked styles disagree on a property: a single pick never does.
template <typename Get>
bool props_vary(std::span<const doc::PlotStyle* const> picked, Get get) {
  // Comparing with the first style is enough: if each equals the first, they all agree. Where
  // `get` returns an optional, a style without a value differs from a style that has one.
  return std::any_of(picked.begin(), picked.end(), [&](const doc::PlotStyle* p) { return get(*p) != get(*picked[0]); });
}

// Copies of the picked styles, for the checks that compare whole styles.
std::vector<doc::PlotStyle> picked_styles(std::span<const doc::PlotStyle* const> picked) {
  std::vector<doc::PlotStyle> out;
  out.reserve(picked.size());
  for (const doc::PlotStyle* p : picked) out.push_back(*p);
  return out;
}

// A choice box showing `shown`, listed by `label` while shut; `body` draws its list.
void props_list_combo(AppState& app, std::string_view id, std::string_view label, const std::string& shown,
                      const std::function<void()>& body) {
  const std::string id_text = fmt::format("##{}", id);
  if (!begin_combo_box(id_text.c_str(), shown.c_str(), {kPropsChoiceWidth, 300.0f})) {
    // end_combo_box is owed only after begin_combo_box returned true, so the shut box returns
    // before reaching it.
    observe_last_item(app.control, std::string(label), "combobox");
    return;
  }
  body();
  end_combo_box();
}

// The editor's pending edit of one field, from the list's change parameters.
PlotStyleFieldEdit field_edit_of(const PlotStyleCells& c) {
  // The closure holds `c` by reference, so it may be called only while those cells exist. It
  // builds the complete call but leaves the slot alone; take_list_edit fills that once the list is
  // done.
  return [&c](std::string_view field, const base::JsonValue& value) {
    return base::JsonValue(plot_style_set_params(c.table, c.names, field, value.get()));
  };
}

void take_list_edit(const PlotStyleCells& c, std::string_view field, std::optional<base::JsonValue>& pending) {
  // `pending` already holds the complete call, so it goes into the slot directly; passing it
  // through edit() would wrap it in a second call. When nothing was chosen, an edit left by an
  // earlier row stays.
  if (pending) c.slot = PlotStyleEdit{std::string(field), std::move(*pending)};
}

// A check box "On" over a flag of the picked styles, indeterminate while they differ.
void props_flag_row(const PlotStyleCells& c, const char* label, std::string_view field, bool doc::PlotStyle::*member) {
  plot_style_label_cell(label);
  const bool mixed = props_vary(c.picked, [&](const doc::PlotStyle& p) { return p.*member; });
  // Starting from false while mixed is what makes the click yield true. Starting from the first
  // style's own true would make the same click send false.
  bool on = !mixed && c.picked[0]->*member;
  // The text "On" is also the check box's id, so the row's label is pushed to keep two flag rows
  // in one table apart.
  ImGui::PushID(label);
  if (mixed) ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
  const bool clicked = gui::Checkbox(tr("On"), &on);
  if (mixed) ImGui::PopItemFlag();
  ImGui::PopID();
  observe_last_item(c.app.control, label, "checkbox", true, on);
  // From the mixed state the toolkit turns the box on: a click sets it for every style.
  if (clicked) c.edit(field, on);
}

// A committed text row; `value_of` turns the committed text into the command's value.
template <typename ValueOf>
void props_text_row(const PlotStyleCells& c, const char* label, std::string_view field, const std::string& shown,
                    bool mixed, ValueOf value_of, const std::optional<PlotStyleRefusal>& refusal) {
  plot_style_label_cell(label);
  const std::string id = fmt::format("pstyle_{}", field);
  // While mixed, the field starts empty with the varies text as its hint. Leaving it empty matches
  // the `current` passed in and sends nothing; typing "both" sends that text for every picked
  // style.
  if (auto text = committed_text_field(c.app, id, mixed ? std::string_view() : std::string_view(shown),
                                       mixed ? c.varies : std::string_view(), tr(label)))
    c.edit(field, value_of(*text));
  plot_style_refusal_line(c.app, refusal, field);
}

void props_linetype_row(const PlotStyleCells& c, std::span<const std::string> linetypes,
                        const std::optional<PlotStyleRefusal>& refusal) {
  plot_style_label_cell("Linetype");
  const std::optional<std::string>& common = c.picked[0]->linetype;
  const bool mixed = plot_styles_differ_in_linetype(picked_styles(c.picked));
  const std::string use_object = tr_string("Use object linetype");
  // The default state stands for styles without a linetype of their own. The list's value and the
  // box's text follow the same three cases, so they agree: a common "dashed" gives Set with that
  // name and a weight of 0, and the box reads "dashed".
  PlotStyleFieldValue value;
  if (mixed) value.state = PlotStyleFieldValue::State::Varies;
  else if (common) value = {PlotStyleFieldValue::State::Set, *common, 0};
  const std::string shown = mixed ? std::string(c.varies) : common ? *common : use_object;
  const std::vector<std::string> offered(linetypes.begin(), linetypes.end());
  std::optional<base::JsonValue> pending;
  props_list_combo(c.app, "pstyle_lt", tr("Linetype"), shown,
                   [&] { plot_style_linetype_list(use_object, offered, value, field_edit_of(c), pending); });
  take_list_edit(c, "linetype", pending);
  plot_style_refusal_line(c.app, refusal, "linetype");
}

void props_lineweight_row(const PlotStyleCells& c, const std::optional<PlotStyleRefusal>& refusal) {
  plot_style_label_cell("Lineweight");
  const std::optional<std::uint16_t> common = c.picked[0]->lineweight;
  const bool mixed = props_vary(c.picked, [](const doc::PlotStyle& p) { return p.lineweight; });
  const std::string use_object = tr_string("Use object lineweight");
  // Here the number carries the value: 25 hundredths gives Set with an empty name and 25.
  PlotStyleFieldValue value;
  if (mixed) value.state = PlotStyleFieldValue::State::Varies;
  else if (common) value = {PlotStyleFieldValue::State::Set, {}, *common};
  // The label function is called only with a value, because its text for an absent one is
  // untranslated; `use_object` is the translated form.
  const std::string shown = mixed ? std::string(c.varies) : common ? plot_style_lineweight_label(common) : use_object;
  std::optional<base::JsonValue> pending;
  props_list_combo(c.app, "pstyle_lw", tr("Lineweight"), shown,
                   [&] { plot_style_lineweight_list(use_object, value, field_edit_of(c), pending); });
  take_list_edit(c, "lineweight", pending);
  plot_style_refusal_line(c.app, refusal, "lineweight");
}

// The colour the picker opens on: the index colour printing as `rgb` when there is one,
// so that the index grid shows it, else the true colour.
doc::Color props_picker_color(doc::Rgb rgb) {
  const auto& palette = doc::ACI_PALETTE;
  // The search starts at 1, so index 0 is never returned. Where several entries hold the same RGB,
  // the lowest index wins.
  for (int i = 1; i < 256; ++i)
    if (palette[static_cast<std::size_t>(i)] == rgb) return doc::Color::index(static_cast<std::uint8_t>(i));
  return doc::Color::rgb(rgb.r, rgb.g, rgb.b);
}

template <typename E>
void props_choice_row(const PlotStyleCells& c, const char* label, std::string_view id, std::string_view field,
                      E doc::PlotStyle::*member, std::string (*json_name)(E),
                      std::span<const PlotStyleChoice> options) {
  plot_style_label_cell(label);
  const bool mixed = props_vary(c.picked, [&](const doc::PlotStyle& p) { return p.*member; });
  std::optional<std::string> current;
  // The enum is turned into the key that the options carry, such as "bevel", so that the box can
  // find its label. While the styles differ, `current` stays empty and the box shows the varies
  // marker.
  if (!mixed) current = json_name(c.picked[0]->*member);
  if (const auto chosen = plot_style_choice_combo(c.app, id, tr(label), current, options)) c.edit(field, *chosen);
}

}  // namespace

void plot_style_label_cell(const char* label) {
  // Needs an open two-column table and leaves the cursor in the second column, so the caller must
  // draw the control next. Aligning to the frame padding puts the bare text level with the framed
  // control beside it.
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(label));
  observe_text_here(tr_string(label));
  ImGui::TableNextColumn();
}

void plot_style_refusal_line(AppState& app, const std::optional<PlotStyleRefusal>& refusal, std::string_view field) {
  // One refusal serves the whole column, so a row passes the command's field name, such as
  // "linetype", and draws nothing unless it matches.
  if (!refusal || refusal->field != field) return;
  ImGui::PushStyleColor(ImGuiCol_Text, props_palette_colour(51));
  // The wrap position is measured from the window's left edge, not from the cursor, hence the
  // added cursor x. Lines break 260 + 60 = 320 units to the right of where the text starts.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kPropsFieldWidth + 60);
  ImGui::TextUnformatted(refusal->message.c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  observe_last_item(app.control, refusal->message, "notice");
}

Json plot_style_set_params(std::string_view table, std::span<const std::string> styles, std::string_view field,
                           const Json& value) {
  Json args{{"action", "set"}, {"name", std::string(table)}, {"style", Json{{std::string(field), value}}}};
  // A single name goes inside "style" beside the field, while several go in a list at the top
  // level. Setting grayscale on A and B gives "styles": ["A", "B"] and "style": {"grayscale":
  // true}.
  if (styles.size() == 1) args["style"]["name"] = styles[0];
  else args["styles"] = Json(std::vector<std::string>(styles.begin(), styles.end()));
  return args;
}

// Each channel is padded to two digits, so the text is always seven characters: 0, 0, 255 gives
// "#0000ff".
std::string plot_style_color_text(doc::Rgb color) { return fmt::format("#{:02x}{:02x}{:02x}", color.r, color.g, color.b); }

std::string plot_style_lineweight_label(std::optional<std::uint16_t> hundredths) {
  // Dividing by 100.0 keeps the fraction; an integer division would turn 25 into 0. Two decimals
  // are always printed, so 50 reads "0.50 mm".
  return hundredths ? fmt::format("{:.2f} mm", *hundredths / 100.0) : std::string("Use object lineweight");
}

void PlotStyleCells::edit(std::string_view field, const Json& value) const {
  // `slot` is a reference, which is why a const object can record an edit through it.
  slot = PlotStyleEdit{std::string(field), plot_style_set_params(table, names, field, value)};
}

std::optional<std::string> committed_text_field(AppState& app, std::string_view id, std::string_view current,
                                                std::string_view hint, std::string_view label) {
  // Taken before PushID, because the id depends on the current id scope and the label was drawn
  // outside the field's own.
  const std::uint64_t label_id = text_id_here(label);
  ImGui::PushID(id.data(), id.data() + id.size());
  const ImGuiID key = ImGui::GetID("te");
  auto& buffers = committed_field_buffers();
  const auto kept = buffers.find(key);
  // A kept buffer wins over `current`, which still holds the style's old text while the user
  // types.
  std::string text = kept != buffers.end() ? kept->second : std::string(current);
  ImGui::SetNextItemWidth(kPropsFieldWidth);
  const std::string hint_text(hint);
  edit_text_field("##te", text, 0, hint_text.empty() ? nullptr : hint_text.c_str());
  ImGui::PopID();
  observe_last_item(app.control, std::string(label), "textbox");
  observe_labelled_by(app.control, label_id);
  // The activity queries here and below ask about the last item drawn, so no other widget may be
  // drawn between the field and them.
  if (ImGui::IsItemActive()) {
    buffers[key] = text;
    return std::nullopt;
  }
  // `kept` is still valid: the only insertion since the lookup is in the branch above, which
  // returns. `text` is a copy, so erasing the buffer does not lose it.
  if (kept != buffers.end()) buffers.erase(kept);
  // Deactivation is reported in just the frame in which the field is left, so a text is returned
  // once. Typing "x" after "one" returns "onex"; restoring "one" before leaving returns nothing.
  if (!ImGui::IsItemDeactivated() || text == current) return std::nullopt;
  return text;
}

std::optional<std::string> plot_style_choice_combo(AppState& app, std::string_view id, std::string_view label,
                                                   const std::optional<std::string>& current,
                                                   std::span<const PlotStyleChoice> options) {
  std::vector<KeyedChoice> choices;
  // Only the label is translated. The value stays the command's own key, whatever the language.
  for (const PlotStyleChoice& o : options) choices.push_back({std::string(o.value), tr_string(o.label)});
  // A string_view need not end in a null character, so the id is copied before it is passed as a C
  // string.
  const std::string id_text(id);
  std::optional<std::string> chosen = keyed_combo(id_text.c_str(), choices, current);
  // The box shows its choice; it is found under its row's label, which names it.
  observe_last_item(app.control, std::string(label), "combobox");
  observe_labelled_by(app.control, text_id_here(label));
  return chosen;
}

void plot_style_screening_cell(const PlotStyleCells& c) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  ImGui::PushID("pstyle_screening");
  const ImGuiID key = ImGui::GetID("temp");
  const int styled = std::min<int>(c.picked[0]->screening, 100);
  const int kept = storage->GetInt(key, kNoScreening);
  // A held percent takes the place of the style's own, since the style does not change during a
  // drag and the field would otherwise jump back each frame.
  std::uint8_t percent = static_cast<std::uint8_t>(kept == kNoScreening ? styled : std::clamp(kept, 0, 100));
  ImGui::SetNextItemWidth(120);
  screening_percent_field(percent);
  const int value = percent;
  ImGui::PopID();
  observe_last_item(c.app.control, tr_string("Screening"), "field");
  observe_labelled_by(c.app.control, text_id_here(tr("Screening")));
  const bool active = ImGui::IsItemActive();
  // Read in the same frame as the deactivation below, so that leaving by Escape can be told from
  // leaving by a click elsewhere.
  const bool escaped = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  // Compares the capped percents, so styles at 100 and 120 count as equal, just as they are shown.
  const bool mixed =
      props_vary(c.picked, [](const doc::PlotStyle& p) { return std::min<int>(p.screening, 100); });
  if (active) {
    storage->SetInt(key, value);
  } else {
    storage->SetInt(key, kNoScreening);
    // With A at 100 and B at 50 the field shows 100; a plain click leaves `value` equal to
    // `styled`, yet `mixed` sends 100 for both. With A alone the same click sends nothing, and a
    // drag down to 80 sends 80.
    if (ImGui::IsItemDeactivated() && !escaped && (value != styled || mixed)) c.edit("screening", value);
  }
  if (mixed) {
    ImGui::SameLine();
    ImGui::TextDisabled("%s", std::string(c.varies).c_str());
  }
}

void plot_style_color_cell(const PlotStyleCells& c) {
  const std::optional<doc::Rgb>& own = c.picked[0]->color;
  // Only having a colour or not matters to this check box; two styles with different colours of
  // their own are not mixed here, but they are for `mixed` further down.
  const bool presence_mixed = props_vary(c.picked, [](const doc::PlotStyle& p) { return p.color.has_value(); });
  bool use_object = !own;
  if (presence_mixed) ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
  const bool toggled = gui::Checkbox(tr("Use object color"), &use_object);
  if (presence_mixed) ImGui::PopItemFlag();
  observe_last_item(c.app.control, tr_string("Use object color"), "checkbox", true, use_object);
  // A JSON null takes the style's colour away. Clearing the box gives black as a starting colour,
  // since the style has none to return to.
  if (toggled) c.edit("color", use_object ? Json(nullptr) : Json("#000000"));
  // Guards the uses of *own below. A box cleared in this frame also stops here, so the swatch
  // appears once the style really holds a colour.
  if (!own || use_object) return;
  const bool mixed = props_vary(c.picked, [](const doc::PlotStyle& p) { return p.color; });
  // The row's label is drawn outside the id scope the button is drawn in.
  const std::uint64_t label_id = text_id_here(tr("Color"));
  // The colour being picked is held until the pop-up closes, however it closes: a pick,
  // "Apply true color" or a click outside it all settle what it shows.
  ImGui::PushID("pstyle_color");
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("temp");
  // A held value also records that the pop-up was open in the previous frame, since it is stored
  // in each frame the pop-up stays open, even if the colour has not moved.
  const int kept = storage->GetInt(key, kNoPackedRgb);
  doc::Rgb color = kept == kNoPackedRgb ? *own : unpack_rgb(kept);
  const ImVec4 shown(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f);
  if (gui::ColorButton("##button", shown, ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoTooltip,
                       ImVec2(48, ImGui::GetFrameHeight())))
    ImGui::OpenPopup("picker");
  observe_last_item(c.app.control, tr_string("Style color"), "button");
  observe_labelled_by(c.app.control, label_id);
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  // The text gives the first style's stored colour, while the swatch follows the colour being
  // picked.
  ImGui::TextUnformatted(mixed ? std::string(c.varies).c_str() : plot_style_color_text(*own).c_str());
  bool open = false;
  if (ImGui::BeginPopup("picker")) {
    // Index colours print as their palette's RGB: a plot style holds RGB alone.
    if (auto picked = show_color_picker("pstyle_color_picker", props_picker_color(*own), false, &color)) {
      // `open` stays false on a pick, so the settling branch below runs in this same frame with
      // the picked colour. A pop-up closed from outside reaches that branch too, because
      // BeginPopup then returns false.
      ImGui::CloseCurrentPopup();
      const doc::Color white = doc::Color::index(7);
      color = doc::color_to_rgb(*picked, white, white);
    } else {
      open = true;
    }
    ImGui::EndPopup();
  }
  if (open) {
    storage->SetInt(key, pack_rgb(color));
  } else if (kept != kNoPackedRgb) {
    storage->SetInt(key, kNoPackedRgb);
    // For a red style, picking blue sends "#0000ff" and picking red sends nothing. If another
    // picked style has no colour, `mixed` holds, so closing the pop-up untouched sends "#ff0000"
    // for both. The held value is cleared first, so the edit is sent once.
    if (!(color == *own) || mixed) c.edit("color", plot_style_color_text(color));
  }
  ImGui::PopID();
}

std::optional<PlotStyleEdit> plot_style_props_column(AppState& app, const doc::PlotStyleTable& table,
                                                     std::span<const std::size_t> picked_at,
                                                     std::span<const std::string> linetypes,
                                                     const std::optional<PlotStyleRefusal>& refusal) {
  std::vector<const doc::PlotStyle*> picked;
  std::vector<std::string> names;
  // Indices past the end of the table are passed over. Both vectors grow together, so a name has
  // the same position as its style.
  for (std::size_t i : picked_at)
    if (i < table.styles.size()) {
      picked.push_back(&table.styles[i]);
      names.push_back(table.styles[i].name);
    }
  if (picked.empty()) {
    ImGui::TextUnformatted(tr("Pick a plot style in the list."));
    return std::nullopt;
  }
  const std::string header = picked.size() == 1
                                 ? picked[0]->name
                                 : tr_fill("{n} styles selected", {{"n", std::to_string(picked.size())}});
  // To a screen reader the column is one group, named by its header.
  const ObservedGroup column("pstyle_column", header);
  draw_prompt_title(header);
  observe_last_item(app.control, header, "heading");
  const std::string varies = tr_string("*VARIES*");
  std::optional<PlotStyleEdit> slot;
  // The cells hold views and references into the locals above and into `table`, so these must
  // outlive `c`, and neither vector may grow once it is built.
  const PlotStyleCells c{app, picked, names, table.name, varies, slot};
  const doc::PlotStyle& first = *picked[0];
  // The identity of the table and the pick keeps one pick's typing from another's fields.
  ImGuiID identity = ImGui::GetID(table.name.c_str());
  // Each name is hashed with the previous result as its seed, so the id depends on the table's
  // name and on every picked name in order. Picking A and B gives other field ids than picking A
  // alone.
  for (const std::string& n : names) identity = ImHashStr(n.c_str(), n.size(), identity);
  // `identity` was already seeded from the enclosing id scope, so it replaces the top of the stack
  // rather than being hashed into it again.
  ImGui::PushOverrideID(identity);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 3});
  if (ImGui::BeginTable("pstyle_props", 2, ImGuiTableFlags_SizingFixedFit)) {
    props_text_row(c, "Description", "description", first.description,
                   plot_styles_differ_in_description(picked_styles(picked)),
                   [](std::string_view t) { return Json(std::string(t)); }, refusal);
    // The colour cell looks up its label's id by the text "Color", and the screening cell does the
    // same with "Screening". The labels drawn here must keep those texts and stay in the same id
    // scope, or the controls lose their names.
    plot_style_label_cell("Color");
    plot_style_color_cell(c);
    plot_style_refusal_line(c.app, refusal, "color");
    props_flag_row(c, "Grayscale", "grayscale", &doc::PlotStyle::grayscale);
    plot_style_label_cell("Screening");
    plot_style_screening_cell(c);
    plot_style_refusal_line(c.app, refusal, "screening");
    props_linetype_row(c, linetypes, refusal);
    props_lineweight_row(c, refusal);
    props_choice_row(c, "Line end style", "pstyle_end", "end", &doc::PlotStyle::end, end_style_json_name,
                     kPlotStyleEndChoices);
    props_choice_row(c, "Line join style", "pstyle_join", "join", &doc::PlotStyle::join, join_style_json_name,
                     kPlotStyleJoinChoices);
    props_choice_row(c, "Fill style", "pstyle_fill", "fill", &doc::PlotStyle::fill, fill_style_json_name,
                     kPlotStyleFillChoices);
    ImGui::EndTable();
  }
  // The padding and the id were pushed before BeginTable, so they are popped even when the table
  // is not drawn; only EndTable depends on its result.
  ImGui::PopStyleVar();
  ImGui::PopID();
  return slot;
}

}  // namespace quodra::ui
