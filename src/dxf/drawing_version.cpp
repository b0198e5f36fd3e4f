// Drawing version names: $ACADVER codes and release years.
#include "dxf/drawing_version.h"

#include <array>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::dxf {

namespace {

// Turns codes and years into a shared index, and back, through two parallel tables whose positions
// are the DrawingVersion values, so both must keep that order and length. Header values go through
// a lenient parser that falls back to number ranges, typed or stored text through a strict one
// that accepts only table entries.
constexpr std::array<std::string_view, 6> kAcadVer = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
constexpr std::array<std::string_view, 6> kYears = {"2000", "2004", "2007", "2010", "2013", "2018"};

std::uint8_t exact_acadver_index(std::string_view v) {
  for (std::size_t i = 0; i < kAcadVer.size(); ++i)
    if (base::ascii_iequal(v, kAcadVer[i])) return std::uint8_t(i);
  return kUnknownVersion;
}

}  // namespace

std::uint8_t version_index_from_acadver(std::string_view value) {
  const std::string_view v = base::trim_unicode(value);
  // An exact match settles the known codes; other numbers go to the ranges below, so "AC1019"
  // gives 1.
  if (v.size() == 6) {
    const std::uint8_t exact = exact_acadver_index(v);
    if (exact != kUnknownVersion) return exact;
  }
  if (v.size() < 3 || !base::ascii_iequal(v.substr(0, 2), "ac")) return kUnknownVersion;
  std::uint64_t n = 0;
  for (const char ch : v.substr(2)) {
    if (ch < '0' || ch > '9') return kUnknownVersion;
    n = n * 10 + std::uint64_t(ch - '0');
    // Checked after each digit, so n cannot wrap however long the value is.
    if (n > 0xFFFFFFFFull) return kUnknownVersion;
  }
  if (n < 1018) return 0;
  if (n <= 1020) return 1;
  if (n <= 1023) return 2;
  if (n <= 1026) return 3;
  if (n <= 1031) return 4;
  return 5;
}

std::uint8_t version_index_from_text(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  if (t.empty()) return kUnknownVersion;
  // Six characters can only be a code here, without the ranges: "AC1019" is unknown.
  if (t.size() == 6) return exact_acadver_index(t);
  if (t.front() == 'R' || t.front() == 'r') t.remove_prefix(1);
  if (t.size() != 4) return kUnknownVersion;
  for (std::size_t i = 0; i < kYears.size(); ++i)
    if (t == kYears[i]) return std::uint8_t(i);
  return kUnknownVersion;
}

void drawing_version_year(DrawingVersion version, std::string& out) {
  // Appends to out; at() throws for an index past the table, such as kUnknownVersion.
  out += kYears.at(std::size_t(version));
}

std::string version_year_of(std::string_view text) {
  const std::uint8_t index = version_index_from_text(text);
  std::string year;
  if (index != kUnknownVersion) drawing_version_year(DrawingVersion(index), year);
  return year;
}

std::string_view drawing_version_acadver(DrawingVersion version) { return kAcadVer.at(std::size_t(version)); }

}  // namespace quodra::dxf
