// Entities, drawings, sessions and checks that several tests of the engine core build
// alike. Only for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "geom/types.h"

namespace quodra::engine::testing {

/// An entity of the kind with the handle, on the layer.
inline doc::Entity make(std::uint64_t h, doc::EntityKind k, std::string layer = "0") {
  doc::Entity e;
  e.handle = doc::Handle{h};
  e.kind = std::move(k);
  e.common.layer = std::move(layer);
  return e;
}

/// A line from (x0, y0) to (x1, y1).
inline doc::EntityKind line(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; }

/// A line from (x0, y0) to (x1, y1) with the handle; everything else as an entity starts.
inline doc::Entity line_entity(std::uint64_t h, double x0, double y0, double x1, double y1) {
  doc::Entity e;
  e.handle = doc::Handle{h};
  e.kind = doc::Line{{x0, y0, 0}, {x1, y1, 0}};
  return e;
}

/// A new drawing with n short lines in model space, 100 units apart along x.
inline doc::Drawing lines(int n) {
  doc::Drawing d = doc::new_drawing();
  for (int i = 0; i < n; ++i)
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(),
                          doc::Line{{i * 100.0, 0, 0}, {i * 100.0 + 10, 10, 0}});
  return d;
}

/// A session whose current document is a new drawing.
inline Session drawing_session() {
  Session s = new_session();
  new_drawing_document(s, false);
  return s;
}

/// Both coordinates agree to 1e-12.
inline void expect_near(geom::Vec2 a, geom::Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
}

}  // namespace quodra::engine::testing
