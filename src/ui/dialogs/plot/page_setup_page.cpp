/*
 * Draws the Page Setup Manager, with layouts and named setups on the left and the picked one's
 * settings on the right, and the window that imports named setups from another drawing. The
 * widgets do not edit the drawing: a press or a changed setting fills a command slot, which runs
 * after the window has ended, since the columns hold references into the drawing. The selection,
 * the Set Current target and the typed new name are kept between frames as page texts. Both
 * windows offer the same pending import, edited on a copy and written back before the command
 * runs.
 */
#include "ui/dialogs/plot/page_setup_page.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/plotting/page_setup_args.h"
#include "engine/session/session.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/plotstyles/plot_style_manager.h"
#include "ui/dialogs/plot/plot_device_panel.h"
#include "ui/dialogs/plot/plot_dialog.h"
#include "ui/documents/file_dialogs.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/style_forms.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/managers/linetypes/linetype_manager.h"
#include "ui/shell/page_command.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// The selection is kept as "layout:" or "setup:" and the name; the kind has no colon, so
// the name after the first one is whole whatever it holds.
constexpr const char* kPicked = "pagesetup_sel";
// Kept apart from the selection, because picking a named setup moves the selection away from the
// layout it is to be given to. Empty means the current layout.
constexpr const char* kTarget = "pagesetup_target";
constexpr const char* kNewName = "pagesetup_new";

std::optional<PageSetupImport>& page_setup_import_slot() {
  thread_local std::optional<PageSetupImport> import;
  return import;
}

ImVec4 secondary_colour() { return ImGui::ColorConvertU32ToFloat4(packed(theme_palette()[palette_index::kSecondaryText])); }

double page_clock_ms() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Matches the exact name, unlike the check for a new name, which ignores ASCII case. The pointer
// leads into the drawing's own list and holds only until that list changes.
const doc::PageSetup* named_setup(const doc::Drawing& d, std::string_view name) {
  auto it = std::find_if(d.page_setups.begin(), d.page_setups.end(), [&](const doc::PageSetup& s) { return s.name == name; });
  return it == d.page_setups.end() ? nullptr : &*it;
}

const doc::DrawingLayout* layout_named(const doc::Drawing& d, std::string_view name) {
  auto it = std::find_if(d.layouts.begin(), d.layouts.end(), [&](const doc::DrawingLayout& l) { return l.name == name; });
  return it == d.layouts.end() ? nullptr : &*it;
}

std::string setup_caption(const doc::PageSetup& s) {
  return s.model ? tr_fill("{name} (model space)", {{"name", s.name}}) : s.name;
}

// caption is the fixed name the control is observed under, while shown may be translated or carry
// a layout's name. A disabled button shows disabled_tip if there is one and tip otherwise; the
// hover test needs its flag because ImGui reports no hover on disabled items by default.
bool page_button(AppState& app, const char* caption, const std::string& shown, bool enabled, const char* tip,
                 const char* disabled_tip = nullptr) {
  ImGui::BeginDisabled(!enabled);
  const bool pressed = gui::Button(shown.c_str());
  ImGui::EndDisabled();
  observe_last_item(app.control, caption, "button", enabled);
  const char* hover = enabled || !disabled_tip ? tip : disabled_tip;
  if (hover && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tr(hover));
  return pressed;
}

// A chosen drawing whose named setups could be listed opens the `dialog` window again,
// now showing them; a cancelled choice leaves it closed.
void reopen_page_setups_after_import(AppState& app, UiState& ui, const char* dialog,
                                     const std::optional<std::string>& path) {
  if (path && list_importable_page_setups(app, *path)) ui.dialog = dialog;
}

// The drawing to import from, then its named setups listed in the `dialog` window.
bool ask_import_file(AppState& app, UiState& ui, const char* dialog) {
  if (!app.services.choose_file) return false;
  // The callback keeps this pointer and the dialog pointer, not copies, so both must still be
  // valid when the choice is made; the callers pass string literals for dialog.
  UiState* shown = &ui;
  return app.services.choose_file(app, open_drawing_dialog(),
                                  [shown, dialog](AppState& a, const std::optional<std::string>& path) {
                                    reopen_page_setups_after_import(a, *shown, dialog, path);
                                  });
}

struct PagePick {
  bool named = false;
  std::string name;
};

// "setup:A:B" gives the named setup "A:B". Text without a colon, such as the empty text before
// anything was picked, gives an empty name, which the window replaces by the current layout.
PagePick kept_pick() {
  const std::string& kept = page_text(kPicked);
  const std::size_t colon = kept.find(':');
  if (colon == std::string::npos) return {};
  return {kept.compare(0, colon, "setup") == 0, kept.substr(colon + 1)};
}

// Clicks change pick at once, so the right column, drawn afterwards, already shows the new
// selection in the same frame. Commands only go into slot, which holds one: a later press or
// change in the frame replaces an earlier one.
void left_column(AppState& app, UiState& ui, const doc::Drawing& d, const std::vector<std::string>& targets,
                 PagePick& pick, PageCommandSlot& slot) {
  ImGui::TextUnformatted(tr("Layouts"));
  if (ImGui::BeginChild("pagesetup_list", {0, std::min(160.0f, ImGui::GetFrameHeightWithSpacing() * targets.size() + 8)},
                        true)) {
    // Starts at the second target; the first gets no row. A layout that names a setup reads like
    // "Layout1 (A3)", but is observed under its plain name.
    for (std::size_t i = 1; i < targets.size(); ++i) {
      const doc::DrawingLayout* l = layout_named(d, targets[i]);
      const std::string caption = l && !l->page_setup_name.empty() ? fmt::format("{} ({})", l->name, l->page_setup_name)
                                                                  : targets[i];
      const bool selected = !pick.named && pick.name == targets[i];
      if (gui::Selectable(caption.c_str(), selected)) {
        pick = {false, targets[i]};
        // While a new setup's name is being typed, a layout click picks what New starts
        // from; the layout that Set Current applies to stays.
        if (page_text(kNewName).empty()) page_text(kTarget) = targets[i];
      }
      observe_last_item(app.control, targets[i], "item", true, selected);
    }
  }
  ImGui::EndChild();
  ImGui::TextUnformatted(tr("Named page setups"));
  if (d.page_setups.empty())
    ImGui::TextColored(secondary_colour(), "%s",
                       tr("None: New makes one from the selected page setup, Import... brings them from another drawing."));
  if (ImGui::BeginChild("pagesetup_named", {0, std::min(120.0f, ImGui::GetFrameHeightWithSpacing() * d.page_setups.size() + 8)},
                        true)) {
    for (const doc::PageSetup& s : d.page_setups) {
      const bool selected = pick.named && pick.name == s.name;
      if (gui::Selectable(setup_caption(s).c_str(), selected)) pick = {true, s.name};
      observe_last_item(app.control, s.name, "item", true, selected);
    }
  }
  ImGui::EndChild();
  // Set Current, Delete, Import...
  const doc::PageSetup* chosen = pick.named ? named_setup(d, pick.name) : nullptr;
  // A model space setup goes to Model whatever layout was clicked. Any other goes to the kept
  // target layout, or to the current one if none is kept; with neither, the target stays empty and
  // the button is disabled.
  const std::string target = chosen && chosen->model ? std::string("Model")
                                                     : page_text(kTarget).empty() ? d.current_layout.value_or("")
                                                                                      : page_text(kTarget);
  const std::string shown_target = target == "Model" ? tr_string("Model") : target;
  const std::string give = tr_fill("Give {name} this page setup's settings", {{"name", shown_target}});
  if (page_button(app, "Set Current", tr_fill("Set Current for {name}", {{"name", shown_target}}),
                  chosen && !target.empty(), give.c_str(), "Select a named page setup"))
    slot = PageCommand{"pagesetup", Json{{"layout", target}, {"apply", chosen->name}}};
  ImGui::SameLine();
  if (page_button(app, "Delete", tr_string("Delete"), chosen != nullptr, "Delete the named page setup"))
    slot = PageCommand{"pagesetup.delete", Json{{"name", chosen->name}}};
  ImGui::SameLine();
  if (page_button(app, "Import...", tr_string("Import..."), bool(app.services.choose_file),
                  "Import named page setups from a drawing or template (PSETUPIN)", "Type -PSETUPIN and the drawing's path"))
    ask_import_file(app, ui, "pagesetup");
  // New.
  std::string& typed = page_text(kNewName);
  ImGui::SetNextItemWidth(150);
  edit_text_field("##pagesetup_new", typed, 0, tr("New page setup name"));
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("New page setup name"));
  observe_last_item(app.control, tr_string("New page setup name"), "field");
  ImGui::SameLine();
  const std::optional<std::string> name = acceptable_new_setup_name(d, typed);
  if (page_button(app, "New", tr_string("New"), name.has_value(), "A named page setup starting from the selected one")) {
    // The command takes its source from pick before pick moves on to the new name. No setup has
    // that name until the command has run, so the right column draws nothing for the rest of this
    // frame.
    slot = PageCommand{"pagesetup.new", Json{{"name", *name}, {"from", pick.name}, {"fromSetup", pick.named}}};
    pick = {true, *name};
    typed.clear();
  }
  show_page_refusal("pagesetup.new");
  show_page_refusal("pagesetup.delete");
}

void right_column(AppState& app, UiState& ui, const doc::Drawing& d, const PagePick& pick, PageCommandSlot& slot) {
  const doc::PageSetup* setup = pick.named ? named_setup(d, pick.name) : nullptr;
  const doc::DrawingLayout* layout = pick.named ? nullptr : layout_named(d, pick.name);
  // A kept selection may name something that is no longer in the drawing; then neither pointer is
  // set and the column stays empty.
  if (!setup && !layout) return;
  const doc::PlotSettings& settings = setup ? setup->settings : layout->plot_settings;
  if (setup) {
    ImGui::TextUnformatted(tr_fill("Named page setup {name}", {{"name", setup->name}}).c_str());
    const std::vector<std::string> where = page_setup_current_for(d, setup->name);
    if (!where.empty()) {
      std::string joined;
      for (const std::string& w : where) joined += (joined.empty() ? "" : ", ") + w;
      ImGui::TextColored(secondary_colour(), "%s", tr_fill("Current for {names}", {{"names", joined}}).c_str());
    }
  } else {
    ImGui::TextUnformatted(tr_fill("Page setup of {name}", {{"name", layout->name}}).c_str());
    if (!layout->page_setup_name.empty())
      ImGui::TextColored(secondary_colour(), "%s",
                         tr_fill("Current page setup: {name}", {{"name", layout->page_setup_name}}).c_str());
  }
  PlotPanelOptions options;
  // Only a named model space setup offers a choice of area; layouts and other setups offer just
  // "layout".
  options.plot_areas = setup && setup->model ? std::vector<std::string>{"extents", "display", "limits", "window"}
                                             : std::vector<std::string>{"layout"};
  const nlohmann::json setup_form = engine::serialize_plot_settings(settings);
  options.plot_with_plot_styles = setup_plots_with_plot_styles(setup_form);
  options.scale_lineweights = setup_scales_lineweights(setup_form);
  options.show_center = options.show_display_plot_styles = true;
  const PlotDeviceChoices choices = plot_device_choices(d, page_clock_ms());
  std::optional<PlotFormChange> change;
  // The kind is part of the id, so a layout and a setup that are both called A3 get separate
  // widgets: "pagesetuplayoutA3" and "pagesetupsetupA3".
  const std::string panel_id = fmt::format("pagesetup{}{}", setup ? "setup" : "layout", pick.name);
  plot_settings_grid("##" + panel_id + "_grid", [&] {
    plot_device_panel(app, panel_id, settings, options, {choices.plot_style_tables, choices.devices}, std::nullopt,
                      change);
    if (!setup || !setup->model || settings.plot_area != "window") return;
    // Under the setup's own id, so that a corner typed for one setup is never committed
    // to the next one picked while the field still has the focus.
    ImGui::PushID(panel_id.c_str());
    // A copy of all four numbers: the rows edit the pairs at 0 and 2, and a change to either sends
    // the whole window under the one key.
    std::array<double, 4> window = settings.plot_window;
    for (const int first : {0, 2})
      if (plot_window_corner_row(app, window, first)) change = PlotFormChange{"plotWindow", base::JsonValue(Json(window))};
    ImGui::PopID();
  });
  // This key asks for the style table editor and is no setting, so it must be caught before the
  // branch that sends changes to the command.
  if (change && change->key == "editPlotStyleTable") {
    if (dialog_available("stylesmanager"))
      open_plot_style_manager_at(ui, change->value.get().is_string() ? change->value.get().get<std::string>() : settings.plot_style_table,
                                 "pagesetup");
    else
      report_message(app, "The Plot Style Manager is not available yet.");
  } else if (change) {
    slot = PageCommand{"pagesetup", page_setup_edit_params(setup != nullptr, pick.name, *change)};
  }
  const std::array<double, 2> sheet = sheet_size_mm(settings);
  ImGui::TextColored(secondary_colour(), "%.1f \u00d7 %.1f mm", sheet[0], sheet[1]);
  show_page_refusal("pagesetup");
}

// Works on the caller's copy and only reports through close that it is finished; the caller
// decides what follows. The manager drops the import at once, while the import window keeps it if
// the command is refused.
void import_section(AppState& app, PageSetupImport& import, PageCommandSlot& slot, bool& close) {
  ImGui::Separator();
  ImGui::TextUnformatted(tr_fill("Import from {file}", {{"file", import.file}}).c_str());
  for (ImportableSetup& s : import.setups) {
    const std::string caption = s.model ? tr_fill("{name} (model space)", {{"name", s.name}}) : s.name;
    gui::Checkbox(caption.c_str(), &s.ticked);
    observe_last_item(app.control, s.name, "checkbox", true, s.ticked);
  }
  gui::Checkbox(tr("Redefine page setups this drawing has"), &import.redefine);
  observe_last_item(app.control, tr_string("Redefine page setups this drawing has"), "checkbox", true, import.redefine);
  // Worked out after the checkboxes, so that a tick changed in this frame already counts. With
  // nothing ticked there are no parameters and Import is disabled.
  const std::optional<Json> params = page_setup_import_params(import);
  if (page_button(app, "Import", tr_string("Import"), params.has_value(), nullptr)) {
    slot = PageCommand{"psetupin", *params};
    close = true;
  }
  ImGui::SameLine();
  if (page_button(app, "Cancel", tr_string("Cancel"), true, nullptr)) close = true;
}

}  // namespace

std::optional<LayoutListEntry> layout_list_entry(const Json& e) {
  // The contains test comes before the index, because reading a missing key from a const Json
  // object is undefined. {"name": "A3", "model": 1} is accepted with model false: a flag that is
  // absent or not a boolean counts as not set.
  if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) return std::nullopt;
  const auto model = e.find("model");
  return LayoutListEntry{e["name"].get<std::string>(), model != e.end() && model->is_boolean() && model->get<bool>()};
}

// Entries without a usable name are left out, and a listing of another shape gives an empty list.
// Every setup starts ticked.
std::vector<ImportableSetup> importable_setups(const Json& listing) {
  std::vector<ImportableSetup> out;
  if (!listing.is_object() || !listing.contains("setups") || !listing["setups"].is_array()) return out;
  for (const Json& e : listing["setups"])
    if (std::optional<LayoutListEntry> entry = layout_list_entry(e)) out.push_back({entry->name, entry->model, true});
  return out;
}

std::optional<Json> page_setup_import_params(const PageSetupImport& import) {
  Json names = Json::array();
  for (const ImportableSetup& s : import.setups)
    if (s.ticked) names.push_back(s.name);
  if (names.empty()) return std::nullopt;
  return Json{{"path", import.path}, {"names", std::move(names)}, {"exact", true}, {"replace", import.redefine}};
}

// Model comes first, then the layouts in drawing order, compared without regard to ASCII case: for
// "A3", a model setup name "a3" and a Layout1 using "A3" give Model and Layout1.
std::vector<std::string> page_setup_current_for(const doc::Drawing& d, std::string_view setup) {
  std::vector<std::string> out;
  if (base::ascii_iequal(d.model_page_setup_name, setup)) out.push_back(tr_string("Model"));
  for (const doc::DrawingLayout& l : d.layouts)
    if (!l.page_setup_name.empty() && base::ascii_iequal(l.page_setup_name, setup)) out.push_back(l.name);
  return out;
}

// Turning plot styles on turns lineweights on with them: for the setup A3 it gives {"setup": "A3",
// "plotWithPlotStyles": true, "lineweights": true}. Turning them off sends nothing about
// lineweights.
Json page_setup_edit_params(bool named, std::string_view name, const PlotFormChange& change) {
  Json out{{named ? "setup" : "layout", name}, {change.key, change.value.get()}};
  if (change.key == "plotWithPlotStyles" && change.value.get() == true) out["lineweights"] = true;
  return out;
}

// Returns the trimmed name, so callers need not trim again. With "A3" in the drawing, " a3 " is
// trimmed and then refused as taken.
std::optional<std::string> acceptable_new_setup_name(const doc::Drawing& d, std::string_view typed) {
  const std::string name(base::trim_unicode(typed));
  if (name.empty()) return std::nullopt;
  for (const doc::PageSetup& s : d.page_setups)
    if (base::ascii_iequal(s.name, name)) return std::nullopt;
  return name;
}

// Runs the import command in its listing form and begins a pending import from the answer. False
// means there is nothing to offer, and an import already pending is left as it was.
bool list_importable_page_setups(AppState& app, const std::string& path) {
  auto r = run_command_from_ui(app, "psetupin", base::JsonValue(Json{{"path", path}, {"list", true}}));
  if (!r) return false;
  const Json& result = r->get();
  const std::string file = result.is_object() && result.contains("file") && result["file"].is_string()
                               ? result["file"].get<std::string>()
                               : path;
  std::vector<ImportableSetup> setups = importable_setups(result);
  if (setups.empty()) {
    engine::session_echo(app.session, file + " has no named page setups.");
    return false;
  }
  begin_page_setup_import(path, file, std::move(setups));
  return true;
}

bool open_page_setup_import(AppState& app, UiState& ui) {
  if (!app.session.current_document()) return false;
  // Dropped before the file is chosen, so that a cancelled choice leaves neither an earlier import
  // nor its refusal behind.
  set_pending_page_setup_import(std::nullopt);
  clear_page_refusal("psetupin");
  return ask_import_file(app, ui, "psetupin");
}

void show_page_setup_import(AppState& app, UiState&, bool& keep_open) {
  std::optional<PageSetupImport> import = pending_page_setup_import();
  if (!import) {
    keep_open = false;
    return;
  }
  // ImGui takes the window's identity from the part after ###, so its place and size survive a
  // change of language.
  const std::string title = std::string(tr("Import Page Setups")) + "###Import Page Setups";
  ImGui::SetNextWindowSize({460, 0}, ImGuiCond_FirstUseEver);
  PageCommandSlot slot;
  bool close = false;
  if (gui::Begin(title.c_str(), &keep_open)) {
    observe_current_window(app.control, tr_string("Import Page Setups"), "dialog");
    import_section(app, *import, slot, close);
    show_page_refusal("psetupin");
  }
  ImGui::End();
  // Written back before the command runs, so that ticks changed in this frame are still there if
  // the command is refused.
  set_pending_page_setup_import(std::move(import));
  run_page_command(app, slot);
  // A refused import stays open with its message.
  if (slot && page_refusal("psetupin")) close = false;
  // Covers the buttons and the window's own close control alike; either way the pending import
  // goes, so the next opening does not find it.
  if (close || !keep_open) {
    keep_open = false;
    set_pending_page_setup_import(std::nullopt);
  }
}

namespace {

void page_setup_manager_window(AppState& app, UiState& ui, bool& keep_open, bool& close_import) {
  const std::string title = std::string(tr("Page Setup Manager")) + "###Page Setup Manager";
  const engine::DocumentSlot* doc = app.session.current_document();
  // Opened over the middle of the window, large enough for both columns and the page
  // settings without scrolling; not over the ribbon's corner.
  const ImVec2 room = ImGui::GetMainViewport()->WorkSize;
  ImGui::SetNextWindowSize({std::min(820.0f, room.x * 0.9f), std::min(600.0f, room.y * 0.85f)}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, {0.5f, 0.5f});
  if (!gui::Begin(title.c_str(), &keep_open)) return ImGui::End();
  observe_current_window(app.control, tr_string("Page Setup Manager"), "dialog");
  if (!doc || !doc->drawing) {
    open_a_drawing_first();
    return ImGui::End();
  }
  const doc::Drawing& d = *doc->drawing;
  PageCommandSlot slot;
  if (d.layouts.empty()) {
    ImGui::TextUnformatted(tr("This drawing has no layouts."));
    ImGui::End();
    return;
  }
  const std::vector<std::string> targets = plot_target_list(d);
  PagePick pick = kept_pick();
  // value_or takes targets[1] even when a current layout is set, so the list must have two entries
  // at this point; the return for a drawing without layouts has to stay above.
  if (pick.name.empty()) pick = {false, d.current_layout.value_or(targets[1])};
  if (ImGui::BeginTable("pagesetup_columns", 2, ImGuiTableFlags_SizingStretchSame)) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    left_column(app, ui, d, targets, pick, slot);
    ImGui::TableSetColumnIndex(1);
    right_column(app, ui, d, pick, slot);
    ImGui::EndTable();
  }
  // The import the window offers is edited on a copy, written back before any command of
  // this frame runs, so that a listing a command begins is not overwritten.
  std::optional<PageSetupImport> import = pending_page_setup_import();
  if (import) import_section(app, *import, slot, close_import);
  ImGui::End();
  page_text(kPicked) = (pick.named ? "setup:" : "layout:") + pick.name;
  if (close_import) import.reset();
  set_pending_page_setup_import(std::move(import));
  // Last of all: d, and the pointers taken from it, must not be used once a command may have
  // changed the drawing.
  run_page_command(app, slot);
}

}  // namespace

void show_page_setup_manager(AppState& app, UiState& ui, bool& keep_open) {
  bool close_import = false;
  page_setup_manager_window(app, ui, keep_open, close_import);
  // However the window was closed (collapsed, without a drawing), the import it offered
  // goes with it: reopening it offers none.
  if (!keep_open) set_pending_page_setup_import(std::nullopt);
}

std::optional<PageSetupImport> pending_page_setup_import() { return page_setup_import_slot(); }

void set_pending_page_setup_import(std::optional<PageSetupImport> import) {
  page_setup_import_slot() = std::move(import);
}

// Replaces an import still pending, and starts with the redefine box unticked.
void begin_page_setup_import(const std::string& path, std::string file, std::vector<ImportableSetup> setups) {
  page_setup_import_slot() = PageSetupImport{path, std::move(file), std::move(setups), false};
}

}  // namespace quodra::ui
