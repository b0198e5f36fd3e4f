// The marks of a dimension that no DXF group holds, saved in the program's extended data
// and read back; other programs see only the graphics block they shape.
#include <gtest/gtest.h>

#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"
#include "io/payloads/dimension_marks.h"

namespace quodra::io {
namespace {

// Saves four dimensions: one with several marks, a jogged radius, one without marks and one with
// too many breaks. The last two show that marks do not appear from nowhere and that the limit cuts
// the list cleanly.
TEST(DimensionMarks, MarksComeBackAfterASaveAndSaveAgainTheSame) {
  doc::Drawing d = sample_new_drawing();
  doc::Dimension marked;
  marked.kind = doc::DimKind{doc::DimKind::Linear{}};
  marked.p13 = {0, 0, 0};
  marked.p14 = {10, 0, 0};
  marked.defpt = {10, 5, 0};
  marked.marks.oblique = 1.0;
  marked.marks.jog_line = doc::Vec3{3, 5, 2};  // z too comes back
  marked.marks.breaks = {{{4, 5, 0}, 0.125, true}, {{7, 5, 0}, 2, false}};
  // The quotes inside the label check that text with such characters comes back unaltered.
  marked.marks.inspect = doc::Inspection{1, "A \"1\"", "100%"};
  doc::Dimension radius;
  radius.kind = doc::DimKind{doc::DimKind::Radius{}};
  radius.p15 = {5, 0, 0};
  radius.marks.jogged = doc::JoggedRadius{{20, 20, 0}, {12.5, 10, 0}};
  // Apart from its marks this is the same dimension, so a mark found on it after reading could not
  // be explained by its geometry.
  doc::Dimension plain = marked;
  plain.marks = {};
  doc::Dimension many = plain;  // more breaks than the MARKS group holds
  // Each break has its own x, from 0 to 599, so the comparison with the first 512 below also
  // proves their order.
  for (int i = 0; i < 600; ++i) many.marks.breaks.push_back({{double(i), 5, 0}, 0.5, false});
  const doc::Handle hm = *doc::add_entity(d, doc::Space::model(), doc::default_common(), marked);
  const doc::Handle hr = *doc::add_entity(d, doc::Space::model(), doc::default_common(), radius);
  const doc::Handle hp = *doc::add_entity(d, doc::Space::model(), doc::default_common(), plain);
  const doc::Handle hmany = *doc::add_entity(d, doc::Space::model(), doc::default_common(), many);

  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  // Returns a copy, which lets the oblique angle be replaced below without touching the drawing.
  // The handle must exist and belong to a dimension, since neither pointer is tested.
  auto marks_of = [&](doc::Handle h) { return (*back->model.find(h))->kind.get_if<doc::Dimension>()->marks; };
  doc::DimMarks m = marks_of(hm);
  EXPECT_NEAR(*m.oblique, 1.0, 1e-12);
  // The angle has just been compared with a tolerance; putting the exact value back lets the
  // remaining marks be compared for equality in one step.
  m.oblique = marked.marks.oblique;
  EXPECT_EQ(m, marked.marks);
  EXPECT_EQ(marks_of(hr), radius.marks);
  EXPECT_EQ(marks_of(hp), doc::DimMarks{});
  const std::vector<doc::DimBreak> first(many.marks.breaks.begin(), many.marks.breaks.begin() + 512);
  EXPECT_EQ(marks_of(hmany).breaks, first);
  // What was saved saves again to the same bytes.
  auto second = write_dxf(*back, {dxf::DrawingVersion::R2018, false});
  // The second and third saves are compared, both made from drawings that were themselves read
  // from a file. The first save is left out of the comparison.
  ASSERT_TRUE(second);
  auto third = write_dxf(*read_dxf_document(*second), {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(third);
  EXPECT_TRUE(*third == *second);
}

// Marks and associations in the positional groups of the program's extended data: each
// mark by its word and the values in their places, each association as one { } group.
TEST(DimensionMarks, PositionalGroupsAreRead) {
  // Usable and unusable groups are mixed. The break at x 6 has size 0 and is dropped, the later
  // JOGLINE replaces the earlier, and the lower-case "break" at x 8 adds nothing. Point names are
  // looser: " p13 " and "P14" are both accepted.
  const std::string entities =
      dxf({{0, "LINE"}, {5, "2A"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
           {0, "DIMENSION"}, {5, "100"}, {8, "0"}, {2, "*D1"}, {10, "10"}, {20, "5"}, {70, "1"}, {13, "0"},
           {23, "0"}, {14, "10"}, {24, "0"}, {1001, "VANTEL"},
           {1000, "MARKS"}, {1002, "{"},
           {1000, "BREAK"}, {1010, "4"}, {1020, "5"}, {1030, "0"}, {1040, "0.5"},
           {1000, "BREAK"}, {1010, "6"}, {1020, "5"}, {1030, "0"}, {1040, "0"}, {1070, "1"},
           {1000, "JOGLINE"}, {1010, "1"}, {1020, "5"}, {1030, "0"},
           {1000, "JOGLINE"}, {1010, "3"}, {1020, "5"}, {1030, "0"},
           {1000, "INSPECT"}, {1070, "3"}, {1000, "x"}, {1000, "y"},
           {1000, "break"}, {1010, "8"}, {1020, "5"}, {1030, "0"}, {1040, "1"},
           {1002, "}"},
           {1000, "ASSOC"}, {1002, "{"},
           {1002, "{"}, {1000, " p13 "}, {1005, "2A"}, {1070, "0"}, {1002, "}"},
           {1002, "{"}, {1000, "P14"}, {1005, "2A"}, {1070, "1"}, {1002, "}"},
           {1002, "{"}, {1000, "p14"}, {1005, "2A"}, {1070, "5"}, {1002, "}"},
           {1002, "{"}, {1000, "defpt"}, {1005, "2A"}, {1070, "6"}, {1071, "-1"}, {1002, "}"},
           {1002, "{"}, {1000, "p14"}, {1005, "2A"}, {1070, "1"}, {1002, "}"},
           {1002, "}"}});
  const std::string text = "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
  auto d = read_dxf_document(text);
  ASSERT_TRUE(d) << d.error().message;
  // Handles are hexadecimal text in the file, so "100" is 0x100 and not one hundred.
  const doc::SharedEntity* e = d->model.find(doc::Handle{0x100});
  ASSERT_TRUE(e);
  const auto* dim = (*e)->kind.get_if<doc::Dimension>();
  ASSERT_TRUE(dim);
  EXPECT_EQ(dim->marks.breaks, (std::vector<doc::DimBreak>{{{4, 5, 0}, 0.5, false}})) << "a break needs a size";
  EXPECT_EQ(dim->marks.jog_line, std::optional<doc::Vec3>(doc::Vec3{3, 5, 0}));
  EXPECT_FALSE(dim->marks.inspect) << "shape 3 is no inspection frame";
  const doc::Handle line{0x2A};
  // Snap number 0 becomes the line's start and 1 its end. The groups with 5 and with 6 and -1 give
  // no association, and the repeated p14 does not add a second entry.
  EXPECT_EQ(dim->assoc, (std::vector<doc::DimAssoc>{{"p13", line, {doc::DimSnap::Start{}}},
                                                    {"p14", line, {doc::DimSnap::End{}}}}));
}

// The shape of an inspection frame reads by its name and by the code earlier payloads held.
TEST(DimensionMarks, InspectionShapeByNameOrCode) {
  // "Oval" with a capital is read as shape 0, so the case of the name does not matter.
  for (const auto& [text, shape] : {std::pair{R"({"inspect":{"shape":"angular"}})", 1},
                                    std::pair{R"({"inspect":{"shape":"none"}})", 2},
                                    std::pair{R"({"inspect":{"shape":1}})", 1},
                                    std::pair{R"({"inspect":{"shape":"Oval"}})", 0}}) {
    // A fresh object for each payload, so that no shape is left over from the one before.
    doc::DimMarks marks;
    ASSERT_TRUE(read_dimension_marks(text, marks)) << text;
    ASSERT_TRUE(marks.inspect) << text;
    EXPECT_EQ(marks.inspect->shape, shape) << text;
  }
}

TEST(DimensionMarks, PayloadsThatDoNotReadChangeNothing) {
  doc::DimMarks marks;
  // A mark is set beforehand so that a failed read which cleared or half filled it would show. The
  // second payload aims at this same field with too few coordinates.
  marks.jog_line = doc::Vec3{1, 2, 0};
  const doc::DimMarks before = marks;
  for (const char* text : {"[1]", R"({"jogLine":[1]})", R"({"breaks":[{"at":[1,2],"size":-1}]})",
                           R"({"jogged":{"center":[1,2]}})", "{"})
    EXPECT_FALSE(read_dimension_marks(text, marks)) << text;
  // Compared once after all the payloads, which were read into the same object, so a change made
  // by any of them would be seen here.
  EXPECT_EQ(marks, before);
}

}  // namespace
}  // namespace quodra::io
