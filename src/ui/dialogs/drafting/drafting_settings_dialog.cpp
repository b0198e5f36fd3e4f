/*
 * Draws the drafting settings page once per frame over a working copy of the settings, then
 * commits that copy. show_drafting_settings reads the current values, lets the section functions
 * edit the copy through the DsPage helpers, and assigns the result to the session, while changed
 * spacings go out as `setvar` calls. DsPage pairs each control with a report to the control
 * channel, so drawing and reporting must stay in step. Between frames only the half-typed angle
 * texts survive here, and they are dropped when the dialog closes.
 */
#include "ui/dialogs/drafting/drafting_settings_dialog.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string_view>

#include "base/json_value.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/menus/entry_lists.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;
// Angles are stored in radians and offered in degrees; this converts between them.
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
// A bit of osmode that turns object snap off while the mode bits beside it stay set.
constexpr std::uint32_t kOsnapOff = 0x4000;

// Each component is tested by itself, so {0.5, NaN} becomes [0.5, null] and the finite half is
// kept.
Json ds_pair(geom::Vec2 v) {
  const auto number = [](double x) { return std::isfinite(x) ? Json(x) : Json(nullptr); };
  return Json::array({number(v.x), number(v.y)});
}

// The typed angle texts, kept while their field has the keyboard focus.
DraftingSettingsPage& kept_drafting_page() {
  static DraftingSettingsPage kept;
  return kept;
}

// One page's worth of controls, each listed for the control channel.
struct DsPage {
  AppState& app;
  engine::Settings& values;
  DraftingSettingsPage& typed;
  // Only what is reported to the control channel. The greying comes from ImGui::BeginDisabled, so
  // a section sets both together and puts this back to true afterwards.
  bool enabled = true;

  // A control's caption in the interface language; its id stays the English caption.
  static std::string shown(const char* label) { return fmt::format("{}###{}", tr(label), label); }
  // Returns whether the box was clicked, not whether it is ticked; `value` already holds the new
  // state by then, and that is what gets reported.
  bool check(const char* label, bool& value) {
    const bool clicked = gui::Checkbox(shown(label).c_str(), &value);
    observe_last_item(app.control, label, "checkbox", enabled, value);
    return clicked;
  }
  // Only `bit` changes and the rest of the word is kept: with word 0x4001, ticking bit 2 gives
  // 0x4003.
  void check_bit(const char* label, std::uint32_t& word, std::uint32_t bit) {
    bool on = (word & bit) != 0;
    if (check(label, on)) word = on ? word | bit : word & ~bit;
  }
  // One of two buttons sharing a bool, each standing for one `value`. Clicking the button that is
  // already chosen writes nothing.
  void radio(const char* label, bool& field, bool value) {
    if (gui::RadioButton(shown(label).c_str(), field == value) && field != value) field = value;
    observe_last_item(app.control, label, "radio", enabled, field == value);
  }
  // Lends the bit to radio() as a bool and writes it back each time, which leaves the word as it
  // was without a click. With word 5 and bit 2, clicking the button for `set` true gives 7.
  void bit_radio(const char* label, std::uint32_t& word, std::uint32_t bit, bool set) {
    bool on = (word & bit) != 0;
    radio(label, on, set);
    word = on ? word | bit : word & ~bit;
  }
  void label(const char* text) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr(text));
    ImGui::SameLine();
  }
  // A drag value kept within lo ... hi, typed entries included.
  template <class T>
  void ranged_drag(const char* id, std::string_view caption, T& value, T lo, T hi, ImGuiDataType type, float speed,
                   const char* format, float width) {
    // The widget edits a copy, so a stored value outside lo ... hi is left alone until the user
    // edits it. The finite test is needed because std::clamp would let a NaN through. A typed 0
    // with lo 0.0001 is stored as 0.0001.
    T v = value;
    ImGui::SetNextItemWidth(width);
    if (ImGui::DragScalar(id, type, &v, speed, &lo, &hi, format, ImGuiSliderFlags_AlwaysClamp) &&
        std::isfinite(double(v)))
      value = std::clamp(v, lo, hi);
    observe_last_item(app.control, tr_string(caption), "field", enabled);
  }
  void drag(const char* id, std::string_view caption, double& value, double lo, double hi) {
    ranged_drag(id, caption, value, lo, hi, ImGuiDataType_Double, 0.05f, "%.6g", 90);
  }
  void drag_count(const char* id, std::string_view caption, std::uint32_t& value, std::int64_t lo, std::int64_t hi) {
    // Widened to match the S64 widget type. The cast back loses nothing: v is either the untouched
    // original or lies within lo ... hi, which callers must keep inside the 32-bit unsigned range.
    std::int64_t v = value;
    ranged_drag(id, caption, v, lo, hi, ImGuiDataType_S64, 0.05f, "%lld", 60);
    value = static_cast<std::uint32_t>(v);
  }
  // A text field showing `shown` unless it holds typed text; the text when it was edited.
  std::optional<std::string> angle_text(const char* id, std::string_view caption, std::optional<std::string>& kept,
                                        std::string shown, float width) {
    // Kept text wins over the stored angle; otherwise reformatting the angle each frame would
    // overwrite what is being typed.
    std::string text = kept ? *kept : std::move(shown);
    ImGui::SetNextItemWidth(width);
    const bool changed = edit_text_field(id, text);
    observe_last_item(app.control, tr_string(caption), "textbox", enabled);
    // Asks about the text field, so no other widget may come between. Once the field is left, the
    // kept text goes and the stored angle shows again, which also discards an entry such as "ten"
    // that was never accepted.
    if (ImGui::IsItemActive()) kept = text;
    else kept.reset();
    if (!changed) return std::nullopt;
    return text;
  }
  // Headings are drawn bold, as the project's other dialog headings are.
  void heading(const char* text) {
    ImGui::Spacing();
    draw_prompt_title(tr_string(text));
  }
};

void ds_snap_and_grid(DsPage& p) {
  engine::Settings& s = p.values;
  p.heading("Snap and Grid");
  p.check("Snap On (F9)", s.snapmode);
  p.radio("Rectangular snap", s.isodraft, false);
  ImGui::SameLine();
  p.radio("Isometric snap", s.isodraft, true);
  p.label("Snap X spacing");
  p.drag("##snap_x", "Snap X spacing", s.snapunit.x, 0.0001, 1000000);
  ImGui::SameLine();
  p.label("Y");
  p.drag("##snap_y", "Snap Y spacing", s.snapunit.y, 0.0001, 1000000);
  p.label("Snap type");
  p.radio("Grid snap", s.polarsnap, false);
  ImGui::SameLine();
  p.radio("PolarSnap", s.polarsnap, true);
  // Read after the radios: choosing PolarSnap enables the distance in the same frame.
  p.enabled = s.polarsnap;
  ImGui::BeginDisabled(!p.enabled);
  p.label("Polar distance");
  p.drag("##polar_distance", "Polar distance", s.polardist, 0, 1000000);
  ImGui::EndDisabled();
  p.enabled = true;
  p.check("Grid On (F7)", s.gridmode);
  p.label("Grid spacing");
  // Only X can be edited here; the Y of gridunit travels along unchanged when the pair is written.
  p.drag("##grid_x", "Grid spacing", s.gridunit.x, 0, 1000000);
  ImGui::SameLine();
  p.label("Major line every");
  p.drag_count("##grid_major", "Major line every", s.gridmajor, 1, 100);
  ImGui::Separator();
}

void ds_increment_angle(DsPage& p) {
  engine::Settings& s = p.values;
  p.label("Increment angle");
  // Text that does not parse leaves polarang as it was, while the field goes on showing it for as
  // long as it is active.
  if (const std::optional<std::string> text = p.angle_text("##polarang", "Increment angle", p.typed.increment_text,
                                             engine::polar_angles_text({s.polarang}), 56))
    if (std::optional<double> a = parse_increment_angle(*text)) s.polarang = *a;
  ImGui::SameLine();
  // Computed after the text field, so the list works from an angle typed in this same frame.
  const double degrees = s.polarang * kDegPerRad;
  if (begin_combo_box("##polarang_list", "", {28.0f, std::nullopt})) {
    std::optional<double> picked;
    polar_increment_list(degrees, picked);
    // The list hands back degrees: 45 picked is stored as about 0.785.
    if (picked) s.polarang = *picked / kDegPerRad;
    end_combo_box();
  } else {
    observe_last_item(p.app.control, tr_string("Usual increments"), "combobox");
  }
}

void ds_additional_angles(DsPage& p) {
  engine::Settings& s = p.values;
  // Bit 4 only switches the additional angles on or off; the list itself stays in polaraddang
  // while it is off.
  p.check_bit("Additional angles", s.polarFlags, 4);
  ImGui::SameLine();
  p.enabled = (s.polarFlags & 4) != 0;
  ImGui::BeginDisabled(!p.enabled);
  if (const std::optional<std::string> text = p.angle_text("##polaraddang", "Additional angles list", p.typed.additional_text,
                                             engine::polar_angles_text(s.polaraddang), 140))
    if (std::optional<std::vector<double>> list = engine::parse_angle_list(*text)) s.polaraddang = std::move(*list);
  ImGui::EndDisabled();
  p.enabled = true;
}

void ds_polar_tracking(DsPage& p) {
  engine::Settings& s = p.values;
  p.heading("Polar Tracking");
  // Polar tracking and ortho exclude each other, but only turning one on clears the other; turning
  // polar off does not bring ortho back. ds_dynamic_input holds the opposite half of this rule.
  if (p.check("Polar Tracking On (F10)", s.polarmode) && s.polarmode) s.orthomode = false;
  ds_increment_angle(p);
  ds_additional_angles(p);
  ImGui::TextUnformatted(tr("Object Snap Tracking Settings"));
  p.bit_radio("Track orthogonally only", s.polarFlags, 2, false);
  ImGui::SameLine();
  p.bit_radio("Track using all polar angle settings", s.polarFlags, 2, true);
  ImGui::TextUnformatted(tr("Polar angle measurement"));
  p.bit_radio("Absolute", s.polarFlags, 1, false);
  ImGui::SameLine();
  p.bit_radio("Relative to last segment", s.polarFlags, 1, true);
  ImGui::Separator();
}

void ds_object_snap(DsPage& p) {
  engine::Settings& s = p.values;
  p.heading("Object Snap");
  // The bit means "off", so the box shows its inverse. Ticking it with osmode 0x4002 leaves 0x2,
  // and the chosen modes come back.
  bool on = !(s.osmode & kOsnapOff);
  if (p.check("Object Snap On (F3)", on)) s.osmode = on ? s.osmode & ~kOsnapOff : s.osmode | kOsnapOff;
  p.check("Object Snap Tracking On (F11)", s.otrack);
  if (ImGui::BeginTable("osnap_grid", 2)) {
    for (const SnapModeName& mode : STATUS_SNAP_MODES) {
      ImGui::TableNextColumn();
      // The modes can be edited while object snap is off, since each box touches just its own bit.
      p.check_bit(std::string(mode.name).c_str(), s.osmode, mode.bit);
    }
    ImGui::EndTable();
  }
  ImGui::Separator();
}

void ds_dynamic_input(DsPage& p) {
  engine::Settings& s = p.values;
  p.check("Enable Dynamic Input (F12)", s.dynmode);
  ImGui::Indent();
  p.enabled = s.dynmode;
  ImGui::BeginDisabled(!p.enabled);
  // "Absolute" is also a radio button under Polar Tracking, and ids come from the English
  // captions. Without this scope the two would share one id in the same window.
  ImGui::PushID("dynpi");
  ImGui::TextUnformatted(tr("Second and next points:"));
  p.radio("Polar (distance < angle)", s.dynpiCartesian, false);
  ImGui::SameLine();
  p.radio("Cartesian (x, y)", s.dynpiCartesian, true);
  p.radio("Relative", s.dynpiAbsolute, false);
  ImGui::SameLine();
  p.radio("Absolute", s.dynpiAbsolute, true);
  p.check("Show command prompting near the crosshairs", s.dynprompt);
  ImGui::PopID();
  ImGui::EndDisabled();
  p.enabled = true;
  ImGui::Unindent();
  // Drawn after the polar tracking box, so that box shows the cleared state from the next frame
  // on.
  if (p.check("Ortho (F8)", s.orthomode) && s.orthomode) s.polarmode = false;
}

}  // namespace

// A pair is sent whole even if one component changed: gridunit going from {0.5, 0.5} to {2, 0.5}
// yields the single call GRIDUNIT [2.0, 0.5].
Json spacing_setvar_calls(const engine::Settings& before, const engine::Settings& after) {
  Json out = Json::array();
  // A NaN counts as changed: it never equals what was read.
  const auto differs = [](geom::Vec2 a, geom::Vec2 b) { return !(a.x == b.x) || !(a.y == b.y); };
  if (differs(before.snapunit, after.snapunit)) out.push_back(Json{{"name", "SNAPUNIT"}, {"value", ds_pair(after.snapunit)}});
  if (differs(before.gridunit, after.gridunit)) out.push_back(Json{{"name", "GRIDUNIT"}, {"value", ds_pair(after.gridunit)}});
  return out;
}

std::optional<double> parse_increment_angle(std::string_view text) {
  std::optional<std::vector<double>> list = engine::parse_angle_list(text);
  // Written as !(x > 0) so that a NaN is refused along with zero and negatives. The search for ';'
  // refuses any text with a separator, even if the list parsed from it holds one value.
  if (!list || list->size() != 1 || !(list->front() > 0) || text.find(';') != std::string_view::npos)
    return std::nullopt;
  return list->front();
}

void drafting_settings_body(AppState& app, engine::Settings& values, DraftingSettingsPage& typed) {
  DsPage page{app, values, typed};
  ds_snap_and_grid(page);
  ds_polar_tracking(page);
  ds_object_snap(page);
  ds_dynamic_input(page);
}

void show_drafting_settings(AppState& app, UiState&, bool& keep_open) {
  DraftingSettingsPage& typed = kept_drafting_page();
  // Read afresh every frame, so a change made elsewhere shows at once.
  const engine::Settings before = engine::drafting_grid_settings(app.session);
  // `before` stays untouched as the reference for finding which spacings the user changed in this
  // frame.
  engine::Settings values = before;
  ImGui::SetNextWindowSize({470, 0}, ImGuiCond_FirstUseEver);
  // The window is as tall as the screen; a short screen scrolls the page inside it.
  const float screen = ImGui::GetIO().DisplaySize.y;
  ImGui::SetNextWindowSizeConstraints({0, screen}, {FLT_MAX, FLT_MAX});
  // Named by the untranslated title, so it keeps its place when the language changes.
  const std::string title = fmt::format("{}###Drafting Settings", tr("Drafting Settings"));
  if (gui::Begin(title.c_str(), &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, "Drafting Settings", "dialog");
    // Raised as far as needed for its foot to stay on the screen.
    const ImVec2 at = ImGui::GetWindowPos();
    // With a screen of 1400 and a window as tall, a top at 60 would put the foot at 1460, so the
    // window moves to 0.
    if (at.y > 0 && at.y + ImGui::GetWindowHeight() > screen)
      ImGui::SetWindowPos({at.x, std::max(0.0f, screen - ImGui::GetWindowHeight())});
    // What is left of the screen under the title bar and the padding, but at least 200.
    const float room =
        std::max(200.0f, screen - ImGui::GetFrameHeight() - 2 * ImGui::GetStyle().WindowPadding.y);
    if (ImGui::BeginChild("drafting_settings_scroll", {450, room}))
      drafting_settings_body(app, values, typed);
    // ImGui wants EndChild and End called whatever BeginChild and Begin returned, so both stand
    // outside their conditions.
    ImGui::EndChild();
  }
  ImGui::End();
  // Everything but the spacings is the session's own and takes effect in this frame.
  engine::Settings& session = app.session.settings;
  // Saved before the whole struct is overwritten and put back after, so the spacings and snap
  // angle read for display never land in the session's own settings.
  const geom::Vec2 snap = session.snapunit, grid = session.gridunit;
  const double snapang = session.snapang;
  session = values;
  session.snapunit = snap, session.gridunit = grid, session.snapang = snapang;
  // The spacings belong to the drawing; setvar reports its own refusals.
  for (const Json& call : spacing_setvar_calls(before, values))
    (void)run_command_from_ui(app, "setvar", base::JsonValue(call));
  // The kept texts are static, so without this a half-typed angle could reappear when the dialog
  // is next opened.
  if (!keep_open) typed = {};
}

}  // namespace quodra::ui
