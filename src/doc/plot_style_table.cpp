// Plot style tables: normalisation and the JSON text form.
#include "doc/plot_style_table.h"

#include <fmt/format.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/json_text.h"
#include "doc/plot_style_mode.h"
#include "doc/record_read.h"
#include "base/utf8.h"

namespace quodra::doc {

using nlohmann::json;

namespace {

// The writer indexes these four arrays by enumerator value, so their order has to follow the
// enums; reordering either side would change the word written for a value.
constexpr std::array<std::string_view, 2> kKindNames = {"colorDependent", "named"};
constexpr std::array<std::string_view, 5> kEndNames = {"object", "butt", "square", "round", "diamond"};
constexpr std::array<std::string_view, 5> kJoinNames = {"object", "miter", "bevel", "round", "diamond"};
constexpr std::array<std::string_view, 10> kFillNames = {
    "object", "solid", "checkerboard", "crosshatch", "diamonds", "horizontalBars", "slantLeft", "slantRight",
    "squareDots", "verticalBars"};

// Trimming before cutting keeps leading blanks from using up the 255 characters.
std::string clean_text(std::string_view s) { return std::string(base::first_chars(base::trim_unicode(s), 255)); }

}  // namespace

// Names go from UTF-8 to UTF-16, are lowered there and come back as UTF-8; a failure at any step
// yields the ASCII form instead of an error. normalize_plot_style_table compares these keys to
// find duplicate names.
std::string plot_style_name_key(std::string_view s) {
  // Most names are ASCII, and their lower case needs no trip through UTF-16.
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return base::ascii_to_lower(s);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n16 = 0;
  // A call without a buffer only measures: it sets n16 and reports a buffer overflow, which is why
  // that one code is not treated as a failure below.
  u_strFromUTF8(nullptr, 0, &n16, s.data(), int32_t(s.size()), &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return base::ascii_to_lower(s);
  std::u16string w(std::size_t(n16), u'\0');
  // ICU functions return at once when handed a failing status, so it has to be reset before each
  // call.
  err = U_ZERO_ERROR;
  u_strFromUTF8(w.data(), n16, nullptr, s.data(), int32_t(s.size()), &err);
  if (U_FAILURE(err)) return base::ascii_to_lower(s);
  // Lower case can be longer than its source: U+0130 becomes two UTF-16 units.
  std::u16string lower(w.size() * 3 + 4, u'\0');
  err = U_ZERO_ERROR;
  // The empty locale is ICU's root locale, so the key does not vary with the language of the
  // machine.
  int32_t nl = u_strToLower(lower.data(), int32_t(lower.size()), w.data(), int32_t(w.size()), "", &err);
  if (U_FAILURE(err)) return base::ascii_to_lower(s);
  lower.resize(std::size_t(nl));
  // One UTF-16 unit needs at most three bytes of UTF-8, so this buffer holds the whole result.
  std::string out(lower.size() * 3 + 4, '\0');
  int32_t n8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), int32_t(out.size()), &n8, lower.data(), nl, &err);
  if (U_FAILURE(err)) return base::ascii_to_lower(s);
  out.resize(std::size_t(n8));
  return out;
}

namespace {

// ---- Writing ---------------------------------------------------------------------------

json style_to_json(const PlotStyle& s) {
  // Only the name is written unconditionally; the other keys appear when they differ from the
  // plain setting, which keeps a table of 255 mostly untouched colours short.
  json o = json::object();
  o["name"] = s.name;
  if (!s.description.empty()) o["description"] = s.description;
  if (s.color) o["color"] = rgb_to_json(s.color);
  if (s.grayscale) o["grayscale"] = true;
  // 100 is full screening and the upper limit after normalisation, so leaving it out loses
  // nothing.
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

// JSON has no form for NaN or infinity, so null takes their place.
json real_json(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// ---- Reading ----------------------------------------------------------------------------

namespace rr = record_read;

// Keys in declaration order: the order of the array form.
constexpr std::array<std::string_view, 14> kStyleKeys = {
    "name", "description", "color", "grayscale", "screening", "linetype", "lineweight",
    "end",  "join",        "fill",  "adaptive",  "dither",    "pen",      "virtualPen"};
// A key's position here is the case number in table_field, just as kStyleKeys numbers the cases of
// style_field. A new key needs its case at the same position.
constexpr std::array<std::string_view, 8> kTableKeys = {
    "name", "description", "kind", "styles", "scaleFactor", "applyScaleFactor", "lineweights", "lineweightsInInches"};

rr::Read<PlotStyleKind> plot_style_kind_from_value(const json& v) {
  return rr::enum_from_value<PlotStyleKind>(v, kKindNames);
}
rr::Read<EndStyle> end_style_from_value(const json& v) { return rr::enum_from_value<EndStyle>(v, kEndNames); }
rr::Read<JoinStyle> join_style_from_value(const json& v) { return rr::enum_from_value<JoinStyle>(v, kJoinNames); }
rr::Read<FillStyle> fill_style_from_value(const json& v) { return rr::enum_from_value<FillStyle>(v, kFillNames); }

// The words are exact and case-sensitive; another word fails naming the accepted ones.
rr::Read<JoinStyle> read_join_style(const json& word) { return join_style_from_value(word); }
rr::Read<FillStyle> read_fill_style(const json& word) { return fill_style_from_value(word); }
rr::Read<EndStyle> read_end_style(const json& word) { return end_style_from_value(word); }

// The number i is a position in kStyleKeys, so 6 is "lineweight"; the last key, "virtualPen", is
// handled by default.
rr::Read<void> style_field(PlotStyle& s, std::size_t i, const json& v) {
  switch (i) {
    case 0: return rr::assign(s.name, rr::read_string(v));
    case 1: return rr::assign(s.description, rr::read_string(v));
    case 2: return rr::assign(s.color, plot_color_from_value(v));
    case 3: return rr::assign(s.grayscale, rr::read_bool(v));
    case 4: return rr::assign(s.screening, rr::u8_from_value(v));
    case 5: return rr::assign(s.linetype, rr::read_optional_string(v));
    case 6:
      // Null has to be caught here, because the number reader yields a plain 16-bit value and
      // could not clear the optional.
      if (v.is_null()) {
        s.lineweight.reset();
        return {};
      }
      return rr::assign(s.lineweight, rr::u16_from_value(v));
    case 7: return rr::assign(s.end, read_end_style(v));
    case 8: return rr::assign(s.join, read_join_style(v));
    case 9: return rr::assign(s.fill, read_fill_style(v));
    case 10: return rr::assign(s.adaptive, rr::read_bool(v));
    case 11: return rr::assign(s.dither, rr::read_bool(v));
    case 12: return rr::assign(s.pen, rr::u8_from_value(v));
    default: return rr::assign(s.virtual_pen, rr::u8_from_value(v));
  }
}

rr::Read<void> table_field(PlotStyleTable& t, std::size_t i, const json& v) {
  switch (i) {
    case 0: return rr::assign(t.name, rr::read_string(v));
    case 1: return rr::assign(t.description, rr::read_string(v));
    case 2: return rr::assign(t.kind, plot_style_kind_from_value(v));
    // Each list element goes through plot_style_from_value and so through style_field.
    case 3: return rr::assign(t.styles, rr::list_from_value<PlotStyle>(v, plot_style_from_value));
    case 4: return rr::assign(t.scale_factor, rr::real_from_value(v));
    case 5: return rr::assign(t.apply_scale_factor, rr::read_bool(v));
    case 6: return rr::assign(t.lineweights, rr::list_from_value<double>(v, rr::real_from_value));
    default: return rr::assign(t.lineweights_in_inches, rr::read_bool(v));
  }
}

}  // namespace

// Fields are assigned onto a default-constructed style by way of style_field. Ranges such as
// screening up to 100 are not applied here but in normalize_plot_style_table.
std::expected<PlotStyle, std::string> plot_style_from_value(const nlohmann::json& v) {
  return rr::read_record(v, kStyleKeys, "struct PlotStyle", PlotStyle{}, style_field);
}

std::expected<PlotStyleTable, std::string> plot_style_table_from_value(const nlohmann::json& v) {
  return rr::read_record(v, kTableKeys, "struct PlotStyleTable", PlotStyleTable{}, table_field);
}

PlotStyle normal_plot_style() {
  PlotStyle s;
  s.name = "Normal";
  return s;
}

// An empty string means failure, since a written table holds at least its braces and keys.
std::string plot_style_table_to_json(const PlotStyleTable& t) {
  try {
    json o = json::object();
    o["name"] = t.name;
    o["description"] = t.description;
    o["kind"] = kKindNames[std::size_t(t.kind)];
    json styles = json::array();
    for (const PlotStyle& s : t.styles) styles.push_back(style_to_json(s));
    o["styles"] = std::move(styles);
    // A NaN factor also passes this test, as NaN equals nothing, and is then written as null.
    if (!(t.scale_factor == 1.0)) o["scaleFactor"] = real_json(t.scale_factor);
    if (t.apply_scale_factor) o["applyScaleFactor"] = true;
    if (!t.lineweights.empty()) {
      json lw = json::array();
      for (double v : t.lineweights) lw.push_back(real_json(v));
      o["lineweights"] = std::move(lw);
    }
    if (t.lineweights_in_inches) o["lineweightsInInches"] = true;
    // parse_plot_style_table_json demands this marker and accepts only the value 1, so the two
    // have to change together.
    o["vantelPlotStyleTable"] = 1;
    // Objects keep their keys in byte order, so every object is written sorted.
    return o.dump(2, ' ', false, json::error_handler_t::strict);
  } catch (const json::exception&) {
    // The strict handler makes dump throw on text that is not valid UTF-8, and that ends here.
    return {};
  }
}

std::expected<PlotStyleTable, std::string> parse_plot_style_table_json(std::string_view text) {
  // The size is checked before parsing, so an oversized text costs no parse.
  if (text.size() > kMaxPlotStyleTableBytes) return std::unexpected(std::string("the plot style table file is too large"));
  auto parsed = parse_json_text(text);
  if (!parsed) return std::unexpected("not a Quodra plot style table: " + parsed.error());
  const json& v = *parsed;
  const std::string no_version = "not a Quodra plot style table (no `vantelPlotStyleTable`)";
  if (!v.is_object()) return std::unexpected(no_version);
  auto ver = v.find("vantelPlotStyleTable");
  if (ver == v.end()) return std::unexpected(no_version);
  // A signed number is accepted if it is not negative, which keeps the unsigned read below from
  // wrapping. A fraction such as 1.0 is not an integer to the JSON library and counts as no
  // version.
  bool non_negative_integer = ver->is_number_unsigned() || (ver->is_number_integer() && ver->get<std::int64_t>() >= 0);
  if (!non_negative_integer) return std::unexpected(no_version);
  std::uint64_t version = ver->get<std::uint64_t>();
  // Newer versions and version 0 get their own messages, so 2 is reported as too new and not as a
  // foreign file.
  if (version > 1)
    return std::unexpected(fmt::format("plot style table format version {} is newer than this Quodra reads", version));
  if (version == 0) return std::unexpected(std::string("plot style table format version 0 is not a version Quodra wrote"));
  auto table = plot_style_table_from_value(v);
  if (!table) return std::unexpected("bad plot style table: " + table.error());
  return normalize_plot_style_table(std::move(*table));
}

// Slot i holds colour i + 1: slot 0 is Color_1 and slot 254 is Color_255.
std::vector<PlotStyle> default_color_styles() {
  std::vector<PlotStyle> styles(255);
  for (std::size_t i = 0; i < styles.size(); ++i) styles[i].name = fmt::format("Color_{}", i + 1);
  return styles;
}

// Both the binary and the JSON reader finish here, so the limits on text, numbers and style count
// are kept in one place. Values are repaired or dropped, never reported.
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
      // A linetype of nothing but blanks becomes unset, the same as one never given.
      if (s.linetype->empty()) s.linetype.reset();
    }
    if (s.pen > 32) s.pen = 32;
  }
  // An unusable factor falls back to 1.0 and is not clamped to the nearest limit: 0, -2 and
  // 2000000 all become 1.0.
  if (!std::isfinite(t.scale_factor) || !(t.scale_factor > 0) || t.scale_factor > 1'000'000) t.scale_factor = 1.0;
  // Unusable widths go before the cut to 256, so they take no places from good ones.
  std::erase_if(t.lineweights, [](double v) { return !std::isfinite(v) || v < 0 || v > 100; });
  if (t.lineweights.size() > 256) t.lineweights.resize(256);

  if (t.kind == PlotStyleKind::Named) {
    std::vector<PlotStyle> kept;
    std::unordered_set<std::string> seen;
    for (PlotStyle& s : t.styles) {
      if (s.name.empty()) continue;
      // The first of several equal names stays: after "Thick", a later "thick" is dropped with all
      // its settings.
      if (!seen.insert(plot_style_name_key(s.name)).second) continue;
      kept.push_back(std::move(s));
    }
    if (kept.size() > 1024) kept.resize(1024);
    auto normal = std::find_if(kept.begin(), kept.end(), [](const PlotStyle& s) { return base::ascii_iequal(s.name, "normal"); });
    if (normal != kept.end()) {
      // Rotating moves Normal to the front and keeps the others in order: A, B, normal, C becomes
      // normal, A, B, C.
      std::rotate(kept.begin(), normal, normal + 1);
    } else {
      kept.insert(kept.begin(), normal_plot_style());
      // Adding Normal to a full list makes 1025 styles, so the last one gives way.
      if (kept.size() > 1024) kept.pop_back();
    }
    // The match ignored case, so a style found as "NORMAL" gets the standard spelling here.
    kept.front().name = "Normal";
    t.styles = std::move(kept);
  } else {
    // A colour-dependent table has exactly 255 styles, and position alone ties a style to its
    // colour. Names that came with the styles are therefore overwritten.
    if (t.styles.size() > 255) t.styles.resize(255);
    while (t.styles.size() < 255) t.styles.push_back(PlotStyle{});
    for (std::size_t i = 0; i < t.styles.size(); ++i) t.styles[i].name = fmt::format("Color_{}", i + 1);
  }
  return t;
}

}  // namespace quodra::doc
