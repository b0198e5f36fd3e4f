/*
 * Draws a calculator panel that leaves the calculating to the engine: expressions, unit
 * conversions and variable values all go through razivoduz_cal to the `cal` command.
 * show_razivoduz_panel first collects the answer of a finished pick, then draws the sections. They
 * share one RazivOduzState: links and picks write into its expression, a refused expression,
 * conversion or variable leaves its reason in the message, and the next success clears it. A pick
 * from the drawing runs as a command over several frames, so its answer is read back from the
 * command-line history.
 */
#include "ui/palettes/razivoduz/razivoduz_palette.h"

#include <imgui.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/session/session.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/look/ui_fonts.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/panel_title.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using nlohmann::json;

constexpr std::size_t kRazivOduzShownHistory = 20;
// Used twice: translated as the button labels, and as they stand for the answer to
// `razivoduz.pick`.
constexpr std::array<std::string_view, 4> kRazivOduzPicks = {"Point", "Distance", "Angle", "Intersection"};
// The converter's result and the variable rows are set a little smaller than the interface text,
// and the message under the expression smaller still.
constexpr float kRazivOduzLabelSize = 12;
constexpr float kRazivOduzMessageSize = 11.5f;

std::string razivoduz_trimmed(std::string_view s) { return std::string(base::trim_unicode(s)); }

// A comma marks a point, which an expression needs in brackets: "3,4" becomes "[3,4]", while "5"
// stays.
std::string razivoduz_bracketed(std::string_view value) {
  return value.find(',') != std::string_view::npos ? "[" + std::string(value) + "]" : std::string(value);
}

// A single-line field over a std::string.
int razivoduz_resize(ImGuiInputTextCallbackData* data) {
  // ImGui asks for room when the text changes length. Resizing may move the string's storage, so
  // the new address must be handed back, or ImGui would go on writing to the old one.
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* s = static_cast<std::string*>(data->UserData);
    s->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = s->data();
  }
  return 0;
}
bool razivoduz_field(AppState& app, const char* id, std::string_view hint, std::string& text, float width) {
  ImGui::SetNextItemWidth(width);
  // The buffer size counts the terminating zero, which std::string stores beyond its capacity. The
  // callback's user data has to be the same string whose storage is passed.
  const bool changed = gui::InputTextWithHint(id, tr_string(hint).c_str(), text.data(), text.capacity() + 1,
                                              ImGuiInputTextFlags_CallbackResize, razivoduz_resize, &text);
  observe_last_item(app.control, tr_string(hint), "textbox");
  observe_field_text_here(text);
  return changed;
}

bool razivoduz_button(AppState& app, std::string_view label, bool enabled = true) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked = gui::Button(tr_string(label).c_str());
  ImGui::EndDisabled();
  observe_last_item(app.control, tr_string(label), "button", enabled);
  return clicked;
}

// Places the next button of a row after the one before it, or at the row's left on a new
// line when it would pass the palette's right edge, so a narrow palette cuts none off.
void razivoduz_next_in_row(const std::string& shown) {
  // The width the button will take: the text and the frame padding on both sides. `shown` must
  // therefore be the translated label of the next button. With 50 points of text and a padding of
  // 4 it needs 58; if 40 are left, the button starts a new line.
  const float width = ImGui::CalcTextSize(shown.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
  ImGui::SameLine();
  if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
}

// `wrap` > 0 breaks the text into lines no wider than that.
ImVec2 razivoduz_text_size(float size, const std::string& text, float wrap = 0) {
  return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, wrap, text.c_str(), text.c_str() + text.size());
}

// A text that takes a click, at `size` points; the click area is the text's own extent.
// `id` is its own in the current id scope, so that a row whose expression and answer read
// the same has two links; the text is drawn as it stands, "##" and all, since the toolkit
// would cut a label there.
bool razivoduz_link(AppState& app, const char* id, const std::string& text, ImU32 colour, float size) {
  // Read before the Selectable, which moves the cursor; the text is then drawn over the area it
  // has reserved.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::Selectable(id, false, ImGuiSelectableFlags_None, razivoduz_text_size(size, text));
  ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), size, at, colour, text.c_str(), text.c_str() + text.size());
  observe_last_item(app.control, text, "text");
  return clicked;
}

void razivoduz_weak(const std::string& text, ImU32 weak) {
  ImGui::PushStyleColor(ImGuiCol_Text, weak);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
}

// A plain text at `size` points, wrapped at `wrap` points when that is > 0.
void razivoduz_sized(const std::string& text, ImU32 colour, float size, float wrap = 0) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Text put on the draw list takes no room in the layout, so a Dummy of the measured size does.
  // Both need the same `wrap`, or the next item would overlap the lines.
  ImGui::Dummy(razivoduz_text_size(size, text, wrap));
  ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), size, at, colour, text.c_str(), text.c_str() + text.size(), wrap);
}

std::expected<json, std::string> razivoduz_cal(AppState& app, json args) {
  auto ran = run_command_from_ui(app, "cal", base::JsonValue(std::move(args)));
  if (!ran) return std::unexpected(ran.error());
  return ran->get();
}

// A pick that has ended leaves its answer in the command-line history.
void razivoduz_take_pick(RazivOduzState& state, AppState& app) {
  if (!state.pick_pending || app.session.running) return;
  // Cleared before the search, so a pick that left no answer still gives the buttons back.
  state.pick_pending = false;
  const std::vector<std::string>& history = app.session.history;
  const std::size_t n = history.size();
  std::size_t m = state.pick_mark;
  // A history shorter than the mark has lost lines since the pick began, so the mark says nothing
  // and the last 20 lines are searched: with a mark of 90 and 50 lines left, those from index 30
  // on.
  if (m > n) m = n < 20 ? 0 : n - 20;
  // Newest first. `i` is one past the line it reads, so the unsigned count can stop at 0.
  for (std::size_t i = n; i > m; --i) {
    const std::string& line = history[i - 1];
    if (line.size() <= 10 || !line.starts_with("RazivOduz: ")) continue;
    // The prefix has 11 characters, so "RazivOduz: 3,4" yields "[3,4]".
    razivoduz_take_value(state.expression, razivoduz_bracketed(base::trim_unicode(std::string_view(line).substr(11))));
    return;
  }
}

void razivoduz_units_section(RazivOduzState& state, AppState& app, ImU32 accent) {
  // Comes before the converter is read, because the first call also sets its default units.
  const std::array<ConverterCategory, 4> catalog = ensure_unit_catalog(state, app);
  ConverterState& c = state.converter;
  // 6 points across and 4 down between the cells: each cell pads half of that on each side.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {3, 2});
  if (!ImGui::BeginTable("qc-units-grid", 2)) {
    ImGui::PopStyleVar();
    return;
  }
  ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
  auto shown_label = [](std::string_view shown) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(std::string(shown).c_str());
    ImGui::TableNextColumn();
  };
  auto label = [&](std::string_view text) { shown_label(tr(text)); };
  label("Type");
  const std::string kind = c.kind < catalog.size() ? tr_string(catalog[c.kind].label) : std::string();
  if (begin_combo_box("##qc-kind", kind.c_str())) {
    razivoduz_kind_list(c, catalog);
    end_combo_box();
  }
  observe_last_item(app.control, kind, "combobox");
  // Looked up after the type list, so a type chosen in this frame already gives From and To its
  // own units. An index past the catalogue gives no units and empty boxes.
  const std::vector<ConverterUnit>* units = c.kind < catalog.size() ? &catalog[c.kind].units : nullptr;
  // The unit rows' From and To are looked up in a context of their own: the snap menu's
  // From (an offset from a base point) is another word in most languages.
  const std::string_view language = current_interface_language();
  // The pointers let one body write the choice into either field. `name` stays untranslated for
  // the observed label, while `shown_name` is what the user reads.
  for (auto [name, shown_name, id, position] :
       {std::tuple{"From", tr_in_context(language, "From"), "##qc-from", &c.from},
        {"To", tr_in_context(language, "To"), "##qc-to", &c.to}}) {
    shown_label(shown_name);
    const std::string shown = units && *position < units->size() ? (*units)[*position].symbol : std::string();
    if (begin_combo_box(id, shown.c_str())) {
      if (units) converter_unit_list(*units, *position);
      end_combo_box();
    }
    observe_last_item(app.control, std::string(name) + ": " + shown, "combobox");
  }
  label("Value");
  razivoduz_field(app, "##qc-value", "Value", state.convert_value, 120);
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  if (razivoduz_button(app, "Convert")) convert_units(state, app);
  ImGui::TableNextColumn();
  // Added to the expression, not put in its place: after "2*" a result of 25.4 makes "2*25.4".
  if (!c.result.empty() && razivoduz_link(app, "##result", c.result, accent, kRazivOduzLabelSize)) state.expression += c.result;
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

void razivoduz_variables_section(RazivOduzState& state, AppState& app, ImU32 weak) {
  // Removed after the loop, since erasing inside it would invalidate `name` and `value` and shift
  // the entries still to be drawn.
  std::optional<std::size_t> removed;
  for (std::size_t i = 0; i < state.vars.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const auto& [name, value] = state.vars[i];
    if (razivoduz_link(app, "##name", name, ImGui::GetColorU32(ImGuiCol_Text), kRazivOduzLabelSize))
      state.expression += name;
    ImGui::SameLine();
    razivoduz_sized("= " + razivoduz_value_text(value.get()), weak, kRazivOduzLabelSize);
    ImGui::SameLine();
    if (gui::SmallButton("\xC3\x97")) removed = i;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Delete"));
    ImGui::PopID();
  }
  if (removed) state.vars.erase(state.vars.begin() + static_cast<std::ptrdiff_t>(*removed));
  razivoduz_field(app, "##qc-var-name", "Name", state.new_var_name, 60);
  ImGui::SameLine();
  ImGui::TextUnformatted("=");
  ImGui::SameLine();
  razivoduz_field(app, "##qc-var-expr", "Expression", state.new_var_expr, 110);
  ImGui::SameLine();
  if (razivoduz_button(app, "Add")) add_razivoduz_variable(state, app);
}

void razivoduz_history_section(RazivOduzState& state, AppState& app, ImU32 weak, ImU32 accent) {
  std::optional<std::string> taken;
  const std::size_t n = state.history.size();
  for (std::size_t k = 0; k < std::min(n, kRazivOduzShownHistory); ++k) {
    // Newest first, at most 20: with 25 entries the rows run from index 24 down to 5.
    const auto& [expr, answer] = state.history[n - 1 - k];
    ImGui::PushID(static_cast<int>(k));
    if (razivoduz_link(app, "##expression", expr, ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetFontSize())) taken = expr;
    ImGui::SameLine();
    razivoduz_weak("=", weak);
    ImGui::SameLine();
    if (razivoduz_link(app, "##answer", answer, accent, ImGui::GetFontSize())) taken = razivoduz_bracketed(answer);
    ImGui::PopID();
  }
  if (taken) state.expression = *taken;
  if (!state.history.empty() && razivoduz_button(app, "Clear History")) state.history.clear();
}

void razivoduz_body(RazivOduzState& state, AppState& app, ImU32 weak, ImU32 accent) {
  ImGui::Dummy({1, 6});
  // 6 points of indent on the left and as much left free on the right; measured before Indent
  // takes its part.
  const float width = ImGui::GetContentRegionAvail().x - 12;
  ImGui::Indent(6);
  // Expressions read best in a fixed-width face.
  ImFont* mono = ui_monospace_font();
  if (mono) ImGui::PushFont(mono);
  razivoduz_field(app, "##qc-expression", "Expression", state.expression, width);
  if (mono) ImGui::PopFont();
  // Refers to the field above, so no other item may come between. A field also loses focus by a
  // click elsewhere or Escape, and the key test lets Enter alone evaluate. The focus then goes
  // back to the field for the next expression.
  if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) {
    evaluate_expression(state, app);
    ImGui::SetKeyboardFocusHere(-1);
  }
  if (state.message) {
    // A failure's text can be long: it wraps at the palette's right edge.
    razivoduz_sized(*state.message, weak, kRazivOduzMessageSize, std::max(1.0f, ImGui::GetContentRegionAvail().x));
    observe_last_item_as(app.control, ImGui::GetID("qc-message"), *state.message, "text");
  }
  if (gui::Button("=")) evaluate_expression(state, app);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Evaluate"));
  observe_last_item(app.control, "=", "button");
  razivoduz_next_in_row(tr_string("Clear"));
  if (razivoduz_button(app, "Clear")) {
    state.expression.clear();
    state.message.reset();
  }
  razivoduz_next_in_row(tr_string("Paste to Command Line"));
  const std::string paste = razivoduz_trimmed(state.expression);
  if (razivoduz_button(app, "Paste to Command Line", !paste.empty()))
    if (auto given = submit_command_line(app, razivoduz_paste_text(paste)); !given) set_status_message(app, given.error());
  razivoduz_weak(tr_string("Get from the Drawing"), weak);
  // pick_pending bars the buttons from the next frame on; `enabled` also bars those drawn after
  // the pressed one in this frame.
  bool enabled = !state.pick_pending;
  for (std::size_t i = 0; i < kRazivOduzPicks.size(); ++i) {
    if (i > 0) razivoduz_next_in_row(tr_string(kRazivOduzPicks[i]));
    if (razivoduz_button(app, kRazivOduzPicks[i], enabled)) {
      enabled = false;
      state.pick_pending = true;
      // Taken before the command starts, so whatever it writes to the history lies past the mark.
      // The word submitted afterwards tells the running command what to pick.
      state.pick_mark = app.session.history.size();
      start_command_from_ui(app, "razivoduz.pick");
      (void)submit_command_line(app, kRazivOduzPicks[i]);
    }
  }
  ImGui::Unindent(6);
  ImGui::Separator();
  // The part after "###" is the id, so a section stays open or closed when the language changes
  // its title.
  if (gui::CollapsingHeader((tr_string("History") + "###qc-history").c_str(), ImGuiTreeNodeFlags_DefaultOpen))
    razivoduz_history_section(state, app, weak, accent);
  if (gui::CollapsingHeader((tr_string("Units Conversion") + "###qc-units").c_str(), ImGuiTreeNodeFlags_DefaultOpen))
    razivoduz_units_section(state, app, accent);
  if (gui::CollapsingHeader((tr_string("Variables") + "###qc-vars").c_str()))
    razivoduz_variables_section(state, app, weak);
}

}  // namespace

void evaluate_expression(RazivOduzState& state, AppState& app) {
  const std::string text = razivoduz_trimmed(state.expression);
  if (text.empty()) return;
  auto answer = razivoduz_cal(app, json{{"expr", text}, {"vars", json(razivoduz_vars_object(state))}});
  if (!answer) {
    state.message = answer.error();
    return;
  }
  const std::string shown =
      answer->is_object() && answer->contains("message") && (*answer)["message"].is_string() ? (*answer)["message"].get<std::string>() : "";
  state.ans = answer_value(base::JsonValue(*answer));
  // Makes room first, so the history never grows past kRazivOduzHistory entries here; the oldest
  // goes.
  if (state.history.size() >= kRazivOduzHistory) state.history.erase(state.history.begin());
  state.history.emplace_back(text, shown);
  state.expression = shown;
  state.message.reset();
}

const std::array<ConverterCategory, 4>& ensure_unit_catalog(RazivOduzState& state, AppState& app) {
  if (!state.unit_catalog) {
    // Asked once. A refusal is passed on as null and the catalogue made from it is kept as well,
    // so the panel does not ask again each frame.
    auto answer = razivoduz_cal(app, json{{"units", true}});
    state.unit_catalog = razivoduz_unit_catalog(base::JsonValue(answer ? *answer : json(nullptr)));
    razivoduz_default_units(state.converter, *state.unit_catalog);
  }
  return *state.unit_catalog;
}

void convert_units(RazivOduzState& state, AppState& app) {
  const std::array<ConverterCategory, 4>& catalog = ensure_unit_catalog(state, app);
  const ConverterState& c = state.converter;
  if (c.kind >= catalog.size()) return;
  const std::vector<ConverterUnit>& units = catalog[c.kind].units;
  if (c.from >= units.size() || c.to >= units.size()) return;
  std::string value = razivoduz_trimmed(state.convert_value);
  if (value.empty()) value = "1";
  auto answer = razivoduz_cal(app, json{{"convert",
                                         {{"type", catalog[c.kind].key},
                                          {"from", units[c.from].id},
                                          {"to", units[c.to].id},
                                          {"value", value}}},
                                        {"vars", json(razivoduz_vars_object(state))}});
  if (!answer) {
    state.message = answer.error();
    return;
  }
  const bool numeric = answer->is_object() && answer->contains("value") && (*answer)["value"].is_number();
  state.converter.result = numeric ? razivoduz_number_text((*answer)["value"].get<double>()) : std::string();
  state.message.reset();
}

void add_razivoduz_variable(RazivOduzState& state, AppState& app) {
  // Lower case throughout, so "R1" and "r1" name one variable.
  const std::string name = base::ascii_to_lower(razivoduz_trimmed(state.new_var_name));
  if (!is_valid_variable_name(name)) {
    state.message = tr_string("A variable name starts with a letter and has only letters, digits and _");
    return;
  }
  // Calculated while the old entry is still there, so a variable can be set from itself: with r at
  // 2, "r+1" gives r the value 3.
  auto answer = razivoduz_cal(app, json{{"expr", razivoduz_trimmed(state.new_var_expr)},
                                        {"vars", json(razivoduz_vars_object(state))}});
  if (!answer) {
    state.message = answer.error();
    return;
  }
  const std::optional<base::JsonValue> value = answer_value(base::JsonValue(*answer));
  if (!value) return;
  // Erasing first lets a new value replace the old one, moves the name to the end and frees its
  // place before the limit is checked.
  std::erase_if(state.vars, [&](const auto& v) { return v.first == name; });
  if (state.vars.size() < kRazivOduzVariables) state.vars.emplace_back(name, *value);
  state.new_var_name.clear();
  state.new_var_expr.clear();
  state.message.reset();
}

// Takes the brackets off a point for the command line: "[3,4]" becomes "3,4".
std::string razivoduz_paste_text(std::string_view expression) {
  std::string_view t = base::trim_unicode(expression);
  while (t.starts_with('[')) t.remove_prefix(1);
  while (t.ends_with(']')) t.remove_suffix(1);
  return std::string(t);
}

void razivoduz_take_value(std::string& expression, std::string_view value) {
  constexpr std::string_view kContinues = " (*+,-/[^";
  // Looks at the last character alone. After "2*" the value 5 gives "2*5"; after "12" it starts
  // afresh as "5", since the two would run together as 125.
  if (!expression.empty() && kContinues.find(expression.back()) == std::string_view::npos) expression.clear();
  expression += value;
}

std::string razivoduz_value_text(const json& v) {
  if (v.is_number()) return razivoduz_number_text(v.get<double>());
  if (!v.is_array()) return {};
  std::string out = "[";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) out += ',';
    if (v[i].is_number()) out += razivoduz_number_text(v[i].get<double>());
  }
  return out + "]";
}

void show_razivoduz_panel(AppState& app, RazivOduzState& state, const dock::ScreenRect& region) {
  // Written as negations so that a width or height that is NaN is turned away too.
  if (!(region.width() > 0) || !(region.height() > 0)) return;
  // Comes before the body, so a finished pick shows in the expression and frees the buttons in
  // this same frame.
  razivoduz_take_pick(state, app);
  const Palette palette = theme_palette();
  ImGui::SetCursorScreenPos({region.min_x, region.min_y});
  if (ImGui::BeginChild("dock-quickcalc", {region.width(), region.height()}, false,
                        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_HorizontalScrollbar)) {
    observe_current_window(app.control, "RazivOduz", "panel");
    panel_title("RazivOduz");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {4, 4});
    razivoduz_body(state, app, packed(palette[palette_index::kSecondaryText]), packed(palette[palette_index::kAccent]));
    ImGui::PopStyleVar();
  }
  ImGui::EndChild();
}

}  // namespace quodra::ui
