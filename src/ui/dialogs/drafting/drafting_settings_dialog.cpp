#include "ui/dialogs/drafting/drafting_settings_dialog.h"

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string_view>

#include "base/json_value.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr std::uint32_t kOsnapOff = 0x4000;

struct DsOsnapBox {
  std::uint32_t bit;
  const char* label;
};
constexpr std::array<DsOsnapBox, 14> kDsOsnapBoxes = {{{0x1, "Endpoint"},
                                                       {0x2, "Midpoint"},
                                                       {0x4, "Center"},
                                                       {0x400, "Geometric Center"},
                                                       {0x8, "Node"},
                                                       {0x10, "Quadrant"},
                                                       {0x20, "Intersection"},
                                                       {0x1000, "Extension"},
                                                       {0x40, "Insertion"},
                                                       {0x80, "Perpendicular"},
                                                       {0x100, "Tangent"},
                                                       {0x200, "Nearest"},
                                                       {0x800, "Apparent Intersection"},
                                                       {0x2000, "Parallel"}}};

// The field whose message a refused variable is shown under.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kDsVariableField = {{{"SNAPUNIT", "Snap X spacing"},
                                                                                          {"GRIDUNIT", "Grid spacing"},
                                                                                          {"GRIDMAJOR", "Major line every"},
                                                                                          {"POLARDIST", "Polar distance"},
                                                                                          {"POLARANG", "Increment angle"},
                                                                                          {"POLARADDANG", "Additional angles"}}};

std::optional<DraftingSettingsDraft>& kept_drafting_draft() {
  static std::optional<DraftingSettingsDraft> kept;
  return kept;
}

Json ds_pair(geom::Vec2 v) {
  const auto number = [](double x) { return std::isfinite(x) ? Json(x) : Json(nullptr); };
  return Json::array({number(v.x), number(v.y)});
}

std::uint32_t ds_autosnap(const engine::Settings& s) {
  return (s.autosnap & 39u) | (s.polarmode ? 8u : 0u) | (s.otrack ? 16u : 0u);
}

// One page's worth of controls, each listed for the control channel.
struct DsPage {
  AppState& app;
  DraftingSettingsDraft& draft;
  bool enabled = true;

  void note(std::string_view caption) {
    const auto it = draft.notes.find(caption);
    if (it == draft.notes.end()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.9f, 0.3f, 0.25f, 1));
    ImGui::TextUnformatted(it->second.c_str());
    ImGui::PopStyleColor();
    observe_last_item(app.control, it->second, "text");
  }
  // A control's caption in the interface language; its id stays the English caption.
  static std::string shown(const char* label) { return fmt::format("{}###{}", tr(label), label); }
  bool check(const char* label, bool& value) {
    const bool clicked = gui::Checkbox(shown(label).c_str(), &value);
    observe_last_item(app.control, label, "checkbox", enabled, value);
    return clicked;
  }
  void check_bit(const char* label, std::uint32_t& word, std::uint32_t bit) {
    bool on = (word & bit) != 0;
    if (check(label, on)) word = on ? word | bit : word & ~bit;
  }
  void radio(const char* label, bool& field, bool value) {
    if (gui::RadioButton(shown(label).c_str(), field == value) && field != value) field = value;
    observe_last_item(app.control, label, "radio", enabled, field == value);
  }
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
  // A drag value whose typed entry outside lo ... hi is refused with a message.
  template <class T>
  void ranged_drag(const char* id, std::string_view caption, T& value, T lo, T hi, ImGuiDataType type, float speed,
                   const char* format, float width) {
    T v = value;
    ImGui::SetNextItemWidth(width);
    if (ImGui::DragScalar(id, type, &v, speed, &lo, &hi, format)) {
      if (std::isfinite(double(v)) && v >= lo && v <= hi) {
        value = v;
        draft.notes.erase(std::string(caption));
      } else {
        draft.notes[std::string(caption)] = fmt::format("{} must be from {} to {}", caption, lo, hi);
      }
    }
    observe_last_item(app.control, tr_string(caption), "field", enabled);
  }
  void drag(const char* id, std::string_view caption, double& value, double lo, double hi) {
    ranged_drag(id, caption, value, lo, hi, ImGuiDataType_Double, 0.05f, "%.6g", 90);
  }
  void drag_count(const char* id, std::string_view caption, std::uint32_t& value, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = value;
    ranged_drag(id, caption, v, lo, hi, ImGuiDataType_S64, 0.2f, "%lld", 60);
    value = static_cast<std::uint32_t>(v);
  }
  // A text field showing `shown` unless it holds typed text; the text when it was edited.
  std::optional<std::string> angle_text(const char* id, std::string_view caption, std::optional<std::string>& typed,
                                        std::string shown, float width) {
    std::string text = typed ? *typed : std::move(shown);
    ImGui::SetNextItemWidth(width);
    const bool changed = edit_text_field(id, text);
    observe_last_item(app.control, tr_string(caption), "textbox", enabled);
    if (ImGui::IsItemActive()) typed = text;
    else typed.reset();
    if (!changed) return std::nullopt;
    return text;
  }
  void heading(const char* text) {
    ImGui::Spacing();
    ImGui::TextUnformatted(tr(text));
    ImGui::Separator();
  }
};

void ds_snap_and_grid(DsPage& p) {
  engine::Settings& s = p.draft.values;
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
  p.note("Snap X spacing");
  p.note("Snap Y spacing");
  p.label("Snap type");
  p.radio("Grid snap", s.polarsnap, false);
  ImGui::SameLine();
  p.radio("PolarSnap", s.polarsnap, true);
  p.enabled = s.polarsnap;
  ImGui::BeginDisabled(!p.enabled);
  p.label("Polar distance");
  p.drag("##polar_distance", "Polar distance", s.polardist, 0, 1000000);
  ImGui::EndDisabled();
  p.enabled = true;
  p.note("Polar distance");
  p.check("Grid On (F7)", s.gridmode);
  p.label("Grid spacing");
  p.drag("##grid_x", "Grid spacing", s.gridunit.x, 0, 1000000);
  ImGui::SameLine();
  p.label("Major line every");
  p.drag_count("##grid_major", "Major line every", s.gridmajor, 1, 100);
  p.note("Grid spacing");
  p.note("Major line every");
}

void ds_increment_angle(DsPage& p) {
  engine::Settings& s = p.draft.values;
  p.label("Increment angle");
  if (const std::optional<std::string> text = p.angle_text("##polarang", "Increment angle", p.draft.increment_text,
                                             engine::polar_angles_text({s.polarang}), 56)) {
    if (std::optional<double> a = parse_increment_angle(*text)) {
      s.polarang = *a;
      p.draft.notes.erase("Increment angle");
    } else {
      p.draft.notes["Increment angle"] = "Increment angle must be a number of degrees greater than 0";
    }
  }
  ImGui::SameLine();
  const double degrees = s.polarang * kDegPerRad;
  if (begin_combo_box("##polarang_list", "", {28.0f, std::nullopt})) {
    std::optional<double> picked;
    polar_increment_list(degrees, picked);
    if (picked) {
      s.polarang = *picked / kDegPerRad;
      p.draft.notes.erase("Increment angle");
    }
    end_combo_box();
  } else {
    observe_last_item(p.app.control, tr_string("Usual increments"), "combobox");
  }
  p.note("Increment angle");
}

void ds_additional_angles(DsPage& p) {
  engine::Settings& s = p.draft.values;
  p.check_bit("Additional angles", s.polarFlags, 4);
  ImGui::SameLine();
  p.enabled = (s.polarFlags & 4) != 0;
  ImGui::BeginDisabled(!p.enabled);
  if (const std::optional<std::string> text = p.angle_text("##polaraddang", "Additional angles list", p.draft.additional_text,
                                             engine::polar_angles_text(s.polaraddang), 140)) {
    if (std::optional<std::vector<double>> list = engine::parse_polar_angles(*text)) {
      s.polaraddang = std::move(*list);
      p.draft.notes.erase("Additional angles");
    } else {
      p.draft.notes["Additional angles"] = "Additional angles are at most 10 numbers of degrees separated by \";\"";
    }
  }
  ImGui::EndDisabled();
  p.enabled = true;
  p.note("Additional angles");
}

void ds_polar_tracking(DsPage& p) {
  engine::Settings& s = p.draft.values;
  p.heading("Polar Tracking");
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
}

void ds_object_snap(DsPage& p) {
  engine::Settings& s = p.draft.values;
  p.heading("Object Snap");
  bool on = !(s.osmode & kOsnapOff);
  if (p.check("Object Snap On (F3)", on)) s.osmode = on ? s.osmode & ~kOsnapOff : s.osmode | kOsnapOff;
  p.check("Object Snap Tracking On (F11)", s.otrack);
  if (ImGui::BeginTable("osnap_grid", 2)) {
    for (const DsOsnapBox& box : kDsOsnapBoxes) {
      ImGui::TableNextColumn();
      p.check_bit(box.label, s.osmode, box.bit);
    }
    ImGui::EndTable();
  }
}

void ds_dynamic_input(DsPage& p) {
  engine::Settings& s = p.draft.values;
  ImGui::Separator();
  p.check("Enable Dynamic Input (F12)", s.dynmode);
  ImGui::Indent();
  p.enabled = s.dynmode;
  ImGui::BeginDisabled(!p.enabled);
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
  ImGui::Separator();
  if (p.check("Ortho (F8)", s.orthomode) && s.orthomode) s.polarmode = false;
}

// OK: every changed variable through setvar; a refusal is shown under its field (above the
// buttons when it has none) and keeps the dialog open. True when all were taken.
bool ds_apply(AppState& app, DraftingSettingsDraft& draft) {
  const Json calls = drafting_setvar_calls(engine::drafting_grid_settings(app.session), draft.values);
  bool all = true;
  for (const Json& call : calls) {
    auto r = run_command_from_ui(app, "setvar", base::JsonValue(call));
    if (r) continue;
    all = false;
    const std::string name = call["name"].get<std::string>();
    std::string caption;
    for (const auto& [var, field] : kDsVariableField)
      if (var == name) caption = field;
    std::string& note = draft.notes[caption];
    note = caption.empty() && !note.empty() ? note + "\n" + r.error() : r.error();
  }
  return all;
}

}  // namespace

Json drafting_setvar_calls(const engine::Settings& before, const engine::Settings& after) {
  Json out = Json::array();
  const auto add = [&](bool differs, std::string_view name, Json value) {
    if (differs) out.push_back(Json{{"name", name}, {"value", std::move(value)}});
  };
  const auto flag = [](bool b) { return b ? 1 : 0; };
  add(before.snapmode != after.snapmode, "SNAPMODE", flag(after.snapmode));
  add(before.isodraft != after.isodraft, "SNAPSTYL", flag(after.isodraft));
  add(before.snapunit != after.snapunit, "SNAPUNIT", ds_pair(after.snapunit));
  add(before.polarsnap != after.polarsnap, "SNAPTYPE", flag(after.polarsnap));
  add(before.polardist != after.polardist, "POLARDIST", after.polardist);
  add(before.gridmode != after.gridmode, "GRIDMODE", flag(after.gridmode));
  add(before.gridunit != after.gridunit, "GRIDUNIT", ds_pair(after.gridunit));
  add(before.gridmajor != after.gridmajor, "GRIDMAJOR", after.gridmajor);
  add(ds_autosnap(before) != ds_autosnap(after), "AUTOSNAP", ds_autosnap(after));
  add(before.polarang != after.polarang, "POLARANG", after.polarang * kDegPerRad);
  add(before.polarFlags != after.polarFlags, "POLARMODE", after.polarFlags);
  add(before.polaraddang != after.polaraddang, "POLARADDANG", engine::polar_angles_text(after.polaraddang));
  add(before.osmode != after.osmode, "OSMODE", after.osmode);
  add(before.dynmode != after.dynmode, "DYNMODE", flag(after.dynmode));
  add(before.dynpiCartesian != after.dynpiCartesian, "DYNPIFORMAT", flag(after.dynpiCartesian));
  add(before.dynpiAbsolute != after.dynpiAbsolute, "DYNPICOORDS", flag(after.dynpiAbsolute));
  add(before.dynprompt != after.dynprompt, "DYNPROMPT", flag(after.dynprompt));
  add(before.orthomode != after.orthomode, "ORTHOMODE", flag(after.orthomode));
  return out;
}

std::optional<double> parse_increment_angle(std::string_view text) {
  std::optional<std::vector<double>> list = engine::parse_polar_angles(text);
  if (!list || list->size() != 1 || !(list->front() > 0) || text.find(';') != std::string_view::npos)
    return std::nullopt;
  return list->front();
}

void drafting_settings_body(AppState& app, DraftingSettingsDraft& draft) {
  DsPage page{app, draft};
  if (!ImGui::BeginTable("dsettings_columns", 2, ImGuiTableFlags_SizingStretchSame)) return;
  ImGui::TableNextColumn();
  ds_snap_and_grid(page);
  ds_polar_tracking(page);
  ImGui::TableNextColumn();
  ds_object_snap(page);
  ds_dynamic_input(page);
  ImGui::EndTable();
}

void show_drafting_settings(AppState& app, UiState&, bool& keep_open) {
  std::optional<DraftingSettingsDraft>& kept = kept_drafting_draft();
  if (!kept) kept = DraftingSettingsDraft{engine::drafting_grid_settings(app.session), {}, {}, {}};
  bool ok = false, cancel = false;
  ImGui::SetNextWindowSize({760, 0}, ImGuiCond_FirstUseEver);
  if (gui::Begin("Drafting Settings###dsettings_dialog", &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, "Drafting Settings", "dialog");
    const float room = std::max(200.0f, ImGui::GetIO().DisplaySize.y - 160);
    if (ImGui::BeginChild("drafting_settings_scroll", {740, std::min(420.0f, room)})) drafting_settings_body(app, *kept);
    ImGui::EndChild();
    ImGui::Separator();
    DsPage{app, *kept}.note("");
    ok = gui::Button(tr("OK"));
    observe_last_item(app.control, tr_string("OK"), "button");
    ImGui::SameLine();
    cancel = gui::Button(tr("Cancel"));
    observe_last_item(app.control, tr_string("Cancel"), "button");
  }
  ImGui::End();
  if (ok) kept->notes.erase("");
  if (ok && ds_apply(app, *kept)) keep_open = false;
  if (cancel) keep_open = false;
  if (!keep_open) kept.reset();
}

}  // namespace quodra::ui
