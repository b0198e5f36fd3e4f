// Field conversions that the object, table-record and header codecs share: colours,
// lineweights, angles and dates between their DWG and DXF forms.
#pragma once

#include <cstdint>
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

/// Lineweight in 1/100 mm (or -1 ByLayer, -2 ByBlock, -3 Default) of a DWG lineweight
/// index, and back (a value between the standard ones takes the next larger one).
std::int16_t lineweight_value(unsigned index);
unsigned lineweight_index(std::int64_t value);

constexpr double kRadToDeg = 57.29577951308232;

/// A date or duration kept as a day number and milliseconds, as DXF's one real.
double julian_real(std::int32_t day, std::int32_t ms);
void split_julian(double value, std::int32_t& day, std::int32_t& ms);

/// Appends x, y (and z) pairs of a point at codes code, code+10 (, code+20).
void push_point(std::vector<dxf::DxfPair>& out, std::int32_t code, const Vec3& p, bool with_z = true);

}  // namespace quodra::dwg::obj
