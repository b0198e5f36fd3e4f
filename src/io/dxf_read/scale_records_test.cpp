// The drawing's annotation scale list read from the SCALE objects of a file, and kept
// through a save and a second read.
#include <gtest/gtest.h>

#include "doc/anno_scales.h"
#include "doc/header_vars.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

std::string dxf(std::initializer_list<std::pair<int, std::string>> pairs) {
  std::string s;
  for (const auto& [c, v] : pairs) s += std::to_string(c) + "\n" + v + "\n";
  return s;
}

std::string scale(const std::string& handle, const std::string& name, const std::string& paper, const std::string& drawing) {
  return dxf({{0, "SCALE"}, {5, handle}, {330, "D"}, {100, "AcDbScale"}, {70, "0"}, {300, name}, {140, paper}, {141, drawing}, {290, "0"}});
}

std::string file_with(const std::string& measurement, const std::string& objects) {
  return dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {9, "$MEASUREMENT"}, {70, measurement},
              {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
              {100, "AcDbDictionary"}, {3, "ACAD_SCALELIST"}, {350, "D"}, {0, "DICTIONARY"}, {5, "D"}, {330, "C"},
              {100, "AcDbDictionary"}}) +
         objects + dxf({{0, "ENDSEC"}, {0, "EOF"}});
}

std::vector<std::string> names(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (const doc::AnnoScale& s : d.scales) out.push_back(s.name);
  return out;
}

TEST(ScaleRecords, FileListReplacesTheDefaultOneRecordByRecord) {
  const std::string objects = scale("E1", " 1:50 ", "1.0", "50.0") + scale("E2", "Zero", "1.0", "0.0") +
                              scale("E3", std::string(256, 'n'), "1.0", "2.0") + scale("E4", "detail", "2.0", "3.0") +
                              scale("E5", "DETAIL", "4.0", "5.0") + scale("E6", "Negative", "-1.0", "5.0") +
                              scale("E7", std::string(255, 'n'), "1.0", "2.0");
  auto d = read_dxf_document(file_with("0", objects));
  ASSERT_TRUE(d) << d.error().message;
  EXPECT_EQ(names(*d), (std::vector<std::string>{"1:50", "detail", std::string(255, 'n')}));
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
  doc::set_header_text(d.header, "CANNOSCALE", "1:25");
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes) << bytes.error();
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->scales, d.scales);
  EXPECT_EQ(doc::current_anno_scale(*back).name, "1:25");
}

}  // namespace
}  // namespace quodra::io
