// Pair value kinds, the text form of values and the cutting of pair lists.
#include "dxf/pair.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/overloads.h"
#include "dxf/group_code_kinds.h"
#include "base/number_syntax.h"
#include "base/utf8.h"

namespace quodra::dxf {

// The lookup casts the code to unsigned, so -1 becomes 4294967295, past the table's 1072 entries,
// and gives Text.
GroupCodeKind group_code_kind(std::int32_t code) { return detail::inline_group_code_kind(code); }

// Writes no terminating zero; the returned end is the only mark of the length. 0.5 is written as
// "0.5", while 2.0 comes out of to_chars as "2" and gets ".0" added.
char* put_dxf_real(char* p, double x) {
  // to_chars would write "inf" or "nan" here, which are not numbers in DXF text.
  if (!std::isfinite(x)) {
    std::memcpy(p, "0.0", 3);
    return p + 3;
  }
  // Fixed notation of the largest double has 309 digits before the point, that of the
  // smallest 324 after it; ".0" may follow.
  char* end = std::to_chars(p, p + kMaxDxfRealChars - 2, x, std::chars_format::fixed).ptr;
  // The fixed form has a point exactly when the value has a fraction.
  if (x == std::trunc(x)) {
    *end++ = '.';
    *end++ = '0';
  }
  return end;
}

void append_dxf_real(std::string& out, double x) {
  char buf[kMaxDxfRealChars];
  out.append(buf, std::size_t(put_dxf_real(buf, x) - buf));
}

std::string format_dxf_real(double x) {
  std::string out;
  append_dxf_real(out, x);
  return out;
}

// The text follows the type held in the variant, not the group code: a real 2 gives "2.0" even
// under an integer code, and an integer 2 gives "2".
std::string pair_value_to_string(const DxfPair& pair) {
  return std::visit(base::Overloads{
                        [](const DxfString& s) { return s.str(); },
                        [](double x) { return format_dxf_real(x); },
                        [](std::int64_t i) { return std::to_string(i); },
                        [](bool b) { return std::string(b ? "1" : "0"); },
                        [](const DxfRaw& r) { return r.bytes.str(); },
                    },
                    pair.value);
}

std::int64_t pair_value_as_int(const DxfPair& pair) {
  return std::visit(base::Overloads{
                        [](const DxfString& s) -> std::int64_t {
                          const std::string_view t = base::trim_unicode(s);
                          // The integer parse comes first to keep all 64 bits: by way of a double,
                          // 9007199254740993 would turn into 9007199254740992.
                          if (auto i = base::parse_int64(t)) return *i;
                          if (auto x = base::parse_real(t)) return base::real_to_int_saturating(*x);
                          return 0;
                        },
                        [](double x) -> std::int64_t { return std::isfinite(x) ? base::real_to_int_saturating(x) : 0; },
                        [](std::int64_t i) { return i; },
                        [](bool b) -> std::int64_t { return b ? 1 : 0; },
                        [](const DxfRaw&) -> std::int64_t { return 0; },
                    },
                    pair.value);
}

// Integers beyond 2^53 in magnitude may be rounded by the conversion to double. Raw values give
// 0.0 whatever their text.
double pair_value_as_real(const DxfPair& pair) {
  return std::visit(base::Overloads{
                        [](const DxfString& s) {
                          const auto x = base::parse_real(base::trim_unicode(s));
                          return x && std::isfinite(*x) ? *x : 0.0;
                        },
                        [](double x) { return std::isfinite(x) ? x : 0.0; },
                        [](std::int64_t i) { return double(i); },
                        [](bool b) { return b ? 1.0 : 0.0; },
                        [](const DxfRaw&) { return 0.0; },
                    },
                    pair.value);
}

namespace {

// The text form compared without building a string for text values.
bool value_text_is(const DxfPair& pair, std::string_view want) {
  // Text and raw values are compared byte for byte, with no trimming or case folding.
  if (const auto* s = std::get_if<DxfString>(&pair.value)) return s->view() == want;
  if (const auto* r = std::get_if<DxfRaw>(&pair.value)) return r->bytes.view() == want;
  return pair_value_to_string(pair) == want;
}

}  // namespace

// The code-0 pair survives only as the record's name: 0 LINE, 8 A, 0 EOF gives LINE with one pair
// and EOF with none.
std::vector<DxfRecord> split_pairs_into_records(std::span<const DxfPair> pairs) {
  std::vector<DxfRecord> records;
  for (const DxfPair& p : pairs) {
    if (p.code == 0) {
      records.push_back(DxfRecord{pair_value_to_string(p), {}});
    } else if (!records.empty()) {
      records.back().pairs.push_back(p);
    }
  }
  return records;
}

std::vector<DxfRecord> split_pairs_into_sections(std::span<const DxfPair> pairs) {
  std::vector<DxfRecord> sections;
  std::size_t i = 0;
  while (i < pairs.size()) {
    // Only the start of a section is sought here. Once inside one, another SECTION pair is kept as
    // an ordinary pair, since the inner loop stops at ENDSEC alone.
    if (pairs[i].code != 0 || !value_text_is(pairs[i], "SECTION")) {
      ++i;
      continue;
    }
    DxfRecord section;
    if (i + 1 < pairs.size() && pairs[i + 1].code == 2) section.name = pair_value_to_string(pairs[i + 1]);
    // The cap keeps the iterators below in range when SECTION is the last pair; the section is
    // then empty and unnamed.
    const std::size_t begin = std::min(i + 2, pairs.size());
    std::size_t j = begin;
    while (j < pairs.size() && !(pairs[j].code == 0 && value_text_is(pairs[j], "ENDSEC"))) ++j;
    // ENDSEC is left out, and a section that lacks one runs to the end of the list. With SECTION
    // at 0, its name at 1, one pair at 2 and ENDSEC at 3, begin is 2 and j is 3, so one pair is
    // copied.
    section.pairs.assign(pairs.begin() + std::ptrdiff_t(begin), pairs.begin() + std::ptrdiff_t(j));
    sections.push_back(std::move(section));
    // Resumes after ENDSEC. Without one, j is the list's size and i passes it, which ends the
    // loop.
    i = j + 1;
  }
  return sections;
}

}  // namespace quodra::dxf
