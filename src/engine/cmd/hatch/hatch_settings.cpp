// Hatch settings from arguments and system variables, and typed changes to them.
#include "engine/cmd/hatch/hatch_settings.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

// Gathers the settings of a hatch from call arguments and header variables, and applies single
// typed changes to them. When reading, an argument that is missing or unusable gives way to the
// matching HP* variable and then to a fixed fallback, without an error. When changing,
// set_hatch_option checks the text, updates the settings and then writes the same value to the
// header, where the next hatch_settings_from_args call finds it. Angles are radians in the
// settings and in the header, but degrees in the arguments.
constexpr std::string_view kGradientNames[] = {"LINEAR",        "CYLINDER",  "CURVED",      "SPHERICAL",
                                               "HEMISPHERICAL", "INVLINEAR", "INVCYLINDER", "INVCURVED",
                                               "INVSPHERICAL",  "INVHEMISPHERICAL"};

constexpr double kDegree = geom::kPi / 180.0;

// Integers and fractions both count as numbers. A number written as a string does not, so the
// caller keeps the value it had before.
std::optional<double> json_number(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// Null stands alike for no current document, a document without a drawing and a variable that is
// not set, so callers need one test.
const doc::HeaderValue* header_of(const Session& session, std::string_view name) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? doc::header_var(slot->drawing->header, name) : nullptr;
}

// Makes "Bottom-Left", "bottom_left" and "bottomLeft" the same word, "bottomleft".
std::string lower_squeezed(std::string_view text) {
  std::string out;
  for (char c : base::trim_ascii(text))
    if (c != ' ' && c != '\t' && c != '-' && c != '_') out.push_back(base::ascii_lower(c));
  return out;
}

}  // namespace

// Takes words only: "1" gives nothing here, although HPORIGINMODE stores the mode as a number.
std::optional<std::uint8_t> parse_hatch_origin_mode(std::string_view text) {
  const std::string t = lower_squeezed(text);
  if (t == "current" || t == "usecurrent") return 0;
  if (t == "bottomleft") return 1;
  if (t == "bottomright") return 2;
  if (t == "topright") return 3;
  if (t == "topleft") return 4;
  if (t == "center" || t == "centre") return 5;
  return std::nullopt;
}

std::optional<std::uint8_t> parse_hatch_style(std::string_view text) {
  const std::string t = base::ascii_to_lower(base::trim_ascii(text));
  if (t == "0" || t == "n" || t == "normal") return 0;
  if (t == "1" || t == "o" || t == "outer") return 1;
  if (t == "2" || t == "i" || t == "ignore") return 2;
  return std::nullopt;
}

// The whole name must match, so "lin" gives nothing; the result is in the table's upper-case
// spelling.
std::optional<std::string> parse_gradient_name(std::string_view text) {
  const std::string t = base::ascii_to_upper(base::trim_ascii(text));
  for (std::string_view n : kGradientNames)
    if (t == n) return std::string(n);
  return std::nullopt;
}

HatchSettings hatch_settings_from_args(const Session& session, const nlohmann::json& args, bool gradient) {
  HatchSettings s;
  // An argument is put in upper case, while HPNAME is taken as stored. Neither is looked up among
  // the known patterns here, and without both the struct's default name stays.
  if (auto p = arg_str(args, "pattern")) {
    s.pattern = base::ascii_to_upper(*p);
  } else if (const auto* v = header_of(session, "HPNAME"); v && std::holds_alternative<std::string>(*v)) {
    s.pattern = std::get<std::string>(*v);
  }

  if (gradient) {
    doc::Gradient g;
    // A name or colour that does not parse leaves these starting values in place. The gradient has
    // to be stored before the angle is read below, since a given angle is copied into it.
    g.name = "LINEAR";
    if (auto n = arg_str(args, "name"))
      if (auto parsed = parse_gradient_name(*n)) g.name = *parsed;
    g.color1 = doc::Color::index(5);
    g.color2 = doc::Color::index(7);
    if (auto c = arg_str(args, "color1"))
      if (auto parsed = doc::parse_color(*c)) g.color1 = *parsed;
    if (auto c = arg_str(args, "color2"))
      if (auto parsed = doc::parse_color(*c)) g.color2 = *parsed;
    g.centered = arg_bool(args, "centered", true);
    s.gradient = g;
  }

  s.scale = 1.0;
  if (const auto* v = header_of(session, "HPSCALE"))
    if (auto r = doc::header_value_as_real(*v); r && std::isfinite(*r)) s.scale = *r;
  if (auto a = json_number(args, "scale"); a && std::isfinite(*a)) s.scale = *a;
  // Zero and negative scales pass the finite tests above and end here: -2 becomes 1e-9.
  if (!(s.scale >= 1e-9)) s.scale = 1e-9;

  s.angle = 0.0;
  if (const auto* v = header_of(session, "HPANG"))
    if (auto r = doc::header_value_as_real(*v); r && std::isfinite(*r)) s.angle = *r;
  // Only a given angle turns a gradient too: HPANG is the pattern's angle alone.
  if (auto a = json_number(args, "angle"); a && std::isfinite(*a)) {
    // Only the argument is converted: 45 becomes about 0.7854, while HPANG is already in radians.
    s.angle = *a * kDegree;
    if (s.gradient) s.gradient->angle = s.angle;
  }

  // The flags and the origin mode read as integers whatever kind they were stored as.
  auto header_int = [&](std::string_view name) -> std::optional<std::int64_t> {
    const doc::HeaderValue* v = header_of(session, name);
    return v ? doc::header_value_as_int(*v) : std::nullopt;
  };
  s.associative = true;
  // Any non-zero value means true. The result then serves as the default for the argument, which
  // therefore wins.
  if (auto i = header_int("HPASSOC")) s.associative = *i != 0;
  s.associative = arg_bool(args, "associative", s.associative);

  s.separate = false;
  if (auto i = header_int("HPSEPARATE")) s.separate = *i != 0;
  s.separate = arg_bool(args, "separate", s.separate);

  // Kept apart from s.origin because a given origin also decides whether an origin mode is read
  // below.
  std::optional<geom::Vec2> origin_arg;
  if (args.is_object())
    if (auto it = args.find("origin"); it != args.end()) origin_arg = json_point2(*it);
  if (origin_arg) {
    s.origin = *origin_arg;
  } else if (const auto* v = header_of(session, "HPORIGIN"); v && std::holds_alternative<geom::Vec3>(*v)) {
    const geom::Vec3& p = std::get<geom::Vec3>(*v);
    // The z coordinate is dropped; if x or y is not finite, the default origin stays.
    if (std::isfinite(p.x) && std::isfinite(p.y)) s.origin = p.xy();
  }

  s.origin_mode = 0;
  // A given origin is used as it is: the mode stays 0 even when originMode or HPORIGINMODE names a
  // corner.
  if (!origin_arg) {
    if (auto m = arg_str(args, "originMode"); m && parse_hatch_origin_mode(*m)) {
      s.origin_mode = *parse_hatch_origin_mode(*m);
    } else if (auto m2 = header_int("HPORIGINMODE"); m2 && *m2 >= 0 && *m2 <= 5) {
      s.origin_mode = static_cast<std::uint8_t>(*m2);
    }
  }

  s.style = 0;
  if (auto st = arg_str(args, "style"); st && parse_hatch_style(*st)) {
    s.style = *parse_hatch_style(*st);
  } else if (const auto* v = header_of(session, "HPISLANDDETECTION")) {
    // Clamped before the cast, which would turn -1 into 255; here -1 becomes 0 and 7 becomes 2. An
    // HPORIGINMODE out of range is ignored instead.
    if (auto i = doc::header_value_as_int(*v)) s.style = static_cast<std::uint8_t>(std::clamp<std::int64_t>(*i, 0, 2));
  }
  return s;
}

// Every refusal returns false before anything is assigned, so the settings and the header both
// keep their old values.
std::expected<bool, CommandError> set_hatch_option(HatchSettings& settings, Session& session, HatchSetting setting,
                                                      std::string_view text) {
  DocumentSlot* slot = session.current_document();
  const bool open = slot && slot->drawing;
  // The command keeps an accepted value even when no drawing is there to remember it.
  auto store = [&](std::string_view name, doc::HeaderValue value) -> std::expected<bool, CommandError> {
    // Must come first, as slot may be null when no drawing is open.
    if (!open) return std::unexpected(CommandError::no_active_document());
    doc::set_header_var(doc::drawing_make_mut(slot->drawing).header, name, std::move(value));
    return true;
  };
  switch (setting) {
    case HatchSetting::Pattern: {
      std::string_view t = base::trim_ascii(text);
      // No value means the text is to be read as a pattern name; an empty name ends the change
      // with nothing altered. A name from a file is kept as returned, without the upper-casing
      // below.
      if (auto from_file = hatch_pattern_from_pat_path(session, t)) {
        if (from_file->empty()) return false;
        settings.pattern = *from_file;
        return store("HPNAME", settings.pattern);
      }
      std::string name = base::ascii_to_upper(t);
      bool known = doc::find_hatch_pattern(doc::standard_hatch_patterns(), name) || loaded_hatch_pattern(name);
      if (!known) {
        std::string list;
        for (const std::string& n : hatch_pattern_names()) {
          if (!list.empty()) list += ", ";
          list += n;
        }
        echo_refused_input(session, fmt::format("Unknown pattern {}. Available: {}", name, list));
        return false;
      }
      settings.pattern = name;
      return store("HPNAME", name);
    }
    case HatchSetting::Scale: {
      auto v = parse_distance(text);
      // Typed zero or negative scales are refused, not raised to 1e-9 as hatch_settings_from_args
      // does.
      if (!v || !std::isfinite(*v) || !(*v > 0)) {
        echo_refused_input(session, "Requires a positive number.");
        return false;
      }
      settings.scale = *v;
      return store("HPSCALE", *v);
    }
    case HatchSetting::Angle: {
      // The pattern angle is relative to the pattern's own axes: only the unit is the
      // drawing's, ANGBASE plays no part, and a clockwise sense flips the sign once.
      AngleSettings as = open ? angle_settings(slot->drawing->header) : AngleSettings{};
      auto v = parse_angle(text, as.aunits);
      if (!v || !std::isfinite(v->radians)) {
        echo_refused_input(session, valid_angle_required());
        return false;
      }
      // With decimal degrees and a clockwise drawing, a typed 30 becomes about -0.5236. That
      // signed value goes into HPANG and is read back later without another flip.
      double a = as.clockwise ? -v->radians : v->radians;
      settings.angle = a;
      return store("HPANG", a);
    }
    case HatchSetting::OriginMode: {
      std::uint8_t mode = 0;
      // These texts must match exactly, case included, unlike in parse_hatch_origin_mode. Any
      // other text means mode 0 and is stored as such, so this setting refuses nothing.
      if (text == "Bottom left") mode = 1;
      else if (text == "bottom Right") mode = 2;
      else if (text == "top riGht") mode = 3;
      else if (text == "Top left") mode = 4;
      else if (text == "Center") mode = 5;
      settings.origin_mode = mode;
      return store("HPORIGINMODE", static_cast<std::int64_t>(mode));
    }
  }
  return false;
}

}  // namespace quodra::engine
