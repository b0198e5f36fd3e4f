// Drawing files by their extension: which reader a file's name and first bytes pick,
// the version a DWG is written in, and the refusals of kinds that can't be written.
#include <gtest/gtest.h>

#include "doc/header_vars.h"
#include "engine/cmd/file/drawing_codec.h"

namespace quodra::engine {
namespace {

doc::Drawing drawing_at(std::optional<std::string> acadver) {
  doc::Drawing d = doc::new_drawing();
  if (acadver) doc::set_header_text(d.header, "ACADVER", *acadver);
  else doc::remove_header_var(d.header, "ACADVER");
  return d;
}

std::string dxf_bytes() { return *write_drawing_file(drawing_at("AC1032"), "a.dxf", {}); }

TEST(DrawingCodec, NamesWithoutAKnownExtensionAreWrittenAndReadAsDxf) {
  const std::string dxf = dxf_bytes();
  ASSERT_NE(dxf.find("SECTION"), std::string::npos);
  for (const char* path : {"PLAN.DXF", "plan.Dxf", "plan", "plan.", "/work/.dxf", "dir.v2/plan"}) {
    auto bytes = write_drawing_file(drawing_at("AC1032"), path, {});
    ASSERT_TRUE(bytes) << path << ": " << bytes.error().message_text();
    EXPECT_EQ(*bytes, dxf) << path;
    auto back = read_drawing_file(*bytes, path);
    EXPECT_TRUE(back) << path << ": " << back.error().message_text();
  }
}

TEST(DrawingCodec, SvgNamesOpenThroughTheSvgImport) {
  for (const char* path : {"a.svg", "A.SVGZ"}) {
    auto d = read_drawing_file("<svg><line x2='1'/></svg>", path);
    ASSERT_TRUE(d) << path << ": " << d.error().message_text();
    EXPECT_EQ(d->model.count(), 1u) << path;
  }
  EXPECT_EQ(read_drawing_file("<svg>", "a.svg").error().message_text().rfind("SVG: ", 0), 0u);
}

TEST(DrawingCodec, ContentDecidesBetweenDwgAndDxfWhateverTheName) {
  const std::string dwg = *write_drawing_file(drawing_at("AC1032"), "a.dwg", {});
  ASSERT_TRUE(dwg.starts_with("AC1032"));
  for (const char* path : {"x.dxf", "x.svg", "x.png"}) EXPECT_TRUE(read_drawing_file(dwg, path)) << path;
  const std::string dxf = dxf_bytes();
  for (const char* path : {"x.dwg", "x.png", "x.pdf"}) EXPECT_TRUE(read_drawing_file(dxf, path)) << path;

  struct Refused {
    std::string bytes, path, message;
  };
  for (const Refused& r : {Refused{"\x89PNG\r\n\x1a\n not a drawing at all", "x.png", "unsupported file type `png`"},
                           Refused{"%PDF", "x.pdf", "unsupported file type `pdf`"},
                           Refused{"junk", "x.DWG", "unsupported file type `dwg`"},
                           Refused{"junk that is no DXF", "x.dwt", "unsupported file type `dwt`"},
                           Refused{"0\nSECTION\n", "noext.", "unsupported file type ``"}}) {
    auto d = read_drawing_file(r.bytes, r.path);
    ASSERT_FALSE(d) << r.path;
    if (r.path == "noext.") {
      // A name ending in "." is DXF, so the reader's own message stands.
      EXPECT_FALSE(d.error().unsupported) << d.error().message_text();
    } else {
      EXPECT_EQ(d.error().message_text(), r.message);
    }
  }
}

TEST(DrawingCodec, DwgVersionOnSave) {
  struct Case {
    std::optional<std::string> acadver;
    std::uint8_t version;
    const char* written;
  };
  for (const Case& c : {Case{"AC1015", 255, "AC1018"}, Case{"AC1015", 0, "AC1015"}, Case{"AC1024", 255, "AC1024"},
                        Case{std::nullopt, 255, "AC1032"}, Case{"AC1040", 255, "AC1032"}, Case{"AC1032", 2, "AC1021"}}) {
    auto bytes = write_drawing_file(drawing_at(c.acadver), "x.dwg", DrawingWriteOptions{0, c.version});
    ASSERT_TRUE(bytes) << bytes.error().message_text();
    EXPECT_EQ(bytes->substr(0, 6), c.written) << c.acadver.value_or("none") << " at " << int(c.version);
  }
  // A template is a DWG: in the drawing's own version unless one was chosen, and then in
  // that one, which is the version SAVEAS reports and gives the document.
  auto own = write_drawing_file(drawing_at("AC1024"), "x.dwt", DrawingWriteOptions{0, 255});
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->starts_with("AC1024"));
  auto chosen = write_drawing_file(drawing_at("AC1024"), "x.dwt", DrawingWriteOptions{0, 0});
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(chosen->starts_with("AC1015"));
}

// DWG keeps no viewport numbers: they come back from each layout's order of viewports,
// in which the sheet's own viewport (id 1) must stay first, whatever its handle. A sheet
// viewport the save makes up for a layout is the program's and is left out on reading.
TEST(DrawingCodec, LayoutViewportsKeepTheirIdsThroughDwgOfEveryVersion) {
  doc::Drawing d = drawing_at("AC1032");
  d.layouts.clear();
  d.layouts.push_back(doc::new_layout("Layout1", 1));
  d.layouts.push_back(doc::new_layout("Layout2", 2));
  auto viewport = [&](const char* layout, std::uint32_t id, double width) {
    doc::Viewport v;
    v.id = id;
    v.width = width;
    v.height = width / 2;
    v.center = {width / 2, width / 4, 0};
    v.view_height = width;
    (void)doc::add_entity(d, doc::Space::paper(layout), doc::default_common(), v);
  };
  // Layout1's sheet viewport is made by the save; Layout2 holds its own, added last.
  viewport("Layout1", 2, 390);
  viewport("Layout2", 2, 100);
  viewport("Layout2", 1, 420);
  for (std::uint8_t version = 0; version <= 5; ++version) {
    auto bytes = write_drawing_file(d, "x.dwg", DrawingWriteOptions{0, version});
    ASSERT_TRUE(bytes) << bytes.error().message_text();
    auto back = read_drawing_file(*bytes, "x.dwg");
    ASSERT_TRUE(back) << back.error().message_text();
    for (const auto& [layout, floating, own] :
         {std::tuple{"Layout1", 390.0, false}, std::tuple{"Layout2", 100.0, true}}) {
      const doc::DrawingLayout* l = nullptr;
      for (const auto& x : back->layouts)
        if (x.name == layout) l = &x;
      ASSERT_TRUE(l) << layout;
      std::vector<std::pair<std::uint32_t, bool>> ids;  // id, and whether it is the floating one
      l->entities.for_each([&](const doc::Entity& e) {
        if (const auto* v = e.kind.get_if<doc::Viewport>()) ids.emplace_back(v->id, v->width == floating);
      });
      std::vector<std::pair<std::uint32_t, bool>> want{{2, true}};
      if (own) want.insert(want.begin(), {1, false});
      EXPECT_EQ(ids, want) << layout << " at version " << int(version);
    }
  }
}

// A DWG keeps MEASUREMENT outside its header variables; a metric drawing must come back
// metric (its paper, hatch and linetype scales follow it).
TEST(DrawingCodec, MeasurementThroughDwgOfEveryVersion) {
  for (const bool metric : {true, false}) {
    doc::Drawing d = metric ? doc::new_metric_drawing() : drawing_at("AC1032");
    for (std::uint8_t version = 0; version <= 5; ++version) {
      auto bytes = write_drawing_file(d, "x.dwg", DrawingWriteOptions{0, version});
      ASSERT_TRUE(bytes) << bytes.error().message_text();
      auto back = read_drawing_file(*bytes, "x.dwg");
      ASSERT_TRUE(back) << back.error().message_text();
      const doc::HeaderValue* m = doc::header_var(back->header, "MEASUREMENT");
      ASSERT_TRUE(m) << "version " << int(version);
      EXPECT_EQ(doc::header_value_as_int(*m), metric ? 1 : 0) << "version " << int(version);
    }
  }
}

TEST(DrawingCodec, RefusalsOfSaveAndExport) {
  const doc::Drawing d = drawing_at("AC1032");
  for (const char* ext : {"dwg", "dwt", "svg"}) {
    auto bytes = write_drawing_file(d, std::string("x.") + ext, DrawingWriteOptions{1, 255});
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().message_text(), std::string("binary output is for DXF files, not `") + ext + "`");
  }
  EXPECT_EQ(write_drawing_file(d, "x.svgz", {}).error().message_text(), "unsupported file type `svgz`");
  EXPECT_EQ(export_drawing_by_kind(d, "x.SVGZ", std::nullopt).error().message_text(), "unsupported file type `svgz`");
  EXPECT_EQ(export_drawing_by_kind(d, "x.txt", std::nullopt).error().message_text(), "unsupported file type `txt`");
  EXPECT_FALSE(export_drawing_by_kind(d, "x.pdf", ExportRect{0, 0, 0, 0}));
  auto binary = write_drawing_file(d, "x.dxf", DrawingWriteOptions{1, 255});
  ASSERT_TRUE(binary);
  EXPECT_TRUE(binary->starts_with("AutoCAD Binary DXF"));
}

TEST(DrawingCodec, ExportsByKind) {
  const doc::Drawing d = drawing_at("AC1032");
  auto png = export_drawing_by_kind(d, "x.png", std::nullopt);
  ASSERT_TRUE(png) << png.error().message_text();
  ASSERT_GE(png->size(), 24u);
  auto be32 = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t((*png)[at])) << 24 | std::uint32_t(std::uint8_t((*png)[at + 1])) << 16 |
           std::uint32_t(std::uint8_t((*png)[at + 2])) << 8 | std::uint32_t(std::uint8_t((*png)[at + 3]));
  };
  EXPECT_EQ(be32(16), 2400u);
  EXPECT_EQ(be32(20), 1600u);
  EXPECT_TRUE(export_drawing_by_kind(d, "x.pdf", std::nullopt)->starts_with("%PDF"));
  EXPECT_NE(export_drawing_by_kind(d, "x.svg", std::nullopt)->find("<svg"), std::string::npos);
  // A second save of what was saved gives the same bytes.
  EXPECT_EQ(*export_drawing_by_kind(d, "x.dxf", std::nullopt), *export_drawing_by_kind(d, "y.dxf", std::nullopt));
}

}  // namespace
}  // namespace quodra::engine
