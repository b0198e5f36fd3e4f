// Field conversions shared by the object, table-record and header codecs.
#include "dwg/codec/objects/object_fields.h"

#include <cmath>

namespace quodra::dwg::obj {

namespace {
constexpr std::int16_t kWeights[] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
}

std::int16_t color_index(const DwgColor& c) {
  if (c.has_rgb || (c.rgb_value >> 24) != 0) {
    switch (c.rgb_value >> 24) {
      case 0xC0: return 256;
      case 0xC1: return 0;
      case 0xC3: return static_cast<std::int16_t>(c.rgb_value & 0xFF);
      case 0xC2: return c.index != 0 ? c.index : 7;
      default: break;
    }
  }
  return c.index;
}

std::int64_t color_rgb(const DwgColor& c) {
  if ((c.rgb_value >> 24) == 0xC2) return c.rgb_value & 0xFFFFFF;
  return -1;
}

DwgColor make_color(std::int64_t index, std::int64_t rgb) {
  DwgColor c;
  c.index = static_cast<std::int16_t>(index < -256 || index > 256 ? 256 : index);
  if (rgb >= 0) {
    c.rgb_value = 0xC2000000u | static_cast<std::uint32_t>(rgb & 0xFFFFFF);
    c.has_rgb = true;
  }
  return c;
}

std::int16_t lineweight_value(unsigned index) {
  if (index < std::size(kWeights)) return kWeights[index];
  if (index == 30) return -2;
  if (index == 31) return -3;
  return -1;
}

unsigned lineweight_index(std::int64_t value) {
  if (value == -1) return 29;
  if (value == -2) return 30;
  if (value < 0) return 31;
  for (unsigned i = 0; i < std::size(kWeights); ++i)
    if (kWeights[i] >= value) return i;
  return 23;
}

double julian_real(std::int32_t day, std::int32_t ms) { return double(day) + double(ms) / 86400000.0; }

void split_julian(double value, std::int32_t& day, std::int32_t& ms) {
  if (!std::isfinite(value) || value < 0 || value > 1e8) {
    day = 0, ms = 0;
    return;
  }
  double d = std::floor(value);
  day = static_cast<std::int32_t>(d);
  ms = static_cast<std::int32_t>(std::llround((value - d) * 86400000.0));
  if (ms >= 86400000) ++day, ms -= 86400000;
}

void push_point(std::vector<dxf::DxfPair>& out, std::int32_t code, const Vec3& p, bool with_z) {
  out.push_back(dxf::DxfPair::real(code, p.x));
  out.push_back(dxf::DxfPair::real(code + 10, p.y));
  if (with_z) out.push_back(dxf::DxfPair::real(code + 20, p.z));
}

}  // namespace quodra::dwg::obj
