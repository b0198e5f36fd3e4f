// Colour texts, the ACI palette and the JSON forms of colours.
#include "doc/color_names.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/aci_palette.h"
#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/detail/digits.h"
#include "doc/json_text.h"
#include "doc/record_read.h"

namespace quodra::doc {

namespace {

// Digits only, with their value (saturated past 65535 so that huge numbers still fail).
std::optional<unsigned> read_digits(std::string_view s) {
  // The digit check also refuses empty text and signs, so the gap in "1,,3" or the sign in "color
  // +5" yields none instead of a number.
  if (!detail::all_digits(s)) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    v = v * 10 + unsigned(c - '0');
    // Capping after each digit keeps the next step at 1000009 at most, so v can't wrap round to a
    // small valid number. Twenty nines end at 100000, which the callers' range checks refuse.
    if (v > 100000) v = 100000;
  }
  return v;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* kUntagged = "data did not match any variant of untagged enum Any";

}  // namespace

std::optional<Rgb> parse_hex_rgb(std::string_view text) {
  std::string_view s = base::trim_unicode(text);
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  // Only one '#' was dropped, so "##ff8000" still has seven characters and fails here. The exact
  // length also keeps the indexes below within 0 to 5.
  if (s.size() != 6) return std::nullopt;
  std::uint8_t out[3];
  for (int i = 0; i < 3; ++i) {
    // Each byte is a high digit, then a low one: in "ff8000" i = 1 reads '8' and '0', giving 8 *
    // 16 + 0 = 128.
    int hi = hex_digit(s[std::size_t(2 * i)]), lo = hex_digit(s[std::size_t(2 * i + 1)]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = std::uint8_t(hi * 16 + lo);
  }
  return Rgb{out[0], out[1], out[2]};
}

// Tries the forms in turn on trimmed, lower-cased text: names, "color N", a bare number, '#' with
// hex digits, then three numbers between commas. Text that fits none, such as "ff8000" or
// "color7", reaches the comma split as a single piece and is refused by the count.
std::optional<Color> parse_color(std::string_view text) {
  std::string s = base::ascii_to_lower(base::trim_unicode(text));
  if (s.empty()) return std::nullopt;
  struct Named { std::string_view name; Color color; };
  // "black" and "white" share index 7, so a colour typed as black is later shown as "White".
  static const Named names[] = {
      {"red", Color::index(1)},   {"yellow", Color::index(2)},  {"green", Color::index(3)},
      {"cyan", Color::index(4)},  {"blue", Color::index(5)},    {"magenta", Color::index(6)},
      {"white", Color::index(7)}, {"black", Color::index(7)},   {"bylayer", Color::by_layer()},
      {"byblock", Color::by_block()},
  };
  for (const Named& n : names)
    if (s == n.name) return n.color;
  if (s.size() >= 6 && s.compare(0, 6, "color ") == 0) {
    std::optional<unsigned> v = read_digits(base::trim_unicode(std::string_view(s).substr(6)));
    // The bounds are tighter than for a bare number: "color 0" and "color 256" are refused, while
    // "0" and "256" stand for ByBlock and ByLayer.
    if (!v || *v < 1 || *v > 255) return std::nullopt;
    return Color::index(std::uint8_t(*v));
  }
  if (detail::all_digits(s)) {
    // The digits were checked just above, so v holds a value. Leading zeros don't count: "007" is
    // index 7 and "0256" is ByLayer.
    std::optional<unsigned> v = read_digits(s);
    if (*v == 0) return Color::by_block();
    if (*v == 256) return Color::by_layer();
    if (*v <= 255) return Color::index(std::uint8_t(*v));
    return std::nullopt;
  }
  if (s[0] == '#') {
    std::optional<Rgb> rgb = parse_hex_rgb(s);
    if (!rgb) return std::nullopt;
    return Color{Color::True{*rgb}};
  }
  std::vector<std::string_view> parts;
  std::string_view rest = s;
  while (true) {
    std::size_t comma = rest.find(',');
    // With no comma left, find gives npos and substr takes the whole remainder as the last piece,
    // even an empty one. "1,2,3," therefore makes four pieces and fails the count.
    parts.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
    // Stops as soon as a fourth piece has a comma after it, so a long list isn't split to its end.
    if (parts.size() > 3) return std::nullopt;
  }
  if (parts.size() != 3) return std::nullopt;
  std::uint8_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    std::optional<unsigned> v = read_digits(base::trim_unicode(parts[std::size_t(i)]));
    if (!v || *v > 255) return std::nullopt;
    rgb[i] = std::uint8_t(*v);
  }
  return Color::rgb(rgb[0], rgb[1], rgb[2]);
}

// parse_color reads these texts back to the same colour, except for index 0, whose "Color 0" it
// refuses.
std::string color_display_name(const Color& c) {
  if (c.is_by_layer()) return "ByLayer";
  if (c.is_by_block()) return "ByBlock";
  if (const auto* i = std::get_if<Color::Index>(&c.v)) {
    // Slot 0 only lines the names up with their ACI numbers; the range test below keeps its null
    // pointer from being turned into a string.
    static const char* names[8] = {nullptr, "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};
    if (i->value >= 1 && i->value <= 7) return names[i->value];
    return fmt::format("Color {}", i->value);
  }
  const Rgb& rgb = std::get<Color::True>(c.v).value;
  return fmt::format("{},{},{}", rgb.r, rgb.g, rgb.b);
}

namespace {
// None for ByLayer and ByBlock, which need another colour to resolve. Index 0 is looked up like
// the rest, as entry 0 of the palette.
std::optional<Rgb> direct_rgb(const Color& c) {
  if (const auto* i = std::get_if<Color::Index>(&c.v)) return ACI_PALETTE[i->value];
  if (const auto* t = std::get_if<Color::True>(&c.v)) return t->value;
  return std::nullopt;
}
}  // namespace

Rgb color_to_rgb(const Color& c, const Color& layer_color, const Color& block_color) {
  if (auto rgb = direct_rgb(c)) return *rgb;
  const Color& via = c.is_by_layer() ? layer_color : block_color;
  if (auto rgb = direct_rgb(via)) return *rgb;
  // Reached when the layer or block colour is itself ByLayer or ByBlock. It isn't followed
  // further, so two colours that refer to each other can't cause a loop.
  return ACI_PALETTE[7];
}

std::uint8_t nearest_aci(Rgb rgb) { return base::nearest_aci(rgb.r, rgb.g, rgb.b); }

// The result needs sixteen bits because 256 doesn't fit in a byte.
std::uint16_t color_to_aci(const Color& c) {
  if (c.is_by_layer()) return 256;
  if (c.is_by_block()) return 0;
  // Number 0 would read back as ByBlock: an index colour that holds it (never a real
  // index) is written as white.
  if (const auto* i = std::get_if<Color::Index>(&c.v)) return i->value == 0 ? 7 : i->value;
  return nearest_aci(std::get<Color::True>(c.v).value);
}

nlohmann::json rgb_to_json(const std::optional<Rgb>& rgb) {
  if (!rgb) return nullptr;
  // Two padded digits per byte keep the text at the six digits parse_hex_rgb demands: 255, 128, 0
  // becomes "#ff8000".
  return fmt::format("#{:02x}{:02x}{:02x}", rgb->r, rgb->g, rgb->b);
}

namespace {

using record_read::invalid_length;
// The unexpected value converts to whichever std::expected the caller returns, so one helper
// serves the readers of bytes, kinds and colours alike.
std::unexpected<std::string> fail(std::string_view message) { return std::unexpected(std::string(message)); }

std::unexpected<std::string> invalid_type(const nlohmann::json& v, std::string_view wanted) {
  return fail(fmt::format("invalid type: {}, expected {}", json_value_found(v), wanted));
}

constexpr std::string_view kColorEnum = "adjacently tagged enum Color";
constexpr std::string_view kFewer = record_read::kFewerElements;

// An integer 0 to 255; a real, even a whole one, is of the wrong type, and null is
// named a unit value as elsewhere in the colour readers.
std::expected<std::uint8_t, std::string> u8_from_value(const nlohmann::json& v) {
  // Stops 7.0 before the shared reader sees it. Integers out of range pass this test and get that
  // reader's "invalid value" message, as 256 and -1 do.
  if (!v.is_number_integer()) return invalid_type(v, "u8");
  return record_read::u8_from_value(v);
}

enum class ColorKind { ByLayer, ByBlock, Index, True };
// Must stay in the order of ColorKind: a name's position here is cast straight to the enumerator.
constexpr std::array<std::string_view, 4> kColorKinds = {"byLayer", "byBlock", "index", "true"};

std::expected<ColorKind, std::string> color_kind_name(const std::string& name) {
  // The comparison is exact, so "Index" and "ByLayer" are unknown variants, unlike in parse_color.
  for (std::size_t i = 0; i < kColorKinds.size(); ++i)
    if (name == kColorKinds[i]) return ColorKind(i);
  return record_read::unknown_variant(name, kColorKinds);
}

// The keyed form's kind is an enumeration like any record's: its name, or a map of that
// one name to null.
std::expected<ColorKind, std::string> keyed_color_kind(const nlohmann::json& v) {
  auto i = record_read::read_enum(v, kColorKinds);
  if (!i) return std::unexpected(std::move(i.error()));
  return ColorKind(*i);
}

// The array form's first element names its kind by a string only.
std::expected<ColorKind, std::string> color_kind_from_value(const nlohmann::json& v) {
  if (!v.is_string()) return invalid_type(v, "variant identifier");
  return color_kind_name(v.get_ref<const std::string&>());
}

// The value of a kind; none stands for an absent value.
std::expected<Color, std::string> color_value(ColorKind kind, const nlohmann::json* value) {
  switch (kind) {
    case ColorKind::ByLayer:
    case ColorKind::ByBlock: {
      const bool layer = kind == ColorKind::ByLayer;
      // For these two kinds an explicit null counts the same as no value; anything else is an
      // error.
      if (value && !value->is_null())
        return invalid_type(*value, layer ? "unit variant Color::ByLayer" : "unit variant Color::ByBlock");
      return layer ? Color::by_layer() : Color::by_block();
    }
    case ColorKind::Index: {
      // Absent and null differ here: absent is a missing field, while null goes on to the byte
      // reader and is reported as the wrong type.
      if (!value) return fail("missing field `value`");
      auto n = u8_from_value(*value);
      if (!n) return std::unexpected(n.error());
      return Color::index(*n);
    }
    case ColorKind::True: {
      if (!value) return fail("missing field `value`");
      auto rgb = rgb_from_value(*value);
      if (!rgb) return std::unexpected(rgb.error());
      return Color{Color::True{*rgb}};
    }
  }
  return Color::by_layer();
}

}  // namespace

std::expected<Rgb, std::string> rgb_from_value(const nlohmann::json& v) {
  if (!v.is_array()) return invalid_type(v, "tuple struct Rgb");
  return rgb_from_json_array(v);
}

std::expected<Rgb, std::string> rgb_from_json_array(const nlohmann::json& v) {
  std::uint8_t c[3];
  for (std::size_t i = 0; i < 3; ++i) {
    // Checked before v[i], since reading a const array past its end is undefined. [1,2] fails at i
    // = 2 and reports length 2.
    if (i >= v.size()) return invalid_length(i, "tuple struct Rgb with 3 elements");
    auto n = u8_from_value(v[i]);
    if (!n) return std::unexpected(n.error());
    c[i] = *n;
  }
  // Surplus elements are looked at only after the first three have been read, so a bad byte among
  // those is reported first.
  if (v.size() > 3) return invalid_length(v.size(), kFewer);
  return Rgb{c[0], c[1], c[2]};
}

std::expected<std::optional<Rgb>, std::string> plot_color_from_value(const nlohmann::json& v) {
  if (v.is_null()) return std::optional<Rgb>{};
  if (v.is_string()) {
    std::string_view s = base::trim_unicode(v.get_ref<const std::string&>());
    while (!s.empty() && s[0] == '#') s.remove_prefix(1);
    std::optional<Rgb> rgb = parse_hex_rgb(s);  // white space and one more '#' aside
    if (!rgb) return fail("colour must be \"#rrggbb\"");
    return rgb;
  }
  // The reason an array fails is dropped: [256,0,0] gets the same general message as a number, a
  // boolean or an object.
  if (v.is_array() && v.size() == 3)
    if (auto rgb = rgb_from_value(v)) return std::optional<Rgb>{*rgb};
  return fail(kUntagged);
}

// Writes the keyed form that color_from_value reads back. ByLayer and ByBlock get no "value" key.
nlohmann::json color_to_json(const Color& c) {
  nlohmann::json o = nlohmann::json::object();
  if (c.is_by_layer()) {
    o["kind"] = "byLayer";
  } else if (c.is_by_block()) {
    o["kind"] = "byBlock";
  } else if (const auto* i = std::get_if<Color::Index>(&c.v)) {
    o["kind"] = "index";
    o["value"] = i->value;
  } else {
    const Rgb& rgb = std::get<Color::True>(c.v).value;
    o["kind"] = "true";
    o["value"] = nlohmann::json::array({rgb.r, rgb.g, rgb.b});
  }
  return o;
}

std::expected<Color, std::string> color_from_json_sequence(const nlohmann::json& v) {
  if (!v.is_array()) return invalid_type(v, kColorEnum);
  if (v.empty()) return invalid_length(0, kColorEnum);
  auto kind = color_kind_from_value(v[0]);
  if (!kind) return std::unexpected(kind.error());
  // Checked after the kind, so an unknown name is reported before a missing value. Unlike the
  // keyed form, this one needs a second element even for ByLayer: ["byLayer",null] is read,
  // ["byLayer"] is not.
  if (v.size() < 2) return invalid_length(1, kColorEnum);
  auto c = color_value(*kind, &v[1]);
  // An error in the value wins over the surplus: ["index",300,2] reports 300, not the length 3.
  if (c && v.size() > 2) return invalid_length(v.size(), kFewer);
  return c;
}

std::expected<Color, std::string> color_from_value(const nlohmann::json& v) {
  if (v.is_object()) {
    // Keys other than kind and value are skipped whatever they hold.
    auto k = v.find("kind");
    if (k == v.end()) return fail("missing field `kind`");
    auto kind = keyed_color_kind(*k);
    if (!kind) return std::unexpected(kind.error());
    auto value = v.find("value");
    // The null pointer tells color_value that the key is absent, which differs from a key holding
    // null.
    return color_value(*kind, value == v.end() ? nullptr : &*value);
  }
  return color_from_json_sequence(v);
}

std::string lineweight_display_name(const Lineweight& lw) {
  if (std::holds_alternative<Lineweight::ByLayer>(lw.v)) return "ByLayer";
  if (std::holds_alternative<Lineweight::ByBlock>(lw.v)) return "ByBlock";
  if (std::holds_alternative<Lineweight::Default>(lw.v)) return "Default";
  unsigned w = std::get<Lineweight::Mm100>(lw.v).value;
  // The value counts hundredths of a millimetre, and the padding matters below ten: 5 gives 0 and
  // 05, so "0.05 mm" and not "0.5 mm".
  return fmt::format("{}.{:02} mm", w / 100, w % 100);
}

std::string transparency_display_name(const Transparency& t) {
  if (std::holds_alternative<Transparency::ByLayer>(t.v)) return "ByLayer";
  if (std::holds_alternative<Transparency::ByBlock>(t.v)) return "ByBlock";
  return fmt::format("{}", std::get<Transparency::Percent>(t.v).value);
}

}  // namespace quodra::doc
