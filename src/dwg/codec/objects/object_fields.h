// Field conversions that the object, table-record and header codecs share: colours,
// lineweights, angles and dates between their DWG and DXF forms.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/codec/bit_stream.h"
#include "dxf/pair.h"

namespace quodra::dwg::obj {

/// The ACI number of a CMC colour (0 ByBlock, 256 ByLayer), whether stored as an index
/// or, from 2004 on, as a colour method.
std::int16_t color_index(const DwgColor& c);
/// The 0xRRGGBB of a true colour; none (-1) when the colour is not one.
std::int64_t color_rgb(const DwgColor& c);
/// A CMC colour from an ACI number and an optional 0xRRGGBB (-1 for none).
DwgColor make_color(std::int64_t index, std::int64_t rgb = -1);
/// The 430 text of a colour-book colour ("BOOK$NAME", the name alone without a book); ""
/// for a colour without a name.
std::string color_name_text(const DwgColor& c);
/// Sets a colour's name and book from such a text (2004 and later keep them).
void set_color_name(DwgColor& c, std::string_view text);

/// Lineweight in 1/100 mm (or -1 ByLayer, -2 ByBlock, -3 Default) of a DWG lineweight
/// index, and back (a value between the standard ones takes the next larger one).
std::int16_t lineweight_value(unsigned index);
unsigned lineweight_index(std::int64_t value);

constexpr double kRadToDeg = 57.29577951308232;

/// Degrees of an angle in radians, rounded to 1e-12 so that the degrees a file gave
/// come back as written (30, not 30.000000000000004).
double to_degrees(double radians);

/// A date or duration kept as a day number and milliseconds, as DXF's one real.
double julian_real(std::int32_t day, std::int32_t ms);
void split_julian(double value, std::int32_t& day, std::int32_t& ms);

/// The reference kinds most object fields are written with.
constexpr RefKind HP = RefKind::HardPointer;
constexpr RefKind SP = RefKind::SoftPointer;

/// Appends the pairs of a decoded record in DXF order; non-finite reals (damaged data)
/// become 0 so that every pair can be written.
struct Out {
  std::vector<dxf::DxfPair>& v;
  void marker(std::string_view subclass) { v.push_back(dxf::DxfPair::text(100, subclass)); }
  void text(std::int32_t code, std::string_view s) { v.push_back(dxf::DxfPair::text(code, s)); }
  void integer(std::int32_t code, std::int64_t x) { v.push_back(dxf::DxfPair::integer(code, x)); }
  void real(std::int32_t code, double x);
  void degrees(std::int32_t code, double radians) { real(code, to_degrees(radians)); }
  void point(std::int32_t code, const Vec3& p);
  void point2(std::int32_t code, const Vec3& p);
  void handle(std::int32_t code, std::uint64_t h);
};

/// The pairs of a record being encoded, looked up by code within one subclass (from its
/// marker to the next); a missing marker gives the whole list, so that records from a
/// lenient writer still encode.
class View {
 public:
  explicit View(std::span<const dxf::DxfPair> pairs) : all_(pairs) {}
  std::span<const dxf::DxfPair> all() const { return all_; }
  View sub(std::string_view subclass) const;
  const dxf::DxfPair* find(std::int32_t code) const;
  bool has(std::int32_t code) const { return find(code) != nullptr; }
  double real(std::int32_t code, double fallback = 0.0) const;
  double radians(std::int32_t code, double fallback = 0.0) const { return real(code, fallback * kRadToDeg) / kRadToDeg; }
  std::int64_t integer(std::int32_t code, std::int64_t fallback = 0) const;
  std::string text(std::int32_t code, std::string_view fallback = {}) const;
  std::uint64_t handle(std::int32_t code) const;
  Vec3 point(std::int32_t code, Vec3 fallback = {}) const;

 private:
  std::span<const dxf::DxfPair> all_;
};

/// The text of a text pair, the value's text form otherwise.
std::string pair_string(const dxf::DxfPair& p);

/// Whether `count` items of at least `min_bits` each can still be read.
bool fits(const BitReader& r, std::int64_t count, std::uint64_t min_bits);

/// Appends x, y (and z) pairs of a point at codes code, code+10 (, code+20).
void push_point(std::vector<dxf::DxfPair>& out, std::int32_t code, const Vec3& p, bool with_z = true);

}  // namespace quodra::dwg::obj
