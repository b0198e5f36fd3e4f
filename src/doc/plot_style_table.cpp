// Plot style tables: normalisation and the JSON text form.
#include "doc/plot_style_table.h"

#include <fmt/format.h>
#include <unicode/ustring.h>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/json_text.h"
#include "base/utf8.h"

namespace quodra::doc {

using nlohmann::json;

namespace {

constexpr std::array<std::string_view, 2> kKindNames = {"colorDependent", "named"};
constexpr std::array<std::string_view, 5> kEndNames = {"object", "butt", "square", "round", "diamond"};
constexpr std::array<std::string_view, 5> kJoinNames = {"object", "miter", "bevel", "round", "diamond"};
constexpr std::array<std::string_view, 10> kFillNames = {
    "object", "solid", "checkerboard", "crosshatch", "diamonds", "horizontalBars", "slantLeft", "slantRight",
    "squareDots", "verticalBars"};

std::string clean_text(std::string_view s) { return std::string(base::first_chars(base::trim_unicode(s), 255)); }

// Full Unicode lower case (ICU, root locale) for comparing style names; invalid UTF-8
// falls back to ASCII folding.
std::string unicode_lower(const std::string& s) {
  UErrorCode err = U_ZERO_ERROR;
  int32_t n16 = 0;
  u_strFromUTF8(nullptr, 0, &n16, s.data(), int32_t(s.size()), &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return base::ascii_to_lower(s);
  std::u16string w(std::size_t(n16), u'\0');
  err = U_ZERO_ERROR;
  u_strFromUTF8(w.data(), n16, nullptr, s.data(), int32_t(s.size()), &err);
  if (U_FAILURE(err)) return base::ascii_to_lower(s);
  std::u16string lower(w.size() * 3 + 4, u'\0');
  err = U_ZERO_ERROR;
  int32_t nl = u_strToLower(lower.data(), int32_t(lower.size()), w.data(), int32_t(w.size()), "", &err);
  if (U_FAILURE(err)) return base::ascii_to_lower(s);
  lower.resize(std::size_t(nl));
  std::string out(lower.size() * 3 + 4, '\0');
  int32_t n8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), int32_t(out.size()), &n8, lower.data(), nl, &err);
  if (U_FAILURE(err)) return base::ascii_to_lower(s);
  out.resize(std::size_t(n8));
  return out;
}

// ---- Writing ---------------------------------------------------------------------------

json style_to_json(const PlotStyle& s) {
  json o = json::object();
  o["name"] = s.name;
  if (!s.description.empty()) o["description"] = s.description;
  if (s.color) o["color"] = rgb_to_json(s.color);
  if (s.grayscale) o["grayscale"] = true;
  if (s.screening < 100) o["screening"] = s.screening;
  if (s.linetype) o["linetype"] = *s.linetype;
  if (s.lineweight) o["lineweight"] = *s.lineweight;
  if (s.end != EndStyle::Object) o["end"] = kEndNames[std::size_t(s.end)];
  if (s.join != JoinStyle::Object) o["join"] = kJoinNames[std::size_t(s.join)];
  if (s.fill != FillStyle::Object) o["fill"] = kFillNames[std::size_t(s.fill)];
  if (!s.adaptive) o["adaptive"] = false;
  if (!s.dither) o["dither"] = false;
  if (s.pen != 0) o["pen"] = s.pen;
  if (s.virtual_pen != 0) o["virtualPen"] = s.virtual_pen;
  return o;
}

json real_json(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// ---- Reading ---------------------------------------------------------------------------

using Err = std::string;

std::string type_text(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return fmt::format("integer `{}`", v.dump());
    case json::value_t::number_float: return fmt::format("floating point `{}`", v.dump());
    case json::value_t::string: return fmt::format("string {}", v.dump());
    case json::value_t::array: return "a sequence";
    default: return "a map";
  }
}

std::expected<std::string, Err> read_string(const json& v, std::string_view field) {
  if (!v.is_string()) return std::unexpected(fmt::format("{}: invalid type: {}, expected a string", field, type_text(v)));
  return v.get<std::string>();
}

std::expected<bool, Err> read_bool(const json& v, std::string_view field) {
  if (!v.is_boolean()) return std::unexpected(fmt::format("{}: invalid type: {}, expected a boolean", field, type_text(v)));
  return v.get<bool>();
}

std::expected<std::uint64_t, Err> read_uint(const json& v, std::string_view field, std::uint64_t max) {
  bool integral = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  if (!integral) {
    if (v.is_number_integer())
      return std::unexpected(fmt::format("{}: invalid value: {}, expected an integer from 0 to {}", field, type_text(v), max));
    return std::unexpected(fmt::format("{}: invalid type: {}, expected an integer from 0 to {}", field, type_text(v), max));
  }
  std::uint64_t u = v.get<std::uint64_t>();
  if (u > max) return std::unexpected(fmt::format("{}: invalid value: {}, expected an integer from 0 to {}", field, type_text(v), max));
  return u;
}

std::expected<double, Err> read_real(const json& v, std::string_view field) {
  if (!v.is_number()) return std::unexpected(fmt::format("{}: invalid type: {}, expected a number", field, type_text(v)));
  return v.get<double>();
}

template <std::size_t N>
std::expected<std::size_t, Err> read_enum(const json& v, std::string_view field, const std::array<std::string_view, N>& names) {
  const std::string* name = nullptr;
  if (v.is_string()) {
    name = &v.get_ref<const std::string&>();
  } else if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
    name = &v.begin().key();
  } else {
    return std::unexpected(fmt::format("{}: invalid type: {}, expected a variant name", field, type_text(v)));
  }
  for (std::size_t i = 0; i < N; ++i)
    if (*name == names[i]) return i;
  std::string expected;
  for (std::size_t i = 0; i < N; ++i) expected += fmt::format("{}`{}`", i ? ", " : "", names[i]);
  return std::unexpected(fmt::format("{}: unknown variant `{}`, expected one of {}", field, *name, expected));
}

// Members in declaration order: the order of the array form.
constexpr std::array<std::string_view, 14> kStyleFields = {
    "name", "description", "color", "grayscale", "screening", "linetype", "lineweight",
    "end",  "join",        "fill",  "adaptive",  "dither",    "pen",      "virtualPen"};
constexpr std::array<std::string_view, 8> kTableFields = {
    "name", "description", "kind", "styles", "scaleFactor", "applyScaleFactor", "lineweights", "lineweightsInInches"};

// Calls set(field index, value) for each member present, in either form.
template <std::size_t N, class F>
std::expected<void, Err> each_member(const json& v, const std::array<std::string_view, N>& fields,
                                     std::string_view what, F&& set) {
  if (v.is_object()) {
    for (std::size_t i = 0; i < N; ++i) {
      auto it = v.find(std::string(fields[i]));
      if (it == v.end()) continue;
      if (auto r = set(i, *it); !r) return r;
    }
    return {};
  }
  if (v.is_array()) {
    if (v.size() > N)
      return std::unexpected(fmt::format("invalid length {}, expected {} with at most {} elements", v.size(), what, N));
    for (std::size_t i = 0; i < v.size(); ++i)
      if (auto r = set(i, v[i]); !r) return r;
    return {};
  }
  return std::unexpected(fmt::format("invalid type: {}, expected {}", type_text(v), what));
}

std::expected<PlotStyle, Err> style_from_json(const json& v) {
  PlotStyle s;
  auto r = each_member(v, kStyleFields, "struct PlotStyle", [&](std::size_t i, const json& m) -> std::expected<void, Err> {
    std::string_view f = kStyleFields[i];
    switch (i) {
      case 0: { auto x = read_string(m, f); if (!x) return std::unexpected(x.error()); s.name = *x; break; }
      case 1: { auto x = read_string(m, f); if (!x) return std::unexpected(x.error()); s.description = *x; break; }
      case 2: {
        auto x = plot_color_from_value(m);
        if (!x) return std::unexpected(fmt::format("{}: {}", f, x.error()));
        s.color = *x;
        break;
      }
      case 3: { auto x = read_bool(m, f); if (!x) return std::unexpected(x.error()); s.grayscale = *x; break; }
      case 4: { auto x = read_uint(m, f, 255); if (!x) return std::unexpected(x.error()); s.screening = std::uint8_t(*x); break; }
      case 5:
        if (m.is_null()) { s.linetype.reset(); break; }
        { auto x = read_string(m, f); if (!x) return std::unexpected(x.error()); s.linetype = *x; }
        break;
      case 6:
        if (m.is_null()) { s.lineweight.reset(); break; }
        { auto x = read_uint(m, f, 65535); if (!x) return std::unexpected(x.error()); s.lineweight = std::uint16_t(*x); }
        break;
      case 7: { auto x = read_enum(m, f, kEndNames); if (!x) return std::unexpected(x.error()); s.end = EndStyle(*x); break; }
      case 8: { auto x = read_enum(m, f, kJoinNames); if (!x) return std::unexpected(x.error()); s.join = JoinStyle(*x); break; }
      case 9: { auto x = read_enum(m, f, kFillNames); if (!x) return std::unexpected(x.error()); s.fill = FillStyle(*x); break; }
      case 10: { auto x = read_bool(m, f); if (!x) return std::unexpected(x.error()); s.adaptive = *x; break; }
      case 11: { auto x = read_bool(m, f); if (!x) return std::unexpected(x.error()); s.dither = *x; break; }
      case 12: { auto x = read_uint(m, f, 255); if (!x) return std::unexpected(x.error()); s.pen = std::uint8_t(*x); break; }
      default: { auto x = read_uint(m, f, 255); if (!x) return std::unexpected(x.error()); s.virtual_pen = std::uint8_t(*x); break; }
    }
    return {};
  });
  if (!r) return std::unexpected(r.error());
  return s;
}

std::expected<PlotStyleTable, Err> table_from_json(const json& v) {
  PlotStyleTable t;
  auto r = each_member(v, kTableFields, "struct PlotStyleTable", [&](std::size_t i, const json& m) -> std::expected<void, Err> {
    std::string_view f = kTableFields[i];
    switch (i) {
      case 0: { auto x = read_string(m, f); if (!x) return std::unexpected(x.error()); t.name = *x; break; }
      case 1: { auto x = read_string(m, f); if (!x) return std::unexpected(x.error()); t.description = *x; break; }
      case 2: { auto x = read_enum(m, f, kKindNames); if (!x) return std::unexpected(x.error()); t.kind = PlotStyleKind(*x); break; }
      case 3: {
        if (!m.is_array()) return std::unexpected(fmt::format("styles: invalid type: {}, expected a sequence", type_text(m)));
        t.styles.clear();
        t.styles.reserve(m.size());
        for (std::size_t k = 0; k < m.size(); ++k) {
          auto s = style_from_json(m[k]);
          if (!s) return std::unexpected(fmt::format("styles[{}]: {}", k, s.error()));
          t.styles.push_back(std::move(*s));
        }
        break;
      }
      case 4: { auto x = read_real(m, f); if (!x) return std::unexpected(x.error()); t.scale_factor = *x; break; }
      case 5: { auto x = read_bool(m, f); if (!x) return std::unexpected(x.error()); t.apply_scale_factor = *x; break; }
      case 6: {
        if (!m.is_array()) return std::unexpected(fmt::format("lineweights: invalid type: {}, expected a sequence", type_text(m)));
        t.lineweights.clear();
        for (const json& e : m) {
          auto x = read_real(e, f);
          if (!x) return std::unexpected(x.error());
          t.lineweights.push_back(*x);
        }
        break;
      }
      default: { auto x = read_bool(m, f); if (!x) return std::unexpected(x.error()); t.lineweights_in_inches = *x; break; }
    }
    return {};
  });
  if (!r) return std::unexpected(r.error());
  return t;
}

}  // namespace

PlotStyle normal_plot_style() {
  PlotStyle s;
  s.name = "Normal";
  return s;
}

std::string plot_style_table_to_json(const PlotStyleTable& t) {
  try {
    json o = json::object();
    o["name"] = t.name;
    o["description"] = t.description;
    o["kind"] = kKindNames[std::size_t(t.kind)];
    json styles = json::array();
    for (const PlotStyle& s : t.styles) styles.push_back(style_to_json(s));
    o["styles"] = std::move(styles);
    if (!(t.scale_factor == 1.0)) o["scaleFactor"] = real_json(t.scale_factor);
    if (t.apply_scale_factor) o["applyScaleFactor"] = true;
    if (!t.lineweights.empty()) {
      json lw = json::array();
      for (double v : t.lineweights) lw.push_back(real_json(v));
      o["lineweights"] = std::move(lw);
    }
    if (t.lineweights_in_inches) o["lineweightsInInches"] = true;
    o["vantelPlotStyleTable"] = 1;
    // Objects keep their keys in byte order, so every object is written sorted.
    return o.dump(2, ' ', false, json::error_handler_t::strict);
  } catch (const json::exception&) {
    return {};
  }
}

std::expected<PlotStyleTable, std::string> parse_plot_style_table_json(std::string_view text) {
  if (text.size() > kMaxPlotStyleTableBytes) return std::unexpected(std::string("the plot style table file is too large"));
  auto parsed = parse_json_text(text);
  if (!parsed) return std::unexpected("not a Quodra plot style table: " + parsed.error());
  const json& v = *parsed;
  const std::string no_version = "not a Quodra plot style table (no `vantelPlotStyleTable`)";
  if (!v.is_object()) return std::unexpected(no_version);
  auto ver = v.find("vantelPlotStyleTable");
  if (ver == v.end()) return std::unexpected(no_version);
  bool non_negative_integer = ver->is_number_unsigned() || (ver->is_number_integer() && ver->get<std::int64_t>() >= 0);
  if (!non_negative_integer) return std::unexpected(no_version);
  std::uint64_t version = ver->get<std::uint64_t>();
  if (version > 1)
    return std::unexpected(fmt::format("plot style table format version {} is newer than this Quodra reads", version));
  if (version == 0) return std::unexpected(std::string("plot style table format version 0 is not a version Quodra wrote"));
  auto table = table_from_json(v);
  if (!table) return std::unexpected("bad plot style table: " + table.error());
  return normalize_plot_style_table(std::move(*table));
}

PlotStyleTable normalize_plot_style_table(PlotStyleTable t) {
  t.name = clean_text(t.name);
  t.description = clean_text(t.description);
  for (PlotStyle& s : t.styles) {
    s.name = clean_text(s.name);
    s.description = clean_text(s.description);
    if (s.screening > 100) s.screening = 100;
    if (s.lineweight && *s.lineweight > 211) s.lineweight = 211;
    if (s.linetype) {
      s.linetype = clean_text(*s.linetype);
      if (s.linetype->empty()) s.linetype.reset();
    }
    if (s.pen > 32) s.pen = 32;
  }
  if (!std::isfinite(t.scale_factor) || !(t.scale_factor > 0) || t.scale_factor > 1'000'000) t.scale_factor = 1.0;
  std::erase_if(t.lineweights, [](double v) { return !std::isfinite(v) || v < 0 || v > 100; });
  if (t.lineweights.size() > 256) t.lineweights.resize(256);

  if (t.kind == PlotStyleKind::Named) {
    std::vector<PlotStyle> kept;
    std::unordered_set<std::string> seen;
    for (PlotStyle& s : t.styles) {
      if (s.name.empty()) continue;
      if (!seen.insert(unicode_lower(s.name)).second) continue;
      kept.push_back(std::move(s));
    }
    if (kept.size() > 1024) kept.resize(1024);
    auto normal = std::find_if(kept.begin(), kept.end(), [](const PlotStyle& s) { return base::ascii_iequal(s.name, "normal"); });
    if (normal != kept.end()) {
      std::rotate(kept.begin(), normal, normal + 1);
    } else {
      kept.insert(kept.begin(), normal_plot_style());
      if (kept.size() > 1024) kept.pop_back();
    }
    kept.front().name = "Normal";
    t.styles = std::move(kept);
  } else {
    if (t.styles.size() > 255) t.styles.resize(255);
    while (t.styles.size() < 255) t.styles.push_back(PlotStyle{});
    for (std::size_t i = 0; i < t.styles.size(); ++i) t.styles[i].name = fmt::format("Color_{}", i + 1);
  }
  return t;
}

}  // namespace quodra::doc
