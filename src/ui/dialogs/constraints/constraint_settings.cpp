/*
 * Draws the constraint settings window from the current drawing's values and turns an edit into a
 * command instead of writing to the drawing. The widgets share one command slot for the frame: a
 * changed checkbox or a committed number fills it with a single key and its new value. The slot is
 * handed on only after the window has ended, when the body has finished reading the settings.
 * Until the drawing itself changes, the next frame shows the old values again.
 */
#include "ui/dialogs/constraints/constraint_settings.h"

#include <imgui.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "engine/session/session.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/managers/linetypes/linetype_manager.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// Used both to send requests and to ask for the refusal shown at the foot of the page, so the two
// must stay the same name.
constexpr std::string_view kSettingsCommand = "constraintsettings";

// Replaces whatever the slot held, so the last request of a frame wins. The argument is an object
// with one key, such as {"infer": true}, and settings not named in it are not mentioned.
void constraint_settings_request(PageCommandSlot& slot, const char* key, nlohmann::json value) {
  slot = PageCommand{std::string(kSettingsCommand), base::JsonValue(nlohmann::json{{key, std::move(value)}})};
}

// Ignores case, so the spelling in the drawing's list need not match the one in
// kAutoConstrainKinds.
bool csettings_names(const std::vector<std::string>& list, std::string_view kind) {
  return std::ranges::any_of(list, [&](const std::string& n) { return base::ascii_iequal(n, kind); });
}

// The name being toggled takes its new state; every other name keeps whether the list ticks it.
bool ticked_name_test(std::string_view name, std::string_view toggled, bool on, const std::vector<std::string>& list) {
  // The toggled name is compared exactly, unlike the list, so callers pass the kind as
  // kAutoConstrainKinds spells it.
  return name == toggled ? on : csettings_names(list, name);
}

// The widget flips a local copy, leaving the drawing's value alone. The observer is given the
// value from before the click, since the command has not run yet.
void csettings_checkbox(AppState& app, const char* label, bool value, const char* key, PageCommandSlot& slot) {
  bool shown = value;
  if (gui::Checkbox(tr(label), &shown)) constraint_settings_request(slot, key, shown);
  observe_last_item(app.control, tr_string(label), "checkbox", true, value);
}

// A finite committed number becomes the key's request; anything else asks for nothing.
void csettings_number(AppState& app, const char* label, const char* id, double value, const char* key,
                      PageCommandSlot& slot) {
  const NumberEntry entry = number_field(id, value, 90);
  // Must directly follow the field, because it reports on the last item drawn.
  observe_last_item(app.control, tr_string(label), "field");
  if (entry.kind == NumberEntry::Kind::Value) constraint_settings_request(slot, key, entry.value);
}

}  // namespace

// Rebuilds the list in the order of kAutoConstrainKinds, not that of the current list. If the
// kinds were A, B, C and the list held "c", "a", turning B on would give A, B, C. Duplicates
// collapse, and names outside the kinds are left out.
std::vector<std::string> toggled_auto_types(const std::vector<std::string>& current, std::string_view kind, bool on) {
  std::vector<std::string> out;
  for (std::string_view k : kAutoConstrainKinds)
    if (ticked_name_test(k, kind, on, current)) out.emplace_back(k);
  return out;
}

void constraint_settings_body(AppState& app, const doc::ParametricSettings& p, PageCommandSlot& slot) {
  ImGui::TextUnformatted(tr("Geometric"));
  csettings_checkbox(app, "Infer geometric constraints", p.infer, "infer", slot);
  csettings_checkbox(app, "Show constraint bars", p.bars_visible, "barsVisible", slot);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Constraint bar transparency (%)"));
  ImGui::SameLine();
  csettings_number(app, "Constraint bar transparency (%)", "##csettings_transp", p.bar_transparency, "barTransparency",
                   slot);
  ImGui::Separator();
  ImGui::TextUnformatted(tr("Dimensional"));
  csettings_checkbox(app, "Show dynamic constraints", p.dims_visible, "dimsVisible", slot);
  ImGui::Separator();
  ImGui::TextUnformatted(tr("AutoConstrain"));
  ImGui::TextUnformatted(tr("Constraint types AUTOCONSTRAIN applies"));
  if (ImGui::BeginTable("csettings_types", 3)) {
    for (std::string_view kind : kAutoConstrainKinds) {
      ImGui::TableNextColumn();
      const std::string label(kind);
      const bool ticked = csettings_names(p.auto_types, kind);
      // Kept apart from ticked, which still holds the drawing's state for the observer after the
      // click flips this copy.
      bool shown = ticked;
      if (gui::Checkbox(tr(label.c_str()), &shown)) {
        // Starts as an explicit array so that unticking the last kind sends an empty list rather
        // than null. The command receives the complete new list, not just the kind that changed.
        nlohmann::json names = nlohmann::json::array();
        for (const std::string& n : toggled_auto_types(p.auto_types, kind, shown)) names.push_back(n);
        constraint_settings_request(slot, "autoTypes", std::move(names));
      }
      observe_last_item(app.control, tr_string(label), "checkbox", true, ticked);
    }
    ImGui::EndTable();
  }
  if (ImGui::BeginTable("csettings_tol", 2)) {
    // Each setting fills two cells, label then field, so the two-column table puts one setting on
    // each row.
    for (auto [label, id, value, key] :
         {std::tuple{"Distance tolerance", "##csettings_dist", p.distance_tolerance, "distanceTolerance"},
          std::tuple{"Angle tolerance (degrees)", "##csettings_angle", p.angle_tolerance, "angleTolerance"}}) {
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(tr(label));
      ImGui::TableNextColumn();
      csettings_number(app, label, id, value, key, slot);
    }
    ImGui::EndTable();
  }
  show_page_refusal(kSettingsCommand);
}

void show_constraint_settings(AppState& app, UiState&, bool& keep_open) {
  // ImGui takes the window's identity from the part after "###", so its position and state survive
  // a change of the translated title.
  const std::string title = std::string(tr("Constraint Settings")) + "###Constraint Settings";
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize;
  const engine::DocumentSlot* doc = app.session.current_document();
  // New and empty each frame, so an edit is requested once and not repeated on later frames.
  PageCommandSlot slot;
  if (gui::Begin(title.c_str(), &keep_open, flags)) {
    observe_current_window(app.control, tr_string("Constraint Settings"), "dialog");
    if (doc && doc->drawing)
      constraint_settings_body(app, doc->drawing->parametric.settings, slot);
    else
      open_a_drawing_first();
  }
  // Called whatever Begin returned, as ImGui requires for windows; the tables above differ and are
  // ended only when they were begun.
  ImGui::End();
  // Reached on every frame, usually with an empty slot. Running it here means a command that
  // changes the drawing cannot do so while the body still holds a reference to its settings.
  run_page_command(app, slot);
}

}  // namespace quodra::ui
