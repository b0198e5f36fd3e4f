// The column settings of a multiline text at the end of its record: the column-data
// pairs that readers of every version know, or the embedded-object group of 2018 files.
#include <algorithm>
#include <cmath>

#include "io/dxf_write/entity_writer.h"

namespace quodra::io {

std::vector<dxf::DxfPair> mtext_column_pairs(const doc::MText& m, std::uint8_t mode) {
  std::vector<dxf::DxfPair> out;
  if (!m.columns) return out;
  // Reals that are not finite go out as 0.0, as every real of the record does.
  auto real = [&](std::int32_t code, double v) { out.push_back(dxf::DxfPair::real(code, std::isfinite(v) ? v : 0.0)); };
  auto integer = [&](std::int32_t code, std::int64_t v) { out.push_back(dxf::DxfPair::integer(code, v)); };
  auto point = [&](std::int32_t code, double x, double y, double z) {
    real(code, x);
    real(code + 10, y);
    real(code + 20, z);
  };
  const doc::MTextColumns& c = *m.columns;
  const bool manual = c.kind == doc::MTextColumnKind::Dynamic && !c.auto_height;
  const std::int64_t kind = c.kind == doc::MTextColumnKind::Dynamic ? 2 : 1;
  const std::size_t count = manual ? std::max<std::size_t>(c.heights.size(), 1) : std::max<std::size_t>(c.count, 1);
  double defined = c.height;
  if (manual) {
    defined = 0.0;
    for (double h : c.heights)
      if (!std::isnan(h)) defined = std::max(defined, h);
  }
  if (mode != 0) {
    // Column data: the heights of manual columns as stored, else one height per column.
    std::vector<double> heights = manual ? c.heights : std::vector<double>(count, c.height);
    if (!manual) real(46, c.height);
    integer(75, kind);
    integer(76, std::int64_t(count));
    integer(78, c.flow_reversed ? 1 : 0);
    integer(79, c.auto_height ? 1 : 0);
    real(48, m.width);
    real(49, c.gutter);
    // The leading count lets a reader tell the heights from a rotation under 50.
    if (mode == 1 && !heights.empty()) integer(50, std::int64_t(heights.size()));
    for (double h : heights) real(50, h);
    return out;
  }
  const double n = double(count);
  real(46, defined);
  out.push_back(dxf::DxfPair::text(101, "Embedded Object"));
  integer(70, 1);
  point(10, std::cos(m.rotation), std::sin(m.rotation), 0.0);
  point(11, m.insert.x, m.insert.y, m.insert.z);
  real(40, m.width);
  real(41, defined);
  real(42, n * m.width + (n - 1) * c.gutter);
  real(43, defined);
  integer(71, kind);
  integer(72, std::int64_t(count));
  real(44, m.width);
  real(45, c.gutter);
  integer(73, c.auto_height ? 1 : 0);
  integer(74, c.flow_reversed ? 1 : 0);
  if (manual)
    for (double h : c.heights) real(46, h);
  return out;
}

}  // namespace quodra::io
