// The interface settings record and the JSON forms of its values.
#include "ui/settings/ui_state.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "dock/workspace_json.h"
#include "dock/workspace_rules.h"
#include "ui/look/translation.h"
#include "ui/settings/json_read.h"
#include "ui/settings/settings_folder.h"

namespace quodra::ui {

using json_read::Json;
using json_read::Read;
namespace jr = json_read;

namespace {

// The position of a key is the case number in read_workspace_record, so both must change together.
constexpr std::array<std::string_view, 5> WORKSPACE_KEYS = {"version", "layout", "hidden", "saved", "locked"};
// The positions are the case numbers in arrangement_from_json.
constexpr std::array<std::string_view, 6> ARRANGEMENT_KEYS = {"docking",      "showToolsets", "showPalettes",
                                                              "showToolbar",  "inWindowMenu", "showRibbon"};
// The positions are the case numbers in spacemouse_settings_from_json.
constexpr std::array<std::string_view, 4> SPACEMOUSE_KEYS = {"enabled", "panSpeed", "zoomSpeed", "reverseZoom"};

// "floating" has to be there even when empty, because check_layout_shape refuses an object without
// it; the null root means that nothing is docked.
Json empty_layout() { return Json{{"floating", Json::array()}, {"root", nullptr}}; }

// Turns the position of the matched name into the enum value, so the names must stand in the order
// of E's values, counted from 0.
template <class E>
Read<E> read_enum(const Json& v, std::span<const std::string_view> names) {
  auto i = jr::read_unit_enum(v, names);
  if (!i) return std::unexpected(i.error());
  return static_cast<E>(*i);
}

// The outer shape of a dock layout: a record whose floating windows are required.
Read<void> check_layout_shape(const Json& v) {
  // Only the outer shape is looked at: a missing "root" passes here, and what lies inside the
  // floating windows is left to the docking library in check_workspace.
  if (v.is_object()) {
    if (!v.contains("floating")) return std::unexpected(jr::missing_field("floating"));
    if (!v["floating"].is_array()) return std::unexpected(jr::invalid_type(v["floating"], "a sequence"));
    return {};
  }
  // A layout may also be a plain array of its two fields. One element or three are refused, each
  // with its own message.
  if (v.is_array()) {
    if (v.size() < 2) return std::unexpected(jr::invalid_length(v.size(), "struct Layout with 2 elements"));
    if (v.size() > 2) return std::unexpected(jr::invalid_length(v.size(), "fewer elements in array"));
    return {};
  }
  return std::unexpected(jr::invalid_type(v, "struct Layout"));
}

// Checks that each entry is a pair but not what the pair holds: [["a", 1]] passes, while [["a"]]
// is refused for its length of 1.
Read<void> check_hidden_shape(const Json& v) {
  if (!v.is_array()) return std::unexpected(jr::invalid_type(v, "a sequence"));
  for (const Json& pair : v) {
    if (!pair.is_array()) return std::unexpected(jr::invalid_type(pair, "a tuple of size 2"));
    if (pair.size() < 2) return std::unexpected(jr::invalid_length(pair.size(), "a tuple of size 2"));
    if (pair.size() > 2) return std::unexpected(jr::invalid_length(pair.size(), "fewer elements in array"));
  }
  return {};
}

template <class T>
Read<void> store(Read<T> r, T& into) {
  // On failure the target keeps its old value and only the error travels on.
  if (!r) return std::unexpected(r.error());
  into = std::move(*r);
  return {};
}

Read<void> read_flag(const Json& v, bool& into) { return store(jr::read_bool(v), into); }

}  // namespace

// The position of a key is the case number in ui_state_from_json: "docking" is 0, and
// "lastLispDir", at 30, is its default case. A key put in the middle shifts every number after it.
const std::array<std::string_view, 31> UI_STATE_KEYS = {
    "docking",         "interfaceLanguage", "showToolsets",   "showPalettes",  "showToolbar",   "showFileTabs",
    "showStatusBar",   "showCommandLine",   "showViewcube",   "showUcsIcon",   "showLayerList", "systemCursor",
    "toolsetTab",      "collapsedGroups",   "hiddenTools",    "propertiesAll", "inWindowMenu",  "startTab",
    "dialog",          "historyLines",      "theme",          "animations",    "saveFormat",    "saveVersion",
    "recentFiles",     "workspace",         "otherWorkspace", "showRibbon",    "ribbonTab",     "ribbonMinimized",
    "lastLispDir"};

bool is_ribbon_tab(std::string_view name) {
  return std::find(RIBBON_TABS.begin(), RIBBON_TABS.end(), name) != RIBBON_TABS.end();
}

// Built once, at the first call. "auto" takes position 0, so the language in row n of LANGUAGES
// has position n + 1, and InterfaceLanguage must count the same way. The views point into the
// table's own text.
std::span<const std::string_view> language_codes() {
  static const std::vector<std::string_view> codes = [] {
    std::vector<std::string_view> out{"auto"};
    for (const LanguageInfo& row : LANGUAGES) out.push_back(row.code);
    return out;
  }();
  return codes;
}

std::string_view language_code(InterfaceLanguage v) {
  const std::span<const std::string_view> codes = language_codes();
  const auto i = static_cast<std::size_t>(v);
  // A value outside the list is written as "auto" instead of reading past the end.
  return i < codes.size() ? codes[i] : codes.front();
}

Workspace::Workspace() : layout(empty_layout()), hidden(Json::array()) {}

namespace {
// The docking library's workspace in the record's stored form.
Workspace stored_workspace(const dock::Workspace& w) {
  // Goes through the JSON form and back, so a default workspace has the same shape as one read
  // from a file. If that fails, the empty workspace stands in.
  auto stored = workspace_from_json(dock::dock_workspace_to_json(w));
  return stored ? std::move(*stored) : Workspace();
}
}  // namespace

// The base that ui_state_from_json fills in, so it needs a complete tool sets arrangement and not
// just an empty dock.
UiState default_ui_state() {
  UiState s;
  s.docking = default_workspace_for_kind(WorkspaceKind::Toolsets);
  return s;
}

Workspace default_workspace_for_kind(WorkspaceKind kind) {
  return stored_workspace(kind == WorkspaceKind::Ribbon ? dock::default_ribbon_workspace() : dock::default_workspace());
}

Arrangement default_arrangement(WorkspaceKind kind) {
  Arrangement a;
  a.docking = default_workspace_for_kind(kind);
  // The tool sets kind keeps the initial flags of Arrangement. The ribbon kind turns those four
  // parts off and shows the ribbon instead.
  if (kind == WorkspaceKind::Ribbon) {
    a.show_toolsets = a.show_palettes = a.show_toolbar = a.in_window_menu = false;
    a.show_ribbon = true;
  }
  return a;
}

std::expected<void, std::string> check_workspace(const Workspace& w) {
  // Has to look at the record itself: workspace_to_json below writes version 2 whatever the record
  // says, so a version 3 would go unnoticed after it.
  if (w.version > 2) return std::unexpected(std::string("docking data was saved by a newer version"));
  auto read = dock::dock_workspace_from_json(workspace_to_json(w));
  if (!read) return std::unexpected(read.error());
  // Here a value means a problem, the reverse of the two results above it.
  if (auto problem = dock::check_dock_workspace(*read)) return std::unexpected(std::move(*problem));
  return {};
}

std::size_t ui_state_key_index(std::string_view name) {
  // An unknown name gives the size of the list, 31, which callers must test before using the
  // result as an index.
  return static_cast<std::size_t>(std::find(UI_STATE_KEYS.begin(), UI_STATE_KEYS.end(), name) - UI_STATE_KEYS.begin());
}

Json workspace_to_json(const Workspace& w) {
  // The version written is the one this code produces, not the one that was read.
  return Json{{"version", 2}, {"layout", w.layout.get()}, {"hidden", w.hidden.get()},
              {"saved", w.saved.get()}, {"locked", w.locked}};
}

namespace {
std::expected<Workspace, std::string> read_workspace_record(const Json& v) {
  return jr::read_record(v, WORKSPACE_KEYS, "Workspace", Workspace(), [](Workspace& w, std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: {
        // Any 32-bit version is accepted at this point; check_workspace is what refuses those
        // above 2.
        auto n = jr::read_unsigned(x, 0xFFFFFFFFu, "u32");
        if (!n) return std::unexpected(n.error());
        w.version = static_cast<std::uint32_t>(*n);
        return {};
      }
      case 1:
        if (auto r = check_layout_shape(x); !r) return r;
        w.layout = x;
        return {};
      case 2:
        if (auto r = check_hidden_shape(x); !r) return r;
        w.hidden = x;
        return {};
      // Null stands for no saved layout; anything else must have the outer shape of one.
      case 3:
        if (!x.is_null())
          if (auto r = check_layout_shape(x); !r) return r;
        w.saved = x;
        return {};
      default: return read_flag(x, w.locked);
    }
  });
}
}  // namespace

std::expected<Workspace, std::string> workspace_from_json(const Json& v) {
  auto w = read_workspace_record(v);
  if (!w) return w;
  // A file of ours from before rectangles were stored by their corners: its floating
  // windows come back where and as large as they were.
  if (auto typed = dock::dock_workspace_from_json(workspace_to_json(*w)); typed && dock::restore_sized_rects(*typed)) {
    // The converted workspace is read back through the same reader, so it is stored in the usual
    // form. Should that reading fail, the record as first read is returned below.
    auto restored = read_workspace_record(dock::dock_workspace_to_json(*typed));
    if (restored) {
      // Keeps the version of the file in place of the one the conversion wrote, so that
      // check_workspace can still tell newer data.
      restored->version = w->version;
      return restored;
    }
  }
  // Also reached when the docking library cannot read the contents. That is no error here;
  // check_workspace reports it.
  return w;
}

// No arrangement is written as null, which ui_state_from_json reads back as none.
Json arrangement_to_json(const std::optional<Arrangement>& a) {
  if (!a) return nullptr;
  return Json{{"docking", workspace_to_json(a->docking)}, {"showToolsets", a->show_toolsets},
              {"showPalettes", a->show_palettes},         {"showToolbar", a->show_toolbar},
              {"inWindowMenu", a->in_window_menu},        {"showRibbon", a->show_ribbon}};
}

std::expected<Arrangement, std::string> arrangement_from_json(const Json& v) {
  // Filling starts from the tool sets arrangement, whichever kind the record was stored for.
  return jr::read_record(v, ARRANGEMENT_KEYS, "Arrangement", default_arrangement(WorkspaceKind::Toolsets),
                         [](Arrangement& a, std::size_t i, const Json& x) -> Read<void> {
                           switch (i) {
                             case 0: return store(workspace_from_json(x), a.docking);
                             case 1: return read_flag(x, a.show_toolsets);
                             case 2: return read_flag(x, a.show_palettes);
                             case 3: return read_flag(x, a.show_toolbar);
                             case 4: return read_flag(x, a.in_window_menu);
                             default: return read_flag(x, a.show_ribbon);
                           }
                         });
}

Json spacemouse_settings_to_json(const SpaceMouseSettings& s) {
  return Json{{"enabled", s.enabled}, {"panSpeed", s.pan_speed}, {"zoomSpeed", s.zoom_speed},
              {"reverseZoom", s.reverse_zoom}};
}

// Checks the types only. Callers that need speeds within their range use
// checked_spacemouse_settings.
std::expected<SpaceMouseSettings, std::string> spacemouse_settings_from_json(const Json& v) {
  return jr::read_record(v, SPACEMOUSE_KEYS, "Settings", SpaceMouseSettings{},
                         [](SpaceMouseSettings& s, std::size_t i, const Json& x) -> Read<void> {
                           switch (i) {
                             case 0: return read_flag(x, s.enabled);
                             case 1: return store(jr::read_real(x, "f64"), s.pan_speed);
                             case 2: return store(jr::read_real(x, "f64"), s.zoom_speed);
                             default: return read_flag(x, s.reverse_zoom);
                           }
                         });
}

std::expected<SpaceMouseSettings, std::string> checked_spacemouse_settings(const Json& v) {
  auto s = spacemouse_settings_from_json(v);
  if (!s) return s;
  // Both ends belong to the range, so 0.1 and 3.0 pass and 9 does not. One speed outside it
  // refuses the whole record, including the members that were fine.
  auto in_range = [](double x) { return std::isfinite(x) && x >= 0.1 && x <= 3.0; };
  if (!in_range(s->pan_speed) || !in_range(s->zoom_speed))
    return std::unexpected(std::string("3D mouse sensitivity must be between 0.1 and 3.0"));
  return s;
}

std::expected<WorkspaceKind, std::string> workspace_kind_from_json(const Json& v) {
  return read_enum<WorkspaceKind>(v, WORKSPACE_KIND_NAMES);
}
std::expected<SaveFormat, std::string> save_format_from_json(const Json& v) {
  return read_enum<SaveFormat>(v, SAVE_FORMAT_NAMES);
}
std::expected<Theme, std::string> theme_from_json(const Json& v) { return read_enum<Theme>(v, THEME_NAMES); }
std::expected<AnimationPref, std::string> animation_pref_from_json(const Json& v) {
  return read_enum<AnimationPref>(v, ANIMATION_PREF_NAMES);
}
Json animation_pref_to_json(AnimationPref pref) { return Json(name_of(pref)); }

// Must write every key of UI_STATE_KEYS: ui_set reads its new state from this object, so a field
// left out here would lose its current value with each call.
Json ui_state_to_json(const UiState& s) {
  auto opt = [](const std::optional<std::string>& t) { return t ? Json(*t) : Json(nullptr); };
  Json j = Json::object();
  j["docking"] = workspace_to_json(s.docking);
  j["interfaceLanguage"] = language_code(s.interface_language);
  j["showToolsets"] = s.show_toolsets;
  j["showPalettes"] = s.show_palettes;
  j["showToolbar"] = s.show_toolbar;
  j["showFileTabs"] = s.show_file_tabs;
  j["showStatusBar"] = s.show_status_bar;
  j["showCommandLine"] = s.show_command_line;
  j["showViewcube"] = s.show_viewcube;
  j["showUcsIcon"] = s.show_ucs_icon;
  j["showLayerList"] = s.show_layer_list;
  j["systemCursor"] = s.system_cursor;
  j["toolsetTab"] = s.toolset_tab;
  j["collapsedGroups"] = s.collapsed_groups;
  j["hiddenTools"] = s.hidden_tools;
  j["propertiesAll"] = s.properties_all;
  j["inWindowMenu"] = s.in_window_menu;
  j["startTab"] = s.start_tab;
  j["dialog"] = opt(s.dialog);
  j["historyLines"] = s.history_lines;
  j["theme"] = theme_name(s.theme);
  j["animations"] = animation_pref_to_json(s.animations);
  j["saveFormat"] = name_of(s.save_format);
  j["saveVersion"] = s.save_version;
  j["recentFiles"] = s.recent_files;
  j["workspace"] = name_of(s.workspace);
  j["otherWorkspace"] = arrangement_to_json(s.other_workspace);
  j["showRibbon"] = s.show_ribbon;
  j["ribbonTab"] = s.ribbon_tab;
  j["ribbonMinimized"] = s.ribbon_minimized;
  j["lastLispDir"] = opt(s.last_lisp_dir);
  return j;
}

// Checks the type of each member and the names of the enums. Whether the docking and the ribbon
// tab make sense is checked separately, in check_ui_state.
std::expected<UiState, std::string> ui_state_from_json(const Json& v) {
  return jr::read_record(v, UI_STATE_KEYS, "UiState", default_ui_state(), [](UiState& s, std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: return store(workspace_from_json(x), s.docking);
      case 1: return store(preference_from_json(x), s.interface_language);
      case 2: return read_flag(x, s.show_toolsets);
      case 3: return read_flag(x, s.show_palettes);
      case 4: return read_flag(x, s.show_toolbar);
      case 5: return read_flag(x, s.show_file_tabs);
      case 6: return read_flag(x, s.show_status_bar);
      case 7: return read_flag(x, s.show_command_line);
      case 8: return read_flag(x, s.show_viewcube);
      case 9: return read_flag(x, s.show_ucs_icon);
      case 10: return read_flag(x, s.show_layer_list);
      case 11: return read_flag(x, s.system_cursor);
      case 12: return store(jr::read_string(x), s.toolset_tab);
      case 13: return store(jr::read_string_list(x), s.collapsed_groups);
      case 14: return store(jr::read_string_list(x), s.hidden_tools);
      case 15: return read_flag(x, s.properties_all);
      case 16: return read_flag(x, s.in_window_menu);
      case 17: return read_flag(x, s.start_tab);
      case 18: return store(jr::read_optional_string(x), s.dialog);
      case 19: return store(jr::read_unsigned(x, UINT64_MAX, "u64"), s.history_lines);
      case 20: return store(theme_from_json(x), s.theme);
      case 21: return store(animation_pref_from_json(x), s.animations);
      case 22: return store(save_format_from_json(x), s.save_format);
      case 23: return store(jr::read_string(x), s.save_version);
      case 24: return store(jr::read_string_list(x), s.recent_files);
      case 25: return store(workspace_kind_from_json(x), s.workspace);
      case 26:
        // Null has to be handled before arrangement_from_json, because it means that no second
        // arrangement is kept.
        if (x.is_null()) {
          s.other_workspace.reset();
          return {};
        }
        {
          auto a = arrangement_from_json(x);
          if (!a) return std::unexpected(a.error());
          s.other_workspace = std::move(*a);
          return {};
        }
      case 27: return read_flag(x, s.show_ribbon);
      case 28: return store(jr::read_string(x), s.ribbon_tab);
      case 29: return read_flag(x, s.ribbon_minimized);
      default: return store(jr::read_optional_string(x), s.last_lisp_dir);
    }
  });
}

namespace {

Arrangement take_arrangement(const UiState& s) {
  // The values follow the order in which Arrangement declares its members. Five of them are flags,
  // so a swapped pair would still compile.
  return Arrangement{s.docking, s.show_toolsets, s.show_palettes, s.show_toolbar, s.in_window_menu, s.show_ribbon};
}

// The counterpart of take_arrangement: a member added to one must be added to the other, or it
// would stay behind when the workspace changes.
void put_arrangement(UiState& s, Arrangement a) {
  s.docking = std::move(a.docking);
  s.show_toolsets = a.show_toolsets;
  s.show_palettes = a.show_palettes;
  s.show_toolbar = a.show_toolbar;
  s.in_window_menu = a.in_window_menu;
  s.show_ribbon = a.show_ribbon;
}

}  // namespace

// Exchanges the arrangement in use with the one put away. With tool sets A in use and ribbon B
// stored, switching to the ribbon shows B and stores A, and switching back restores A. There is
// one slot, so what it holds is taken to belong to the requested kind.
void switch_workspace(UiState& s, WorkspaceKind kind) {
  if (s.workspace == kind) return;
  // Copied before put_arrangement overwrites the fields.
  Arrangement current = take_arrangement(s);
  std::optional<Arrangement> stored = std::move(s.other_workspace);
  // A stored arrangement that does not pass the check is dropped for the default of the kind, so a
  // damaged one cannot block the switch.
  Arrangement next = stored && check_workspace(stored->docking) ? std::move(*stored) : default_arrangement(kind);
  put_arrangement(s, std::move(next));
  s.other_workspace = std::move(current);
  s.workspace = kind;
}

// Unlike switch_workspace this always ends with the default arrangement, also when the kind stays
// the same: then it works as a reset, and the arrangement put away is not touched.
void apply_workspace_kind(UiState& s, WorkspaceKind kind) {
  // Has to come first, while s still holds the old kind and the old arrangement.
  if (s.workspace != kind) s.other_workspace = take_arrangement(s);
  put_arrangement(s, default_arrangement(kind));
  s.workspace = kind;
}

// Stops at the first problem. The arrangement put away is checked too, although it is not in use.
std::expected<void, std::string> check_ui_state(const UiState& s) {
  if (auto r = check_workspace(s.docking); !r) return r;
  if (s.other_workspace)
    if (auto r = check_workspace(s.other_workspace->docking); !r) return r;
  if (!is_ribbon_tab(s.ribbon_tab)) {
    // "Layout" is accepted but not offered: it is the tab of layouts only.
    std::string names;
    for (std::size_t i = 0; i + 1 < RIBBON_TABS.size(); ++i) names += (i ? ", " : "") + std::string(RIBBON_TABS[i]);
    return std::unexpected("ribbonTab must be one of " + names);
  }
  return {};
}

// Changes all the named members or none: s is not touched until the merged state has been read and
// checked. Parameters that are not an object change nothing and just give the current state.
std::expected<Json, std::string> ui_set(UiState& s, const Json& params) {
  Json merged = ui_state_to_json(s);
  if (params.is_object())
    for (auto it = params.begin(); it != params.end(); ++it) merged[it.key()] = it.value();
  auto read = ui_state_from_json(merged);
  if (!read) return std::unexpected(read.error());
  if (auto ok = check_ui_state(*read); !ok) return std::unexpected(ok.error());
  const WorkspaceKind requested = read->workspace;
  // The old kind is put back for a moment. With the new one already in place, switch_workspace
  // would see no difference and return without exchanging the arrangements.
  read->workspace = s.workspace;
  s = std::move(*read);
  // Runs after the other members are in place, so arrangement flags sent along with a new kind go
  // to the arrangement being left. From tool sets, {"workspace": "ribbon", "showToolbar": false}
  // hides the toolbar of the tool sets that are put away.
  switch_workspace(s, requested);
  // Written after the switch, so the caller also sees the members that the exchange changed.
  return ui_state_to_json(s);
}

}  // namespace quodra::ui
