// The DWG open's warnings about records that were read as nothing Quodra keeps.
#include "dwg/bridge/read_report_messages.h"

#include <algorithm>
#include <array>
#include <charconv>

#include <fmt/format.h>

#include "base/utf8.h"

namespace quodra::dwg {

namespace {

// Counts records by type name and words the counts as one-sentence warnings. Types from a read
// report's notices pass through dwg_type_name first, so a numeric code and the name it stands for
// fall into one entry, while a document's objects are counted under their type as it is.
// report_without_kept gives a reduced report that the other functions take like the original. The
// functions share no state, and sums stop at the largest value instead of wrapping.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The views point at string literals, so they stay valid after the return. An empty view means the
// code has no name here, and dwg_type_name then shows the number. Codes that share a name also
// share a count: 15, 16, 29 and 30 all end up as POLYLINE.
std::string_view code_name(int code) {
  if (code >= 10 && code <= 14) return "VERTEX";
  if (code >= 20 && code <= 26) return "DIMENSION";
  switch (code) {
    case 1: return "TEXT";
    case 2: return "ATTRIB";
    case 3: return "ATTDEF";
    case 4: return "BLOCK";
    case 5: return "ENDBLK";
    case 6: return "SEQEND";
    case 7: return "INSERT";
    case 8: return "MINSERT";
    case 15: case 16: case 29: case 30: return "POLYLINE";
    case 17: return "ARC";
    case 18: return "CIRCLE";
    case 19: return "LINE";
    case 27: return "POINT";
    case 28: return "3DFACE";
    case 31: return "SOLID";
    case 32: return "TRACE";
    case 33: return "SHAPE";
    case 34: return "VIEWPORT";
    case 35: return "ELLIPSE";
    case 36: return "SPLINE";
    case 37: return "REGION";
    case 38: return "3DSOLID";
    case 39: return "BODY";
    case 40: return "RAY";
    case 41: return "XLINE";
    case 42: return "DICTIONARY";
    case 43: return "OLEFRAME";
    case 44: return "MTEXT";
    case 45: return "LEADER";
    case 46: return "TOLERANCE";
    case 47: return "MLINE";
    case 48: return "BLOCK_CONTROL";
    case 49: return "BLOCK_RECORD";
    case 50: return "LAYER_CONTROL";
    case 51: return "LAYER";
    case 52: return "STYLE_CONTROL";
    case 53: return "STYLE";
    case 56: return "LTYPE_CONTROL";
    case 57: return "LTYPE";
    case 60: return "VIEW_CONTROL";
    case 61: return "VIEW";
    case 62: return "UCS_CONTROL";
    case 63: return "UCS";
    case 64: return "VPORT_CONTROL";
    case 65: return "VPORT";
    case 66: return "APPID_CONTROL";
    case 67: return "APPID";
    case 68: return "DIMSTYLE_CONTROL";
    case 69: return "DIMSTYLE";
    case 70: return "VX_CONTROL";
    case 71: return "VX_TABLE_RECORD";
    case 72: return "GROUP";
    case 73: return "MLINESTYLE";
    case 74: return "OLE2FRAME";
    case 77: return "LWPOLYLINE";
    case 78: return "HATCH";
    case 79: return "XRECORD";
    case 80: return "ACDBPLACEHOLDER";
    case 82: return "LAYOUT";
    default: return {};
  }
}

/// A whole decimal within −32768..32767 with an optional sign; none otherwise.
std::optional<int> parse_type_code(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Tested after the sign is taken off, so a lone "+" is refused as well as an empty text.
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stopping here keeps a long run of digits from overflowing: the value is at most 32768 before
    // the next step, so it never passes 327689. 32768 itself must get through because -32768 is
    // allowed; the range check below refuses it without the minus.
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return value;
}

// Only the shown name is cut. The map keys stay whole, so two long names with the same first 60
// characters still make two items.
std::string item(std::string_view name, std::uint64_t count) {
  return fmt::format("{} \u00d7 {}", base::first_chars(name, 60), count);
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += ", ";
    out += p;
  }
  return out;
}

}  // namespace

std::string dwg_type_name(std::optional<std::string_view> type_text) {
  if (!type_text) return "unknown";
  if (auto code = parse_type_code(*type_text)) {
    std::string_view name = code_name(*code);
    if (!name.empty()) return std::string(name);
    // Prints the parsed number and not the text, so "+9" and "9" both give "type 9" and are
    // counted together.
    return fmt::format("type {}", *code);
  }
  return std::string(*type_text);
}

std::vector<std::string> type_count_items(const TypeCounts& counts, std::size_t limit) {
  std::vector<std::string> out;
  for (const auto& [name, count] : counts) {
    if (out.size() >= limit) break;
    out.push_back(item(name, count));
  }
  return out;
}

namespace {
// Counts notices, not records: the sum can differ from report.left_out, and the callers deal with
// that.
TypeCounts typed_notice_counts(const DwgReadReport& report) {
  TypeCounts counts;
  for (const auto& notice : report.notices) {
    // A notice without a type may be about the file as a whole, so it is not counted as a record
    // of unknown type.
    if (!notice.object_type) continue;
    auto& c = counts[dwg_type_name(std::string_view(*notice.object_type))];
    c = saturating_add(c, 1);
  }
  return counts;
}
}  // namespace

TypeCounts left_out_record_types(const DwgReadReport& report) {
  // With nothing left out the result is empty, even if some notices name a type.
  TypeCounts counts = report.left_out ? typed_notice_counts(report) : TypeCounts{};
  std::uint64_t typed = 0;
  for (const auto& [name, c] : counts) typed = saturating_add(typed, c);
  // This test also keeps the unsigned subtraction below from wrapping. With 15 left out and 12
  // typed notices, "unknown" gets 3.
  if (typed < report.left_out) {
    auto& c = counts["unknown"];
    // Added rather than assigned, since a notice whose type text is itself "unknown" has already
    // been counted under that key.
    c = saturating_add(c, report.left_out - typed);
  }
  return counts;
}

// The keys of `kept` must be in the form dwg_type_name gives: a notice of type "38" is matched by
// "3DSOLID", not by "38".
DwgReadReport report_without_kept(const DwgReadReport& report, const TypeCounts& kept) {
  DwgReadReport out;
  out.objects_read = report.objects_read;
  // The number of records listed stays as it was, so the message still says "of T" for the whole
  // file.
  out.listed = report.listed;
  out.left_out = report.left_out;
  // A copy that is counted down, one for each notice dropped. The first notices of a type go, and
  // those beyond its count stay in their order.
  TypeCounts left = kept;
  for (const auto& notice : report.notices) {
    if (notice.object_type) {
      auto it = left.find(dwg_type_name(std::string_view(*notice.object_type)));
      // The last condition keeps the unsigned count from wrapping below zero when `kept` holds
      // more than the report left out.
      if (it != left.end() && it->second > 0 && out.left_out > 0) {
        --it->second;
        --out.left_out;
        continue;
      }
    }
    out.notices.push_back(notice);
  }
  return out;
}

std::optional<std::string> unreadable_records_message(const DwgReadReport& report) {
  const std::uint64_t n = report.left_out;
  if (n == 0) return std::nullopt;
  const TypeCounts counts = typed_notice_counts(report);
  // Copied out of the map because a map can't be ordered by its counts.
  std::vector<std::pair<std::string, std::uint64_t>> ranked(counts.begin(), counts.end());
  // Highest count first; the map already holds equal counts in byte order of the name.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> items;
  for (std::size_t i = 0; i < ranked.size() && i < 6; ++i) items.push_back(item(ranked[i].first, ranked[i].second));
  if (ranked.size() > 6) items.push_back(fmt::format("{} more types", ranked.size() - 6));
  // Without a typed notice the list goes with its brackets, so the sentence never shows an empty
  // pair.
  const std::string items_part = items.empty() ? std::string() : " (" + join(items) + ")";
  const std::string of_part = report.listed != 0 ? fmt::format(" of {}", report.listed) : std::string();
  const bool one = n == 1;
  // The noun follows the total when one is given and the verb follows N, which gives "1 of 250
  // object records couldn't be read and was left out".
  const std::string_view noun = one && of_part.empty() ? "object record" : "object records";
  return fmt::format("DWG: {}{} {} couldn't be read and {} left out{}; saving over the original file would lose {}", n,
                     of_part, noun, one ? "was" : "were", items_part, one ? "it" : "them");
}

std::optional<std::string> unkept_types_message(const DwgDocument& document) {
  TypeCounts counts;
  std::uint64_t total = 0;
  for (const auto& obj : document.objects) {
    // Objects that do have a pair form are passed over, even when they also carry raw bytes.
    if (!obj.undecoded()) continue;
    auto& c = counts[obj.type];
    c = saturating_add(c, 1);
    total = saturating_add(total, 1);
  }
  if (counts.empty()) return std::nullopt;
  // Here the six shown are the first by name, not the most frequent, unlike in the message about
  // unreadable records. `total` still covers the types that are not shown.
  std::vector<std::string> items = type_count_items(counts, 6);
  if (counts.size() >= 7) items.push_back(fmt::format("{} more types", counts.size() - 6));
  return fmt::format(
      "DWG: {} objects of types Quodra doesn't keep were left out ({}); saving over the original file would lose them",
      total, join(items));
}

}  // namespace quodra::dwg
