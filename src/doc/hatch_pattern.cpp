// The built-in hatch patterns and the .pat text reader.
#include "doc/hatch_pattern.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_set>

#include <fmt/format.h>

#include "base/ascii.h"

namespace quodra::doc {

namespace {

// Families are written in inch units, as the pattern files of imperial drawings are.
std::vector<HatchPattern> make_standard_patterns() {
  auto fam = [](double angle, Vec2 origin, Vec2 delta, std::vector<double> dashes = {}) {
    return PatternLine{angle, origin, delta, std::move(dashes)};
  };
  return {
      {"SOLID", "Solid fill", {}},
      {"ANSI31", "Iron, brick, stone masonry", {fam(45, {0, 0}, {0, 0.125})}},
      {"ANSI32", "Steel", {fam(45, {0, 0}, {0, 0.375}), fam(45, {0.176776695, 0}, {0, 0.375})}},
      {"ANSI33", "Bronze, brass, copper", {fam(45, {0, 0}, {0, 0.25}), fam(45, {0.176776695, 0}, {0, 0.25}, {0.125, -0.0625})}},
      {"ANSI34", "Plastic, rubber",
       {fam(45, {0, 0}, {0, 0.75}), fam(45, {0.176776695, 0}, {0, 0.75}), fam(45, {0.353553391, 0}, {0, 0.75}),
        fam(45, {0.530330086, 0}, {0, 0.75})}},
      {"ANSI35", "Fire brick, refractory material",
       {fam(45, {0, 0}, {0, 0.25}), fam(45, {0.176776695, 0}, {0, 0.25}, {0.3125, -0.0625, 0, -0.0625})}},
      {"ANSI36", "Marble, slate, glass", {fam(45, {0, 0}, {0.21875, 0.125}, {0.3125, -0.0625, 0, -0.0625})}},
      {"ANSI37", "Lead, zinc, magnesium, sound/heat/electric insulation",
       {fam(45, {0, 0}, {0, 0.125}), fam(135, {0, 0}, {0, 0.125})}},
      {"ANSI38", "Aluminum", {fam(45, {0, 0}, {0, 0.125}), fam(135, {0, 0}, {0.25, 0.125}, {0.3125, -0.1875})}},
      {"LINE", "Parallel horizontal lines", {fam(0, {0, 0}, {0, 0.125})}},
      {"NET", "Horizontal / vertical grid", {fam(0, {0, 0}, {0, 0.125}), fam(90, {0, 0}, {0, 0.125})}},
      {"NET3", "Network pattern 0-60-120",
       {fam(0, {0, 0}, {0, 0.125}), fam(60, {0, 0}, {0, 0.125}), fam(120, {0, 0}, {0, 0.125})}},
      {"DOTS", "A series of dots", {fam(0, {0, 0}, {0.03125, 0.0625}, {0, -0.0625})}},
      {"DASH", "Dashed lines", {fam(0, {0, 0}, {0.125, 0.125}, {0.125, -0.125})}},
      {"BRICK", "Brick or masonry-type surface",
       {fam(0, {0, 0}, {0, 0.25}), fam(90, {0, 0}, {0.25, 0.25}, {0.25, -0.25}),
        fam(90, {0.25, 0}, {0.25, 0.25}, {-0.25, 0.25})}},
      {"SQUARE", "Small aligned squares",
       {fam(0, {0, 0}, {0, 0.125}, {0.125, -0.125}), fam(90, {0, 0}, {0, 0.125}, {0.125, -0.125})}},
      {"CROSS", "A series of crosses",
       {fam(0, {0, 0}, {0.25, 0.25}, {0.125, -0.375}), fam(90, {0.0625, -0.0625}, {0.25, 0.25}, {0.125, -0.375})}},
      {"EARTH", "Earth or ground (subterranean)",
       {fam(0, {0, 0}, {0.25, 0.25}, {0.25, -0.25}), fam(0, {0, 0.09375}, {0.25, 0.25}, {0.25, -0.25}),
        fam(0, {0, 0.1875}, {0.25, 0.25}, {0.25, -0.25}), fam(90, {0.03125, 0.21875}, {0.25, 0.25}, {0.25, -0.25}),
        fam(90, {0.125, 0.21875}, {0.25, 0.25}, {0.25, -0.25}), fam(90, {0.21875, 0.21875}, {0.25, 0.25}, {0.25, -0.25})}},
      {"GRASS", "Grass area",
       {fam(90, {0, 0}, {0.707106781, 0.707106781}, {0.1875, -1.226713563}),
        fam(45, {0, 0}, {0, 1}, {0.1875, -0.8125}), fam(135, {0, 0}, {0, 1}, {0.1875, -0.8125})}},
      {"HONEY", "Honeycomb pattern",
       {fam(0, {0, 0}, {0.1875, 0.108253175}, {0.125, -0.25}), fam(120, {0, 0}, {0.1875, 0.108253175}, {0.125, -0.25}),
        fam(60, {0.125, 0}, {0.1875, 0.108253175}, {0.125, -0.25})}},
      {"ZIGZAG", "Staircase effect",
       {fam(0, {0, 0}, {0.125, 0.125}, {0.125, -0.125}), fam(90, {0.125, 0}, {0.125, 0.125}, {0.125, -0.125})}},
      {"AR-CONC", "Random dot and stone pattern",
       {fam(50, {0, 0}, {4.12975034, -5.89789472}, {0.75, -8.25}), fam(355, {0, 0}, {-2.03781207, 7.37236840}, {0.6, -6.6}),
        fam(100.45144446, {0.59771185, -0.05229344}, {5.7305871, -6.8293181}, {0.63740192, -7.01142114})}},
      {"AR-SAND", "Random dot pattern",
       {fam(37.5, {0, 0}, {1.12484444, 0.1079481}, {0, -0.39706, 0, -0.29658}),
        fam(7.5, {0, 0}, {2.39916445, -1.26701131}, {0, -0.39706, 0, -0.29658})}},
  };
}

std::optional<double> read_real(std::string_view s) {
  s = base::trim_ascii(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Dash lists longer than this are not a pattern anyone draws; they bound the work per
// family when a file is not a pattern file at all.
constexpr std::size_t kMaxDashes = 64;

struct Reader {
  PatFileContents out;
  std::unordered_set<std::string> names;  // ASCII lower case, for the repeat check
  std::size_t problems = 0;
  bool capped_patterns = false;

  void warn(std::size_t line, std::string text) {
    ++problems;
    if (problems <= kMaxPatFileWarnings)
      out.warnings.push_back(fmt::format("{}: {}", line, text));
    else if (problems == kMaxPatFileWarnings + 1)
      out.warnings.push_back("more problems not listed");
  }
};

}  // namespace

std::span<const HatchPattern> standard_hatch_patterns() {
  static const std::vector<HatchPattern> patterns = make_standard_patterns();
  return patterns;
}

const HatchPattern* find_hatch_pattern(std::span<const HatchPattern> patterns, std::string_view name) {
  for (const HatchPattern& p : patterns)
    if (base::ascii_iequal(p.name, name)) return &p;
  return nullptr;
}

PatFileContents parse_pat_file(std::string_view text) {
  Reader r;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::optional<HatchPattern> current;
  std::size_t current_line = 0;
  bool skipping = false;  // the lines of a pattern that will not be kept

  auto finish = [&] {
    if (!current) return;
    if (current->lines.empty()) {
      r.warn(current_line, fmt::format("pattern {} has no line families; not read", current->name));
    } else if (r.names.contains(base::ascii_to_lower(current->name))) {
      r.warn(current_line, fmt::format("pattern {} is defined again; the first definition is kept", current->name));
    } else if (r.out.patterns.size() >= kMaxPatFilePatterns) {
      if (!r.capped_patterns)
        r.warn(current_line, fmt::format("more than {} patterns; the rest are not read", kMaxPatFilePatterns));
      r.capped_patterns = true;
    } else {
      r.names.insert(base::ascii_to_lower(current->name));
      r.out.patterns.push_back(std::move(*current));
    }
    current.reset();
  };

  std::size_t line_no = 0;
  while (!text.empty()) {
    ++line_no;
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (std::size_t semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
    line = base::trim_ascii(line);
    if (line.empty()) continue;

    if (line.front() == '*') {
      finish();
      line.remove_prefix(1);
      std::size_t comma = line.find(',');
      std::string_view name = base::trim_ascii(line.substr(0, comma));
      std::string_view description =
          comma == std::string_view::npos ? std::string_view{} : base::trim_ascii(line.substr(comma + 1));
      skipping = name.empty();
      if (skipping) {
        r.warn(line_no, "a pattern without a name; its lines are skipped");
        continue;
      }
      current = HatchPattern{std::string(name), std::string(description), {}};
      current_line = line_no;
      continue;
    }

    if (skipping) continue;
    if (!current) {
      r.warn(line_no, "a line family outside any pattern; skipped");
      continue;
    }
    std::vector<double> numbers;
    bool bad = false;
    std::string_view rest = line;
    while (true) {
      std::size_t comma = rest.find(',');
      std::string_view field = rest.substr(0, comma);
      // A trailing comma leaves an empty last field, which some files carry.
      if (!(comma == std::string_view::npos && base::trim_ascii(field).empty() && !numbers.empty())) {
        auto v = read_real(field);
        if (!v) {
          bad = true;
          break;
        }
        numbers.push_back(*v);
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
      if (numbers.size() > 5 + kMaxDashes) break;
    }
    if (bad) {
      r.warn(line_no, fmt::format("pattern {}: a line family holds a value that is not a number; skipped", current->name));
      continue;
    }
    if (numbers.size() < 5) {
      r.warn(line_no, fmt::format("pattern {}: a line family needs angle, x, y, dx and dy; skipped", current->name));
      continue;
    }
    if (numbers.size() > 5 + kMaxDashes) {
      r.warn(line_no, fmt::format("pattern {}: more than {} dashes in a line family; skipped", current->name, kMaxDashes));
      continue;
    }
    current->lines.push_back(PatternLine{numbers[0],
                                         {numbers[1], numbers[2]},
                                         {numbers[3], numbers[4]},
                                         std::vector<double>(numbers.begin() + 5, numbers.end())});
  }
  finish();
  return std::move(r.out);
}

}  // namespace quodra::doc
