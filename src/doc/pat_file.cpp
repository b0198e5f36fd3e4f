// The .pat reader: header lines and family lines, each pattern judged when complete.
#include "doc/pat_file.h"

#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/lin_file.h"

namespace quodra::doc {

namespace {

// Reads hatch pattern text line by line into patterns, holding one open pattern at a time in
// PatReader::current. A header line closes the open pattern through finish_pattern and opens the
// next; other lines go through parse_family_line and are added to the open one. A pattern reaches
// the result only when it is closed, so the checks for emptiness, the limit and a repeated name
// wait until then.
struct PatternBeingRead {
  HatchPattern pattern;
  std::uint64_t line = 0;  // of its header
  bool broken = false;     // a family line was refused: the whole pattern is dropped
};

struct PatReader {
  ResourceParseReport<HatchPattern> out;
  std::unordered_set<std::string> names;  // ASCII lower case
  std::optional<PatternBeingRead> current;

  // Empties current first, so a second call does nothing. A broken pattern goes silently, as its
  // bad line was already reported. The name is recorded last, so an empty or broken pattern does
  // not claim it and a later one of that name can be kept.
  void finish_pattern() {
    std::optional<PatternBeingRead> done = std::exchange(current, std::nullopt);
    if (!done || done->broken) return;
    const std::string& name = done->pattern.name;
    if (done->pattern.lines.empty()) {
      push_line_warning(out.warnings, done->line, fmt::format("pattern {} has no line families; skipped", name));
    } else if (out.definitions.size() >= kMaxPatFilePatterns) {
      push_line_warning(out.warnings, done->line, fmt::format("more than 4096 patterns; {} skipped", name));
    } else if (!names.insert(base::ascii_to_lower(name)).second) {
      push_line_warning(out.warnings, done->line,
                        fmt::format("pattern {} is defined twice; the first definition is kept", name));
    } else {
      out.definitions.push_back(std::move(done->pattern));
    }
  }
};

std::expected<PatternLine, std::string> parse_family_line(std::string_view line) {
  constexpr std::size_t kMaxNumbers = 5 + kMaxFamilyDashes;
  std::vector<double> numbers;
  while (true) {
    const std::size_t comma = line.find(',');
    const std::string_view field = base::trim_unicode(line.substr(0, comma));
    if (numbers.size() >= kMaxNumbers) return std::unexpected("more than 256 dashes in a line family");
    // Angle, origin and delta may not be left out; an empty dash field is ignored.
    if (numbers.size() < 5 || !field.empty()) {
      std::optional<double> v = parse_lin_number(field);
      if (!v) return std::unexpected(fmt::format("`{}` is not a number", field));
      numbers.push_back(*v);
    }
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  if (numbers.size() < 5) return std::unexpected("a line family needs angle, x, y, delta-x and delta-y");
  // The size is tested, so a negative delta-y is accepted.
  if (std::fabs(numbers[4]) < 1e-9) return std::unexpected("a line family with zero spacing (delta-y)");
  return PatternLine{numbers[0],
                     {numbers[1], numbers[2]},
                     {numbers[3], numbers[4]},
                     std::vector<double>(numbers.begin() + 5, numbers.end())};
}

}  // namespace

ResourceParseReport<HatchPattern> parse_pat_file(std::string_view text) {
  PatReader r;
  ResourceLines lines(text);
  std::string_view line;
  std::uint64_t n = 0;
  while (lines.next(line, n)) {
    // The comment is cut before the length is checked, so it does not count towards the limit.
    line = base::trim_unicode(line.substr(0, line.find(';')));
    if (line.empty()) continue;
    if (char_count(line) > kMaxResourceLineChars) {
      push_warning(r.out.warnings, n, "line too long; skipped");
      continue;
    }
    if (line.front() == '*') {
      // Runs before the new header is judged. If that header is refused, no pattern is open, and
      // the families below it are reported instead of joining the previous pattern.
      r.finish_pattern();
      auto header = parse_definition_header(line.substr(1));
      if (!header) {
        push_line_warning(r.out.warnings, n, header.error() + "; skipped");
        continue;
      }
      r.current = PatternBeingRead{
          HatchPattern{base::ascii_to_upper(header->name), std::move(header->description), {}}, n, false};
      continue;
    }
    if (!r.current) {
      push_warning(r.out.warnings, n, "line family without a *NAME line before it; skipped");
      continue;
    }
    PatternBeingRead& p = *r.current;
    // Gives one warning per broken pattern, however many lines follow.
    if (p.broken) continue;
    if (p.pattern.lines.size() >= kMaxPatternFamilies) {
      push_line_warning(r.out.warnings, n,
                        fmt::format("pattern {}: more than 1024 line families; skipped", p.pattern.name));
      p.broken = true;
      continue;
    }
    auto family = parse_family_line(line);
    if (!family) {
      push_line_warning(r.out.warnings, n, fmt::format("pattern {}: {}; skipped", p.pattern.name, family.error()));
      p.broken = true;
      continue;
    }
    p.pattern.lines.push_back(std::move(*family));
  }
  // The last pattern has no header after it to close it.
  r.finish_pattern();
  return std::move(r.out);
}

}  // namespace quodra::doc
