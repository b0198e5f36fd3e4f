// The settings of one run of the desktop program.
#include "ui/settings/desktop_settings.h"

#include <nlohmann/json.hpp>

#include "ui/settings/autosave_settings.h"
#include "ui/settings/kept_aliases.h"

namespace quodra::ui {

namespace {

// Far beyond any desktop of monitors, and the largest window the window system makes.
constexpr std::int64_t kFarthest = 100000, kLargest = 16384;

std::optional<int> whole_number(const nlohmann::json& object, const char* key, std::int64_t low, std::int64_t high) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // Read unsigned first: a number past the signed range must not wrap into it.
  if (it->is_number_unsigned()) {
    const std::uint64_t v = it->get<std::uint64_t>();
    return v <= std::uint64_t(high) && std::int64_t(v) >= low ? std::optional<int>(int(v)) : std::nullopt;
  }
  const std::int64_t v = it->get<std::int64_t>();
  return v >= low && v <= high ? std::optional<int>(int(v)) : std::nullopt;
}

std::string main_window_to_json(const MainWindowState& w) {
  return nlohmann::json{{"x", w.x}, {"y", w.y}, {"width", w.width}, {"height", w.height}, {"maximized", w.maximized}}
      .dump();
}

}  // namespace

std::optional<MainWindowState> stored_main_window(const AppStorage& storage) {
  const std::optional<std::string> text = storage.get(kMainWindowKey);
  if (!text) return std::nullopt;
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto x = whole_number(j, "x", -kFarthest, kFarthest), y = whole_number(j, "y", -kFarthest, kFarthest);
  const auto width = whole_number(j, "width", 1, kLargest), height = whole_number(j, "height", 1, kLargest);
  const auto maximized = j.find("maximized");
  if (!x || !y || !width || !height || maximized == j.end() || !maximized->is_boolean()) return std::nullopt;
  return MainWindowState{*x, *y, *width, *height, maximized->get<bool>()};
}

DesktopSettings start_desktop_settings(const EnvSettings& env, RestoredWorkspace restored, engine::Session& session,
                                       AppStorage& storage) {
  DesktopSettings s;
  s.ui = default_ui_state();
  s.system_cursor_at_start = env.system_cursor == Switch::On;
  s.options = default_app_options();
  bool system_cursor = s.system_cursor_at_start;
  s.main_window = stored_main_window(storage);
  s.workspace_file = std::move(restored.file);
  if (restored.message) {
    s.start_stderr.push_back(workspace_restore_stderr_line(*restored.message));
    s.start_notices.push_back(*restored.message);
  }
  const std::optional<std::string> stored_prefs = storage.get(kPrefsKey);
  s.prefs.workspace_from_file = restored.state.has_value();
  if (restored.state)
    s.ui = std::move(*restored.state);
  else if (!stored_prefs)
    apply_workspace_kind(s.ui, WorkspaceKind::Ribbon);  // a first start
  // What is valid is applied; a value of the wrong kind keeps the whole file as the
  // user left it, rather than writing defaults over it at exit.
  const auto where = [&](std::string problem) {
    return storage.path() ? storage.path()->string() + ": " + problem : problem;
  };
  if (auto profile = storage.get(kProfileKey))
    if (auto problem = restore_options(s.options, system_cursor, session, *profile))
      storage.keep_file_as_is(where(*problem));
  if (stored_prefs)
    if (auto problem = load_ui_state(s.ui, s.prefs, *stored_prefs)) storage.keep_file_as_is(where(*problem));
  // The environment or the stored profile may turn the system cursor on; from then on the
  // interface state holds it.
  if (system_cursor) s.ui.system_cursor = true;
  // Before the autosave service starts in the folder it names.
  if (auto autosave = storage.get(kAutosaveKey)) restore_autosave_settings(*autosave);
  if (auto aliases = storage.get(kAliasesKey))
    if (auto problem = restore_user_aliases(session, *aliases)) storage.keep_file_as_is(where(*problem));
  if (storage.notice()) {
    s.start_stderr.push_back("Quodra preferences: " + *storage.notice());
    s.start_notices.push_back(*storage.notice());
  }
  return s;
}

WorkspaceReport DesktopSettings::persist_workspace(MonotonicTime now, bool at_exit) {
  return ui::persist_workspace(workspace_file, last_workspace_error, ui, now, at_exit);
}

void DesktopSettings::store(const engine::Session& session, AppStorage& storage) const {
  storage.set(kProfileKey, options_to_json(options, ui.system_cursor, session));
  storage.set(kPrefsKey, save_prefs(ui, prefs));
  storage.set(kAutosaveKey, autosave_settings_text());
  storage.set(kAliasesKey, user_aliases_to_keep());
  if (main_window) storage.set(kMainWindowKey, main_window_to_json(*main_window));
}

}  // namespace quodra::ui
