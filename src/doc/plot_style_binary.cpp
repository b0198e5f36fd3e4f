// The body grammar of binary plot style tables and the lenient value readers that the
// table reader uses on it.
#include "doc/plot_style_binary.h"

#include <charconv>
#include <cmath>

#include "base/ascii.h"
#include "doc/detail/digits.h"
#include "doc/linetype.h"
#include "doc/text_filters.h"
#include "base/utf8.h"

namespace quodra::doc {

bool is_standard_linetype_name(std::string_view name) {
  // The list is built on the first call and kept for the rest of the program, so later calls just
  // scan it.
  static const std::vector<Linetype> standard = standard_linetypes();
  for (const Linetype& lt : standard)
    if (base::ascii_iequal(lt.name, name)) return true;
  return false;
}

// Reads the text line by line with a stack of open blocks: entries go to the innermost one, and a
// finished block is moved into its parent's children.
std::expected<PlotStyleSection, std::string> parse_plot_style_body(std::string_view text) {
  // stack[0] is the root; the others are the open blocks, innermost last.
  std::vector<PlotStyleSection> stack(1);
  // Needs an open block above the root. The block is moved out before the pop destroys it, and the
  // parent is reachable as back() after the pop.
  auto close_innermost = [&stack] {
    PlotStyleSection done = std::move(stack.back());
    stack.pop_back();
    stack.back().children.push_back(std::move(done));
  };
  std::size_t pos = 0;
  // `<=` lets an empty text, or the end after a final newline, pass through as one empty line; pos
  // then becomes size + 1 and the loop ends.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    // Trimming also drops the \r of a CRLF line end, which would otherwise hide a closing `}`.
    std::string_view line = base::trim_unicode(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (line == "}") {
      if (stack.size() == 1) return std::unexpected("the plot style table's blocks are unbalanced");
      close_innermost();
      continue;
    }
    std::size_t eq = line.find('=');
    // A line with `=` is an entry even if it ends in `{`: `open=a{` gives the value `a{`.
    if (line.back() == '{' && eq == std::string_view::npos) {
      // The root counts in stack.size(), so 9 here means eight open blocks and the ninth is
      // refused.
      if (stack.size() > kMaxPlotStyleBlockDepth) return std::unexpected("the plot style table's blocks nest too deeply");
      PlotStyleSection block;
      block.name = std::string(base::trim_unicode(line.substr(0, line.size() - 1)));
      stack.push_back(std::move(block));
      continue;
    }
    if (eq == std::string_view::npos) continue;
    std::string_view key = base::trim_unicode(line.substr(0, eq));
    while (!key.empty() && key.back() == '"') key.remove_suffix(1);
    std::string_view value = line.substr(eq + 1);
    // Just a quote directly behind the `=` goes; in `key = "x` the space comes first, so the value
    // stays ` "x`.
    if (!value.empty() && value.front() == '"') value.remove_prefix(1);
    stack.back().entries.emplace_back(std::string(key), std::string(value));
  }
  while (stack.size() > 1) close_innermost();
  return std::move(stack.front());
}

// The pointer refers into the section and holds until its entries change.
const std::string* section_value(const PlotStyleSection& section, std::string_view key) {
  for (const auto& [k, v] : section.entries)
    if (base::ascii_iequal(k, key)) return &v;
  return nullptr;
}

const PlotStyleSection* section_child(const PlotStyleSection& section, std::string_view name) {
  for (const PlotStyleSection& c : section.children)
    if (base::ascii_iequal(c.name, name)) return &c;
  return nullptr;
}

std::optional<bool> section_bool(const PlotStyleSection& section, std::string_view key) {
  const std::string* v = section_value(section, key);
  if (!v) return std::nullopt;
  std::string_view t = base::trim_unicode(*v);
  return base::ascii_iequal(t, "true") || t == "1";
}

std::optional<double> parse_leading_number(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  std::size_t end = 0;
  // `end` trails `i` by one code point, so a break leaves it before the space: "2 abc" gives end =
  // 1.
  for (std::size_t i = 0; i < t.size(); end = i)
    if (base::is_unicode_space(base::next_code_point(t, i))) break;
  std::string_view w = t.substr(0, end);
  // Check the shape strictly: sign, digits, optional fraction, optional exponent.
  std::size_t i = 0;
  bool negative = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  std::size_t digits = 0;
  while (i < w.size() && detail::is_digit(w[i])) ++i, ++digits;
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && detail::is_digit(w[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  bool negative_exponent = false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative_exponent = w[i++] == '-';
    std::size_t exp_digits = 0;
    while (i < w.size() && detail::is_digit(w[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != w.size()) return std::nullopt;
  std::string_view num = w;
  // from_chars refuses a leading `+`, so the sign is taken off here and applied at the return.
  if (num.front() == '+' || num.front() == '-') num.remove_prefix(1);
  double v = 0;
  auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
  // from_chars reports overflow and underflow with the same code; the exponent's sign tells them
  // apart, so 1e-999 is 0 and 1e999 is none.
  if (ec == std::errc::result_out_of_range) {
    if (!negative_exponent) return std::nullopt;  // overflow: infinite
    v = 0;                                         // underflow
  } else if (ec != std::errc() || p != num.data() + num.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

}  // namespace quodra::doc
