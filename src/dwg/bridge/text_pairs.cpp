// Pair-by-pair reading of DXF text.
#include "dwg/bridge/text_pairs.h"

namespace quodra::dwg {

namespace {

// Splits DXF text into pairs of a code line and a value line, one pair per call, as views into the
// caller's text rather than copies. next_text_pair moves the cursor only once a whole pair has
// been read, so a failed call leaves the position where it was. parse_pair_handle does not trim
// its input, so it expects a value that is already trimmed.
bool is_dxf_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::optional<std::int32_t> parse_code(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Checked after every digit, so v cannot overflow however long the line is; the bound is one
    // above INT32_MAX so that -2147483648 still reads.
    if (v > std::int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::string_view trim_dxf_space(std::string_view text) {
  while (!text.empty() && is_dxf_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_dxf_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<TextPair> next_text_pair(TextCursor& cursor) {
  const std::string_view text = cursor.text;
  if (cursor.pos >= text.size()) return std::nullopt;
  const std::size_t code_end = text.find('\n', cursor.pos);
  // An empty value line still counts if its line feed is there: "1\n\n" gives code 1 with an empty
  // value.
  if (code_end == std::string_view::npos || code_end + 1 >= text.size()) return std::nullopt;
  auto code = parse_code(trim_dxf_space(text.substr(cursor.pos, code_end - cursor.pos)));
  if (!code) return std::nullopt;
  const std::size_t value_begin = code_end + 1;
  std::size_t value_end = text.find('\n', value_begin);
  const std::size_t after = value_end == std::string_view::npos ? text.size() : value_end + 1;
  if (value_end == std::string_view::npos) value_end = text.size();
  cursor.pos = after;
  return TextPair{*code, trim_dxf_space(text.substr(value_begin, value_end - value_begin)), after};
}

std::optional<std::uint64_t> parse_pair_handle(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;  // also every byte outside ASCII, so invalid UTF-8 never reads
    // A further digit would push set bits out at the top; leading zeros do no harm.
    if (v >> 60) return std::nullopt;
    v = (v << 4) | std::uint64_t(d);
  }
  if (v == 0) return std::nullopt;
  return v;
}

}  // namespace quodra::dwg
