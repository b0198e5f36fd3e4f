// The short text form of a constraint's sub-element reference.
#include "doc/constraint.h"

#include <charconv>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::doc {

// Together with parse_sub_text this forms a round trip: a vertex or segment is written as a prefix
// and its index, and those same prefixes are read back there.
std::string sub_text(const Sub& s) {
  if (const auto* v = std::get_if<Sub::Vertex>(&s.v)) return "v" + std::to_string(v->index);
  if (const auto* g = std::get_if<Sub::Segment>(&s.v)) return "seg" + std::to_string(g->index);
  // The order must match the first five alternatives of Sub::v. Vertex and Segment have returned
  // by now, so the index is at most 4.
  static constexpr const char* kWords[] = {"whole", "start", "end", "mid", "center"};
  return kWords[s.v.index()];
}

namespace {

// An unsigned 32-bit decimal with an optional leading '+', nothing else.
std::optional<std::uint32_t> parse_index(std::string_view t) {
  // The second trim lets "vertex 7" through, since cutting the prefix leaves " 7".
  t = base::trim_unicode(t);
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty() || t.front() < '0' || t.front() > '9') return std::nullopt;
  std::uint32_t n = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // 4294967296 fails through ec, while "7x" fails because p stops before the end.
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<Sub> parse_sub_text(std::string_view text) {
  const std::string t = base::ascii_to_lower(base::trim_unicode(text));
  // Whole words go first, otherwise "start" would match the prefix "s" and fail on "tart".
  if (t == "whole" || t == "object") return Sub{Sub::Whole{}};
  if (t == "start" || t == "s") return Sub{Sub::Start{}};
  if (t == "end" || t == "e") return Sub{Sub::End{}};
  if (t == "mid" || t == "m" || t == "midpoint") return Sub{Sub::Mid{}};
  if (t == "center" || t == "centre" || t == "c") return Sub{Sub::Center{}};
  // Longest prefix first.
  static constexpr std::pair<std::string_view, bool> kPrefixes[] = {
      {"vertex", true}, {"v", true}, {"segment", false}, {"seg", false}, {"s", false}};
  for (const auto& [prefix, vertex] : kPrefixes) {
    if (!t.starts_with(prefix)) continue;
    const auto n = parse_index(std::string_view(t).substr(prefix.size()));
    if (!n) return std::nullopt;
    return vertex ? Sub{Sub::Vertex{*n}} : Sub{Sub::Segment{*n}};
  }
  return std::nullopt;
}

}  // namespace quodra::doc
