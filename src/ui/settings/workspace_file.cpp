// Restoring and saving workspace.json.
#include "ui/settings/workspace_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "base/json_text.h"
#include "ui/settings/settings_folder.h"

namespace quodra::ui {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Keeps the part of the interface record that belongs to workspace.json in step with that file. A
// restore reads the file once and leaves a `WorkspaceFile`, which carries the path, the last
// remembered JSON, the last write time and the last error into every later save. Saving compares
// the current state with the remembered JSON and writes only a changed one, at most once per
// interval. The same checks guard both directions, so a state that could not be saved is not
// restored either. A file that could not be read disables saving, which keeps it from being
// overwritten.
constexpr std::size_t kCollapsedGroupsLimit = 64;
// Also bounds the names of hidden tools. It counts bytes, so 200 Greek letters in UTF-8 take 400
// and are refused.
constexpr std::size_t kGroupNameLimit = 256;
constexpr std::size_t kHiddenToolsLimit = 256;
constexpr std::uint64_t kHistoryLinesLimit = 12;
constexpr auto kWriteInterval = std::chrono::milliseconds(500);

// The replace handler substitutes invalid UTF-8; the library's default handler would throw from
// `dump` instead.
std::string pretty(const json& v) { return v.dump(2, ' ', false, json::error_handler_t::replace); }

RestoredWorkspace nothing_restored(std::optional<fs::path> path) {
  RestoredWorkspace r;
  r.file.path = std::move(path);
  // The defaults are remembered as if already saved, so an untouched interface does not create a
  // file.
  if (auto j = workspace_state_to_json(default_ui_state())) r.file.remembered = base::JsonValue(*j);
  return r;
}

// Reads the file's record, none when there is no file; a failure is the text that
// follows the refusal's first sentence.
std::expected<std::optional<UiState>, std::string> read_workspace_file(const fs::path& path) {
  const std::string where = path.string();
  auto bytes = read_settings_file(path, kWorkspaceFileLimit);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return std::nullopt;
  if ((*bytes)->size() > kWorkspaceFileLimit) return std::unexpected(where + ": workspace file exceeds 64 KiB");
  auto top = base::parse_json_as<json>(**bytes);
  if (!top) return std::unexpected(fmt::format("{}: invalid workspace JSON: {}", where, top.error()));
  // The order of the tests matters: `[]` on a missing key would insert a null, and `get` needs a
  // known type. Only an unsigned integer 1 passes, not "1" or 1.0.
  if (!top->is_object() || !top->contains("version") || !(*top)["version"].is_number_unsigned() ||
      (*top)["version"].get<std::uint64_t>() != 1)
    return std::unexpected(where + ": unsupported workspace version");
  if (!top->contains("workspace") || !(*top)["workspace"].is_object())
    return std::unexpected(where + ": missing workspace object");

  json rest = (*top)["workspace"];
  // Moves a member out of `rest` and erases it. The dock members must be gone before the record is
  // read, since one unreadable value there would refuse the whole file; taken out, they can fail
  // alone.
  auto take = [&](const char* key) {
    std::optional<json> v;
    if (auto it = rest.find(key); it != rest.end()) {
      v = std::move(*it);
      rest.erase(it);
    }
    return v;
  };
  std::optional<json> docking = take("docking");
  std::optional<json> docking_version = take("dockingVersion");
  std::optional<json> other = take("otherWorkspace");
  // Dock members of an older form are ignored rather than misread.
  const bool dock_accepted = docking_version && docking_version->is_number_unsigned() &&
                             docking_version->get<std::uint64_t>() >= 2;

  auto record = ui_state_from_json(rest);
  if (!record) return std::unexpected(fmt::format("{}: invalid workspace: {}", where, record.error()));
  UiState s = std::move(*record);

  std::optional<Workspace> dock;
  if (dock_accepted && docking)
    if (auto w = workspace_from_json(*docking); w && check_workspace(*w)) dock = std::move(*w);
  // This needs the record read first, because the fallback depends on the workspace kind stored in
  // the file.
  s.docking = dock ? std::move(*dock) : default_workspace_for_kind(s.workspace);

  s.other_workspace.reset();
  // An arrangement that does not read or pass the check is dropped without an error; the other
  // kind then has none stored.
  if (dock_accepted && other && !other->is_null())
    if (auto a = arrangement_from_json(*other); a && check_workspace(a->docking)) s.other_workspace = std::move(*a);

  // An unknown tab falls back to the default here, since the check below would otherwise refuse
  // the whole file for it.
  if (!is_ribbon_tab(s.ribbon_tab)) s.ribbon_tab = default_ui_state().ribbon_tab;
  // Neither the open dialog nor the start tab is written to this file, so a value found in it is
  // not carried into the session.
  s.dialog.reset();
  s.start_tab = false;
  // Only the checks matter here and the JSON is discarded. Unlike a bad dock, a `historyLines` of
  // 13 refuses the file.
  if (auto checked = workspace_state_to_json(s); !checked)
    return std::unexpected(fmt::format("{}: invalid workspace: {}", where, checked.error()));
  return std::optional<UiState>(std::move(s));
}

}  // namespace

// Gives the `workspace` object of the file, or the first rule the state breaks. Preferences such
// as theme, language and recent files are left out.
std::expected<json, std::string> workspace_state_to_json(const UiState& s) {
  if (auto r = check_workspace(s.docking); !r) return std::unexpected(r.error());
  if (s.other_workspace)
    if (auto r = check_workspace(s.other_workspace->docking); !r) return std::unexpected(r.error());
  if (!is_ribbon_tab(s.ribbon_tab)) return std::unexpected(std::string("ribbonTab must name a ribbon tab"));
  if (s.toolset_tab != "Drafting" && s.toolset_tab != "Modeling")
    return std::unexpected(std::string("toolsetTab must be Drafting or Modeling"));
  // The limits are inclusive: 64 groups with names of 256 bytes pass, while a 65th group or a
  // 257th byte fails.
  bool groups_fit = s.collapsed_groups.size() <= kCollapsedGroupsLimit;
  for (const std::string& g : s.collapsed_groups) groups_fit = groups_fit && g.size() <= kGroupNameLimit;
  if (!groups_fit) return std::unexpected(std::string("collapsedGroups exceeds the workspace size limit"));
  bool tools_fit = s.hidden_tools.size() <= kHiddenToolsLimit;
  for (const std::string& t : s.hidden_tools) tools_fit = tools_fit && t.size() <= kGroupNameLimit;
  if (!tools_fit) return std::unexpected(std::string("hiddenTools exceeds the workspace size limit"));
  if (s.history_lines > kHistoryLinesLimit) return std::unexpected(std::string("historyLines must be between 0 and 12"));

  return json{{"collapsedGroups", s.collapsed_groups},
              {"docking", workspace_to_json(s.docking)},
              {"dockingVersion", 2},
              {"hiddenTools", s.hidden_tools},
              {"historyLines", s.history_lines},
              {"inWindowMenu", s.in_window_menu},
              {"otherWorkspace", arrangement_to_json(s.other_workspace)},
              {"propertiesAll", s.properties_all},
              {"ribbonMinimized", s.ribbon_minimized},
              {"ribbonTab", s.ribbon_tab},
              {"showCommandLine", s.show_command_line},
              {"showFileTabs", s.show_file_tabs},
              {"showLayerList", s.show_layer_list},
              {"showPalettes", s.show_palettes},
              {"showRibbon", s.show_ribbon},
              {"showStatusBar", s.show_status_bar},
              {"showToolbar", s.show_toolbar},
              {"showToolsets", s.show_toolsets},
              {"showUcsIcon", s.show_ucs_icon},
              {"showViewcube", s.show_viewcube},
              {"toolsetTab", s.toolset_tab},
              {"workspace", name_of(s.workspace)}};
}

RestoredWorkspace restore_workspace(const std::optional<fs::path>& settings_folder) {
  // Without a path every later save returns at once with no error.
  if (!settings_folder) return nothing_restored(std::nullopt);
  fs::path path = *settings_folder / "workspace.json";
  auto state = read_workspace_file(path);
  if (state && !*state) return nothing_restored(path);
  RestoredWorkspace r;
  r.file.path = path;
  if (!state) {
    // `save_workspace` tests this flag before anything else, so the unreadable file stays as it is
    // for the whole session.
    r.file.disabled = true;
    r.message = "Workspace could not be restored; its file was left unchanged. " + state.error();
    return r;
  }
  // Must come before the move below. What is remembered is the state after fallbacks, so a
  // replaced dock reaches the file only once something else changes.
  if (auto j = workspace_state_to_json(**state)) r.file.remembered = base::JsonValue(*j);
  r.state = std::move(**state);
  return r;
}

SaveOutcome save_workspace(WorkspaceFile& file, const UiState& state, MonotonicTime now) {
  if (!file.path || file.disabled) return {};
  auto object = workspace_state_to_json(state);
  // A state that breaks a rule is reported without touching `file`, so the last good JSON stays
  // remembered.
  if (!object) return {object.error(), std::nullopt};
  // An unchanged state is not written again, but an earlier failure is still returned, so the
  // error does not seem to have gone away.
  if (file.remembered && base::json_strict_equal(file.remembered->get(), *object)) return {file.last_error, std::nullopt};
  // With a write at 0 ms and a change at 200 ms, the caller is told to come back in 300 ms.
  // `remembered` is left alone, so the change still counts as unsaved then.
  if (file.last_write && now - *file.last_write < kWriteInterval)
    return {std::nullopt, std::chrono::duration_cast<std::chrono::nanoseconds>(kWriteInterval - (now - *file.last_write))};

  // Both are set before writing, so that a failed write is not repeated every frame.
  file.remembered = base::JsonValue(*object);
  file.last_write = now;
  auto fail = [&](std::string e) -> SaveOutcome {
    file.last_error = e;
    return {std::move(e), std::nullopt};
  };
  const std::string text = pretty(json{{"version", 1}, {"workspace", std::move(*object)}});
  // Measured on the indented text with its version wrapper, which is what the limit is compared
  // with on reading.
  if (text.size() > kWorkspaceFileLimit) return fail("workspace exceeds 64 KiB");
  if (!file.path->has_parent_path()) return fail("workspace path has no parent");
  if (auto made = ensure_private_folder(file.path->parent_path()); !made) return fail(made.error());
  if (auto written = write_private_file(*file.path, text); !written) {
    // The text names the file; say what failed.
    const std::string prefix = file.path->string() + ": ";
    std::string why = written.error().starts_with(prefix) ? written.error().substr(prefix.size()) : written.error();
    return fail(fmt::format("{}: could not save workspace: {}", file.path->string(), why));
  }
  file.last_error.reset();
  return {};
}

WorkspaceReport persist_workspace(WorkspaceFile& file, std::optional<std::string>& last_reported, const UiState& state,
                                  MonotonicTime now, bool at_exit) {
  if (at_exit) {
    // There is no later frame to retry in, so the interval is lifted. After a failed write the
    // remembered JSON is dropped too; otherwise the unchanged state would be skipped instead of
    // tried once more.
    file.last_write.reset();
    if (file.last_error) file.remembered.reset();
  }
  SaveOutcome outcome = save_workspace(file, state, now);
  WorkspaceReport report;
  if (!at_exit) report.repaint_after = outcome.retry_after;
  if (!outcome.error) {
    last_reported.reset();
  } else if (outcome.error != last_reported) {
    report.stderr_line = "Quodra workspace: " + *outcome.error;
    report.notice = "Workspace could not be saved: " + *outcome.error;
    last_reported = outcome.error;
  }
  return report;
}

std::string workspace_restore_stderr_line(const std::string& message) { return "Quodra workspace: " + message; }

}  // namespace quodra::ui
