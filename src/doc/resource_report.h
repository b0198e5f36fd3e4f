// What the readers of linetype and hatch pattern files give back: the definitions they
// could use and a capped list of warnings, each naming its line; and the line walk they
// share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::doc {

/// The definitions read, in file order, and the problems met on the way.
template <class Definition>
struct ResourceParseReport {
  std::vector<Definition> definitions;
  std::vector<std::string> warnings;  // at most kMaxReportWarnings, then one closing line
};

/// The most line warnings a report lists; one "more problems not listed" follows them,
/// so a file that is not a resource file at all gives a short report.
inline constexpr std::size_t kMaxReportWarnings = 100;

/// Adds "line N: message" while fewer than kMaxReportWarnings are listed, the closing
/// line when exactly that many are, and nothing after it.
void push_line_warning(std::vector<std::string>& warnings, std::uint64_t line, std::string message);
void push_warning(std::vector<std::string>& warnings, std::uint64_t line, std::string_view message);

/// The lines of a resource file's text, numbered from 1: U+FEFF marks at the very start
/// skipped, split at line feeds, a carriage return ending a line removed, each line
/// trimmed of Unicode white space.
class ResourceLines {
 public:
  explicit ResourceLines(std::string_view text);
  /// The next line and its number; false after the last.
  bool next(std::string_view& line, std::uint64_t& number);

 private:
  std::string_view rest_;
  std::uint64_t number_ = 0;
  bool done_ = false;
};

/// Lines longer than this many characters are skipped: no definition needs them, and the
/// cap keeps a huge one-line file from costing more than one pass.
inline constexpr std::size_t kMaxResourceLineChars = 4096;

/// The number of characters of UTF-8 text (an ill-formed byte counts as one).
std::size_t char_count(std::string_view text);

/// True when the text holds a control character (U+0000-U+001F, U+007F-U+009F).
bool has_control_char(std::string_view text);

}  // namespace quodra::doc
