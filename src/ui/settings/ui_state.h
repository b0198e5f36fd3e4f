// The interface settings record `UiState`: which bars and palettes show, the dock
// workspace, theme, language, save defaults, recent files and the workspace kind with
// the arrangement kept for the other kind. One JSON form serves the workspace file, the
// stored preferences and remote control.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "ui/look/theme.h"

namespace quodra::ui {

enum class WorkspaceKind : std::uint8_t { Ribbon, Toolsets };
enum class SaveFormat : std::uint8_t { Dxf, Dwg };
enum class AnimationPref : std::uint8_t { System, On, Off };
/// The interface language setting: Auto follows the system's languages, every other
/// value is a row of the translation's LANGUAGES (value n is row n - 1).
enum class InterfaceLanguage : std::uint8_t { Auto, En, El, Uk, PtBr, De, Es, Cs, Ru, Fr, Zh, It, Ko, Sv, Ar, Hu, Tr, Ms, Bs, Vi };

/// The stored names, in value order.
inline constexpr std::array<std::string_view, 2> WORKSPACE_KIND_NAMES = {"ribbon", "toolsets"};
inline constexpr std::array<std::string_view, 2> SAVE_FORMAT_NAMES = {"dxf", "dwg"};
inline constexpr std::array<std::string_view, 3> ANIMATION_PREF_NAMES = {"system", "on", "off"};
/// The ribbon's tabs; "Layout" shows only in layouts and is last.
inline constexpr std::array<std::string_view, 9> RIBBON_TABS = {"Home",   "Insert", "Annotate", "Parametric", "View",
                                                               "Manage", "Output", "Survey",   "Layout"};

constexpr std::string_view name_of(WorkspaceKind v) { return WORKSPACE_KIND_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view name_of(SaveFormat v) { return SAVE_FORMAT_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view name_of(AnimationPref v) { return ANIMATION_PREF_NAMES[static_cast<std::size_t>(v)]; }
/// "auto", then the codes of LANGUAGES: the stored names of the language setting, in
/// value order.
std::span<const std::string_view> language_codes();
std::string_view language_code(InterfaceLanguage v);
bool is_ribbon_tab(std::string_view name);

/// One dock workspace in its stored JSON form (`layout`, `hidden` and `saved` as the
/// docking library writes them); check_workspace reads them with the docking library, and
/// what passes is written back unchanged, so no arrangement is lost.
struct Workspace {
  Workspace();  // version 1, no dock tree, no floating windows, nothing hidden
  std::uint32_t version = 1;
  base::JsonValue layout;  ///< the main dock tree with the floating windows
  base::JsonValue hidden;  ///< array of [panel, location] pairs
  base::JsonValue saved;   ///< a second layout, or null
  bool locked = false;
  friend bool operator==(const Workspace&, const Workspace&) = default;
};

/// What the interface shows under one workspace kind.
struct Arrangement {
  Workspace docking;
  bool show_toolsets = true;
  bool show_palettes = true;
  bool show_toolbar = true;
  bool in_window_menu = true;
  bool show_ribbon = false;
  friend bool operator==(const Arrangement&, const Arrangement&) = default;
};

/// The 3D mouse preferences.
struct SpaceMouseSettings {
  bool enabled = true;
  double pan_speed = 0.8;
  double zoom_speed = 1.6;
  bool reverse_zoom = false;
  friend bool operator==(const SpaceMouseSettings&, const SpaceMouseSettings&) = default;
};

struct UiState {
  Workspace docking;
  InterfaceLanguage interface_language = InterfaceLanguage::Auto;
  bool show_toolsets = true;
  bool show_palettes = true;
  bool show_toolbar = true;
  bool show_file_tabs = true;
  bool show_status_bar = true;
  bool show_command_line = true;
  bool show_viewcube = true;
  bool show_ucs_icon = true;
  bool show_layer_list = false;
  bool system_cursor = false;
  std::string toolset_tab = "Drafting";
  std::vector<std::string> collapsed_groups;
  std::vector<std::string> hidden_tools;
  bool properties_all = true;
  bool in_window_menu = true;
  bool start_tab = false;
  std::optional<std::string> dialog;
  std::uint64_t history_lines = 3;
  Theme theme = Theme::Forest;
  AnimationPref animations = AnimationPref::System;
  SaveFormat save_format = SaveFormat::Dwg;
  std::string save_version = "2018";
  std::vector<std::string> recent_files;
  WorkspaceKind workspace = WorkspaceKind::Toolsets;
  std::optional<Arrangement> other_workspace;
  bool show_ribbon = false;
  std::string ribbon_tab = "Home";
  bool ribbon_minimized = false;
  std::optional<std::string> last_lisp_dir;
  friend bool operator==(const UiState&, const UiState&) = default;
};

/// The member names in declaration order (the order of the array form).
extern const std::array<std::string_view, 31> UI_STATE_KEYS;

UiState default_ui_state();
/// The default dock workspace of a workspace kind.
Workspace default_workspace_for_kind(WorkspaceKind kind);
/// The default arrangement of a workspace kind.
Arrangement default_arrangement(WorkspaceKind kind);

/// Refuses a workspace this version cannot arrange: one saved by a newer version, one
/// that does not read or is not sound, or one that does not show the document view in
/// the main tree alone.
std::expected<void, std::string> check_workspace(const Workspace& w);

/// Position of a member name, 31 for a name that is not a member.
std::size_t ui_state_key_index(std::string_view name);

nlohmann::json workspace_to_json(const Workspace& w);
std::expected<Workspace, std::string> workspace_from_json(const nlohmann::json& v);
/// An absent arrangement is null.
nlohmann::json arrangement_to_json(const std::optional<Arrangement>& a);
std::expected<Arrangement, std::string> arrangement_from_json(const nlohmann::json& v);
nlohmann::json spacemouse_settings_to_json(const SpaceMouseSettings& s);
std::expected<SpaceMouseSettings, std::string> spacemouse_settings_from_json(const nlohmann::json& v);
/// The settings the 3D mouse may use: read, and both speeds finite and within 0.1 to 3.0
/// ("3D mouse sensitivity must be between 0.1 and 3.0" otherwise).
std::expected<SpaceMouseSettings, std::string> checked_spacemouse_settings(const nlohmann::json& v);

/// All 31 members; objects keep their keys in byte order.
nlohmann::json ui_state_to_json(const UiState& s);
/// From the object form (by name) or the array form (by position); absent members take
/// the defaults; the first value that does not read fails the whole read.
std::expected<UiState, std::string> ui_state_from_json(const nlohmann::json& v);

std::expected<WorkspaceKind, std::string> workspace_kind_from_json(const nlohmann::json& v);
std::expected<SaveFormat, std::string> save_format_from_json(const nlohmann::json& v);
std::expected<Theme, std::string> theme_from_json(const nlohmann::json& v);
std::expected<AnimationPref, std::string> animation_pref_from_json(const nlohmann::json& v);
nlohmann::json animation_pref_to_json(AnimationPref pref);

/// Makes `kind` the active workspace kind: the arrangement in use is kept as the other
/// one, and the stored arrangement of `kind` (when usable) or its default comes in.
/// Nothing happens when the kind is already active.
void switch_workspace(UiState& s, WorkspaceKind kind);
/// Installs the default arrangement of `kind` (a first start, or a kind chosen in the
/// stored preferences); an arrangement of the other kind in use is kept as the other.
void apply_workspace_kind(UiState& s, WorkspaceKind kind);

/// Checks a record before it is installed: the dock workspaces and the ribbon tab.
std::expected<void, std::string> check_ui_state(const UiState& s);
/// Remote control's change of the record: the parameters' members replace those of the
/// record's JSON form, the result is read back, checked and installed (switching the
/// workspace kind when it asks for another one). Gives the installed record's JSON
/// form; on failure the record is unchanged.
std::expected<nlohmann::json, std::string> ui_set(UiState& s, const nlohmann::json& params);

}  // namespace quodra::ui
