// Survey point files: the reader with its delimiter guess, the writer, the number format
// and the level-label reader.
#include "survey/point_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::survey {
namespace {

// A field separator: one character, or any run of white space (WhiteSpace).
struct Delimiter {
  char c = 0;  // 0 stands for WhiteSpace
  bool white_space() const { return c == 0; }
  bool operator==(const Delimiter&) const = default;
};
constexpr Delimiter WHITE_SPACE{};

// The byte length of the white-space character at i, or 0 when there is none.
std::size_t space_length(std::string_view text, std::size_t i) {
  std::size_t j = i;
  const char32_t c = base::next_code_point(text, j);
  return base::is_unicode_space(c) ? j - i : 0;
}

// The byte length of the delimiter at i, or 0.
std::size_t delimiter_length(std::string_view text, std::size_t i, Delimiter d) {
  if (d.white_space()) return space_length(text, i);
  return text[i] == d.c ? 1 : 0;
}

struct Field {
  std::string text;
  std::optional<std::string_view> rest;
};

// One field from the start of the text: a leading double quote opens a quoted part in
// which delimiters are plain characters and a doubled quote stands for one.
Field next_survey_field(std::string_view text, Delimiter d) {
  std::size_t i = 0;
  if (d.white_space()) {
    while (i < text.size()) {
      const std::size_t n = space_length(text, i);
      if (n == 0) break;
      i += n;
    }
  } else {
    while (i < text.size() && text[i] == ' ') ++i;
  }
  Field f;
  bool quoted = false;
  if (i < text.size() && text[i] == '"') {
    quoted = true;
    ++i;
  }
  while (i < text.size()) {
    if (quoted) {
      if (text[i] == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          f.text += '"';
          i += 2;
        } else {
          quoted = false;
          ++i;
        }
        continue;
      }
      f.text += text[i++];
      continue;
    }
    if (const std::size_t n = delimiter_length(text, i, d); n > 0) {
      f.rest = text.substr(i + n);
      return f;
    }
    f.text += text[i++];
  }
  return f;
}

// Where the delimiter first occurs outside double quotes.
std::optional<std::size_t> has_unquoted_delimiter(std::string_view row, Delimiter d) {
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && delimiter_length(row, i, d) > 0) return i;
  }
  return std::nullopt;
}

struct RowError {
  std::string message;
  bool may_be_heading = false;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, digits with at most one point (one digit at least), and an optional
// exponent of one to four digits.
bool survey_number_syntax(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (is_digit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  if (i == s.size()) return true;
  ++i;  // the exponent mark
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t first = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  return i == s.size() && i - first >= 1 && i - first <= 4;
}

// The nearest double of a text that passed survey_number_syntax.
double survey_number_value(std::string_view s) {
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Out of range is an underflow to zero or an overflow, told by the exponent's sign.
    const std::size_t e = s.find_first_of("eE");
    const bool underflow = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
    v = underflow ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -v : v;
}

std::string fmt_column(int column, const char* what) { return "column " + std::to_string(column) + " " + what; }

bool has_number_column(SurveyPointOrder o) {
  using enum SurveyPointOrder;
  return o == PENZD || o == PNEZD || o == PENZ || o == PNEZ;
}
bool northing_first(SurveyPointOrder o) {
  using enum SurveyPointOrder;
  return o == PNEZD || o == NEZ || o == PNEZ || o == NEZD;
}
bool has_description_column(SurveyPointOrder o) {
  using enum SurveyPointOrder;
  return o == PENZD || o == PNEZD || o == ENZD || o == NEZD;
}

std::optional<std::string> present(std::string_view text) {
  text = base::trim_unicode(text);
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

std::expected<SurveyPoint, RowError> parse_survey_row(std::string_view row, SurveyPointOrder order, Delimiter d) {
  SurveyPoint p;
  std::optional<std::string_view> rest = row;
  if (has_number_column(order)) {
    Field f = next_survey_field(row, d);
    if (d.white_space() && f.text.empty() && !f.rest) {
      rest.reset();
    } else {
      p.number = present(f.text);
      rest = f.rest;
    }
  }
  const int first_column = has_number_column(order) ? 2 : 1;
  double values[3] = {};
  for (int k = 0; k < 3; ++k) {
    const int column = first_column + k;
    auto missing = [&] { return std::unexpected(RowError{fmt_column(column, "is missing"), true}); };
    if (!rest) return missing();
    Field f = next_survey_field(*rest, d);
    if (d.white_space() && f.text.empty() && !f.rest) return missing();
    const std::string_view text = base::trim_unicode(f.text);
    if (text.empty()) return std::unexpected(RowError{fmt_column(column, "is empty"), true});
    if (!survey_number_syntax(text)) return std::unexpected(RowError{fmt_column(column, "is not a number"), true});
    const double v = survey_number_value(text);
    if (!survey_usable(v)) return std::unexpected(RowError{fmt_column(column, "is not finite or beyond 1e9"), false});
    values[k] = v;
    rest = f.rest;
  }
  p.easting = northing_first(order) ? values[1] : values[0];
  p.northing = northing_first(order) ? values[0] : values[1];
  p.level = values[2];
  if (has_description_column(order) && rest) {
    const std::string_view t = base::trim_unicode(*rest);
    Field f = next_survey_field(t, d);
    const bool whole_quoted = !t.empty() && t[0] == '"' && (!f.rest || base::trim_unicode(*f.rest).empty());
    p.description = whole_quoted ? present(f.text) : present(t);
  }
  return p;
}

// Whether a field of the point number or the three number columns reads as a number,
// split at the delimiter the row would be tried with first: such a row is a point whose
// other columns are damaged ("1,nan,200,25"), not a heading, and is counted.
bool holds_a_number(std::string_view row, SurveyPointOrder order) {
  Delimiter d = WHITE_SPACE;
  std::optional<std::size_t> first;
  for (Delimiter c : {Delimiter{'\t'}, Delimiter{';'}, Delimiter{','}, WHITE_SPACE})
    if (auto at = has_unquoted_delimiter(row, c); at && (!first || *at < *first)) {
      first = at;
      d = c;
    }
  std::optional<std::string_view> rest = row;
  for (int k = has_number_column(order) ? 0 : 1; k < 4 && rest; ++k) {
    Field f = next_survey_field(*rest, d);
    if (survey_number_syntax(base::trim_unicode(f.text))) return true;
    rest = f.rest;
  }
  return false;
}

}  // namespace

std::string_view survey_point_order_name(SurveyPointOrder order) {
  static constexpr std::string_view NAMES[] = {"PENZD", "PNEZD", "ENZ", "NEZ", "PENZ", "PNEZ", "ENZD", "NEZD"};
  return NAMES[static_cast<std::size_t>(order)];
}

std::string survey_point_order_names() {
  std::string out;
  for (SurveyPointOrder o : ALL_SURVEY_POINT_ORDERS) {
    if (!out.empty()) out += ", ";
    out += survey_point_order_name(o);
  }
  return out;
}

std::optional<SurveyPointOrder> survey_point_order_from_name(std::string_view text) {
  text = base::trim_unicode(text);
  for (SurveyPointOrder o : ALL_SURVEY_POINT_ORDERS)
    if (base::ascii_iequal(text, survey_point_order_name(o))) return o;
  return std::nullopt;
}

std::expected<SurveyPointFile, SurveyError> parse_survey_points(std::string_view text, SurveyPointOrder order) {
  if (text.size() > MAX_SURVEY_FILE_BYTES) return std::unexpected(SurveyError::too_many("bytes in a survey file", MAX_SURVEY_FILE_BYTES));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  SurveyPointFile file;
  std::optional<Delimiter> fixed;
  bool first_content = true;
  std::uint64_t line_number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    // A line ends at a line feed, a carriage return and line feed, or a carriage return
    // alone: a stray one in a file of line feeds would otherwise join two rows into one,
    // the second lost in the first one's description or after its last column.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    ++line_number;
    const std::string_view row = base::trim_unicode(text.substr(start, end - start));
    start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    if (row.empty() || row.starts_with('#') || row.starts_with("//")) continue;

    std::expected<SurveyPoint, RowError> result = std::unexpected(RowError{});
    if (!fixed) {
      struct Candidate {
        Delimiter d;
        std::size_t at;
      };
      std::vector<Candidate> candidates;
      for (Delimiter d : {Delimiter{'\t'}, Delimiter{';'}, Delimiter{','}, WHITE_SPACE})
        if (auto at = has_unquoted_delimiter(row, d)) candidates.push_back({d, *at});
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const Candidate& a, const Candidate& b) { return a.at < b.at; });
      if (candidates.empty()) candidates.push_back({WHITE_SPACE, 0});
      std::optional<RowError> first_error;
      for (const Candidate& c : candidates) {
        auto attempt = parse_survey_row(row, order, c.d);
        if (attempt) {
          fixed = c.d;
          result = std::move(attempt);
          break;
        }
        if (!first_error) first_error = std::move(attempt.error());
      }
      if (!fixed) result = std::unexpected(std::move(*first_error));
    } else {
      result = parse_survey_row(row, order, *fixed);
      // A row written with blanks where the file otherwise uses commas or tabs.
      if (!result && !fixed->white_space() && !has_unquoted_delimiter(row, *fixed))
        if (auto retry = parse_survey_row(row, order, WHITE_SPACE)) result = std::move(retry);
    }

    const bool was_first = first_content;
    first_content = false;
    if (result) {
      if (file.points.size() >= MAX_SURVEY_POINTS) return std::unexpected(SurveyError::too_many("survey points", MAX_SURVEY_POINTS));
      file.points.push_back(std::move(*result));
      continue;
    }
    if (was_first && result.error().may_be_heading && !holds_a_number(row, order)) continue;
    if (file.bad_row_count < std::numeric_limits<std::uint64_t>::max()) ++file.bad_row_count;
    if (file.bad_rows.size() < MAX_BAD_ROWS_KEPT) file.bad_rows.push_back({line_number, std::move(result.error().message)});
  }
  if (!file.points.empty()) return file;
  if (!file.bad_rows.empty())
    return std::unexpected(SurveyError::no_result("no survey points could be read (line " + std::to_string(file.bad_rows[0].line) +
                                                  ": " + file.bad_rows[0].message + ")"));
  return std::unexpected(SurveyError::no_result("the file has no survey points"));
}

std::string format_survey_number(double value) {
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, "%.3f", value);
  std::string out(buf, n > 0 ? std::size_t(n) : 0);
  if (out.starts_with('-') && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
  return out;
}

namespace {

// Carriage returns and line feeds become spaces, then the text is trimmed.
std::string one_line(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\r', ' ');
  std::replace(s.begin(), s.end(), '\n', ' ');
  return std::string(base::trim_unicode(s));
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool holds_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (space_length(text, i) > 0) return true;
  return false;
}

}  // namespace

std::string write_survey_points_text(std::span<const SurveyPoint> points, SurveyPointOrder order) {
  std::string out;
  for (const SurveyPoint& p : points) {
    if (!survey_usable(p.easting) || !survey_usable(p.northing) || !survey_usable(p.level)) continue;
    if (has_number_column(order)) {
      if (p.number) {
        const std::string n = one_line(*p.number);
        // Quoted when it could pass for a field boundary, a comment or a byte-order mark.
        const bool quote = n.find_first_of("\",;") != std::string::npos || holds_white_space(n) || n.starts_with('#') ||
                           n.starts_with("\xEF\xBB\xBF") || n.starts_with("//");
        if (quote) {
          append_quoted(out, n);
        } else {
          out += n;
        }
      }
      out += ',';
    }
    const double first = northing_first(order) ? p.northing : p.easting;
    const double second = northing_first(order) ? p.easting : p.northing;
    out += format_survey_number(first);
    out += ',';
    out += format_survey_number(second);
    out += ',';
    out += format_survey_number(p.level);
    if (has_description_column(order)) {
      out += ',';
      if (p.description) {
        const std::string d = one_line(*p.description);
        if (d.find_first_of("\",") != std::string::npos) {
          append_quoted(out, d);
        } else {
          out += d;
        }
      }
    }
    out += "\r\n";
  }
  return out;
}

std::optional<double> parse_level_text(std::string_view text, bool allow_integer) {
  text = base::trim_unicode(text);
  if (text.empty() || text.size() > 40) return std::nullopt;
  auto starts_with_ci = [&](std::string_view prefix) {
    return text.size() >= prefix.size() && base::ascii_iequal(text.substr(0, prefix.size()), prefix);
  };
  for (std::string_view prefix : {"R.L.", "RL", "LVL"}) {
    if (starts_with_ci(prefix)) {
      text.remove_prefix(prefix.size());
      break;
    }
  }
  text = base::trim_unicode(text);  // only the start can hold white space now
  if (!text.empty() && (text.back() == 'm' || text.back() == 'M')) {
    text.remove_suffix(1);
    text = base::trim_unicode(text);
    if (text.empty()) return std::nullopt;
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  auto all_digits = [](std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); };
  if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
    if (!all_digits(text.substr(0, dot)) || !all_digits(text.substr(dot + 1))) return std::nullopt;
  } else if (!allow_integer || !all_digits(text)) {
    return std::nullopt;
  }
  double v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || !(v <= 1e9)) return std::nullopt;
  return negative ? -v : v;
}

void number_unnamed_points(std::vector<SurveyPoint>& points) {
  std::unordered_set<std::string> in_use;
  for (const SurveyPoint& p : points)
    if (p.number) in_use.insert(std::string(base::trim_unicode(*p.number)));
  std::uint64_t counter = 1;
  for (SurveyPoint& p : points) {
    if (p.number) continue;
    while (in_use.contains(std::to_string(counter))) ++counter;
    p.number = std::to_string(counter++);
  }
}

}  // namespace quodra::survey
