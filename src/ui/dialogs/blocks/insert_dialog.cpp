// The Insert dialog: the drawing's blocks with their pictures, the insertion point, scale
// and rotation. Pictures are built only for the rows in view, a few a frame, so a drawing
// of thousands of blocks opens at once.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/render_options.h"
#include "ui/canvas/entity_lists.h"
#include "ui/cmdline/command_line.h"
#include "ui/dialogs/blocks/block_dialog_widgets.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/gpu/display_list_paint.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// Rows whose pictures are built in one frame; the others follow in the next frames.
constexpr int kPreviewsPerFrame = 6;

bool insert_asks_attributes(const AppState& app, const doc::Drawing& d, const std::string& name) {
  if (!app.session.settings.attreq) return false;
  doc::SharedBlock b = doc::block_by_name(d, name);
  bool asks = false;
  if (b)
    b->entities.for_each([&](const doc::Entity& e) {
      const doc::AttDef* a = e.kind.get_if<doc::AttDef>();
      asks = asks || (a && !a->constant && !a->modes.preset);
    });
  return asks;
}

}  // namespace

std::vector<std::string> insertable_block_names(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (const auto& [name, block] : d.blocks)
    if (!name.starts_with('*')) out.push_back(name);
  return out;
}

bool insert_from_dialog(AppState& app) {
  std::optional<InsertDialogState>& rec = block_dialogs(app).insert;
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!rec || !slot || !slot->drawing) return false;
  InsertDialogState& s = *rec;
  if (!doc::block_by_name(*slot->drawing, s.name)) {
    s.error = s.name.empty() ? tr_string("Choose a block to insert.")
                             : tr_fill("Block \"{name}\" not found.", {{"name", s.name}});
    return false;
  }
  if (!std::isfinite(s.scale) || s.scale == 0 || !std::isfinite(s.rotation) || !std::isfinite(s.at_x) ||
      !std::isfinite(s.at_y)) {
    s.error = tr_string("The scale must be a number other than 0.");
    return false;
  }
  const std::string name = (s.explode ? "*" : "") + s.name;
  if (!insert_asks_attributes(app, *slot->drawing, s.name)) {
    auto done = run_command_from_ui(app, "insert",
                                    base::JsonValue(Json{{"name", name},
                                                         {"at", Json::array({s.at_x, s.at_y})},
                                                         {"scale", s.scale},
                                                         {"rotation", s.rotation}}));
    if (!done) s.error = done.error();
    return done.has_value();
  }
  // The values are asked by the command itself: on the command line, or in the Edit
  // Attributes dialog when ATTDIA is 1. The rest is answered here, as typed; "<<" reads
  // the rotation in degrees whatever the drawing's angle units, base and direction. As
  // for a command started from a menu, what was typed at the command line and not sent
  // is dropped, so that it does not start the first value.
  command_line_state(app).line.clear();
  if (engine::Outcome r = engine::start_command(app.session, "insert"); !r) {
    s.error = r.error().text();
    return false;
  }
  for (const std::string& line : {name, std::string("S"), fmt::format("{}", s.scale), std::string("R"),
                                  fmt::format("<<{}", s.rotation), fmt::format("{},{}", s.at_x, s.at_y)}) {
    if (engine::Outcome r = engine::submit_typed_line(app.session, line); !r) {
      s.error = r.error().text();
      if (app.session.running) engine::cancel_command(app.session);
      return false;
    }
  }
  return true;
}

void show_insert_dialog(AppState& app, UiState& ui, bool& keep_open) {
  std::optional<InsertDialogState>& rec = block_dialogs(app).insert;
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) {
    keep_open = false;
    rec.reset();
    return;
  }
  if (!rec) rec = InsertDialogState{.document_id = slot->id};
  InsertDialogState& s = *rec;
  if (s.names_of != slot->drawing.get()) {
    s.names = insertable_block_names(*slot->drawing);
    s.names_of = slot->drawing.get();
    if (s.name.empty() && !s.names.empty()) s.name = s.names.front();
  }
  bool ok = false, cancel = false, pick = false;
  const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
  ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, {0.5f, 0.5f});
  const std::string title = fmt::format("{}###Insert", tr("Insert"));
  if (gui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, tr_string("Insert"), "dialog");
    DialogWidgets w{app};
    const Palette palette = theme_palette();
    // The block list, one row of picture and name per block, only the rows in view drawn.
    ImGui::BeginGroup();
    ImGui::BeginChild("insert-blocks", {260, 300}, true);
    if (s.names.empty()) ImGui::TextUnformatted(tr("No blocks defined in this drawing."));
    int built = 0;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(s.names.size()), 40);
    while (clipper.Step())
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const std::string& n = s.names[static_cast<std::size_t>(i)];
        std::shared_ptr<const render::DisplayList> picture = block_row_picture(app, n, false);
        if (!picture && built < kPreviewsPerFrame) {
          picture = block_row_picture(app, n, true);
          ++built;
        }
        if (!picture) request_repaint(app);  // the next frame builds more
        ImGui::PushID(i);
        const ImVec2 row = ImGui::GetCursorPos();
        if (gui::Selectable("##row", base::ascii_iequal(n, s.name), 0, {0, 36})) {
          s.name = n;
          s.error.reset();
        }
        observe_last_item(app.control, n, "option", true, base::ascii_iequal(n, s.name));
        ImGui::SetCursorPos({row.x + 2, row.y + 2});
        block_preview_box(picture.get(), "", 32, 32);
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(n.c_str());
        ImGui::SetCursorPos({row.x, row.y + 40});
        ImGui::PopID();
      }
    ImGui::EndChild();
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    w.label(tr("Name"));
    w.text("Name", "##insert_name", s.name, 220);
    std::shared_ptr<const render::DisplayList> chosen = block_preview(app, s.name);
    block_preview_box(chosen.get(), s.name.empty() ? "" : tr("No preview"), 220, 170);
    if (gui::Button(tr("Pick point"))) pick = true;
    observe_last_item(app.control, tr_string("Pick point"), "button");
    w.coordinate_drag_row("X", "##insert_x", s.at_x);
    w.coordinate_drag_row("Y", "##insert_y", s.at_y);
    w.label(tr("Scale"));
    w.drag("Scale", "##insert_scale", s.scale, 0.01f, 0, 0, "%.6g", 100);
    w.label(tr("Rotation"));
    w.drag("Rotation", "##insert_rotation", s.rotation, 1.0f, -360, 360, "%.6g°", 100);
    w.check("Explode", s.explode);
    ImGui::EndGroup();
    if (s.error) w.coloured(palette[kWarningColour], *s.error);
    ImGui::Separator();
    const DialogButtons b = w.ok_cancel(s.name);
    ok = b.ok;
    cancel = b.cancel;
  }
  ImGui::End();
  if (pick) {
    s.pending_pick = true;
    ui.dialog.reset();
    app.session.last_finished.reset();
    if (engine::Outcome r = engine::start_command_as(app.session, "id", "INSERT"); !r)
      engine::session_echo(app.session, r.error().text());
    return;
  }
  if (cancel) keep_open = false;
  else if (ok && insert_from_dialog(app)) keep_open = false;
  if (!keep_open) rec.reset();
}

void show_blocks_window(AppState& app, UiState&, bool& keep_open) {
  const engine::DocumentSlot* slot = app.session.current_document();
  std::optional<std::string> chosen;
  const std::string title = fmt::format("{}###Blocks", tr("Blocks"));
  ImGui::SetNextWindowSize({320, 360}, ImGuiCond_FirstUseEver);
  if (gui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, tr_string("Blocks"), "dialog");
    if (slot && slot->drawing) {
      const std::vector<std::string> names = insertable_block_names(*slot->drawing);
      if (names.empty()) ImGui::TextUnformatted(tr("No blocks defined in this drawing."));
      for (const std::string& n : names) {
        if (gui::Button(n.c_str())) chosen = n;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Insert this block"));
        observe_last_item(app.control, n, "button");
      }
    }
  }
  ImGui::End();
  if (!chosen) return;
  // The command's own prompts place the reference, so INSERT starts past the interface,
  // which would open the Insert dialog for it; the name answers the first prompt as one
  // text, so that a name with a blank in it stays whole.
  start_command_at_its_prompts(app, "insert");
  if (app.session.running && app.session.running->name == "insert")
    if (engine::Outcome r = engine::submit_input(app.session, engine::CommandInput::text(*chosen)); !r)
      engine::session_echo(app.session, r.error().text());
}

}  // namespace quodra::ui
