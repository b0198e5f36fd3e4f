// The program's options as one JSON object: the command "options" (also "op" and
// "preferences") reads, checks, resets and changes them, the interface's own keys here
// and the drafting and profile settings through the engine's handler of the same name.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

struct DesktopSettings;

/// Every option: the interface's keys in their JSON forms, then the session's drafting
/// settings by upper-case name; keys in byte order.
nlohmann::json options_json(const DesktopSettings& settings, const engine::Session& session);

/// None when `id` is not one of the command's ids. Null parameters open the Options
/// dialog and answer null; an object is checked whole before anything changes (the first
/// refused key, or the engine's refusal, is the answer), then applied, and the answer is
/// the options object.
std::optional<std::expected<nlohmann::json, std::string>> options_command(DesktopSettings& settings,
                                                                           engine::Session& session,
                                                                           std::string_view id,
                                                                           const nlohmann::json& params);

}  // namespace quodra::ui
