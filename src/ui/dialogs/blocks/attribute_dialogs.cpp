// The Attribute Definition dialog (modes, tag, prompt, default, insertion point and text
// settings, made by `attdef`) and the Attribute Order dialog of the Block Editor (the
// order BATTORDER stores).
#include <imgui.h>

#include <array>
#include <cmath>
#include <tuple>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/cmd/attrib/attdef_command.h"
#include "engine/session/session.h"
#include "ui/dialogs/blocks/block_dialog_widgets.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/combo_box.h"
#include "ui/look/dialog_pieces.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/text_size.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// A two-column grid whose cells stand `across` and `down` points apart: half of each gap
// on either side of a cell. Columns as wide as their cells: stretched ones would split
// the window between label and field and cut the fields off.
bool begin_grid(const char* id, float across, float down) {
  // False means no table was begun, so the callers add cells and call ImGui::EndTable only when
  // this returns true.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {across / 2, down / 2});
  const bool table = ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit);
  ImGui::PopStyleVar();
  return table;
}

// Turns the stored justification code into its untranslated label, which the caller passes through
// tr. A code not in the list shows as "Left" and is itself left unchanged.
std::string_view justify_label(std::string_view code) {
  for (const TextJustification& e : TEXT_JUSTIFICATIONS)
    if (e.code == code) return e.label;
  return "Left";
}

// The pointer is borrowed from the current document's slot and is null when there is no document
// or it has no drawing. The dialog fetches it again each frame instead of keeping it.
const doc::Drawing* attribute_drawing(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  return slot && slot->drawing ? slot->drawing.get() : nullptr;
}

// A positive finite number from an integer, real or text header value.
std::optional<double> positive_header_number(const doc::Drawing& d, std::string_view name) {
  // The value's type decides how it is read: a real is taken as it is, then an integer reading is
  // tried, then text is parsed.
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  if (!v) return std::nullopt;
  std::optional<double> n;
  if (const double* r = std::get_if<double>(v)) n = *r;
  else if (std::optional<std::int64_t> i = doc::header_value_as_int(*v)) n = static_cast<double>(*i);
  else if (const std::string* t = std::get_if<std::string>(v)) {
    const std::string trimmed(base::trim_unicode(*t));
    char* end = nullptr;
    const double parsed = std::strtod(trimmed.c_str(), &end);
    // The whole trimmed text must be a number: " 2.5 " gives 2.5, while "2.5mm" stops the parse
    // before the end and gives nothing. The empty check is needed because on empty text strtod
    // also stops at the end, which would pass as 0.
    if (!trimmed.empty() && end == trimmed.c_str() + trimmed.size()) n = parsed;
  }
  // strtod accepts "inf" and "nan", so the finite test matters for text as well as for stored
  // reals.
  if (n && std::isfinite(*n) && *n > 0) return n;
  return std::nullopt;
}

// ASCII case is ignored, so "STANDARD" finds "Standard"; the first match wins. The result points
// into the drawing's style list and must not be kept past a change to that list.
const doc::TextStyle* style_named(const doc::Drawing* d, std::string_view name) {
  if (!d) return nullptr;
  for (const doc::TextStyle& s : d->text_styles)
    if (base::ascii_iequal(s.name, name)) return &s;
  return nullptr;
}

bool has_previous_attdef(const doc::Drawing* d) {
  if (!d) return false;
  bool found = false;
  // The walk visits every entity of the model, even after a hit; `found ||` then only spares the
  // kind test.
  d->model.for_each([&](const doc::Entity& e) { found = found || e.kind.get_if<doc::AttDef>(); });
  return found;
}

// Draws the left column and writes each change straight into the dialog state. The point fields
// depend on the justification and on "align below", both set elsewhere in the dialog, so a change
// there shows here on the next frame.
void attdef_mode_column(DialogWidgets& w, AttributeDialogState& s) {
  // The group makes the whole column one item, which lets the caller's SameLine place the second
  // column beside it.
  ImGui::BeginGroup();
  strong_text(tr("Mode"));
  w.check("Invisible", s.invisible);
  w.check("Constant", s.constant);
  ImGui::BeginDisabled(s.constant);
  // `w` is shared by all the widgets of the dialog, so its flag is set next to BeginDisabled and
  // put back to true afterwards; left false, it would carry over to the widgets that follow.
  w.enabled = !s.constant;
  w.check("Verify", s.verify);
  w.check("Preset", s.preset);
  w.enabled = true;
  ImGui::EndDisabled();
  w.check("Lock position", s.lock_position);
  // Multiple-line attributes take neither Fit nor Align.
  if (w.check("Multiple lines", s.multiline) && s.multiline && (s.justify == "F" || s.justify == "A")) s.justify = "L";
  // Besides the gap, the 190-point width keeps the column from getting narrower than that,
  // whatever the length of the translated labels.
  ImGui::Dummy({190, 8});
  strong_text(tr("Insertion Point"));
  ImGui::BeginDisabled(s.align_below);
  const bool two_points = s.justify == "A" || s.justify == "F";
  // A local copy: Align and Fit show the box ticked and locked without touching the stored choice.
  // With the choice off, picking Fit shows a tick, and going back to Left shows the box clear
  // again.
  bool on_screen = s.specify_on_screen || two_points;
  ImGui::BeginDisabled(two_points);
  // ImGui adds up nested BeginDisabled calls, but this flag is a single value, so it has to name
  // the outer condition as well as the inner one.
  w.enabled = !two_points && !s.align_below;
  if (w.check("Specify on-screen", on_screen) && !two_points) s.specify_on_screen = on_screen;
  ImGui::EndDisabled();
  ImGui::BeginDisabled(on_screen);
  w.enabled = !on_screen && !s.align_below;
  if (begin_grid("attdef_at", 8, 4)) {
    // The axis names are the same in every language.
    for (const auto& [axis, id, value] :
         {std::tuple{"X", "##attdef_x", &s.insert_x}, {"Y", "##attdef_y", &s.insert_y}}) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(axis);
      ImGui::TableNextColumn();
      w.decimal_drag(axis, id, *value, 0.1f, 0, 0, 100);
    }
    ImGui::EndTable();
  }
  w.enabled = true;
  ImGui::EndDisabled();
  ImGui::EndDisabled();
  ImGui::EndGroup();
}

void attdef_attribute_column(DialogWidgets& w, AttributeDialogState& s, const doc::Drawing* d) {
  ImGui::BeginGroup();
  strong_text(tr("Attribute"));
  if (begin_grid("attdef_attribute", 10, 6)) {
    grid_label_cell("Tag");
    w.text("Tag", "##attdef_tag", s.tag, 220);
    grid_label_cell("Prompt");
    ImGui::BeginDisabled(s.constant);
    w.enabled = !s.constant;
    w.text("Prompt", "##attdef_prompt", s.prompt, 220);
    w.enabled = true;
    ImGui::EndDisabled();
    // A constant attribute has a fixed value in place of a default. Only the label changes: both
    // kinds of field below edit the same string under the same id, so the text survives a switch
    // of Constant or Multiple lines.
    const char* third = s.constant ? "Value" : "Default";
    grid_label_cell(third);
    if (s.multiline) w.multiline("##attdef_default", third, s.default_value, 3, 220);
    else w.text(third, "##attdef_default", s.default_value, 220);
    ImGui::EndTable();
  }
  ImGui::Dummy({0, 8});
  strong_text(tr("Text Settings"));
  ImGui::BeginDisabled(s.align_below);
  if (begin_grid("attdef_text", 10, 6)) {
    grid_label_cell("Justification");
    if (begin_combo_box("attdef_justify", tr(justify_label(s.justify)).data(), {160.0f, std::nullopt})) {
      justification_list(s.multiline, s.justify);
      end_combo_box();
    }
    observe_last_item(w.app.control, tr_string("Justification"), "combobox");
    grid_label_cell("Text style");
    if (begin_combo_box("attdef_style", s.style.c_str(), {160.0f, std::nullopt})) {
      // The names are gathered only while the list is open; a closed combo box costs no copying.
      std::vector<std::string> names;
      if (d)
        for (const doc::TextStyle& st : d->text_styles) names.push_back(st.name);
      text_style_name_list(names, s.style);
      end_combo_box();
    }
    observe_last_item(w.app.control, tr_string("Text style"), "combobox");
    // Looked up after the combo box, so a style picked in this frame already governs the height
    // field below.
    const doc::TextStyle* style = style_named(d, s.style);
    // A style with a height of its own gives every text that height; the field shows it.
    const bool fixed = style && style->height > 0 && std::isfinite(style->height);
    // The state itself is overwritten, not just the display, so OK sends the style's height.
    // Changing to a style without a fixed height leaves this number as the starting value.
    if (fixed) s.height = style->height;
    grid_label_cell("Text height");
    // Align locks the height field, while Fit leaves it open.
    const bool height_on = !fixed && s.justify != "A";
    ImGui::BeginDisabled(!height_on);
    w.enabled = height_on;
    w.decimal_drag("Text height", "##attdef_height", s.height, 0.05f, 1e-6, 1e9, 120);
    ImGui::EndDisabled();
    grid_label_cell("Rotation");
    // Rotation stays editable whatever the height field does, so the flag is restored before it is
    // drawn.
    w.enabled = true;
    w.drag("Rotation", "##attdef_rotation", s.rotation, 1.0f, -360, 360, "%.6g°", 120);
    grid_label_cell("Boundary width");
    ImGui::BeginDisabled(!s.multiline);
    w.enabled = s.multiline;
    w.decimal_drag("Boundary width", "##attdef_width", s.width, 0.1f, 0, 1e9, 120);
    w.enabled = true;
    ImGui::EndDisabled();
    ImGui::EndTable();
  }
  ImGui::EndDisabled();
  ImGui::EndGroup();
}

}  // namespace

// Prepares the state from the drawing's header, or from fixed defaults when `d` is null.
// Justification, insertion point, the on-screen choice, rotation and boundary width are not
// touched here and keep their earlier values.
void reset_attribute_dialog(AttributeDialogState& s, const doc::Drawing* d) {
  s.tag.clear();
  s.prompt.clear();
  s.default_value.clear();
  s.error.reset();
  s.align_below = false;
  // Stays in force when there is no drawing, or when TEXTSTYLE is missing or is not text.
  s.style = "Standard";
  if (d)
    if (const doc::HeaderValue* v = doc::header_var(d->header, "TEXTSTYLE"))
      if (const std::string* t = std::get_if<std::string>(v)) s.style = *t;
  // The style is looked up without regard to case for its height only; the name stays as
  // the drawing spells it, so OK sends what TEXTSTYLE holds.
  const doc::TextStyle* style = style_named(d, s.style);
  // The height comes from the first source that has one: the style's own height, then a positive
  // TEXTSIZE, then 0.2. With a style height of 0 and TEXTSIZE 2.5, the field starts at 2.5.
  if (style && style->height > 0 && std::isfinite(style->height)) s.height = style->height;
  else if (std::optional<double> size = d ? positive_header_number(*d, "TEXTSIZE") : std::nullopt) s.height = *size;
  else s.height = 0.2;
  // 16 is lock position alone, the modes used when AFLAGS is absent. apply_attribute_definition
  // compares against the same default, so the two must stay equal.
  std::int64_t flags = 16;
  if (d)
    if (const doc::HeaderValue* v = doc::header_var(d->header, "AFLAGS"))
      if (std::optional<std::int64_t> f = doc::header_value_as_int(*v)) flags = *f;
  // Each mode is one bit: 21 is 16 + 4 + 1, so it ticks Lock position, Verify and Invisible.
  // attribute_mode_word must use the same bits.
  s.invisible = flags & 1;
  s.constant = flags & 2;
  s.verify = flags & 4;
  s.preset = flags & 8;
  s.lock_position = flags & 16;
  s.multiline = flags & 32;
}

// The inverse of the flag reading in reset_attribute_dialog: Constant with Multiple lines gives 2
// + 32 = 34.
std::int64_t attribute_mode_word(const AttributeDialogState& s) {
  return (s.invisible ? 1 : 0) + (s.constant ? 2 : 0) + (s.verify ? 4 : 0) + (s.preset ? 8 : 0) +
         (s.lock_position ? 16 : 0) + (s.multiline ? 32 : 0);
}

// Builds the arguments common to all three ways of placing the attribute; the caller adds
// "alignBelow" or "at". Fields that are greyed out are sent too, such as the prompt of a constant
// attribute. Only the tag is trimmed, since blanks in a prompt or default may be meant.
Json attdef_params(const AttributeDialogState& s) {
  // JSON has no way to write infinity or NaN, so such a number goes out as null.
  const auto real = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
  Json p = Json::object();
  p["tag"] = std::string(base::trim_unicode(s.tag));
  p["prompt"] = s.prompt;
  p["default"] = s.default_value;
  p["justify"] = s.justify;
  p["style"] = s.style;
  p["height"] = real(s.height);
  p["rotation"] = real(s.rotation);
  p["width"] = real(s.width);
  p["invisible"] = s.invisible;
  p["constant"] = s.constant;
  p["verify"] = s.verify;
  p["preset"] = s.preset;
  p["lockPosition"] = s.lock_position;
  p["multiline"] = s.multiline;
  return p;
}

// Checks the tag, stores the modes in AFLAGS if they changed, then defines the attribute. True
// tells the dialog to close; on false the message is in `error` and the dialog stays open with its
// entries.
bool apply_attribute_definition(AppState& app) {
  AttributeDialogState& s = block_dialogs(app).attribute;
  if (base::trim_unicode(s.tag).empty()) {
    s.error = tr_string("Enter a tag.");
    return false;
  }
  const doc::Drawing* d = attribute_drawing(app);
  const std::int64_t mode = attribute_mode_word(s);
  // Modes that already match AFLAGS send no `setvar`. With AFLAGS at 16, ticking Invisible as well
  // gives 17, which is sent.
  if (mode != (d ? doc::header_int_or(d->header, "AFLAGS", 16) : 16))
    (void)run_command_from_ui(app, "setvar", base::JsonValue(Json{{"name", "AFLAGS"}, {"value", mode}}));
  Json p = attdef_params(s);
  // A default-constructed std::expected holds a value, so it counts as success. The on-screen
  // branch relies on this and assigns only when the command could not be started.
  std::expected<base::JsonValue, std::string> made;
  // Tested first, so "align below" wins over an on-screen choice or typed coordinates still held
  // in the state.
  if (s.align_below) {
    p["alignBelow"] = true;
    made = run_command_from_ui(app, "attdef", base::JsonValue(std::move(p)));
  } else if (s.specify_on_screen || s.justify == "A" || s.justify == "F") {
    // The point is picked on the canvas: ATTDEF takes the settings and asks only for it.
    if (engine::Outcome started = engine::start_attdef_preset(app.session, p); !started)
      made = std::unexpected(started.error().text());
  } else {
    const auto real = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
    p["at"] = Json::array({real(s.insert_x), real(s.insert_y)});
    made = run_command_from_ui(app, "attdef", base::JsonValue(std::move(p)));
  }
  if (!made) {
    s.error = made.error();
    return false;
  }
  s.error.reset();
  return true;
}

void attribute_definition_dialog(AppState& app, UiState&, bool& keep_open) {
  const doc::Drawing* d = attribute_drawing(app);
  if (!d) {
    // Without a drawing there is nothing to define an attribute in, so the dialog closes, also
    // when the document goes away while it is open.
    keep_open = false;
    return;
  }
  AttributeDialogState& s = block_dialogs(app).attribute;
  // Filled while the window is drawn and acted on after ImGui::End, so commands run outside the
  // window's Begin/End pair.
  DialogButtons b;
  const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
  ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, {0.5f, 0.5f});
  // Both columns side by side are wider than the usual first size: the window opens fitted
  // to them and can then be sized like any other.
  if (translated_window("Attribute Definition", &keep_open, {0, 0})) {
    observe_current_window(app.control, tr_string("Attribute Definition"), "dialog");
    DialogWidgets w{app};
    attdef_mode_column(w, s);
    ImGui::SameLine(0, 12);
    attdef_attribute_column(w, s, d);
    ImGui::Dummy({0, 4});
    const bool previous = has_previous_attdef(d);
    // Clears the tick once no definition is left, for example after the last one was erased. The
    // box is disabled then, so the user could not clear it, and the tick would keep the point and
    // text settings greyed out.
    if (!previous) s.align_below = false;
    ImGui::BeginDisabled(!previous);
    w.enabled = previous;
    w.check("Align below previous attribute definition", s.align_below);
    w.enabled = true;
    ImGui::EndDisabled();
    if (s.error) w.coloured(theme_palette()[kWarningColour], *s.error);
    ImGui::Separator();
    // OK stays enabled: a blank tag is refused on OK with its message in the dialog.
    b = w.ok_cancel("ok", /*cancel_rightmost=*/true);
  }
  // ImGui needs End for every Begin, even when the window is collapsed and Begin returns false, so
  // this stands outside the `if`.
  ImGui::End();
  if (b.cancel) keep_open = false;
  else if (b.ok && apply_attribute_definition(app)) keep_open = false;
}

// Swaps the selected row with the one `step` places away and lets the selection follow it. With
// row 2 selected and a step of -1, rows 2 and 1 change places and row 1 is selected. A target
// outside the list changes nothing.
void move_attribute_row(AttributeDialogState& s, int step) {
  if (!s.selection || step == 0) return;
  // Signed arithmetic lets a step up from row 0 give -1, which the range test catches; an unsigned
  // index would wrap to a huge number.
  const std::int64_t target = static_cast<std::int64_t>(*s.selection) + step;
  if (target < 0 || target >= static_cast<std::int64_t>(s.attribute_rows.size())) return;
  std::swap(s.attribute_rows[*s.selection], s.attribute_rows[static_cast<std::size_t>(target)]);
  s.selection = static_cast<std::size_t>(target);
}

// Sends the tags from top to bottom as the new order. A refusal leaves the rows as arranged and
// its message in `error` for the next frame.
bool apply_attribute_order(AppState& app) {
  AttributeDialogState& s = block_dialogs(app).attribute;
  Json order = Json::array();
  for (const AttributeOrderRow& r : s.attribute_rows) order.push_back(r.tag);
  auto done = run_command_from_ui(app, "battorder", base::JsonValue(Json{{"order", std::move(order)}}));
  if (!done) {
    s.error = done.error();
    return false;
  }
  s.error.reset();
  return true;
}

void attribute_order_dialog(AppState& app, UiState&, bool& keep_open) {
  const engine::DocumentSlot* slot = app.session.current_document();
  // The order belongs to the block being edited, so the dialog closes as soon as the Block Editor
  // does.
  if (!slot || !slot->block_editor_open) {
    keep_open = false;
    return;
  }
  AttributeDialogState& s = block_dialogs(app).attribute;
  const Palette palette = theme_palette();
  // The clicks are only noted while drawing; the rows change after the window is finished, so no
  // frame shows a half-changed list.
  int move = 0;
  DialogButtons b;
  const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
  ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, {0.5f, 0.5f});
  // Fitted to its content: the 320-point list in its frame is wider than the usual
  // first size leaves room for.
  if (translated_window("Attribute Order", &keep_open, {0, 0})) {
    observe_current_window(app.control, tr_string("Attribute Order"), "dialog");
    DialogWidgets w{app};
    ImGui::TextUnformatted(tr("The order INSERT asks for the attributes in:"));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(packed(palette[kListBackground])));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(packed(palette[kBorderColour])));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4);
    // A 4-point margin inside the frame leaves the rows a column exactly 320 by 200.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {4, 4});
    ImGui::BeginChild("battorder-rows", {328, 208}, true);
    // The child took its padding when it began; popping here keeps the 4-point margin from
    // reaching other windows.
    ImGui::PopStyleVar();
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {8, 2});
    if (ImGui::BeginTable("battorder_grid", 3, ImGuiTableFlags_RowBg)) {
      // No TableNextRow is needed for the titles: the first TableNextColumn opens the first row.
      for (const char* h : {"Tag", "Prompt", "Default"}) {
        ImGui::TableNextColumn();
        draw_prompt_title(tr_string(h));
      }
      for (std::size_t i = 0; i < s.attribute_rows.size(); ++i) {
        const AttributeOrderRow& r = s.attribute_rows[i];
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // The index keeps ids distinct when two rows carry the same tag text.
        ImGui::PushID(static_cast<int>(i));
        // An empty selection equals no index, so no row is highlighted until one is clicked.
        if (gui::Selectable(r.tag.c_str(), s.selection == i)) s.selection = i;
        observe_last_item(app.control, r.tag, "option", true, s.selection == i);
        ImGui::PopID();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(r.prompt.c_str());
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(r.default_value.c_str());
      }
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    // Two colours, the child's background and border; the style variable popped just before is its
    // rounding.
    ImGui::PopStyleColor(2);
    if (s.error) w.coloured(palette[kWarningColour], *s.error);
    ImGui::Separator();
    // The moves and the answer share one row: Move Up, Move Down, OK, Cancel.
    const bool up = s.selection && *s.selection > 0;
    // Adding 1 on the left avoids `size() - 1`, which would wrap on an empty list. With three rows
    // and row 2 selected, 3 < 3 is false and Move Down is off.
    const bool down = s.selection && *s.selection + 1 < s.attribute_rows.size();
    ImGui::BeginDisabled(!up);
    if (gui::Button(tr("Move Up"), {100, 0})) move = -1;
    ImGui::EndDisabled();
    // EndDisabled adds no item, so the last item here is still the button.
    observe_last_item(app.control, tr_string("Move Up"), "button", up);
    ImGui::SameLine();
    ImGui::BeginDisabled(!down);
    if (gui::Button(tr("Move Down"), {100, 0})) move = 1;
    ImGui::EndDisabled();
    observe_last_item(app.control, tr_string("Move Down"), "button", down);
    ImGui::SameLine();
    b.ok = gui::Button(tr("OK"));
    observe_last_item(app.control, tr_string("OK"), "button");
    ImGui::SameLine();
    b.cancel = gui::Button(tr("Cancel"));
    observe_last_item(app.control, tr_string("Cancel"), "button");
  }
  ImGui::End();
  // Does nothing when neither move button was pressed, as `move` is then 0.
  move_attribute_row(s, move);
  if (b.cancel) keep_open = false;
  if (b.ok && apply_attribute_order(app)) keep_open = false;
}

}  // namespace quodra::ui
