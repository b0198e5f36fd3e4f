/*
 * Answers the options command as a check-then-apply step over two stores: the interface settings
 * in DesktopSettings, and the engine, which holds the drafting and automatic-save values. The
 * given keys are split into typed changes and an object passed on to the engine. The engine's
 * handler runs before any interface field is written, because it is the last step that can refuse.
 * Reset, changes and the read-back into JSON follow in that order.
 */
#include "ui/settings/options_command.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/drafting_settings.h"
#include "engine/sysvars/sysvar_tables.h"
#include "ui/look/theme.h"
#include "ui/settings/desktop_settings.h"

namespace quodra::ui {

namespace {

using nlohmann::json;

json optional_color_json(const std::optional<Rgb>& c) { return c ? json(color_text(*c)) : json(nullptr); }
// JSON has no NaN or infinity, so these become null. Widening to double is exact, which shows the
// stored single: 1.25 stays 1.25, but 1.1 reads back as about 1.10000002.
json float_json(float v) { return std::isfinite(v) ? json(static_cast<double>(v)) : json(nullptr); }

void apply_option_changes(const OptionChanges& c, DesktopSettings& s) {
  UiState& ui = s.ui;
  if (c.theme) ui.theme = *c.theme;
  // Asking for the workspace already in use is no choice: workspace_chosen stays as it was, and
  // save_prefs writes "toolsets" only when it is set.
  if (c.workspace && *c.workspace != ui.workspace) {
    switch_workspace(ui, *c.workspace);
    s.prefs.workspace_chosen = true;
  }
  if (c.animations) ui.animations = *c.animations;
  if (c.interface_language) ui.interface_language = *c.interface_language;
  if (c.save_format) ui.save_format = *c.save_format;
  if (c.history_lines) ui.history_lines = *c.history_lines;
  apply_display_changes(c, s.options);
  if (c.system_cursor) ui.system_cursor = *c.system_cursor;
  if (c.save_version) ui.save_version = *c.save_version;
  if (c.save_time) engine::set_save_time_minutes(std::min<std::uint32_t>(*c.save_time, 600));
  if (c.save_file_path) engine::set_save_file_path(*c.save_file_path);
  if (c.isavebak) engine::set_isavebak(*c.isavebak);
}

// The interface settings a reset puts back; the language, the workspace and the
// automatic-save settings stay.
void reset_interface_options(DesktopSettings& s) {
  // Copied field by field, since assigning the whole state would also wipe what must survive, such
  // as the open dialog and the recent files.
  const UiState fresh = default_ui_state();
  s.ui.theme = fresh.theme;
  s.ui.animations = fresh.animations;
  s.ui.save_format = fresh.save_format;
  s.ui.save_version = fresh.save_version;
  s.ui.history_lines = fresh.history_lines;
  s.options = default_app_options();
  s.ui.system_cursor = s.system_cursor_at_start;
}

}  // namespace

json options_json(const DesktopSettings& s, const engine::Session& session) {
  const UiState& ui = s.ui;
  const AppOptions& o = s.options;
  json out = {{"theme", theme_name(ui.theme)},
              {"animations", name_of(ui.animations)},
              {"interfaceLanguage", language_code(ui.interface_language)},
              {"saveFormat", name_of(ui.save_format)},
              {"saveVersion", ui.save_version},
              {"systemCursor", ui.system_cursor},
              {"historyLines", ui.history_lines},
              {"modelBackground", optional_color_json(o.model_background)},
              {"paperBackground", optional_color_json(o.paper_background)},
              {"selectionColor", optional_color_json(o.selection_color)},
              {"snapMarkerSize", float_json(o.snap_marker_size)},
              {"interfaceScale", float_json(o.interface_scale)},
              {"timeSensitiveRightClick", o.time_sensitive_right_click},
              {"SAVETIME", engine::save_time_minutes()},
              {"SAVEFILEPATH", engine::save_file_path()},
              {"ISAVEBAK", engine::isavebak() ? 1 : 0},
              {"workspace", name_of(ui.workspace)}};
  // Merged by key, so a drafting setting named like an interface key would replace it.
  if (json drafting = engine::drafting_settings_json(session); drafting.is_object())
    for (auto it = drafting.begin(); it != drafting.end(); ++it) out[it.key()] = it.value();
  return out;
}

std::optional<std::expected<json, std::string>> options_command(DesktopSettings& settings, engine::Session& session,
                                                                 std::string_view id, const json& params) {
  if (id != "options" && id != "op" && id != "preferences") return std::nullopt;
  if (params.is_null()) {
    settings.ui.dialog = "options";
    return json(nullptr);
  }
  if (!params.is_object()) return std::unexpected(std::string("options: expected an object"));
  OptionChanges changes;
  json engine_params = json::object();
  // Keys come in byte order, upper case before lower, so the first refusal follows that order and
  // not the order typed. `changes` is local, so returning here drops whatever was already
  // accepted.
  for (auto it = params.begin(); it != params.end(); ++it) {
    auto r = parse_option_key(it.key(), it.value(), changes);
    if (!r) return std::unexpected(std::move(r.error()));
    if (*r == OptionKey::NotInterface) engine_params[it.key()] = it.value();
  }
  // "reset" is no interface key, so the engine receives and checks it too. Only a JSON true counts
  // here; 1 does not equal true.
  const auto reset = engine_params.find("reset");
  const bool reset_asked = reset != engine_params.end() && *reset == true;
  // An object with nothing for the engine only reads: the drawing is not touched.
  if (!engine_params.empty())
    if (engine::HandlerResult r = engine::run_command_handler(session, "options", engine_params); !r) {
      std::string text;
      engine::fmt_command_error(r.error(), text);
      return std::unexpected(std::move(text));
    }
  // Reset comes first so that {"reset": true, "theme": "light"} ends with the light theme, not the
  // default one.
  if (reset_asked) reset_interface_options(settings);
  apply_option_changes(changes, settings);
  return options_json(settings, session);
}

}  // namespace quodra::ui
