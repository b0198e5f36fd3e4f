// Group-code pairs, the unit of all DXF data: read from files, built by the document
// writer, or kept inside objects the program does not interpret.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dxf/dxf_string.h"

namespace quodra::dxf {

/// Text kept exactly as read and written back verbatim by the text writer (the reader
/// makes it for binary-chunk codes, as their hexadecimal text).
struct DxfRaw {
  DxfString bytes;
  friend bool operator==(const DxfRaw&, const DxfRaw&) = default;
};

/// The value of a pair: Text (UTF-8, escapes already decoded by the reader), Real, Int,
/// Bool or Raw. The variant says how the value was obtained, the group code what the
/// format expects; they may differ, so consumers read through the accessors below.
using DxfValue = std::variant<DxfString, double, std::int64_t, bool, DxfRaw>;

/// One group-code pair (32 bytes). Order of pairs is significant everywhere.
struct DxfPair {
  std::int32_t code = 0;
  DxfValue value;

  static DxfPair text(std::int32_t code, std::string_view v) { return {code, DxfValue(std::in_place_index<0>, v)}; }
  static DxfPair real(std::int32_t code, double v) { return {code, DxfValue(std::in_place_index<1>, v)}; }
  static DxfPair integer(std::int32_t code, std::int64_t v) { return {code, DxfValue(std::in_place_index<2>, v)}; }
  static DxfPair flag(std::int32_t code, bool v) { return {code, DxfValue(std::in_place_index<3>, v)}; }
  static DxfPair raw(std::int32_t code, std::string_view v) { return {code, DxfValue(std::in_place_index<4>, DxfRaw{DxfString(v)})}; }

  friend bool operator==(const DxfPair&, const DxfPair&) = default;
};

static_assert(sizeof(DxfPair) == 32, "pairs are held by the million: keep them small");

/// A named group of pairs: a record (named by its code-0 pair) or a section.
struct DxfRecord {
  std::string name;
  std::vector<DxfPair> pairs;  ///< the pairs after the opening one, in order
  friend bool operator==(const DxfRecord&, const DxfRecord&) = default;
};

/// The value kind a group code fixes: types values on reading, lays out binary DXF.
enum class GroupCodeKind : std::uint8_t { Text, Real, Int16, Int32, Int64, Bool, Binary };

/// The kind of a group code; codes outside the known ranges (negative ones too) are Text.
GroupCodeKind group_code_kind(std::int32_t code);

/// The DXF text of a real: the shortest positional text that reads back exactly, never
/// with an exponent, always with a point ("1.0", "-0.0"); non-finite values give "0.0".
std::string format_dxf_real(double x);

/// Appends format_dxf_real(x) to out.
void append_dxf_real(std::string& out, double x);

/// The most bytes format_dxf_real gives (the fixed form of the smallest subnormal).
inline constexpr std::size_t kMaxDxfRealChars = 400;

/// Puts format_dxf_real(x) at p, which has room for kMaxDxfRealChars bytes; gives its end.
char* put_dxf_real(char* p, double x);

/// The text form of a pair's value.
std::string pair_value_to_string(const DxfPair& pair);

/// The value as a 64-bit integer; never fails (unparsable text gives 0).
std::int64_t pair_value_as_int(const DxfPair& pair);

/// The value as a finite real; never fails (unparsable or non-finite gives 0.0).
double pair_value_as_real(const DxfPair& pair);

/// Cuts a pair list into one record per code-0 pair; pairs before the first are dropped.
std::vector<DxfRecord> split_pairs_into_records(std::span<const DxfPair> pairs);

/// Cuts a pair list into its SECTION ... ENDSEC groups, each named by the code-2 pair
/// after SECTION; pairs outside sections are dropped.
std::vector<DxfRecord> split_pairs_into_sections(std::span<const DxfPair> pairs);

}  // namespace quodra::dxf
