/*
 * Builds the linetype dialog afresh in each frame from the current drawing and runs the command it
 * produced. show_linetype_manager prepares a page value, lets the toolbar, list and scale row draw
 * it, then stores the selection and runs the slot. Between frames the selection lives in page_text
 * under one key, because the page itself is a local. The parts share a single slot, so if two
 * write to it in one frame the later one wins: toolbar, then list, then scale row.
 */
#include "ui/managers/linetypes/linetype_manager.h"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/linetype.h"
#include "engine/session/session.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/managers/linetypes/linetype_list.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/property_pickers.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr const char* kSelectionKey = "ltmgr_sel";

ImVec4 colour(Rgba c) { return ImGui::ColorConvertU32ToFloat4(packed(c)); }

}  // namespace

void open_a_drawing_first() { ImGui::TextUnformatted(tr("Open a drawing first.")); }

LinetypeManagerPage prepare_linetype_page(const doc::Drawing& drawing, std::string_view kept_selection) {
  LinetypeManagerPage page;
  page.rows = linetype_list_for(drawing.linetypes);
  // Names are compared ignoring ASCII case, so a drawing with "dashed" is not offered "DASHED"
  // again.
  for (const doc::Linetype& l : doc::standard_linetypes()) {
    const bool has = std::any_of(drawing.linetypes.begin(), drawing.linetypes.end(),
                                 [&](const doc::Linetype& d) { return base::ascii_iequal(d.name, l.name); });
    if (!has) page.loadable.push_back(l.name);
  }
  page.current = doc::header_text_or(drawing.header, "CELTYPE", "ByLayer");
  page.scale = doc::header_real_or(drawing.header, "LTSCALE", 1.0);
  auto kept = std::find_if(page.rows.begin(), page.rows.end(),
                           [&](const LinetypeRow& r) { return base::ascii_iequal(r.name, kept_selection); });
  // Taking kept->name replaces the stored spelling by the row's; without a match, for example when
  // nothing was kept yet, the current linetype is selected.
  page.selected = kept != page.rows.end() ? kept->name : page.current;
  const Palette& p = theme_palette();
  page.secondary = p[palette_index::kSecondaryText];
  page.stroke = p[palette_index::kText];
  return page;
}

void linetype_manager_toolbar(AppState& app, LinetypeManagerPage& page, PageCommandSlot& slot) {
  if (begin_combo_box("ltmgr_load", tr("Load..."), {.width = 110.0f})) {
    // Compared with the slot as it was on entry, so a command already waiting there is not taken
    // for a choice.
    const PageCommandSlot before = slot;
    linetype_load_menu(page.loadable, slot, page.open_file ? &page.open_file : nullptr);
    // A choice closes the list; a file choice given up leaves it open.
    if (slot != before) ImGui::CloseCurrentPopup();
    end_combo_box();
  } else {
    observe_last_item(app.control, tr_string("Load..."), "combo");
  }
  ImGui::SameLine();
  const bool differs = !base::ascii_iequal(page.selected, page.current);
  ImGui::BeginDisabled(!differs);
  const bool pressed = gui::Button(tr("Current"));
  ImGui::EndDisabled();
  observe_last_item(app.control, tr_string("Current"), "button", differs);
  if (differs && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Draw new objects with the selected linetype"));
  if (pressed) slot = PageCommand{"linetype", nlohmann::json{{"current", page.selected}}};
}

void linetype_scale_row(AppState& app, const LinetypeManagerPage& page, PageCommandSlot& slot) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Global scale factor"));
  ImGui::SameLine();
  const NumberEntry entry = number_field("##ltmgr_scale", page.scale, 90);
  observe_last_item(app.control, tr_string("Global scale factor"), "field");
  if (entry.kind == NumberEntry::Kind::Value && entry.value > 0)
    slot = PageCommand{"ltscale", nlohmann::json{{"scale", entry.value}}};
  // Asked first, so that SameLine is called only when there is a message to put beside the field.
  if (page_refusal("ltscale")) {
    ImGui::SameLine();
    show_page_refusal("ltscale");
  }
}

void linetype_manager_frame(AppState& app, LinetypeManagerPage& page, PageCommandSlot& slot) {
  // Drawn before the list, so the Current button follows a newly clicked row one frame later.
  linetype_manager_toolbar(app, page, slot);
  show_page_refusal("linetype");
  ImGui::TextColored(colour(page.secondary), "%s", tr_fill("Current linetype: {current}", {{"current", page.current}}).c_str());
  ImGui::Separator();
  // Leaves the height of two framed rows below the list: with 200 free and rows of 25 the list
  // gets 150; with 90 free, the remaining 40 is raised to 60.
  const float list_height = std::clamp(ImGui::GetContentRegionAvail().y - 2 * ImGui::GetFrameHeightWithSpacing(), 60.0f, 240.0f);
  if (ImGui::BeginChild("ltmgr_list", {0, list_height})) {
    const LinetypeListView view{page.rows, page.current, page.stroke, page.secondary};
    linetype_list_body(app, view, page.selected, slot);
  }
  // Unlike a table, a child window must be ended even when BeginChild returned false.
  ImGui::EndChild();
  ImGui::Separator();
  linetype_scale_row(app, page, slot);
}

void show_linetype_manager(AppState& app, UiState&, bool& keep_open) {
  // ImGui takes the window's identity from the part after ###, so its position and size survive a
  // change of the translated title.
  const std::string title = std::string(tr("Linetype Manager")) + "###Linetype Manager";
  const engine::DocumentSlot* doc = app.session.current_document();
  if (!doc || !doc->drawing) {
    if (gui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                                    ImGuiWindowFlags_AlwaysAutoResize))
      open_a_drawing_first();
    ImGui::End();
    return;
  }
  LinetypeManagerPage page = prepare_linetype_page(*doc->drawing, page_text(kSelectionKey));
  // The system's file dialog answers in a later frame, which loads the file itself.
  if (app.services.choose_linetype_file)
    page.open_file = [&app]() -> std::optional<std::string> {
      app.services.choose_linetype_file(app);
      return std::nullopt;
    };
  PageCommandSlot slot;
  ImGui::SetNextWindowSize({520, 360}, ImGuiCond_FirstUseEver);
  if (gui::Begin(title.c_str(), &keep_open)) {
    observe_current_window(app.control, "Linetype Manager", "dialog");
    linetype_manager_frame(app, page, slot);
  }
  ImGui::End();
  page_text(kSelectionKey) = page.selected;
  // Runs after the window is ended and the selection stored, so the command does not change the
  // drawing while its page is being drawn.
  run_page_command(app, slot);
}

}  // namespace quodra::ui
