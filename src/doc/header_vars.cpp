// Header variable keys, conversions and default maps.
#include "doc/header_vars.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"

namespace quodra::doc {

// Turns a variable name into one map key and builds everything else on it: lookup, store and
// removal apply header_key themselves, so callers may pass "$clayer" or "CLAYER". Typed reads run
// in two steps, first finding the stored variant, then converting it, and the fallback covers a
// failure of either step. The default maps are filled with literal keys that bypass header_key, so
// those literals must already be upper case and without '$', or no lookup would find them.
std::string header_key(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size() && name[i] == '$') ++i;
  return base::ascii_to_upper(name.substr(i));
}

// The pointer leads into the map itself: it stays valid while other variables are added or
// removed, and ends when this one is erased.
const HeaderValue* header_var(const HeaderMap& header, std::string_view name) {
  auto it = header.find(header_key(name));
  return it == header.end() ? nullptr : &it->second;
}

// The new value may be of another alternative than the old one; the type a variable had is not
// kept.
void set_header_var(HeaderMap& header, std::string_view name, HeaderValue value) {
  header.insert_or_assign(header_key(name), std::move(value));
}

void set_header_text(HeaderMap& header, std::string_view name, std::string_view text) {
  set_header_var(header, name, HeaderValue{std::string(text)});
}

bool remove_header_var(HeaderMap& header, std::string_view name) { return header.erase(header_key(name)) > 0; }

std::optional<std::int64_t> header_value_as_int(const HeaderValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* r = std::get_if<double>(&v)) {
    if (!std::isfinite(*r)) return std::nullopt;
    double rounded = std::round(*r);  // halves away from zero
    // The bound is 2^63, which a double holds exactly while INT64_MAX it does not. Both range
    // tests must come before the cast, since casting an out-of-range double is undefined: 1e19
    // returns here as INT64_MAX.
    if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
  }
  // Text is not read as a real and rounded: Real 12.0 gives 12, but the text "12.0" gives none.
  if (const auto* t = std::get_if<std::string>(&v)) return base::parse_int64(base::trim_unicode(*t));
  return std::nullopt;
}

std::optional<double> header_value_as_real(const HeaderValue& v) {
  // Beyond 2^53 the low digits can be lost: 9007199254740993 becomes 9007199254740992.
  if (const auto* i = std::get_if<std::int64_t>(&v)) return double(*i);
  if (const auto* r = std::get_if<double>(&v)) return *r;
  if (const auto* t = std::get_if<std::string>(&v)) return base::parse_decimal_real(base::trim_unicode(*t));
  return std::nullopt;
}

std::int64_t header_int_or(const HeaderMap& header, std::string_view name, std::int64_t fallback) {
  const HeaderValue* v = header_var(header, name);
  if (!v) return fallback;
  return header_value_as_int(*v).value_or(fallback);
}

double header_real_or(const HeaderMap& header, std::string_view name, double fallback) {
  const HeaderValue* v = header_var(header, name);
  if (!v) return fallback;
  std::optional<double> r = header_value_as_real(*v);
  // The conversion lets a stored NaN or infinity through, so it is stopped here.
  if (!r || !std::isfinite(*r)) return fallback;
  return *r;
}

std::string header_text_or(const HeaderMap& header, std::string_view name, std::string_view fallback) {
  const HeaderValue* v = header_var(header, name);
  if (v)
    if (const auto* t = std::get_if<std::string>(v)) return *t;
  return std::string(fallback);
}

namespace {
// These helpers fix the alternative that is stored. It matters because variants of different
// alternatives compare unequal: integer(1) is not real(1.0).
HeaderValue text(const char* s) { return HeaderValue{std::string(s)}; }
HeaderValue integer(std::int64_t i) { return HeaderValue{i}; }
HeaderValue real(double r) { return HeaderValue{r}; }
HeaderValue point(double x, double y, double z) { return HeaderValue{geom::Vec3{x, y, z}}; }
}  // namespace

// Keys must be distinct, as a map keeps only one of two entries with the same key.
HeaderMap base_header_vars() {
  return HeaderMap{
      {"ACADVER", text("AC1032")},     {"CLAYER", text("0")},           {"CECOLOR", integer(256)},
      {"CELTYPE", text("ByLayer")},    {"CELWEIGHT", integer(-1)},      {"CELTSCALE", real(1.0)},
      {"LTSCALE", real(1.0)},          {"PSLTSCALE", integer(1)},       {"TEXTSTYLE", text("Standard")},
      {"DIMSTYLE", text("Standard")},  {"CMLEADERSTYLE", text("Standard")}, {"CTABLESTYLE", text("Standard")},
      {"LUNITS", integer(2)},          {"LUPREC", integer(4)},          {"AUNITS", integer(0)},
      {"AUPREC", integer(0)},          {"ANGBASE", real(0.0)},          {"ANGDIR", integer(0)},
      {"PDMODE", integer(0)},          {"PDSIZE", real(0.0)},           {"FILLMODE", integer(1)},
      {"MIRRTEXT", integer(0)},        {"ATTMODE", integer(1)},         {"THICKNESS", real(0.0)},
      {"ELEVATION", real(0.0)},        {"LWDISPLAY", integer(0)},       {"INSBASE", point(0, 0, 0)},
      {"SNAPBASE", point(0, 0, 0)},    {"SNAPANG", real(0.0)},          {"SNAPUNIT", point(0.5, 0.5, 0)},
      {"GRIDUNIT", point(0.5, 0.5, 0)}, {"CANNOSCALE", text("1:1")},    {"ANNOALLVISIBLE", integer(1)},
  };
}

// None of the nine names is in the base map, so each adds an entry; a name already there would be
// overwritten and the size would stay the same.
HeaderMap imperial_header_vars() {
  HeaderMap h = base_header_vars();
  h.insert_or_assign("MEASUREMENT", integer(0));
  h.insert_or_assign("INSUNITS", integer(1));
  h.insert_or_assign("TEXTSIZE", real(0.2));
  h.insert_or_assign("DIMSCALE", real(1.0));
  h.insert_or_assign("FILLETRAD", real(0.0));
  h.insert_or_assign("CHAMFERA", real(0.0));
  h.insert_or_assign("CHAMFERB", real(0.0));
  h.insert_or_assign("LIMMIN", point(0, 0, 0));
  h.insert_or_assign("LIMMAX", point(12, 9, 0));
  return h;
}

// CHAMFERA and CHAMFERB stay absent here, so reading them yields the caller's fallback.
HeaderMap metric_header_vars() {
  HeaderMap h = base_header_vars();
  h.insert_or_assign("MEASUREMENT", integer(1));
  h.insert_or_assign("INSUNITS", integer(4));
  h.insert_or_assign("TEXTSIZE", real(2.5));
  h.insert_or_assign("DIMSCALE", real(1.0));
  h.insert_or_assign("FILLETRAD", real(0.0));
  h.insert_or_assign("LIMMIN", point(0, 0, 0));
  h.insert_or_assign("LIMMAX", point(420, 297, 0));
  return h;
}

}  // namespace quodra::doc
