// For the output tests: a metric drawing with one line from (0, 0) to (100, 50) in
// model space.
#pragma once

#include "doc/drawing.h"

namespace quodra::io {

inline doc::Drawing one_line_drawing() {
  doc::Drawing d = doc::new_metric_drawing();
  (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Line{{0, 0, 0}, {100, 50, 0}});
  return d;
}

}  // namespace quodra::io
