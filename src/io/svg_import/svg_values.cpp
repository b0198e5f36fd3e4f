/*
 * Turns the text of SVG attributes into numbers, lengths, matrices and layer names. Lengths and
 * transforms are split into tokens here, while base::parse_decimal_real converts the digits.
 * Number lists, the viewBox and transform arguments all go through next_svg_number, which moves a
 * position owned by its caller. Unreadable text gives an empty optional or a shorter list, never a
 * message, so callers decide what a failure means. The functions share no state and can be called
 * in any order.
 */
#include "io/svg_import/svg_values.h"

#include <cmath>

#include "base/number_syntax.h"

namespace quodra::io {

namespace {

constexpr double kDegree = 0.017453292519943295;

// Separators between numbers are ASCII only, whereas trimming uses the wider Unicode set below.
bool is_svg_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point starting at `i` and its length in bytes; a malformed byte reads as
// itself, one byte long, so that it is never taken for white space.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // The lead byte tells the length of the sequence; 0 marks a byte that cannot start one, such as
  // a continuation byte.
  std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  // U+FFFD is not white space, and the length of 1 keeps callers moving forward. A sequence cut
  // off by the end of the text lands here too.
  if (n == 0 || i + n > s.size()) return {0xFFFD, 1};
  char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (b & 0x3F);
  }
  return {c, n};
}

std::string_view trim_start(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto [c, n] = decode_at(s, i);
    if (!is_unicode_space(c)) break;
    i += n;
  }
  return s.substr(i);
}

// Trailing white space: every white-space character is at most three bytes, so the last
// few bytes are decoded from each possible start.
std::string_view trim_end(std::string_view s) {
  while (!s.empty()) {
    bool cut = false;
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
      auto [c, len] = decode_at(s, s.size() - n);
      // The length must match, or a space further left would take the text after it along: in "a
      // b", two bytes from the end is a space of length 1, so "b" stays. A no-break space, C2 A0,
      // fails at one byte and matches at two.
      if (len == n && is_unicode_space(c)) {
        s.remove_suffix(n);
        cut = true;
        break;
      }
    }
    if (!cut) break;
  }
  return s;
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

struct Length {
  double value;
  std::string_view unit;
};

// Splits "10 mm" into 10 and "mm". The scan only collects characters that may occur in a number;
// the parser decides whether they form one.
std::optional<Length> read_length(std::string_view text) {
  text = trim(text);
  std::size_t end = 0;
  while (end < text.size()) {
    const char c = text[end];
    if (!(is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) break;
    ++end;
  }
  auto v = base::parse_decimal_real(text.substr(0, end));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return Length{*v, trim(text.substr(end))};
}

// Factors with a divisor are applied as a product, then a quotient, so that "1in" is
// exactly 25.4 and "72pt" exactly 25.4.
double length_in_user_units(const Length& l) {
  const std::string_view u = l.unit;
  if (u.empty() || u == "px" || u == "mm") return l.value;
  if (u == "cm") return l.value * 10.0;
  if (u == "in") return l.value * 25.4;
  if (u == "pt") return l.value * 25.4 / 72.0;
  if (u == "pc") return l.value * 25.4 / 6.0;
  return l.value * 25.4 / 96.0;
}

// P × Q: Q first, then P.
geom::Affine2 product(const geom::Affine2& p, const geom::Affine2& q) { return geom::affine2_compose(p, q); }

// The name and the argument count must both fit; any other combination gives nothing, which makes
// the whole transform list fail.
std::optional<geom::Affine2> transform_function(std::string_view name, const std::vector<double>& a) {
  const std::size_t n = a.size();
  if (name == "matrix" && n == 6) return geom::Affine2{a[0], a[1], a[2], a[3], a[4], a[5]};
  if (name == "translate" && (n == 1 || n == 2)) return geom::Affine2::translation(a[0], n == 2 ? a[1] : 0.0);
  if (name == "scale" && (n == 1 || n == 2)) return geom::Affine2::scaling(a[0], n == 2 ? a[1] : a[0]);
  if (name == "rotate" && (n == 1 || n == 3)) {
    const double t = a[0] * kDegree;
    if (n == 3) return geom::rotation_about_point({a[1], a[2]}, t);
    return geom::Affine2{std::cos(t), std::sin(t), -std::sin(t), std::cos(t), 0.0, 0.0};
  }
  if (name == "skewX" && n == 1) return geom::Affine2{1.0, 0.0, std::tan(a[0] * kDegree), 1.0, 0.0, 0.0};
  if (name == "skewY" && n == 1) return geom::Affine2{1.0, std::tan(a[0] * kDegree), 0.0, 1.0, 0.0, 0.0};
  return std::nullopt;
}

}  // namespace

// The first attribute of that name wins. An empty value still counts as present.
std::optional<std::string_view> svg_attr(const SvgElement& element, std::string_view name) {
  for (const SvgAttribute& a : element.attributes)
    if (a.name == name) return a.value;
  return std::nullopt;
}

// Reads one number and leaves pos just after it. Numbers need no separator: "10-5" reads as 10 and
// -5, "1.5.5" as 1.5 and .5.
std::optional<double> next_svg_number(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_svg_separator(text[pos])) ++pos;
  if (pos >= text.size()) return std::nullopt;
  const std::size_t start = pos;
  std::size_t i = pos;
  if (text[i] == '+' || text[i] == '-') ++i;
  bool digits = false, dot = false, exponent = false;
  while (i < text.size()) {
    const char c = text[i];
    if (is_digit(c)) {
      digits = true;
    } else if (c == '.' && !dot && !exponent) {
      dot = true;
    } else if ((c == 'e' || c == 'E') && !exponent && digits) {
      exponent = true;
      // A sign belongs to the number only at its start or right after the exponent letter;
      // elsewhere it begins the next number.
      if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) ++i;
    } else {
      break;
    }
    ++i;
  }
  if (!digits) {
    // Without digits pos rests on the offending character, past the separators, so the caller can
    // look at it.
    pos = start;
    return std::nullopt;
  }
  // Set before the conversion, so a number that is out of range is still consumed although nothing
  // is returned.
  pos = i;
  auto v = base::parse_decimal_real(text.substr(start, i - start));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::vector<double> svg_number_list(std::string_view text, std::size_t limit) {
  std::vector<double> out;
  std::size_t pos = 0;
  while (out.size() < limit) {
    auto v = next_svg_number(text, pos);
    if (!v) break;
    out.push_back(*v);
  }
  return out;
}

std::optional<double> parse_svg_length(std::string_view text) {
  auto l = read_length(text);
  if (!l) return std::nullopt;
  return length_in_user_units(*l);
}

// Unlike parse_svg_length, this takes plain and px values as pixels at 96 to the inch: "96" gives
// 25.4.
std::optional<double> svg_length_attr_mm(const SvgElement& element, std::string_view name) {
  auto text = svg_attr(element, name);
  if (!text) return std::nullopt;
  auto l = read_length(*text);
  if (!l) return std::nullopt;
  const double v = length_in_user_units(*l);
  if (l->unit.empty() || l->unit == "px") return v * 25.4 / 96.0;
  return v;
}

geom::Affine2 svg_document_mapping(const SvgElement& svg) {
  std::vector<double> box;
  // A limit of five lets a fifth number show up, which makes the box invalid.
  if (auto v = svg_attr(svg, "viewBox")) box = svg_number_list(*v, 5);
  const bool valid = box.size() == 4 && std::isfinite(box[2]) && std::isfinite(box[3]) && box[2] > 0 && box[3] > 0;
  if (!valid) return geom::Affine2{kSvgPixelMm, 0.0, 0.0, -kSvgPixelMm, 0.0, 0.0};
  const double min_x = box[0], min_y = box[1], w = box[2], h = box[3];
  const auto width = svg_length_attr_mm(svg, "width");
  const auto height = svg_length_attr_mm(svg, "height");
  // One scale serves both axes, so proportions hold. The width decides; the height counts only
  // when the width is missing, unreadable or not positive.
  double s = kSvgPixelMm;
  if (width && *width > 0) s = *width / w;
  else if (height && *height > 0) s = *height / h;
  // Flips y and puts the lower left corner of the box at the origin. For a box of 0 0 100 100 and
  // a width of 100mm, s is 1 and the point (10, 0) lands on (10, 100).
  return geom::Affine2{s, 0.0, 0.0, -s, -min_x * s, (min_y + h) * s};
}

std::string_view skip_svg_separators(std::string_view text) {
  for (;;) {
    if (!text.empty() && text.front() == ',') {
      text.remove_prefix(1);
      continue;
    }
    std::string_view t = trim_start(text);
    // Nothing was trimmed and no comma leads, so the text starts with content or is empty.
    if (t.size() == text.size()) return text;
    text = t;
  }
}

// One malformed function voids the whole list; no partial matrix is returned.
std::optional<geom::Affine2> parse_svg_transform_list(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  geom::Affine2 m = geom::Affine2::identity();
  while (!text.empty()) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // Seven numbers are enough to tell a count that no function takes.
    const std::vector<double> args = svg_number_list(text.substr(open + 1, close - open - 1), 7);
    auto f = transform_function(trim(text.substr(0, open)), args);
    if (!f) return std::nullopt;
    // The rightmost function acts on a point first: "translate(10) scale(2)" takes x = 1 to 2 and
    // then to 12.
    m = product(m, *f);
    text = skip_svg_separators(text.substr(close + 1));
  }
  return m;
}

bool svg_element_hidden(const SvgElement& element) {
  if (auto d = svg_attr(element, "display"); d && *d == "none") return true;
  auto style = svg_attr(element, "style");
  if (!style) return false;
  std::string packed;
  packed.reserve(style->size());
  // Dropping the spaces lets "display: none" and "display : none" match the same search.
  for (char c : *style)
    if (c != ' ') packed.push_back(c);
  return packed.find("display:none") != std::string::npos;
}

std::optional<std::string> svg_layer_group_name(std::optional<std::string> label, const SvgElement& element) {
  // A label wins over the id even when it is empty.
  if (label) return label;
  if (auto id = svg_attr(element, "id")) return std::string(*id);
  return std::nullopt;
}

// Keeps ASCII letters, digits, $, - and _, and replaces each other character with one underscore:
// "Wände 1" becomes "W_nde_1". The limit of 128 characters applies before the outer underscores
// are cut.
std::string svg_layer_name(std::string_view label) {
  label = trim(label);
  std::string name;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < label.size() && chars < 128; ++chars) {
    const char c = label[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool keep = letter || is_digit(c) || c == '$' || c == '-' || c == '_';
    name.push_back(keep ? c : '_');
    // Steps over a whole code point, so a character of several bytes leaves a single underscore.
    i += decode_at(label, i).second;
  }
  const std::size_t first = name.find_first_not_of('_');
  // An empty label, or one with no usable character, still needs a layer name.
  if (first == std::string::npos) return "SVG";
  return name.substr(first, name.find_last_not_of('_') - first + 1);
}

}  // namespace quodra::io
