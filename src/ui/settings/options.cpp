// The options and their stored profile.
#include "ui/settings/options.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "engine/session/session.h"
#include "engine/sysvars/drafting_settings.h"
#include "ui/settings/languages.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

constexpr std::size_t kProfileLimit = 65536;

constexpr std::string_view OPTION_KEYS[] = {"systemCursor",  "modelBackground",         "paperBackground",
                                            "selectionColor", "snapMarkerSize", "timeSensitiveRightClick",
                                            "interfaceScale"};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = base::ascii_lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

json color_json(const std::optional<Rgb>& c) { return c ? json(color_text(*c)) : json(nullptr); }

json real_json(float v) { return std::isfinite(v) ? json(static_cast<double>(v)) : json(nullptr); }

std::optional<float> number_in(const json& v, double lo, double hi) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
  return static_cast<float>(d);
}

}  // namespace

std::string color_text(Rgb c) { return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

std::optional<Rgb> color_from_text(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  while (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (t.size() != 6) return std::nullopt;
  std::uint8_t bytes[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = hex_digit(t[2 * i]), lo = hex_digit(t[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Rgb{bytes[0], bytes[1], bytes[2]};
}

AppOptions default_app_options(bool system_cursor_at_start) {
  AppOptions o;
  o.system_cursor = system_cursor_at_start;
  return o;
}

std::optional<std::string> set_option(std::string_view key, const json& value, PendingOptions& pending) {
  AppOptions& o = pending.options;
  auto flag = [&](bool& into) -> std::optional<std::string> {
    if (!value.is_boolean()) return fmt::format("{} must be true or false", key);
    into = value.get<bool>();
    return std::nullopt;
  };
  auto color = [&](std::optional<Rgb>& into) -> std::optional<std::string> {
    if (value.is_null()) {
      into.reset();
      return std::nullopt;
    }
    std::optional<Rgb> c = value.is_string() ? color_from_text(value.get_ref<const std::string&>()) : std::nullopt;
    if (!c) return fmt::format("{} must be \"#rrggbb\" or null", key);
    into = c;
    return std::nullopt;
  };
  if (key == "systemCursor") return flag(o.system_cursor);
  if (key == "timeSensitiveRightClick") return flag(o.time_sensitive_right_click);
  if (key == "modelBackground") return color(o.model_background);
  if (key == "paperBackground") return color(o.paper_background);
  if (key == "selectionColor") return color(o.selection_color);
  if (key == "snapMarkerSize") {
    auto v = number_in(value, 5, 31);
    if (!v) return std::string("snapMarkerSize must be from 5 to 31");
    o.snap_marker_size = *v;
    return std::nullopt;
  }
  if (key == "interfaceScale") {
    auto v = number_in(value, 0.5, 3);
    if (!v) return std::string("interfaceScale must be from 0.5 to 3");
    o.interface_scale = *v;
    return std::nullopt;
  }
  if (key == "theme") {
    auto t = value.is_string() ? theme_from_name(value.get_ref<const std::string&>()) : std::nullopt;
    if (!t) return std::string("theme must be system, forest, light or dark");
    pending.theme = t;
    return std::nullopt;
  }
  if (key == "reset") {
    o = default_app_options(pending.system_cursor_at_start);
    return std::nullopt;
  }
  return fmt::format("unknown option `{}`", key);
}

std::string options_to_json(const AppOptions& o, const engine::Session& session) {
  json profile = {{"version", 1},
                  {"sysvars", engine::drafting_settings_json(session)},
                  {"systemCursor", o.system_cursor},
                  {"timeSensitiveRightClick", o.time_sensitive_right_click},
                  {"modelBackground", color_json(o.model_background)},
                  {"paperBackground", color_json(o.paper_background)},
                  {"selectionColor", color_json(o.selection_color)},
                  {"snapMarkerSize", real_json(o.snap_marker_size)},
                  {"interfaceScale", real_json(o.interface_scale)}};
  return base::json_text(profile);
}

std::optional<std::string> restore_options(AppOptions& options, engine::Session& session, std::string_view text) {
  if (text.size() > kProfileLimit) return fmt::format("the stored options exceed {} bytes", kProfileLimit);
  auto profile = base::parse_json_as<json>(text);
  if (!profile) return "the stored options are not JSON: " + profile.error();
  if (!profile->is_object()) return std::string("the stored options are not a JSON object");
  std::optional<std::string> problem;
  if (auto it = profile->find("sysvars"); it != profile->end()) {
    if (it->is_object())
      engine::apply_drafting_settings(session, *it);
    else
      problem = fmt::format("the stored `sysvars` hold {} where an object was expected", it->type_name());
  }
  PendingOptions pending{options, std::nullopt, options.system_cursor};
  for (std::string_view key : OPTION_KEYS)
    if (auto it = profile->find(std::string(key)); it != profile->end())
      if (auto refused = set_option(key, *it, pending); refused && !problem)
        problem = fmt::format("the stored option `{}` was refused: {}", key, *refused);
  const bool cursor_on = options.system_cursor;
  options = pending.options;
  options.system_cursor = cursor_on || pending.options.system_cursor;
  return problem;
}

}  // namespace quodra::ui
