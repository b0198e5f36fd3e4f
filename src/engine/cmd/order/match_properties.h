// Match properties: the common properties of one source object, and between objects of
// fitting kinds a few of their own (text style, dimension style, hatch pattern ...),
// copied onto target objects under fifteen switches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// The switches in their fixed order: color, layer, linetype, ltscale, lineweight,
/// transparency, thickness, plotStyle, dimension, text, hatch, polyline, viewport,
/// table, multileader.
struct MatchSettings {
  static constexpr std::size_t kCount = 15;
  std::array<bool, kCount> on{};
  static MatchSettings all() {
    MatchSettings s;
    s.on.fill(true);
    return s;
  }
  friend bool operator==(const MatchSettings&, const MatchSettings&) = default;
};

/// The switches' JSON names, keywords (capitals are the typed short form) and the names
/// their listing shows, each in switch order.
std::string_view match_setting_json_name(std::size_t i);
std::string_view match_setting_keyword(std::size_t i);
std::string_view match_setting_display_name(std::size_t i);

/// Sets the switch whose JSON name or keyword equals the name ignoring ASCII case;
/// false when none does.
bool set_match_flag_by_name(MatchSettings& settings, std::string_view name, bool on);
CommandError unknown_match_property_error(std::string_view name);
/// A list of names (only those on) or {name: bool} (the others on).
std::expected<MatchSettings, CommandError> parse_match_properties(const Json& value);

/// The session's switches of MATCHPROP, kept between runs.
MatchSettings session_match_settings(const Session& session);
void set_session_match_settings(Session& session, const MatchSettings& settings);
/// "Current active settings: " and the display names of the switches that are on, or "None".
std::string match_settings_listing(const MatchSettings& settings);

/// Copies onto each target (not the source itself, not on a locked layer, found in
/// model space or a layout) and answers how many were changed.
std::expected<std::size_t, CommandError> match_properties(Session& session, doc::Handle source,
                                                          const std::vector<doc::Handle>& targets,
                                                          const MatchSettings& settings);

/// {source, targets?, properties?} → {"changed": n}.
HandlerResult matchprop_api(Session& session, const Json& args);

}  // namespace quodra::engine
