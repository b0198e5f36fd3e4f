// The options and their stored profile.
#include "ui/settings/options.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "dxf/drawing_version.h"
#include "ui/look/theme.h"
#include "engine/session/session.h"
#include "engine/sysvars/drafting_settings.h"
#include "ui/settings/languages.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

// A limit in bytes, checked before the text is parsed.
constexpr std::size_t kProfileLimit = 65536;

// The keys that set_option takes besides "reset" and "theme", and that restore_options looks up in
// a stored profile. Their order also decides which refusal is reported when several stored values
// are bad.
constexpr std::string_view OPTION_KEYS[] = {"systemCursor",  "modelBackground",         "paperBackground",
                                            "selectionColor", "snapMarkerSize", "timeSensitiveRightClick",
                                            "interfaceScale"};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = base::ascii_lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // no
  return -1;
}

json color_json(const std::optional<Rgb>& c) { return c ? json(color_text(*c)) : json(nullptr); }

// JSON has no infinity or NaN, so such a value is written as null.
json real_json(float v) { return std::isfinite(v) ? json(static_cast<double>(v)) : json(nullptr); }

// The bounds hold for the single-precision value that is kept, not for the typed one.
std::optional<float> number_in(const json& v, double lo, double hi) {
  if (!v.is_number()) return std::nullopt;
  const float f = static_cast<float>(v.get<double>());
  // The value is already narrowed here: with an upper bound of 31, a typed 31.0000001 becomes
  // exactly 31 and is accepted.
  if (!std::isfinite(f) || f < static_cast<float>(lo) || f > static_cast<float>(hi)) return std::nullopt;
  return f;
}

// A number of minutes from 0 to 600, the bound taken before rounding half away from zero.
std::optional<std::uint32_t> save_minutes(const json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // 600.4 is refused although it would round to 600, while 0.5 is accepted and becomes 1.
  if (!std::isfinite(d) || d < 0 || d > 600) return std::nullopt;
  return static_cast<std::uint32_t>(std::round(d));
}

// A folder text: at most 1024 characters once trimmed, none of them a control character.
std::optional<std::string> checked_folder_text(const json& v) {
  if (!v.is_string()) return std::nullopt;
  const std::string_view t = base::trim_unicode(v.get_ref<const std::string&>());
  std::size_t count = 0;
  for (std::size_t at = 0; at < t.size();) {
    const char32_t c = base::next_code_point(t, at);
    // Counts code points, not bytes, so 1024 accented letters still fit. The second range holds
    // the control characters just above ASCII.
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || ++count > 1024) return std::nullopt;
  }
  // Blank text gives an empty string, which counts as a valid value and not as a refusal.
  return std::string(t);
}

// The text of a choice, trimmed; none for a value that is not text.
std::optional<std::string_view> option_text(const json& v) {
  if (!v.is_string()) return std::nullopt;
  // The view points into the string held by `v`, so it must not outlive that value.
  return base::trim_unicode(v.get_ref<const std::string&>());
}

}  // namespace

// Gives Taken after storing the value in its field of `c`, NotInterface for a key it does not
// know, or a message for a value it refuses. Nothing is applied here; that is left to the caller.
std::expected<OptionKey, std::string> parse_option_key(std::string_view key, const json& value, OptionChanges& c) {
  using R = std::expected<OptionKey, std::string>;
  const R taken = OptionKey::Taken;
  const auto refuse = [](std::string message) { return R(std::unexpected(std::move(message))); };
  // A text choice: a value that is not text is named as such, an unknown text by `message`.
  const auto choice = [&](auto& into, auto read, std::string_view message) -> R {
    const std::optional<std::string_view> t = option_text(value);
    if (!t) return refuse(fmt::format("{} must be text", key));
    auto v = read(*t);
    if (!v) return refuse(std::string(message));
    into = *v;
    return taken;
  };
  const auto flag = [&](std::optional<bool>& into) -> R {
    if (!value.is_boolean()) return refuse(fmt::format("{} must be true or false", key));
    into = value.get<bool>();
    return taken;
  };
  const auto color = [&](std::optional<std::optional<Rgb>>& into) -> R {
    // The outer optional says whether the colour was mentioned, the inner one whether there is a
    // colour. Null therefore stores a present but empty colour, which apply_display_changes uses
    // to clear the old one.
    if (value.is_null()) return into = std::optional<Rgb>(), taken;
    std::optional<Rgb> rgb = value.is_string() ? color_from_text(value.get_ref<const std::string&>()) : std::nullopt;
    if (!rgb) return refuse(fmt::format("{} must be \"#rrggbb\" or null", key));
    into = rgb;
    return taken;
  };
  const auto number = [&](std::optional<float>& into, double lo, double hi) -> R {
    auto v = number_in(value, lo, hi);
    // The bounds are printed in their short form, such as "from 0.5 to 3".
    if (!v) return refuse(fmt::format("{} must be from {:g} to {:g}", key, lo, hi));
    into = v;
    return taken;
  };
  // The interface's own keys must match in letter case; the three system variables further down
  // ignore it.
  if (key == "theme") return choice(c.theme, theme_from_name, "theme must be system, forest, light or dark");
  if (key == "animations") return choice(c.animations, parse_animation_pref, "animations must be system, on or off");
  if (key == "interfaceLanguage")
    return choice(c.interface_language, language_from_code, "interfaceLanguage must be " + language_codes_text());
  if (key == "saveFormat") return choice(c.save_format, save_format_from_name, "saveFormat must be dxf or dwg");
  if (key == "workspace") return choice(c.workspace, workspace_kind_from_name, "workspace must be ribbon or toolsets");
  if (key == "saveVersion") {
    // A number is turned into its JSON text first, so 2018 and "2018" go through the same version
    // lookup.
    const std::string text = value.is_string() ? value.get<std::string>() : base::json_text(value);
    std::string year = dxf::version_year_of(text);
    if (year.empty()) return refuse("saveVersion must be 2000, 2004, 2007, 2010, 2013 or 2018");
    c.save_version = std::move(year);
    return taken;
  }
  if (key == "systemCursor") return flag(c.system_cursor);
  if (key == "timeSensitiveRightClick") return flag(c.time_sensitive_right_click);
  if (key == "historyLines") {
    const bool whole = value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
    // The test of `whole` comes first because fetching a number from text or an object would
    // throw. A value such as 3.0 is stored as floating point and is refused.
    if (!whole || value.get<std::uint64_t>() > 12)
      return refuse("historyLines must be a whole number from 0 to 12");
    c.history_lines = value.get<std::uint64_t>();
    return taken;
  }
  if (key == "modelBackground") return color(c.model_background);
  if (key == "paperBackground") return color(c.paper_background);
  if (key == "selectionColor") return color(c.selection_color);
  if (key == "snapMarkerSize") return number(c.snap_marker_size, 5, 31);
  if (key == "interfaceScale") return number(c.interface_scale, 0.5, 3);
  if (base::ascii_iequal(key, "SAVETIME")) {
    // The result is stored before it is checked, so a refused value also clears a save time
    // already held in `c`.
    c.save_time = save_minutes(value);
    if (!c.save_time) return refuse("SAVETIME must be from 0 to 600 minutes");
    return taken;
  }
  if (base::ascii_iequal(key, "ISAVEBAK")) {
    // Accepts true and false besides 0 and 1; 1.0 is refused because it is not an integer to the
    // JSON library.
    if (value.is_boolean())
      c.isavebak = value.get<bool>();
    else if (value.is_number_integer() && (value == 0 || value == 1))
      c.isavebak = value == 1;
    else
      return refuse("ISAVEBAK must be 0 or 1");
    return taken;
  }
  if (base::ascii_iequal(key, "SAVEFILEPATH")) {
    c.save_file_path = checked_folder_text(value);
    if (!c.save_file_path) return refuse("SAVEFILEPATH must be a folder path");
    return taken;
  }
  // An unknown key is not an error at this point, so the caller can tell it from a refused value.
  return OptionKey::NotInterface;
}

// Copies just the fields that were given and leaves the others as they are. The system cursor and
// the theme are not handled here; set_option carries them over itself.
void apply_display_changes(const OptionChanges& c, AppOptions& o) {
  // The value copied is itself optional, so an empty one removes the background colour.
  if (c.model_background) o.model_background = *c.model_background;
  if (c.paper_background) o.paper_background = *c.paper_background;
  if (c.selection_color) o.selection_color = *c.selection_color;
  if (c.snap_marker_size) o.snap_marker_size = *c.snap_marker_size;
  if (c.interface_scale) o.interface_scale = *c.interface_scale;
  if (c.time_sensitive_right_click) o.time_sensitive_right_click = *c.time_sensitive_right_click;
}

// Two lower-case hex digits for each part, so 255, 0, 10 gives "#ff000a", which color_from_text
// reads back.
std::string color_text(Rgb c) { return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

std::optional<Rgb> color_from_text(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  while (!t.empty() && t.front() == '#') t.remove_prefix(1);
  // Exactly six digits must remain after the blanks and any number of leading # signs; the short
  // form with three digits is refused.
  if (t.size() != 6) return std::nullopt;
  std::uint8_t bytes[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = hex_digit(t[2 * i]), lo = hex_digit(t[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit of a pair counts sixteen: "1f" is 1 * 16 + 15 = 31.
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Rgb{bytes[0], bytes[1], bytes[2]};
}

AppOptions default_app_options() { return AppOptions{}; }

std::optional<std::string> set_option(std::string_view key, const json& value, PendingOptions& pending) {
  // The value given with "reset" is ignored. The cursor returns to what it was at the start, not
  // to a fixed default, and a pending theme stays.
  if (key == "reset") {
    pending.options = default_app_options();
    pending.system_cursor = pending.system_cursor_at_start;
    return std::nullopt;
  }
  const bool display_key = std::find(std::begin(OPTION_KEYS), std::end(OPTION_KEYS), key) != std::end(OPTION_KEYS);
  // Keys that parse_option_key would understand, such as "animations", are turned away here as
  // unknown options.
  if (!display_key && key != "theme") return fmt::format("unknown option `{}`", key);
  OptionChanges changes;
  // The value is read into a separate set of changes, so a refused one leaves `pending` as it was.
  if (auto r = parse_option_key(key, value, changes); !r) return std::move(r.error());
  apply_display_changes(changes, pending.options);
  if (changes.system_cursor) pending.system_cursor = *changes.system_cursor;
  if (changes.theme) pending.theme = changes.theme;
  return std::nullopt;
}

// Writes every key in OPTION_KEYS, so that restore_options finds it again. A new display option
// needs its place in both, and in parse_option_key and apply_display_changes.
std::string options_to_json(const AppOptions& o, bool system_cursor, const engine::Session& session) {
  json profile = {{"version", 1},
                  {"sysvars", engine::drafting_settings_json(session)},
                  {"systemCursor", system_cursor},
                  {"timeSensitiveRightClick", o.time_sensitive_right_click},
                  {"modelBackground", color_json(o.model_background)},
                  {"paperBackground", color_json(o.paper_background)},
                  {"selectionColor", color_json(o.selection_color)},
                  {"snapMarkerSize", real_json(o.snap_marker_size)},
                  {"interfaceScale", real_json(o.interface_scale)}};
  return base::json_text(profile);
}

std::optional<std::string> restore_options(AppOptions& options, bool& system_cursor, engine::Session& session,
                                           std::string_view text) {
  if (text.size() > kProfileLimit) return fmt::format("the stored options exceed {} bytes", kProfileLimit);
  auto profile = base::parse_json_as<json>(text);
  if (!profile) return "the stored options are not JSON: " + profile.error();
  if (!profile->is_object()) return std::string("the stored options are not a JSON object");
  std::optional<std::string> problem;
  if (auto it = profile->find("sysvars"); it != profile->end()) {
    // Sysvars of the wrong kind are only noted as a problem; the display options after them are
    // still restored. Sysvars that were applied stay applied even if an option is refused later.
    if (it->is_object())
      engine::apply_drafting_settings(session, *it);
    else
      problem = fmt::format("the stored `sysvars` hold {} where an object was expected", it->type_name());
  }
  // Starts from the present options, so a key that is absent or refused keeps its current value.
  PendingOptions pending{options, std::nullopt, system_cursor, system_cursor};
  // One bad value does not stop the others. Only the first problem is kept, and one with the
  // sysvars goes before any of these.
  for (std::string_view key : OPTION_KEYS)
    if (auto it = profile->find(std::string(key)); it != profile->end())
      if (auto refused = set_option(key, *it, pending); refused && !problem)
        problem = fmt::format("the stored option `{}` was refused: {}", key, *refused);
  options = pending.options;
  // A stored true can turn the system cursor on, but a stored false cannot turn off one that is
  // already on.
  system_cursor = system_cursor || pending.system_cursor;
  return problem;
}

}  // namespace quodra::ui
