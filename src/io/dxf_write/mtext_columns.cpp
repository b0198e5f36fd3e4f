// The column settings of a multiline text at the end of its record: the column-data
// pairs that readers of every version know, or the embedded-object group of 2018 files.
#include <algorithm>
#include <cmath>

#include "io/dxf_write/entity_writer.h"

namespace quodra::io {

void write_mtext_columns(DxfPairWriter& w, const doc::MText& m, std::uint8_t mode) {
  if (!m.columns) return;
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
    if (!manual) w.real(46, c.height);
    w.integer(75, kind);
    w.integer(76, std::int64_t(count));
    w.integer(78, c.flow_reversed ? 1 : 0);
    w.integer(79, c.auto_height ? 1 : 0);
    w.real(48, m.width);
    w.real(49, c.gutter);
    // The leading count lets a reader tell the heights from a rotation under 50.
    if (mode == 1 && !heights.empty()) w.integer(50, std::int64_t(heights.size()));
    for (double h : heights) w.real(50, h);
    return;
  }
  const double n = double(count);
  w.real(46, defined);
  w.text(101, "Embedded Object");
  w.integer(70, 1);
  w.point(10, std::cos(m.rotation), std::sin(m.rotation), 0.0);
  w.point(11, m.insert);
  w.real(40, m.width);
  w.real(41, defined);
  w.real(42, n * m.width + (n - 1) * c.gutter);
  w.real(43, defined);
  w.integer(71, kind);
  w.integer(72, std::int64_t(count));
  w.real(44, m.width);
  w.real(45, c.gutter);
  w.integer(73, c.auto_height ? 1 : 0);
  w.integer(74, c.flow_reversed ? 1 : 0);
  if (manual)
    for (double h : c.heights) w.real(46, h);
}

}  // namespace quodra::io
