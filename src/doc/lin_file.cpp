// The .lin reader: header lines, pattern lines split into fields, text elements with
// their options.
#include "doc/lin_file.h"

#include <cmath>
#include <numbers>
#include <span>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/text_filters.h"

namespace quodra::doc {

namespace {

// Reads linetype definitions, each a '*' header line followed by a pattern line. The main loop
// holds a header until its pattern arrives, splits the pattern into fields, and turns these into
// dashes and texts attached to dashes. Helpers report a failure as a message without a line
// number; the loop adds the number and the linetype name, records a warning and goes on, so a bad
// definition costs only itself. The fields are views into the line, and what is kept is copied
// into the elements.
constexpr std::size_t kMaxNameChars = 255;
constexpr std::size_t kMaxTextChars = 255;
constexpr double kMaxNumber = 1'000'000.0;
constexpr double kMaxAngleNumber = 100'000.0;

// The limit itself is allowed, on either side of zero.
std::optional<double> bounded_real(std::string_view text, double limit) {
  std::optional<double> v = base::parse_decimal_real(text);
  if (!v || !std::isfinite(*v) || std::fabs(*v) > limit) return std::nullopt;
  return v;
}

// The fields of a pattern line: commas inside quotes or brackets do not split.
std::expected<std::vector<std::string_view>, std::string> split_pattern_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  bool quoted = false;
  std::size_t depth = 0, start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      // Inside quotes, brackets and commas are plain text, so "A],B" neither closes an element nor
      // splits the field.
      continue;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth == 0) return std::unexpected("a ] without its [");
      --depth;
    } else if (c == ',' && depth == 0) {
      fields.push_back(base::trim_unicode(line.substr(start, i - start)));
      start = i + 1;
      // A dash and its text are two fields but one element, hence twice the element limit. Testing
      // inside the loop keeps a long line from filling the vector first.
      if (fields.size() > 2 * kMaxLinetypeElements) return std::unexpected("more than 256 elements");
    }
  }
  if (quoted || depth != 0) return std::unexpected("an unclosed [ or \"");
  // The last field has no comma after it. It is added even when empty, so the result has at least
  // one field and callers may use front().
  fields.push_back(base::trim_unicode(line.substr(start)));
  return fields;
}

// The text element held between brackets (`content` trimmed, starting with a quote),
// not yet attached to a dash.
std::expected<LinetypeElement, std::string> parse_text_element(std::string_view content) {
  // The search starts at 1 because the caller has checked that position 0 is the opening quote.
  const std::size_t close = content.find('"', 1);
  if (close == std::string_view::npos) return std::unexpected("unclosed text quote");
  const std::string_view text = content.substr(1, close - 1);
  if (char_count(text) > kMaxTextChars || has_control_char(text))
    return std::unexpected("embedded text that is too long or has control characters");
  std::string_view rest = content.substr(close + 1);
  const std::size_t comma = rest.find(',');
  // Without a comma, substr takes the whole rest, so stray characters after the quote are reported
  // before the missing style is.
  if (!base::trim_unicode(rest.substr(0, comma)).empty())
    return std::unexpected("text element: expected a comma after the text");
  if (comma == std::string_view::npos) return std::unexpected("text element: the text style is missing");
  rest.remove_prefix(comma + 1);

  // The style, then the options, separated by commas.
  std::vector<std::string_view> parts;
  for (std::size_t c; (c = rest.find(',')) != std::string_view::npos; rest.remove_prefix(c + 1))
    parts.push_back(base::trim_unicode(rest.substr(0, c)));
  parts.push_back(base::trim_unicode(rest));
  const std::string_view style = parts.front();
  // An '=' means that the style was left out and an option stands in its place, as in
  // ["GAS",S=.1].
  if (style.empty() || style.find('=') != std::string_view::npos)
    return std::unexpected("text element: the text style is missing");

  LinetypeElement e;
  e.text = std::string(text);
  e.style = std::string(style);
  for (std::string_view option : std::span(parts).subspan(1)) {
    // Empty options are passed over, so a trailing comma does no harm.
    if (option.empty()) continue;
    const std::size_t eq = option.find('=');
    if (eq == std::string_view::npos) return std::unexpected(fmt::format("text element: `{}` is not key=value", option));
    const std::string key = base::ascii_to_upper(base::trim_unicode(option.substr(0, eq)));
    const std::string_view value = option.substr(eq + 1);
    if (key == "A" || key == "R" || key == "U") {
      std::optional<double> r = parse_lin_angle(value);
      if (!r) return std::unexpected(fmt::format("text element: bad rotation `{}`", value));
      e.rotation = *r;
      // R and U both store a rotation that is not absolute. When several rotations are given, the
      // last one sets both fields.
      e.absolute_rotation = key == "A";
    } else if (key == "S") {
      std::optional<double> s = parse_lin_number(value);
      // Zero and negative scales are refused along with unreadable ones.
      if (!s || !(*s > 0)) return std::unexpected(fmt::format("text element: bad scale `{}`", value));
      e.scale = *s;
    } else if (key == "X" || key == "Y") {
      std::optional<double> o = parse_lin_number(value);
      if (!o) return std::unexpected(fmt::format("text element: bad {} offset `{}`", key, value));
      (key == "X" ? e.x_offset : e.y_offset) = *o;
    } else {
      return std::unexpected(fmt::format("text element: unknown option `{}`", key));
    }
  }
  return e;
}

// The elements of one pattern line; shape elements are left out with a warning.
std::expected<std::vector<LinetypeElement>, std::string> parse_pattern_line(std::string_view line,
                                                                           std::string_view name, std::uint64_t number,
                                                                           std::vector<std::string>& warnings) {
  auto fields = split_pattern_fields(line);
  if (!fields) return std::unexpected(std::move(fields.error()));
  std::span<const std::string_view> rest = *fields;
  const std::string_view first = rest.front();
  // The leading A may be left out when the line starts directly with a number or a bracket; any
  // other first field is refused.
  if (first == "A" || first == "a")
    rest = rest.subspan(1);
  else if (!parse_lin_number(first) && !first.starts_with('['))
    return std::unexpected(fmt::format("unknown alignment `{}` (expected A)", first));

  std::vector<LinetypeElement> elements;
  for (std::string_view field : rest) {
    if (field.empty()) continue;
    if (elements.size() >= kMaxLinetypeElements) return std::unexpected("more than 256 elements");
    if (!field.starts_with('[')) {
      std::optional<double> length = parse_lin_number(field);
      if (!length) return std::unexpected(fmt::format("`{}` is not a dash length", field));
      elements.emplace_back().length = *length;
      continue;
    }
    if (field.size() < 2 || !field.ends_with(']'))
      return std::unexpected(fmt::format("`{}` is not a complete [ ] element", field));
    const std::string_view content = base::trim_unicode(field.substr(1, field.size() - 2));
    if (!content.starts_with('"')) {
      const std::string_view shape = base::trim_unicode(content.substr(0, content.find(',')));
      // Only the shape is dropped: the dash before it stays. A pattern made of shapes alone ends
      // up with no elements and is refused below.
      push_line_warning(warnings, number,
                        fmt::format("linetype {}: shape {} needs an SHX shape file, which Quodra can't read; left out",
                                    name, shape));
      continue;
    }
    auto text = parse_text_element(content);
    if (!text) return std::unexpected(std::move(text.error()));
    // The text belongs to the dash or gap written before it; a text with none before
    // it gets a dot of its own.
    if (elements.empty() || elements.back().text) elements.emplace_back();
    // The length has to be copied before the assignment replaces the whole element, or the dash
    // would lose it. For A,.5,-.2,["GAS",STANDARD],-.25 the text joins the -.2 gap, which leaves
    // three elements.
    text->length = elements.back().length;
    elements.back() = std::move(*text);
  }
  if (elements.empty()) return std::unexpected("no dashes");
  bool drawn = false;
  // One text is enough to make a pattern visible, even at zero length; A,0,0 has nothing but dots
  // and is refused.
  for (const LinetypeElement& e : elements) drawn = drawn || e.length != 0.0 || e.text;
  if (!drawn) return std::unexpected("every element has zero length");
  return elements;
}

}  // namespace

std::optional<double> parse_lin_number(std::string_view text) {
  return bounded_real(base::trim_unicode(text), kMaxNumber);
}

// A plain number or a 'd' suffix means degrees, 'g' grads and 'r' radians, in either case: "90",
// "90d" and "100g" all give pi/2.
std::optional<double> parse_lin_angle(std::string_view text) {
  std::string value = base::ascii_to_lower(base::trim_unicode(text));
  double unit = std::numbers::pi / 180.0;
  if (!value.empty()) {
    const char last = value.back();
    if (last == 'g') unit = std::numbers::pi / 200.0;
    if (last == 'r') unit = 1.0;
    if (last == 'd' || last == 'g' || last == 'r') value.pop_back();
  }
  // The limit applies to the number as written, before the unit is applied, so it is the same
  // figure for all three units.
  std::optional<double> v = bounded_real(value, kMaxAngleNumber);
  if (!v) return std::nullopt;
  return *v * unit;
}

// Expects the text after the '*'. Only the first comma separates, so the description may contain
// more of them, and without a comma it is empty. An overlong name is an error, while the
// description is reduced to a printable prefix.
std::expected<DefinitionHeader, std::string> parse_definition_header(std::string_view text) {
  const std::size_t comma = text.find(',');
  const std::string_view name = base::trim_unicode(text.substr(0, comma));
  if (name.empty()) return std::unexpected("a definition without a name");
  if (char_count(name) > kMaxNameChars || has_control_char(name))
    return std::unexpected("a definition name that is too long or has control characters");
  const std::string_view description =
      comma == std::string_view::npos ? std::string_view{} : base::trim_unicode(text.substr(comma + 1));
  return DefinitionHeader{std::string(name), printable_prefix(description, kMaxNameChars)};
}

ResourceParseReport<Linetype> parse_lin_file(std::string_view text) {
  ResourceParseReport<Linetype> out;
  // A header waiting for its pattern line, with its own line number for the warning given if none
  // comes.
  struct Pending {
    DefinitionHeader header;
    std::uint64_t line = 0;
  };
  std::optional<Pending> pending;
  std::unordered_set<std::string> names;  // ASCII lower case
  auto drop_pending = [&] {
    if (pending)
      push_line_warning(out.warnings, pending->line,
                        fmt::format("linetype {} has no pattern line; skipped", pending->header.name));
    pending.reset();
  };

  ResourceLines lines(text);
  std::string_view line;
  std::uint64_t n = 0;
  while (lines.next(line, n)) {
    // Blank lines and comments leave a waiting header in place, so they may stand between it and
    // its pattern.
    if (line.empty() || line.front() == ';') continue;
    if (char_count(line) > kMaxResourceLineChars) {
      push_warning(out.warnings, n, "line too long; skipped");
      continue;
    }
    if (line.front() == '*') {
      // Two headers in a row mean that the first has no pattern. If the new header is bad, nothing
      // is left waiting, and its pattern line then gets a warning of its own.
      drop_pending();
      auto header = parse_definition_header(line.substr(1));
      if (!header)
        push_line_warning(out.warnings, n, header.error() + "; skipped");
      else
        pending = Pending{std::move(*header), n};
      continue;
    }
    if (!pending) {
      push_warning(out.warnings, n, "pattern line without a *NAME line before it; skipped");
      continue;
    }
    // The header is taken out before the checks below, so that whichever of them fails, the next
    // pattern line can't be joined to a header already used.
    DefinitionHeader header = std::move(pending->header);
    pending.reset();
    if (out.definitions.size() >= kMaxLinFileLinetypes) {
      push_warning(out.warnings, n, "more than 4096 linetypes; the rest are skipped");
      // Reading stops here, but the definitions collected so far are still returned.
      return out;
    }
    std::string key = base::ascii_to_lower(header.name);
    // Names are compared without ASCII case, so "Dashed" and "DASHED" are duplicates.
    if (names.contains(key)) {
      push_line_warning(out.warnings, n,
                        fmt::format("linetype {} is defined twice; the first definition is kept", header.name));
      continue;
    }
    auto elements = parse_pattern_line(line, header.name, n, out.warnings);
    if (!elements) {
      push_line_warning(out.warnings, n, fmt::format("linetype {}: {}; skipped", header.name, elements.error()));
      continue;
    }
    // The name is recorded only after its pattern was accepted, so a broken definition doesn't
    // block a later good one of the same name.
    names.insert(std::move(key));
    out.definitions.push_back(Linetype{std::move(header.name), std::move(header.description), std::move(*elements)});
  }
  // A header at the end of the text has no following line to reveal that its pattern is missing.
  drop_pending();
  return out;
}

}  // namespace quodra::doc
