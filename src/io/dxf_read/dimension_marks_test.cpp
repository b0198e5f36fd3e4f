// The marks of a dimension that no DXF group holds, saved in the program's extended data
// and read back; other programs see only the graphics block they shape.
#include <gtest/gtest.h>

#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"
#include "io/payloads/dimension_marks.h"

namespace quodra::io {
namespace {

TEST(DimensionMarks, MarksComeBackAfterASaveAndSaveAgainTheSame) {
  doc::Drawing d = sample_new_drawing();
  doc::Dimension marked;
  marked.kind = doc::DimKind{doc::DimKind::Linear{}};
  marked.p13 = {0, 0, 0};
  marked.p14 = {10, 0, 0};
  marked.defpt = {10, 5, 0};
  marked.marks.oblique = 1.0;
  marked.marks.jog_line = doc::Vec3{3, 5, 0};
  marked.marks.breaks = {{{4, 5, 0}, 0.125, true}, {{7, 5, 0}, 2, false}};
  marked.marks.inspect = doc::Inspection{1, "A \"1\"", "100%"};
  doc::Dimension radius;
  radius.kind = doc::DimKind{doc::DimKind::Radius{}};
  radius.p15 = {5, 0, 0};
  radius.marks.jogged = doc::JoggedRadius{{20, 20, 0}, {12.5, 10, 0}};
  doc::Dimension plain = marked;
  plain.marks = {};
  const doc::Handle hm = *doc::add_entity(d, doc::Space::model(), doc::default_common(), marked);
  const doc::Handle hr = *doc::add_entity(d, doc::Space::model(), doc::default_common(), radius);
  const doc::Handle hp = *doc::add_entity(d, doc::Space::model(), doc::default_common(), plain);

  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  auto marks_of = [&](doc::Handle h) { return (*back->model.find(h))->kind.get_if<doc::Dimension>()->marks; };
  doc::DimMarks m = marks_of(hm);
  EXPECT_NEAR(*m.oblique, 1.0, 1e-12);
  m.oblique = marked.marks.oblique;
  EXPECT_EQ(m, marked.marks);
  EXPECT_EQ(marks_of(hr), radius.marks);
  EXPECT_EQ(marks_of(hp), doc::DimMarks{});
  // What was saved saves again to the same bytes.
  auto second = write_dxf(*back, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(second);
  auto third = write_dxf(*read_dxf_document(*second), {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(third);
  EXPECT_TRUE(*third == *second);
}

TEST(DimensionMarks, PayloadsThatDoNotReadChangeNothing) {
  doc::DimMarks marks;
  marks.jog_line = doc::Vec3{1, 2, 0};
  const doc::DimMarks before = marks;
  for (const char* text : {"[1]", R"({"jogLine":[1]})", R"({"breaks":[{"at":[1,2],"size":-1}]})",
                           R"({"jogged":{"center":[1,2]}})", "{"})
    EXPECT_FALSE(read_dimension_marks(text, marks)) << text;
  EXPECT_EQ(marks, before);
}

}  // namespace
}  // namespace quodra::io
