// The capped warning list and the line walk of the resource-file readers.
#include "doc/resource_report.h"

#include <fmt/format.h>

#include "base/utf8.h"
#include "doc/text_filters.h"

namespace quodra::doc {

// Builds the capped warning lists and cuts resource text into numbered, trimmed lines. The size of
// the warning list is the only counter: entries up to the cap are numbered messages, one more
// closes the list, and later calls then match neither branch. The line walk keeps its place in the
// unread rest of the text, while the character helpers scan a line without changing it.
void push_line_warning(std::vector<std::string>& warnings, std::uint64_t line, std::string message) {
  if (warnings.size() < kMaxReportWarnings)
    warnings.push_back(fmt::format("line {}: {}", line, message));
  else if (warnings.size() == kMaxReportWarnings)
    warnings.emplace_back("more problems not listed");
}

void push_warning(std::vector<std::string>& warnings, std::uint64_t line, std::string_view message) {
  push_line_warning(warnings, line, std::string(message));
}

ResourceLines::ResourceLines(std::string_view text) : rest_(text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  while (rest_.starts_with(kBom)) rest_.remove_prefix(kBom.size());
}

bool ResourceLines::next(std::string_view& line, std::uint64_t& number) {
  if (done_) return false;
  const std::size_t nl = rest_.find('\n');
  line = rest_.substr(0, nl);
  if (nl == std::string_view::npos) {
    done_ = true;
    rest_ = {};
  } else {
    rest_.remove_prefix(nl + 1);
  }
  if (line.ends_with('\r')) line.remove_suffix(1);
  line = base::trim_unicode(line);
  number = ++number_;
  return true;
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    base::next_code_point(text, i);
    ++n;
  }
  return n;
}

bool has_control_char(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (is_control_char(base::next_code_point(text, i))) return true;
  return false;
}

}  // namespace quodra::doc
