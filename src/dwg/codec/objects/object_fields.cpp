// Field conversions shared by the object, table-record and header codecs.
#include "dwg/codec/objects/object_fields.h"

#include <cmath>

#include "base/aci_palette.h"
#include "base/ascii.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/pair_text.h"

namespace quodra::dwg::obj {

namespace {
// Each conversion has its way back: color_index, color_rgb and color_name_text take a DwgColor
// apart, make_color and set_color_name fill one, and the lineweight and date functions also work
// in both directions. Decoders append pairs through Out, and encoders look pairs up through View.
// The table below must stay ascending, because lineweight_index takes the first entry that is not
// below the wanted value. Its positions are the stored indices 0 to 23, so inserting or moving an
// entry would change the lineweights that are read and written.
constexpr std::int16_t kWeights[] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
}

std::int16_t color_index(const DwgColor& c) {
  // The top byte of rgb_value picks the method. A colour with has_rgb set but no known method
  // falls through to its plain index.
  if (c.has_rgb || (c.rgb_value >> 24) != 0) {
    switch (c.rgb_value >> 24) {
      case 0xC0: return 256;
      case 0xC1: return 0;
      case 0xC3: return static_cast<std::int16_t>(c.rgb_value & 0xFF);
      // A true colour files of 2004 on give no index for: the nearest entry stands in,
      // as DXF files give it.
      case 0xC2:
        // A stored index wins over the search: 0xC2FF0000 with index 0 gives 1, the entry for pure
        // red, but with index 7 it stays 7.
        return c.index != 0 ? c.index
                            : std::int16_t(base::nearest_aci(std::uint8_t(c.rgb_value >> 16), std::uint8_t(c.rgb_value >> 8),
                                                             std::uint8_t(c.rgb_value)));
      default: break;
    }
  }
  return c.index;
}

std::int64_t color_rgb(const DwgColor& c) {
  if ((c.rgb_value >> 24) == 0xC2) return c.rgb_value & 0xFFFFFF;
  return -1;
}

std::string color_name_text(const DwgColor& c) {
  if (c.name.empty()) return {};
  return c.book_name.empty() ? c.name : c.book_name + "$" + c.name;
}

void set_color_name(DwgColor& c, std::string_view text) {
  const auto at = text.find('$');
  c.book_name = at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
  c.name = std::string(at == std::string_view::npos ? text : text.substr(at + 1));
}

DwgColor make_color(std::int64_t index, std::int64_t rgb) {
  DwgColor c;
  // An index outside -256 to 256 becomes 256, ByLayer, before the cast could wrap it.
  c.index = static_cast<std::int16_t>(index < -256 || index > 256 ? 256 : index);
  if (rgb >= 0) {
    c.rgb_value = 0xC2000000u | static_cast<std::uint32_t>(rgb & 0xFFFFFF);
    c.has_rgb = true;
  }
  return c;
}

std::int16_t lineweight_value(unsigned index) {
  // Indices 24 to 29 and those above 31 have no entry and give -1.
  if (index < std::size(kWeights)) return kWeights[index];
  if (index == 30) return -2;
  if (index == 31) return -3;
  return -1;
}

unsigned lineweight_index(std::int64_t value) {
  if (value == -1) return 29;
  if (value == -2) return 30;
  if (value < 0) return 31;
  // For example 26 gives index 8, whose weight is 30; a value above 211 finds no entry and gets
  // 23, the last.
  for (unsigned i = 0; i < std::size(kWeights); ++i)
    if (kWeights[i] >= value) return i;
  return 23;
}

double to_degrees(double radians) {
  double d = radians * kRadToDeg;
  // Beyond 1e6 the product with 1e12 passes 1e18, where a double has no fraction left to round.
  if (!std::isfinite(d) || std::fabs(d) > 1e6) return d;
  return std::round(d * 1e12) / 1e12;
}

double julian_real(std::int32_t day, std::int32_t ms) { return double(day) + double(ms) / 86400000.0; }

void split_julian(double value, std::int32_t& day, std::int32_t& ms) {
  // The upper bound keeps the day within 32 bits, so the cast below is defined.
  if (!std::isfinite(value) || value < 0 || value > 1e8) {
    day = 0, ms = 0;
    return;
  }
  double d = std::floor(value);
  day = static_cast<std::int32_t>(d);
  ms = static_cast<std::int32_t>(std::llround((value - d) * 86400000.0));
  // Rounding can reach a full day: 2.9999999999 gives day 2 and 86400000 ms, which becomes day 3
  // and 0 ms.
  if (ms >= 86400000) ++day, ms -= 86400000;
}

void push_point(std::vector<dxf::DxfPair>& out, std::int32_t code, const Vec3& p, bool with_z) {
  out.push_back(dxf::DxfPair::real(code, p.x));
  out.push_back(dxf::DxfPair::real(code + 10, p.y));
  if (with_z) out.push_back(dxf::DxfPair::real(code + 20, p.z));
}

void Out::real(std::int32_t code, double x) { v.push_back(dxf::DxfPair::real(code, std::isfinite(x) ? x : 0.0)); }

void Out::point(std::int32_t code, const Vec3& p) {
  real(code, p.x);
  real(code + 10, p.y);
  real(code + 20, p.z);
}

void Out::point2(std::int32_t code, const Vec3& p) {
  real(code, p.x);
  real(code + 10, p.y);
}

void Out::handle(std::int32_t code, std::uint64_t h) { v.push_back(handle_pair(code, h)); }

std::string pair_string(const dxf::DxfPair& p) {
  if (std::holds_alternative<dxf::DxfString>(p.value) || std::holds_alternative<dxf::DxfRaw>(p.value))
    return std::string(pair_text_view(p));
  return dxf::pair_value_to_string(p);
}

// The result leaves out the marker itself and still refers to the caller's pairs, which must
// outlive it. If a marker occurs twice, the first one counts.
View View::sub(std::string_view subclass) const {
  for (std::size_t i = 0; i < all_.size(); ++i) {
    if (all_[i].code != 100 || !base::ascii_iequal(pair_text_view(all_[i]), subclass)) continue;
    std::size_t end = i + 1;
    while (end < all_.size() && all_[end].code != 100) ++end;
    return View(all_.subspan(i + 1, end - i - 1));
  }
  return *this;
}

const dxf::DxfPair* View::find(std::int32_t code) const {
  for (const auto& p : all_)
    if (p.code == code) return &p;
  return nullptr;
}

double View::real(std::int32_t code, double fallback) const {
  const auto* p = find(code);
  return p ? dxf::pair_value_as_real(*p) : fallback;
}

std::int64_t View::integer(std::int32_t code, std::int64_t fallback) const {
  const auto* p = find(code);
  return p ? dxf::pair_value_as_int(*p) : fallback;
}

std::string View::text(std::int32_t code, std::string_view fallback) const {
  const auto* p = find(code);
  return p ? pair_string(*p) : std::string(fallback);
}

std::uint64_t View::handle(std::int32_t code) const {
  const auto* p = find(code);
  return p ? pair_handle(*p) : 0;
}

// Each coordinate falls back on its own, so a point with only x and y keeps the fallback's z.
Vec3 View::point(std::int32_t code, Vec3 fallback) const {
  return {real(code, fallback.x), real(code + 10, fallback.y), real(code + 20, fallback.z)};
}

bool fits(const BitReader& r, std::int64_t count, std::uint64_t min_bits) {
  // Dividing what remains avoids the overflow that count * min_bits could have: 0x7FFFFFFF items
  // of 8 bits against 64 remaining bits compares with 8 and fails.
  return count >= 0 && std::uint64_t(count) <= r.remaining() / (min_bits ? min_bits : 1);
}

}  // namespace quodra::dwg::obj
