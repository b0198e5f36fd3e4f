// Array transforms, their copies and their bounded preview.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing.h"
#include "engine/grips/transform_entities.h"
#include "engine/modify/array_transforms.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

TEST(ArrayTransforms, RectangularAndPolar) {
  EXPECT_TRUE(rectangular_array_transforms(1, 1, 5, 7).empty());
  EXPECT_TRUE(rectangular_array_transforms(0, 3, 5, 7).empty());
  auto grid = rectangular_array_transforms(2, 3, 5, 7);
  ASSERT_EQ(grid.size(), 5u);
  EXPECT_EQ(grid.front(), geom::Affine2::translation(5, 0));
  EXPECT_EQ(grid.back(), geom::Affine2::translation(10, 7));

  // Four items over a full turn, rotated and not: the base point lands at 90°, 180°, 270°.
  const geom::Vec2 center{1, 1}, base{3, 1};
  for (bool rotate : {true, false}) {
    auto turns = polar_array_transforms(1, 4, M_PI / 2, rotate, center, base);
    ASSERT_EQ(turns.size(), 3u);
    const geom::Vec2 at = turns[0].apply(base);
    EXPECT_NEAR(at.x, 1, 1e-12);
    EXPECT_NEAR(at.y, 3, 1e-12);
    // Without rotation only the position follows: the x axis stays.
    const geom::Vec2 axis = turns[0].apply_vector({1, 0});
    EXPECT_NEAR(axis.x, rotate ? 0 : 1, 1e-12);
  }
}

TEST(ArrayTransforms, CopiesAndBoundedPreview) {
  Session s = new_session();
  new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  std::vector<doc::Handle> handles;
  for (int i = 0; i < 700; ++i)
    handles.push_back(*doc::add_entity(d, doc::Space::model(), doc::default_common(),
                                       doc::Line{{double(i), 0, 0}, {double(i), 1, 0}}));
  handles.push_back(doc::Handle{0xFFFFF});  // names nothing
  const auto four = rectangular_array_transforms(1, 5, 10, 0);
  std::vector<doc::EntityKind> shown = array_preview_geometry(s, handles, four);
  ASSERT_EQ(shown.size(), 2000u);
  EXPECT_EQ(shown[700].get_if<doc::Line>()->a.x, 20);  // the second item starts again
  EXPECT_TRUE(array_preview_geometry(s, handles, {}).empty());
  EXPECT_EQ(copy_objects_for_each_transform(s, handles, four), 2800u);
  EXPECT_EQ(s.current_document()->drawing->model.count(), 3500u);
}

// When the drawing runs out of handles part way, the failure reaches the caller with
// the drawing's message and the copies made before it stay.
TEST(ArrayTransforms, CopyFailureStopsAndKeepsEarlierCopies) {
  // Three lines in a new drawing with `handles_left` handles still free.
  struct Drawing3 {
    Session s = new_session();
    std::vector<doc::Handle> lines;
    explicit Drawing3(std::uint64_t handles_left) {
      new_drawing_document(s, false);
      doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
      for (int i = 0; i < 3; ++i)
        lines.push_back(*doc::add_entity(d, doc::Space::model(), doc::default_common(),
                                         doc::Line{{0, double(i), 0}, {1, double(i), 0}}));
      d.handle_seed = UINT64_MAX - handles_left;
    }
    std::size_t copies() const { return s.current_document()->drawing->model.count() - 3; }
  };
  const auto five = rectangular_array_transforms(1, 6, 10, 0);

  // Room for two items of two objects: the third item fails, four copies stay.
  Drawing3 items(4);
  auto made = copy_objects_for_each_transform(items.s, {items.lines[0], items.lines[1]}, five);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().text(), doc::kHandlesExhausted);
  EXPECT_EQ(items.copies(), 4u);

  // Within one transform the objects copied before the failure stay as well.
  Drawing3 one(2);
  auto copied = copy_entities_transformed(one.s, one.lines, geom::Affine2::translation(0, 5), true);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().text(), doc::kHandlesExhausted);
  EXPECT_EQ(one.copies(), 2u);

  // No handle left: nothing is made and the failure is the same.
  Drawing3 none(0);
  made = copy_objects_for_each_transform(none.s, none.lines, five);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().text(), doc::kHandlesExhausted);
  EXPECT_EQ(none.copies(), 0u);
}

}  // namespace
}  // namespace quodra::engine
