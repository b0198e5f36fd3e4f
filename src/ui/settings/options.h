// The desktop program's own options (canvas colours, snap marker size, interface scale,
// cursor, right-click timing), their setter with its checks, and the stored profile
// that keeps them, with the session's drafting settings, between runs.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ui/settings/ui_state.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

/// The key of the stored profile in the application's storage.
inline constexpr std::string_view kProfileKey = "vantel.profile";

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// "#rrggbb" in lower case.
std::string color_text(Rgb c);
/// Leading '#' characters skipped, white space at both ends ignored, digits in either case.
std::optional<Rgb> color_from_text(std::string_view text);

// The system cursor is not among them: it is the interface state's, which the stored
// profile also carries.
struct AppOptions {
  std::optional<Rgb> model_background;
  std::optional<Rgb> paper_background;
  std::optional<Rgb> selection_color;
  float snap_marker_size = 11.0f;
  bool time_sensitive_right_click = true;
  float interface_scale = 1.0f;
  friend bool operator==(const AppOptions&, const AppOptions&) = default;
};

AppOptions default_app_options();

/// Interface option values that passed their checks and wait to be applied together, one
/// optional entry per key; a colour entry holds "no colour" for null.
struct OptionChanges {
  std::optional<Theme> theme;
  std::optional<WorkspaceKind> workspace;
  std::optional<AnimationPref> animations;
  std::optional<InterfaceLanguage> interface_language;
  std::optional<SaveFormat> save_format;
  std::optional<std::string> save_version;  ///< one of the six years
  std::optional<bool> system_cursor;
  std::optional<std::uint64_t> history_lines;
  std::optional<std::optional<Rgb>> model_background, paper_background, selection_color;
  std::optional<float> snap_marker_size, interface_scale;
  std::optional<std::uint32_t> save_time;  ///< SAVETIME, minutes
  std::optional<std::string> save_file_path;
  std::optional<bool> isavebak;
  std::optional<bool> time_sensitive_right_click;
};

enum class OptionKey : std::uint8_t { NotInterface, Taken };

/// Checks one key of the options command into `changes`: whether it is one of the
/// interface's keys (SAVETIME, ISAVEBAK and SAVEFILEPATH in any letter case, the others
/// exactly) and, when it is, its value; a refused value gives its message.
std::expected<OptionKey, std::string> parse_option_key(std::string_view key, const nlohmann::json& value,
                                                       OptionChanges& changes);

/// The accepted display entries written into the options.
void apply_display_changes(const OptionChanges& changes, AppOptions& options);

/// The values a setter call has accepted so far, applied together by the caller.
struct PendingOptions {
  AppOptions options;
  std::optional<Theme> theme;
  bool system_cursor = false;
  bool system_cursor_at_start = false;  ///< what "reset" puts back
};

/// Checks the value and stores it in `pending`; gives the message when it is refused.
/// The key "reset" puts the options back to their defaults, the system cursor to its
/// start value.
std::optional<std::string> set_option(std::string_view key, const nlohmann::json& value, PendingOptions& pending);

/// The stored profile: compact JSON, keys in byte order, with the session's drafting
/// settings under "sysvars" and the interface's system cursor.
std::string options_to_json(const AppOptions& options, bool system_cursor, const engine::Session& session);

/// Applies a stored profile once at start: its drafting settings first, then each
/// option that passes the setter's check. A text over 64 KiB, not JSON or not an
/// object changes nothing. A stored true turns `system_cursor` on; a stored false never
/// turns off one that the environment turned on. Gives the first refusal of a stored
/// value (or that the text is not a JSON object), so that the caller keeps the file as
/// it is.
std::optional<std::string> restore_options(AppOptions& options, bool& system_cursor, engine::Session& session,
                                           std::string_view text);

}  // namespace quodra::ui
