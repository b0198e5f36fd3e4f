// The drawing's annotation scale list read from the SCALE objects of a file, and kept
// through a save and a second read.
#include <gtest/gtest.h>

#include "doc/anno_scales.h"
#include "doc/header_vars.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

// The ratio is passed as text, paper units in group 140 and drawing units in 141, so a test can
// write values a reader must refuse, such as "0.0". The owner is fixed to D, the scale list
// dictionary that file_with writes.
std::string scale(const std::string& handle, const std::string& name, const std::string& paper, const std::string& drawing) {
  return dxf({{0, "SCALE"}, {5, handle}, {330, "D"}, {100, "AcDbScale"}, {70, "0"}, {300, name}, {140, paper}, {141, drawing}, {290, "0"}});
}

// The given objects land right after dictionary D, which has no entries of its own; the SCALE
// records are tied to it only by their owner handle.
std::string file_with(const std::string& measurement, const std::string& objects) {
  return dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {9, "$MEASUREMENT"}, {70, measurement},
              {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
              {100, "AcDbDictionary"}, {3, "ACAD_SCALELIST"}, {350, "D"}, {0, "DICTIONARY"}, {5, "D"}, {330, "C"},
              {100, "AcDbDictionary"}}) +
         objects + dxf({{0, "ENDSEC"}, {0, "EOF"}});
}

// List order is kept, so comparing the result checks order as well as content.
std::vector<std::string> names(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (const doc::AnnoScale& s : d.scales) out.push_back(s.name);
  return out;
}

TEST(ScaleRecords, FileListReplacesTheDefaultOneRecordByRecord) {
  // Each record tries one rule: E1's name is trimmed, E2 and E6 fall out for a zero and a negative
  // number, E3's name of 256 characters is one too long while E7's 255 still fit, and E5 repeats
  // E4's name in another case.
  const std::string objects = scale("E1", " 1:50 ", "1.0", "50.0") + scale("E2", "Zero", "1.0", "0.0") +
                              scale("E3", std::string(256, 'n'), "1.0", "2.0") + scale("E4", "detail", "2.0", "3.0") +
                              scale("E5", "DETAIL", "4.0", "5.0") + scale("E6", "Negative", "-1.0", "5.0") +
                              scale("E7", std::string(255, 'n'), "1.0", "2.0");
  // With measurement "0" and no SCALE records the list would be the default and imperial one, so
  // three names here show that the file's list replaces it instead of adding to it.
  auto d = read_dxf_document(file_with("0", objects));
  ASSERT_TRUE(d) << d.error().message;
  EXPECT_EQ(names(*d), (std::vector<std::string>{"1:50", "detail", std::string(255, 'n')}));
  // 2 to 3 are E4's numbers; 4 to 5 would mean that the later duplicate E5 had won.
  EXPECT_EQ(d->scales[1], (doc::AnnoScale{"detail", 2, 3}));

  // Without SCALE objects: the metric list for a metric drawing, else what a new drawing has.
  auto metric = read_dxf_document(file_with("1", ""));
  auto imperial = read_dxf_document(file_with("0", ""));
  ASSERT_TRUE(metric && imperial);
  EXPECT_EQ(metric->scales, doc::default_anno_scales());
  EXPECT_EQ(imperial->scales, doc::default_and_imperial_anno_scales());
}

TEST(ScaleRecords, EditedListComesBackFromASavedFile) {
  doc::Drawing d = sample_new_drawing();
  d.scales = {{"1:1", 1, 1}, {"1:25", 1, 25}, {"Detail", 2, 3}};
  // The current scale is stored by name, so it must match an entry of the list. Taking the second
  // entry tells a real lookup from a fallback to the first.
  doc::set_header_text(d.header, "CANNOSCALE", "1:25");
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes) << bytes.error();
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->scales, d.scales);
  EXPECT_EQ(doc::current_anno_scale(*back).name, "1:25");
}

// Objects of another program keep their scales as context data under their extension
// dictionary; the default scale comes first. A chain that does not name the context
// data manager gives nothing.
TEST(ScaleRecords, ObjectsTakeTheScalesTheirContextDataNames) {
  // The extension dictionary's handle is the text's own with a 0 appended, so text 20 needs
  // dictionary 200 and text 21 needs 210 among the objects below.
  auto text = [](const std::string& handle) {
    return dxf({{0, "TEXT"}, {5, handle}, {102, "{ACAD_XDICTIONARY"}, {360, handle + "0"}, {102, "}"},
                {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "2.5"},
                {1, "note"}});
  };
  auto dictionary = [](const std::string& handle, const std::string& owner,
                       std::initializer_list<std::pair<std::string, std::string>> entries) {
    std::string s = dxf({{0, "DICTIONARY"}, {5, handle}, {330, owner}, {100, "AcDbDictionary"}});
    for (const auto& [name, target] : entries) s += dxf({{3, name}, {350, target}});
    return s;
  };
  // Group 340 holds the handle of a SCALE record, and 290 set to "1" marks the object's default
  // scale.
  auto context = [](const std::string& handle, const std::string& owner, const std::string& is_default,
                    const std::string& scale_handle) {
    return dxf({{0, "ACDB_TEXTOBJECTCONTEXTDATA_CLASS"}, {5, handle}, {330, owner}, {100, "AcDbObjectContextData"},
                {70, "4"}, {290, is_default}, {100, "AcDbAnnotScaleObjectContextData"}, {340, scale_handle}});
  };
  // Text 20: 1:1 and the default 1:50. Text 21: its manager entry has another name.
  const std::string objects =
      scale("E1", "1:50", "1.0", "50.0") + scale("E2", "1:1", "1.0", "1.0") +
      dictionary("200", "20", {{"AcDbContextDataManager", "201"}}) +
      dictionary("201", "200", {{"ACDB_ANNOTATIONSCALES", "202"}}) +
      dictionary("202", "201", {{"*A1", "203"}, {"*A2", "204"}}) + context("203", "202", "0", "E2") +
      context("204", "202", "1", "E1") + dictionary("210", "21", {{"SomethingElse", "211"}}) +
      dictionary("211", "210", {{"ACDB_ANNOTATIONSCALES", "212"}}) + dictionary("212", "211", {{"*A1", "213"}}) +
      context("213", "212", "1", "E1");
  // Only the tail of file_with is used, from its OBJECTS section to the end. The offset found in
  // the file without objects fits the one with them, because the two are equal up to that section.
  const std::string file = dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
                                {0, "SECTION"}, {2, "ENTITIES"}}) +
                           text("20") + text("21") + dxf({{0, "ENDSEC"}}) +
                           file_with("0", objects).substr(file_with("0", "").find("0\nSECTION\n2\nOBJECTS"));
  auto d = read_dxf_document(file);
  ASSERT_TRUE(d) << d.error().message;
  const doc::SharedEntity* first = d->model.find(doc::Handle{0x20});
  const doc::SharedEntity* second = d->model.find(doc::Handle{0x21});
  ASSERT_TRUE(first && second);
  // The dictionary names 1:1 first (*A1) and 1:50 second (*A2); the default flag on the second
  // moves it to the front.
  EXPECT_EQ((*first)->common.anno_scales(),
            (std::vector<doc::AnnoScale>{{"1:50", 1, 50}, {"1:1", 1, 1}}));
  // The rest of this chain has the same form and ends at the existing scale E1, so the entry name
  // "SomethingElse" alone leaves the list empty.
  EXPECT_TRUE((*second)->common.anno_scales().empty());
}

}  // namespace
}  // namespace quodra::io
