// Writers and readers of the colour, lineweight, transparency and common-property forms.
#include "engine/forms/color_json.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "engine/forms/color_read.h"
#include "engine/forms/emitter.h"
#include "engine/forms/form_parts.h"
#include "engine/forms/reader_messages.h"
#include "engine/forms/value_emitter.h"

namespace quodra::engine {

using nlohmann::json;
using forms::invalid_length;
using forms::invalid_type;
using forms::invalid_value;
using forms::unknown_variant;

namespace forms {

namespace {

// An integer channel 0..max: integers outside the range are invalid values, anything
// that is not an integer (an integral real included) is of the wrong type.
std::expected<std::uint64_t, std::string> read_uint(const json& v, std::uint64_t max, std::string_view expect) {
  // A non-negative integer may be held as signed or unsigned, depending on how the value was
  // built, so both are taken. With max 65535, 70000 passes this test but is then an invalid value.
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
    auto n = v.get<std::uint64_t>();
    if (n > max) return std::unexpected(invalid_value(v, expect));
    return n;
  }
  // Only negative integers get this far, such as -5; a real like 25.0 falls through to the type
  // error.
  if (v.is_number_integer()) return std::unexpected(invalid_value(v, expect));
  return std::unexpected(invalid_type(v, expect));
}

}  // namespace

// Accepts a name or an object with one key. A name may also be the key with a null value, so
// {"byLayer":null} reads like "byLayer". "mm100" as a bare string is rejected with its own
// message, because the number is missing.
std::expected<doc::Lineweight, std::string> read_lineweight(const json& v) {
  auto unit = [](std::string_view s) -> std::expected<doc::Lineweight, std::string> {
    if (s == "byLayer") return doc::Lineweight::by_layer();
    if (s == "byBlock") return doc::Lineweight::by_block();
    if (s == "default") return doc::Lineweight::default_weight();
    if (s == "mm100") return std::unexpected(std::string("invalid type: unit variant, expected newtype variant"));
    return std::unexpected(unknown_variant(s, {"byLayer", "byBlock", "default", "mm100"}));
  };
  if (v.is_string()) return unit(v.get_ref<const std::string&>());
  // Besides refusing other shapes, this ensures that begin() below points at a member.
  if (!v.is_object() || v.size() != 1) return std::unexpected(std::string("expected value"));
  auto it = v.begin();
  if (it.key() == "mm100") {
    auto n = read_uint(it.value(), 65535, "u16");
    if (!n) return std::unexpected(n.error());
    // The limit of 65535 above makes this cast lossless.
    return doc::Lineweight::mm100(static_cast<std::uint16_t>(*n));
  }
  // The name is judged before its value: {"thin":1} reports the unknown variant, {"byLayer":1} the
  // value that should be null.
  auto lw = unit(it.key());
  if (lw && !it.value().is_null()) return std::unexpected(invalid_type(it.value(), "unit"));
  return lw;
}

// Reports the first problem from left to right. ["a"] fails on the type of its first element, not
// on its length, and surplus elements are reported only after two good numbers.
std::expected<geom::Vec2, std::string> read_point_pair(const json& a) {
  constexpr std::string_view expect = "an array of length 2";
  if (!a.is_array()) return std::unexpected(invalid_type(a, expect));
  double c[2];
  for (std::size_t i = 0; i < 2; ++i) {
    if (i >= a.size()) return std::unexpected(invalid_length(i, expect));
    if (!a[i].is_number()) return std::unexpected(invalid_type(a[i], "f64"));
    // Integers are accepted and converted, so [1,2] gives 1.0 and 2.0.
    c[i] = a[i].get<double>();
  }
  if (a.size() > 2) return std::unexpected(invalid_length(a.size(), "fewer elements in array"));
  return geom::Vec2{c[0], c[1]};
}

}  // namespace forms

namespace {

// Runs a form writer against a sink that builds a value. The text writers below pass the same form
// functions a TextEmitter, so each form is described once for both outputs.
template <class F>
base::JsonValue as_value(F&& write) {
  forms::ValueEmitter e;
  write(e);
  return base::JsonValue(e.take());
}

}  // namespace

base::JsonValue color_to_json(const doc::Color& c) {
  return as_value([&](auto& e) { forms::color(e, c); });
}
// Appends to the sink without clearing it, as the other text writers here do.
void color_write_json(const doc::Color& c, std::string& sink) {
  forms::TextEmitter e(sink);
  forms::color(e, c);
}

base::JsonValue lineweight_json_value(const doc::Lineweight& lw) {
  return as_value([&](auto& e) { forms::lineweight(e, lw); });
}
void lineweight_write_json(const doc::Lineweight& lw, std::string& sink) {
  forms::TextEmitter e(sink);
  forms::lineweight(e, lw);
}
std::expected<doc::Lineweight, std::string> lineweight_from_json_value(const base::JsonValue& v) {
  return forms::read_lineweight(v.get());
}
std::expected<doc::Lineweight, std::string> lineweight_from_json_text(std::string_view text) {
  auto parsed = base::parse_json(text);
  // A syntax error is passed on as the parser worded it; the form is checked only on parsed text.
  if (!parsed) return std::unexpected(parsed.error());
  return forms::read_lineweight(json(*parsed));
}

base::JsonValue transparency_json_value(const doc::Transparency& t) {
  return as_value([&](auto& e) { forms::transparency(e, t); });
}

base::JsonValue raw_tag_to_json(const doc::RawTag& tag) {
  return as_value([&](auto& e) { forms::raw_tag(e, tag); });
}
void raw_tags_write_json(std::string_view key, const std::vector<doc::RawTag>& tags, std::string& sink) {
  // Decided by the last character alone: after {"a":1 a comma is added, after an opening bracket,
  // a comma or in an empty sink none is.
  if (!sink.empty() && sink.back() != '{' && sink.back() != '[' && sink.back() != ',') sink += ',';
  forms::TextEmitter e(sink);
  forms::kraw_tags(e, key, tags);
}

void common_write_json(const doc::Common& c, std::string& sink) {
  forms::TextEmitter e(sink);
  forms::common(e, c);
}

std::expected<doc::Vec2, std::string> point_pair_from_json(const base::JsonValue& array) {
  return forms::read_point_pair(array.get());
}

// Writes the array form through pair2. point2_write_json is not its text counterpart: it uses
// forms::point2, as point2_object_to_json does.
base::JsonValue point2_to_json(const doc::Vec2& p) {
  return as_value([&](auto& e) { forms::pair2(e, p); });
}
base::JsonValue point3_to_json(const doc::Vec3& p) {
  return as_value([&](auto& e) { forms::point3(e, p); });
}
base::JsonValue point2_object_to_json(const doc::Vec2& p) {
  return as_value([&](auto& e) { forms::point2(e, p); });
}
void point3_write_json(const doc::Vec3& p, std::string& sink) {
  forms::TextEmitter e(sink);
  forms::point3(e, p);
}
void point2_write_json(const doc::Vec2& p, std::string& sink) {
  forms::TextEmitter e(sink);
  forms::point2(e, p);
}

}  // namespace quodra::engine
