// Tests of the z given to plan points from the object under the point.
#include "engine/inquiry/point_elevation.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

TEST(PointElevation, TheObjectUnderThePointElseElevation) {
  Session s = new_session();
  EXPECT_EQ(elevation_at_point(s, 0, 0), 0.0);  // no drawing
  new_drawing_document(s, false);
  DocumentSlot& slot = *s.current_document();
  doc::Drawing& d = doc::drawing_make_mut(slot.drawing);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Circle{{0, 0, 7}, 5});
  s.canvas_height = 100;
  store_layout_view(slot, {0, 0}, 100);  // one pixel is one unit: the aperture is a few units
  EXPECT_EQ(elevation_at_point(s, 5.5, 0), 7.0);
  EXPECT_EQ(elevation_at_point(s, 40, 40), 0.0);
  struct Case {
    doc::HeaderValue value;
    double z;
  } cases[] = {{std::string("12.5"), 12.5}, {std::string("high"), 0.0}, {3.0, 3.0}, {std::int64_t{2}, 2.0},
               {doc::Vec3{1, 2, 3}, 0.0}};
  for (const Case& c : cases) {
    doc::set_header_var(doc::drawing_make_mut(slot.drawing).header, "ELEVATION", c.value);
    EXPECT_EQ(elevation_at_point(s, 40, 40), c.z);
  }
  // Zoomed in, the same pick no longer reaches the circle.
  doc::set_header_var(doc::drawing_make_mut(slot.drawing).header, "ELEVATION", 3.0);
  store_layout_view(slot, {5.5, 0}, 1);
  EXPECT_EQ(elevation_at_point(s, 5.5, 0), 3.0);
}

}  // namespace
}  // namespace quodra::engine
