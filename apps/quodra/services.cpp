#include "services.h"

#include <backends/imgui_impl_opengl3.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/session/operations.h"
#include "ui/canvas/canvas_control.h"
#include "ui/cmdline/command_line.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/survey/survey_import_dialog.h"
#include "ui/docking/dock_glue.h"
#include "ui/documents/document_services.h"
#include "ui/frame/interface_commands.h"
#include "ui/look/frame_look.h"
#include "ui/look/interface_zoom.h"
#include "ui/look/translation.h"
#include "ui/canvas/canvas_menus.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/assistant_panel.h"
#include "ui/palettes/layers/layers_panel.h"
#include "ui/palettes/properties/properties_palette.h"
#include "ui/palettes/razivoduz/razivoduz_palette.h"
#include "ui/palettes/xrefs/xref_palette.h"
#include "ui/settings/desktop_settings.h"
#include "ui/settings/dock_actions.h"
#include "ui/settings/options_command.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/toolsets/tool_sets_panel.h"

namespace quodra::app {

namespace {

bool escape_pressed(const std::vector<ui::RawEvent>& keys) {
  for (const ui::RawEvent& e : keys)
    if (const auto* k = std::get_if<ui::KeyEvent>(&e); k && k->pressed && k->role == ui::KeyRole::Escape) return true;
  return false;
}

}  // namespace

void flags_from_settings(const ui::DesktopSettings& settings, ui::InterfaceFlags& flags) {
  const ui::UiState& s = settings.ui;
  flags.show_command_line = s.show_command_line;
  flags.show_file_tabs = s.show_file_tabs;
  flags.show_status_bar = s.show_status_bar;
  flags.show_toolsets = s.show_toolsets;
  flags.show_toolbar = s.show_toolbar;
  flags.in_window_menu = s.in_window_menu;
  flags.show_ucs_icon = s.show_ucs_icon;
  flags.ribbon_workspace = s.workspace == ui::WorkspaceKind::Ribbon;
  flags.start_tab = s.start_tab;
  flags.show_ribbon = s.show_ribbon;
  flags.ribbon_tab = s.ribbon_tab;
  flags.ribbon_minimized = s.ribbon_minimized;
  flags.system_cursor = s.system_cursor;
}

void flags_into_settings(const ui::InterfaceFlags& flags, ui::DesktopSettings& settings) {
  ui::UiState& s = settings.ui;
  s.show_command_line = flags.show_command_line;
  s.show_file_tabs = flags.show_file_tabs;
  s.show_status_bar = flags.show_status_bar;
  s.show_toolsets = flags.show_toolsets;
  s.show_toolbar = flags.show_toolbar;
  s.in_window_menu = flags.in_window_menu;
  s.show_ucs_icon = flags.show_ucs_icon;
  s.start_tab = flags.start_tab;
  s.ribbon_tab = flags.ribbon_tab;
  s.ribbon_minimized = flags.ribbon_minimized;
  const ui::WorkspaceKind kind = flags.ribbon_workspace ? ui::WorkspaceKind::Ribbon : ui::WorkspaceKind::Toolsets;
  if (s.workspace != kind) ui::switch_workspace(s, kind);
}

void install_shell_services(ui::AppState& app, const ui::EnvSettings& env, std::shared_ptr<ui::DesktopSettings> settings) {
  // Opening and closing drawings, their tabs, the file dialogs, autosave and recovery.
  ui::install_document_services(app, &settings->ui);
  // Language, theme and fonts, set before each frame from the stored preferences. The
  // renderer makes its font texture at its first frame; later font changes upload it
  // again.
  app.services.frame_setup = [settings, candidates = ui::interface_locale_candidates(env.locale), first = true](ui::AppState& a) mutable {
    ui::apply_interface_scale(a.applied_zoom, settings->options.interface_scale);
    // The stored record holds the command line's history rows: a reset or a stored state
    // put in place changes them there.
    ui::command_line_state(a).history_rows = unsigned(std::min<std::uint64_t>(settings->ui.history_lines, ui::kMaxHistoryRows));
    ui::set_time_sensitive_right_click(a, settings->options.time_sensitive_right_click);
    ui::LookSettings look;
    look.font_raster_scale = ui::interface_zoom() * (a.window.pixel_scale ? a.window.pixel_scale() : 1.0f);
    look.interface_language = static_cast<std::uint8_t>(settings->ui.interface_language);
    look.theme = settings->ui.theme;
    // The colour and snap marker options show from the frame after they were set.
    const auto rgba = [](const std::optional<ui::Rgb>& c) {
      return c ? std::optional<ui::Rgba>(ui::Rgba{c->r, c->g, c->b, 255}) : std::nullopt;
    };
    const ui::AppOptions& o = settings->options;
    look.overrides = {rgba(o.model_background), rgba(o.paper_background), rgba(o.selection_color), o.snap_marker_size};
    const bool reloaded = ui::begin_frame_look(look, candidates).fonts_reloaded;
    if (reloaded && !first) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    first = false;
  };
  // The settings commands and the workspace switches change the stored record, and the
  // bars' switches follow it; what they do not answer goes to the documents.
  auto commands = std::make_shared<ui::InterfaceCommandState>();
  commands->locale_candidates = ui::interface_locale_candidates(env.locale);
  app.services.ui_command = [settings, commands, documents = std::move(app.services.ui_command)](
                                ui::AppState& a, std::string_view id, const base::JsonValue& params) {
    flags_into_settings(a.flags, *settings);
    if (ui::UiCommandResult answer = ui::interface_command(a, *settings, *commands, id, params);
        answer.kind != ui::UiCommandResult::Kind::NotHandled) {
      flags_from_settings(*settings, a.flags);
      return answer;
    }
    // Rearranging the panels changes the stored workspace; the bars' switches follow it.
    if (id == "ui.dock" || id == "ui.dock.reset") {
      flags_into_settings(a.flags, *settings);
      auto applied = ui::apply_dock_action(settings->ui, id == "ui.dock.reset", params.get());
      if (!applied) return ui::UiCommandResult{ui::UiCommandResult::Kind::Failed, applied.error()};
      if (applied->sets_reveal) a.panel_to_reveal = applied->reveal;
      flags_from_settings(*settings, a.flags);
      return ui::UiCommandResult{ui::UiCommandResult::Kind::Done, {}, base::JsonValue(ui::dock_action_answer(settings->ui))};
    }
    return documents ? documents(a, id, params) : ui::UiCommandResult{};
  };
  // The rows the command line's own command sets (dragging its edge, or the call) are
  // kept in the stored record, and SHORTCUTMENU's time-sensitive right click in the
  // stored options, so that they stay between runs.
  (void)ui::command_line_state(app);
  (void)ui::canvas_menus_state(app);
  app.services.ui_command = [settings, next = std::move(app.services.ui_command)](
                                ui::AppState& a, std::string_view id, const base::JsonValue& params) {
    ui::UiCommandResult answer = next(a, id, params);
    if (answer.kind != ui::UiCommandResult::Kind::Done) return answer;
    if (id == "ui.cmdline.lines") settings->ui.history_lines = ui::command_line_state(a).history_rows;
    if (id == "ui.shortcutmenu") settings->options.time_sensitive_right_click = ui::time_sensitive_right_click(a);
    return answer;
  };
  app.services.typed_line = [settings, commands](ui::AppState& a, std::string_view line) {
    flags_into_settings(a.flags, *settings);
    auto answered = ui::typed_prompt_line(a, *settings, commands->prompt, line);
    if (answered) flags_from_settings(*settings, a.flags);
    return answered;
  };
  app.services.checked_state = [settings](const ui::AppState&, std::string_view id) {
    return ui::interface_checked_state(settings->ui, id);
  };
  app.services.pending_prompt = [settings, commands](const ui::AppState&) {
    return ui::pending_prompt_text(settings->ui, commands->prompt);
  };
  app.services.notice_keys = [commands, next = std::move(app.services.notice_keys)](ui::AppState& a,
                                                                                    std::vector<ui::RawEvent>& keys) {
    if (next) next(a, keys);
    ui::cancel_switch_prompt(a, commands->prompt, escape_pressed(keys));
  };
  // The control channel reads the canvas and what the command line holds, and reads and
  // replaces the interface record in its stored form.
  ui::link_canvas_to_control(app);
  app.control.cmdline_buffer = [&app] { return ui::command_line_state(app).line; };
  app.control.history_expanded = [&app] { return ui::command_line_state(app).history_expanded; };
  app.control.history_at_end = [&app] {
    const ui::CommandLineState& cl = ui::command_line_state(app);
    return cl.history_expanded && cl.history_list_shown && cl.history_at_end;
  };
  app.services.ui_state_json = [settings](const ui::AppState& a) {
    flags_into_settings(a.flags, *settings);
    return base::JsonValue(ui::ui_state_to_json(settings->ui));
  };
  app.services.options_json = [settings](const ui::AppState& a) {
    flags_into_settings(a.flags, *settings);
    return base::JsonValue(ui::options_json(*settings, a.session));
  };
  app.services.apply_ui_state = [settings](ui::AppState& a, const base::JsonValue& state) -> std::expected<void, std::string> {
    flags_into_settings(a.flags, *settings);
    const ui::WorkspaceKind kind = settings->ui.workspace;
    if (auto installed = ui::ui_set(settings->ui, state.get()); !installed) return std::unexpected(installed.error());
    if (settings->ui.workspace != kind) settings->prefs.workspace_chosen = true;
    flags_from_settings(*settings, a.flags);
    return {};
  };
  // SURVEYIMPORT started without arguments goes through its dialog.
  auto survey = std::make_shared<ui::SurveyDialogs>();
  app.services.ui_command = [survey, next = std::move(app.services.ui_command)](
                                ui::AppState& a, std::string_view id, const base::JsonValue& params) {
    if (ui::UiCommandResult taken = ui::open_survey_import(a, *survey, id, params);
        taken.kind != ui::UiCommandResult::Kind::NotHandled)
      return taken;
    return next(a, id, params);
  };
  // A block reference double-clicked on the canvas opens Edit Block Definition on its block.
  app.services.edit_block_in_dialog = ui::edit_block_in_dialog;
  app.services.dialogs = [settings, survey](ui::AppState& a) {
    flags_into_settings(a.flags, *settings);
    ui::show_dialogs(a, settings->ui, *survey);
    flags_from_settings(*settings, a.flags);
  };
  // The panels around the drawings; what they leave goes to the canvas.
  auto glue = std::make_shared<ui::DockGlue>();
  glue->contents.tool_sets = [&app, settings](const dock::ScreenRect& body) {
    ui::tool_sets_host(app, settings->ui, body);
  };
  glue->contents.layers = [&app, settings, layers = std::make_shared<ui::LayersPanelState>()](
                              const dock::ScreenRect& body) { ui::show_layers_panel(app, settings->ui, *layers, body); };
  glue->contents.external_references = [&app, xrefs = std::make_shared<ui::XrefPaletteState>()](
                                           const dock::ScreenRect& body) { ui::show_xref_palette(app, *xrefs, body); };
  // RazivOduz keeps its answers and variables in the stored preferences.
  auto razivoduz = std::make_shared<ui::RazivOduzState>();
  ui::load_razivoduz_state(*razivoduz, settings->prefs.razivoduz);
  glue->contents.razivoduz = [&app, razivoduz](const dock::ScreenRect& body) {
    ui::show_razivoduz_panel(app, *razivoduz, body);
  };
  glue->contents.properties = [&app, settings](const dock::ScreenRect& body) {
    ui::properties_panel_host(app, settings->ui, body.min_x, body.min_y, body.max_x, body.max_y);
  };
  glue->contents.busy = [&app] { return engine::command_active(app.session); };
  auto assistant = std::make_shared<ui::AssistantPanelState>();
  glue->contents.assistant = [&app, settings, assistant](const dock::ScreenRect& body) {
    ui::show_assistant_panel(app, *assistant, settings->prefs, body);
  };
  app.services.take_dropped_pictures = [settings, assistant](ui::AppState& a, std::vector<std::string> dropped,
                                                             const std::optional<ui::DropSite>& site) {
    return ui::take_dropped_pictures(a, *assistant, settings->prefs, std::move(dropped), site);
  };
  app.services.keys_elsewhere = [assistant](const ui::AppState& a) {
    return ui::assistant_focus_test(a, *assistant) || ui::assistant_menu_open(a, *assistant);
  };
  app.services.central_area = [settings, glue = std::move(glue), assistant](ui::AppState& a, float x, float y, float w,
                                                                           float h) -> std::optional<std::array<float, 4>> {
    // The assistant's turn goes on whether or not its panel shows.
    ui::assistant_chat_frame(a, assistant->chat);
    flags_into_settings(a.flags, *settings);
    // Whether the ribbon shows belongs to the workspace's arrangement: a switch of the
    // workspace brings its own, so the frame's switch follows the stored one.
    a.flags.show_ribbon = settings->ui.show_ribbon;
    const ui::DockAreaFrame shown =
        ui::show_dock_area(*glue, settings->ui, {x, y, x + w, y + h}, false, std::exchange(a.panel_to_reveal, std::nullopt));
    for (const std::string& notice : shown.notices) ui::set_status_message(a, notice);
    a.panel_window_drops.insert(a.panel_window_drops.end(), shown.dropped_files.begin(), shown.dropped_files.end());
    if (shown.repaint_after && a.window.request_repaint_after)
      a.window.request_repaint_after(std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::duration<double>(*shown.repaint_after)));
    if (shown.layout_changed) flags_from_settings(*settings, a.flags);
    for (const ui::ShownPanel& t : shown.tabs)
      ui::observe_area(a.control, "dock.tab." + std::string(dock::panel_word(t.panel)),
                       std::string(ui::panel_title(t.panel)), "tab", t.rect.min_x, t.rect.min_y, t.rect.max_x,
                       t.rect.max_y);
    if (!shown.canvas) return std::nullopt;
    const dock::ScreenRect& c = *shown.canvas;
    return std::array<float, 4>{c.min_x, c.min_y, c.width(), c.height()};
  };
  app.services.save_state = [settings, razivoduz](ui::AppState& a) {
    flags_into_settings(a.flags, *settings);
    settings->prefs.razivoduz = ui::save_razivoduz_state(*razivoduz);
    if (a.store) settings->store(a.session, *a.store);
  };
}

}  // namespace quodra::app
