// Tests of the DXF writer: handle plan, section order, header and class rules, text
// escapes, code pages, and round trips through the reader.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <set>

#include "base/ascii.h"
#include "base/byte_sink.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "doc/linetype.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_pair_writer.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/sample_drawings.h"
#include "io/dxf_write/section_writers.h"
#include "io/dxf_write/text_escape.h"
#include "render/entity_extents.h"
#include "render/table_layout.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/mline_geometry.h"
#include "base/ascii.h"
#include "doc/header_vars.h"
#include "dxf/pair_writer.h"
#include "doc/color_names.h"
#include <nlohmann/json.hpp>

namespace quodra::io {
namespace {

using dxf::DxfPair;

std::string text_of(const DxfPair& p) { return dxf::pair_value_to_string(p); }

// The drawing saved as 2018 text and read back.
std::expected<doc::Drawing, std::string> saved_and_read(const doc::Drawing& d) {
  auto bytes = write_dxf(d, DxfWriteOptions{dxf::DrawingVersion::R2018, false});
  if (!bytes) return std::unexpected(bytes.error());
  auto back = read_dxf_document(*bytes);
  if (!back) return std::unexpected(back.error().message);
  return std::move(*back);
}

// The geometry of one kind of the entity with that handle, in any space; null when none.
template <class T>
const T* kind_of(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e && *e ? (*e)->kind.get_if<T>() : nullptr;
}

// The value pair after "9 $NAME", or null.
const DxfPair* header_value(const std::vector<DxfPair>& pairs, std::string_view name) {
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 9 && text_of(pairs[i]) == name) return &pairs[i + 1];
  return nullptr;
}

TEST(DxfPairWriter, CounterStartsAboveTheSeed) {
  struct Case { std::uint64_t seed; const char* first; };
  for (const Case& c : {Case{100, "1100"}, {256, "1100"}, {5000, "2388"}}) {
    DxfPairWriter w(c.seed);
    EXPECT_EQ(w.new_handle(), c.first) << c.seed;
  }
  DxfPairWriter top(~0ull);
  EXPECT_EQ(top.new_handle(), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(top.new_handle(), "FFFFFFFFFFFFFFFF");
}

// Sections in order, every handle once, and the seed just past the highest.
void expect_sound_file(const std::vector<DxfPair>& pairs) {
  std::vector<std::string> sections;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 0 && text_of(pairs[i]) == "SECTION") sections.push_back(text_of(pairs[i + 1]));
  EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
  EXPECT_EQ(text_of(pairs.back()), "EOF");
  std::set<std::uint64_t> handles;
  std::uint64_t highest = 0;
  bool in_header = true;
  std::string record;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const DxfPair& p = pairs[i];
    if (p.code == 0 && text_of(p) == "ENDSEC") in_header = false;
    if (p.code == 0) record = text_of(p);
    // A draw order table's entries give each entity (331) the handle it sorts as (5).
    if (record == "SORTENTSTABLE" && p.code == 5 && i > 0 && pairs[i - 1].code == 331) continue;
    if (in_header || (p.code != 5 && p.code != 105)) continue;
    auto h = doc::parse_hex_handle(text_of(p));
    ASSERT_TRUE(h) << text_of(p);
    EXPECT_TRUE(handles.insert(h->value).second) << "handle used twice: " << text_of(p);
    highest = std::max(highest, h->value);
  }
  const DxfPair* seed = header_value(pairs, "$HANDSEED");
  ASSERT_TRUE(seed);
  EXPECT_EQ(doc::parse_hex_handle(text_of(*seed))->value, highest + 1);
}

TEST(DxfWriter, SectionsInOrderWithUniqueHandlesAndSeedPastThemAll) {
  doc::Drawing d = sample_every_kind_drawing();
  for (std::uint8_t v = 0; v <= 5; ++v) {
    auto pairs = document_to_dxf_pairs(d, v);
    expect_sound_file(pairs);
    EXPECT_EQ(text_of(*header_value(pairs, "$ACADVER")), dxf::drawing_version_acadver(dxf::DrawingVersion(v)));
    // The version, then at once the code page.
    ASSERT_GT(pairs.size(), 6u);
    EXPECT_EQ(pairs[4].code, 9);
    EXPECT_EQ(text_of(pairs[4]), "$DWGCODEPAGE");
  }
}

// A large model space is written by several threads; chunks with kinds that take
// file-only handles (inserts with attributes, 3D polylines, regions) sit among them.
TEST(DxfWriter, LargeModelSpaceWrittenInPiecesKeepsOrderAndHandles) {
  doc::Drawing d = sample_lines_drawing(25'000);
  doc::Drawing kinds = sample_every_kind_drawing();
  for (std::size_t round = 0; round < 3; ++round) {
    kinds.model.for_each([&](const doc::Entity& e) {
      if (!e.kind.is<doc::Viewport>()) (void)doc::add_entity(d, doc::Space::model(), e.common, e.kind);
    });
    for (int i = 0; i < 5'000; ++i)
      (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Circle{{double(i), 1, 0}, 0.5});
  }

  const auto pairs = document_to_dxf_pairs(d, 5);
  expect_sound_file(pairs);
  // The same bytes every time, whatever the threads did.
  DxfWriteOptions o{dxf::DrawingVersion::R2018, false};
  auto first = write_dxf(d, o), second = write_dxf(d, o);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(*first == *second);
  EXPECT_EQ(*first, dxf::dxf_pairs_to_text(pairs, true));
  // Read back, model space holds the entities in their order.
  auto back = read_dxf_document(*first);
  ASSERT_TRUE(back) << back.error().message;
  std::vector<std::uint64_t> want, got;
  d.model.for_each([&](const doc::Entity& e) { want.push_back(e.handle.value); });
  back->model.for_each([&](const doc::Entity& e) {
    if (std::find(want.begin(), want.end(), e.handle.value) != want.end()) got.push_back(e.handle.value);
  });
  EXPECT_GE(got.size(), want.size() - 20);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [&](std::uint64_t a, std::uint64_t b) {
    return std::find(want.begin(), want.end(), a) < std::find(want.begin(), want.end(), b);
  }));
}

// Layers and linetypes that entities name but the tables lack get records, however the
// names change from one entity to the next.
TEST(DxfWriter, NamesEntitiesUseGetRecordsWhereTheTablesLackThem) {
  doc::Drawing d = sample_lines_drawing(0);
  struct Names {
    const char* layer;
    const char* linetype;
  };
  for (const Names n : {Names{"Walls", "ByLayer"}, {"Walls", "Dash 2"}, {"Walls", "ByLayer"}, {"Doors", "ByLayer"},
                        {"Walls", "Center 9"}, {"Walls", "Center 9"}}) {
    doc::Common c = doc::default_common();
    c.layer = n.layer;
    c.linetype = n.linetype;
    (void)doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, 0, 0}, {1, 1, 0}});
  }
  const auto pairs = document_to_dxf_pairs(d, 5);
  auto has_record = [&](std::string_view type, std::string_view name) {
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
      if (pairs[i].code == 0 && text_of(pairs[i]) == type)
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k)
          if (pairs[k].code == 2 && text_of(pairs[k]) == name) return true;
    return false;
  };
  for (const char* layer : {"Walls", "Doors"}) EXPECT_TRUE(has_record("LAYER", layer)) << layer;
  for (const char* linetype : {"Dash 2", "Center 9"}) EXPECT_TRUE(has_record("LTYPE", linetype)) << linetype;
}

// The records the file adds for names the drawing lacks are the file's alone: the drawing
// keeps its tables as they were, and what the save looks up by name finds the added ones as
// the drawing's own (the text of a dimension made into a block keeps a style that only a
// text names, through an override, rather than falling back to Standard).
TEST(DxfWriter, RecordsAddedForNamesTheDrawingLacksStayOutOfIt) {
  doc::Drawing d = sample_new_drawing();
  doc::Text text;
  text.style = "Notes";
  text.value = "n";
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), text);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Insert{.block = "Missing"});
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.defpt = {5, -3, 0};
  dim.p14 = {10, 2, 0};
  dim.style = "Site";
  dim.overrides = doc::DimOverrides{{"DIMTXSTY", base::JsonValue(nlohmann::json("Notes"))}};
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
  const doc::Drawing before = d;

  const auto pairs = document_to_dxf_pairs(d, 5);
  EXPECT_EQ(d.text_styles, before.text_styles);
  EXPECT_EQ(d.dim_styles, before.dim_styles);
  EXPECT_EQ(d.linetypes, before.linetypes);
  EXPECT_EQ(d.blocks, before.blocks);
  EXPECT_EQ(d.mleader_styles, before.mleader_styles);
  EXPECT_EQ(d.table_styles, before.table_styles);
  EXPECT_EQ(d.mline_styles, before.mline_styles);

  auto record_of = [&](std::string_view type, std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
      if (pairs[i].code == 0 && text_of(pairs[i]) == type)
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k)
          if (pairs[k].code == 2 && text_of(pairs[k]) == name) return i;
    return std::nullopt;
  };
  EXPECT_TRUE(record_of("STYLE", "Notes"));
  EXPECT_TRUE(record_of("DIMSTYLE", "Site"));
  EXPECT_TRUE(record_of("BLOCK_RECORD", "Missing"));
  EXPECT_TRUE(record_of("BLOCK", "Missing"));
  // The dimension's block holds its text in the style the override names.
  const std::optional<std::size_t> block = record_of("BLOCK", "*D1");
  ASSERT_TRUE(block);
  std::optional<std::string> style;
  for (std::size_t i = *block + 1; i < pairs.size() && !(pairs[i].code == 0 && text_of(pairs[i]) == "ENDBLK"); ++i)
    if (pairs[i].code == 0 && text_of(pairs[i]) == "MTEXT")
      for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k)
        if (pairs[k].code == 7) style = std::string(text_of(pairs[k]));
  EXPECT_EQ(style, "Notes");
}

// Worker threads write the text of the entities they share straight as bytes: those are
// the bytes of the same pairs formatted one by one, also for kept extended data, values
// that need escapes or run long, and reals at the ends of their range.
TEST(DxfWriter, EntitiesWrittenStraightAsTextAreTheBytesOfTheirPairs) {
  doc::Common with_xdata = doc::default_common();
  with_xdata.set_xdata({{1001, "OTHERAPP"}, {1000, "kept \\U+0041 as it is"}, {1040, "2.5"}, {1070, "-3"}});
  doc::Common coloured = doc::default_common();
  coloured.color = doc::Color::rgb(12, 200, 7);
  coloured.linetype = "DASHED";
  const std::string long_value(300, 'x');
  doc::Drawing d = sample_lines_drawing(0);
  for (int i = 0; i < 25'000; ++i) {
    const double x = i * 0.37;
    switch (i % 5) {
      case 0: (void)doc::add_entity(d, doc::Space::model(), with_xdata, doc::Line{{x, -0.0, 0}, {1e300, 5e-324, -x}}); break;
      case 1: (void)doc::add_entity(d, doc::Space::model(), coloured, doc::Circle{{x, 1e22, 0}, 1e-7}); break;
      default: {
        doc::Text t;
        t.insert = {x, 2, 0};
        t.value = i % 5 == 2 ? "one\nline \\M+12345 \\U+00E9 \u00e9" : i % 5 == 3 ? long_value : "ab";
        (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
      }
    }
  }
  const auto written = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(written);
  EXPECT_TRUE(*written == dxf::dxf_pairs_to_text(document_to_dxf_pairs(d, 5), true));
  std::size_t kept = 0;
  for (std::size_t at = 0; (at = written->find("1001\r\nOTHERAPP\r\n1000\r\n", at)) != std::string::npos; ++at) ++kept;
  EXPECT_EQ(kept, 5'000u);
}

// Bytes streamed slice by slice on several threads, or straight into a file, are those of
// one pass over the file's pairs, in every form; legacy text that is not ASCII is
// settled by a pass over the whole file, also in a saved file.
TEST(DxfWriter, EveryFormStreamedOrSavedIsTheBytesOfOnePass) {
  doc::Drawing d = sample_lines_drawing(25'000);
  doc::Text t;
  t.value = "\u00c3\u00a9";  // in the legacy code page, bytes that would read as UTF-8
  t.height = 2.5;
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
  std::string dir = (std::filesystem::temp_directory_path() / "quodra-dxf-save-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::filesystem::path path = std::filesystem::path(dir) / "saved.dxf";
  struct Case {
    dxf::DrawingVersion version;
    bool binary;
  };
  for (const Case c : {Case{dxf::DrawingVersion::R2018, false}, Case{dxf::DrawingVersion::R2018, true},
                       Case{dxf::DrawingVersion::R2000, false}, Case{dxf::DrawingVersion::R2000, true}}) {
    SCOPED_TRACE(testing::Message() << int(c.version) << (c.binary ? " binary" : " text"));
    const std::uint8_t v = std::uint8_t(c.version);
    const auto pairs = document_to_dxf_pairs(d, v);
    const std::string code_page = dxf_write_code_page(d, v);
    const std::string one_pass =
        c.binary ? dxf::dxf_pairs_to_binary(pairs, v >= 2 ? dxf::DxfCharset(dxf::Utf8{}) : dxf::code_page_by_name(code_page))
        : v >= 2 ? dxf::dxf_pairs_to_text(pairs, true)
                 : dxf::dxf_pairs_to_code_page_text(pairs, code_page);
    const auto written = write_dxf(d, {c.version, c.binary});
    ASSERT_TRUE(written);
    EXPECT_TRUE(*written == one_pass);
    // Through a sink: the same bytes, begun again when the whole file needs the code page.
    struct Sink final : base::ByteSink {
      std::string text;
      int writes = 0, refuse_after = -1;
      bool write(std::string_view b) override {
        if (writes++ == refuse_after) return false;
        text.append(b);
        return true;
      }
      bool restart() override {
        text.clear();
        return true;
      }
    } sink;
    ASSERT_TRUE(write_dxf_to(sink, d, {c.version, c.binary}));
    EXPECT_TRUE(sink.text == one_pass);
    // A sink that refuses is a failure, and nothing more is offered to it.
    Sink full;
    full.refuse_after = 1;
    const auto refused = write_dxf_to(full, d, {c.version, c.binary});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), base::kOutputNotTaken);
    EXPECT_EQ(full.writes, 2);
    ASSERT_TRUE(save_dxf_file(d, path, {c.version, c.binary}));
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(saved == one_pass);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Legacy text is escaped only when every high byte of the whole file would read as
// UTF-8: the texts sit at both ends of a model space written in shares on several
// threads, and a layer name in the tables, written before them, so no part of the file
// alone can settle it.
TEST(DxfWriter, LegacyTextIsEscapedOnlyWhenTheWholeFileWouldReadAsUtf8) {
  const std::string looks_utf8 = "\u00c3\u00a9";  // 1252 bytes C3 A9
  const std::string plain_1252 = "\u00e9\u00b0";  // E9 B0: not UTF-8
  struct Case {
    std::string layer, first, last;
    bool escaped;
  };
  for (const Case& c : {Case{"", looks_utf8, looks_utf8, true}, Case{looks_utf8, looks_utf8, looks_utf8, true},
                        Case{"", plain_1252, looks_utf8, false}, Case{"", looks_utf8, plain_1252, false},
                        Case{plain_1252, "ascii", looks_utf8, false}, Case{plain_1252, plain_1252, "ascii", false}}) {
    SCOPED_TRACE(c.layer + " | " + c.first + " | " + c.last);
    doc::Drawing d = sample_new_drawing();
    if (!c.layer.empty()) {
      doc::Layer named;
      named.name = c.layer;
      d.layers.push_back(named);
    }
    doc::Text t;
    t.height = 2.5;
    t.value = c.first;
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
    for (std::size_t i = 0; i < 25'000; ++i)
      (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{double(i), 0, 0}, {0, 1, 0}});
    t.value = c.last;
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
    const auto written = write_dxf(d, {dxf::DrawingVersion::R2000, false});
    ASSERT_TRUE(written);
    EXPECT_TRUE(*written == dxf::dxf_pairs_to_code_page_text(document_to_dxf_pairs(d, 0), dxf_write_code_page(d, 0)));
    EXPECT_EQ(base::is_ascii(*written), c.escaped);
    EXPECT_EQ(written->find("\\U+00C3") != std::string::npos, c.escaped);
  }
}

TEST(DxfWriter, ClassCountsFrom2004AndNoneIn2000) {
  doc::Drawing d = sample_every_kind_drawing();
  auto count91 = [](const std::vector<DxfPair>& pairs, std::string_view cls) -> std::optional<std::int64_t> {
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
      if (pairs[i].code == 0 && text_of(pairs[i]) == "CLASS" && text_of(pairs[i + 1]) == cls)
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k)
          if (pairs[k].code == 91) return pairs[k].value.index() == 2 ? std::get<std::int64_t>(pairs[k].value) : -1;
    return std::nullopt;
  };
  auto v0 = document_to_dxf_pairs(d, 0);
  EXPECT_FALSE(count91(v0, "SCALE"));
  auto v5 = document_to_dxf_pairs(d, 5);
  EXPECT_EQ(count91(v5, "SCALE"), std::int64_t(d.scales.size()));
  EXPECT_EQ(count91(v5, "ACAD_TABLE"), 1);
  EXPECT_EQ(count91(v5, "MULTILEADER"), 1);
}

// A class the file read lists for a kind of entity that worker threads write into bytes
// (kept because a proxy names it) counts those entities too, in every form.
TEST(DxfWriter, ClassCountsTakeEntitiesWrittenOnWorkerThreads) {
  std::string file = dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
                          {0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}, {1, "CIRCLE"}, {2, "AcDbCircle"},
                          {3, "Other App"}, {90, "0"}, {91, "0"}, {280, "0"}, {281, "1"}, {0, "ENDSEC"},
                          {0, "SECTION"}, {2, "ENTITIES"}, {0, "ACAD_PROXY_ENTITY"}, {5, "2A"}, {100, "AcDbEntity"},
                          {8, "0"}, {100, "AcDbProxyEntity"}, {90, "498"}, {91, "500"}, {95, "27"}, {70, "0"}});
  constexpr int kCircles = 30'000;
  for (int i = 0; i < kCircles; ++i)
    file += dxf({{0, "CIRCLE"}, {8, "0"}, {10, std::to_string(i)}, {20, "0"}, {30, "0"}, {40, "1"}});
  file += dxf({{0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  const auto pairs = document_to_dxf_pairs(*read, 5);
  std::optional<std::int64_t> count;
  for (std::size_t i = 0; i + 1 < pairs.size() && !count; ++i)
    if (pairs[i].code == 0 && text_of(pairs[i]) == "CLASS" && text_of(pairs[i + 1]) == "CIRCLE")
      for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k)
        if (pairs[k].code == 91) count = std::get<std::int64_t>(pairs[k].value);
  EXPECT_EQ(count, kCircles);
  for (bool binary : {false, true}) {
    const auto written = write_dxf(*read, {dxf::DrawingVersion::R2018, binary});
    ASSERT_TRUE(written);
    EXPECT_TRUE(*written == (binary ? dxf::dxf_pairs_to_binary(pairs, dxf::Utf8{}) : dxf::dxf_pairs_to_text(pairs, true)))
        << (binary ? "binary" : "text");
  }
}

TEST(DxfWriter, SheetViewportIsThePaperInTheDrawingsPaperUnits) {
  // A metric drawing lays its sheets out in millimetres even when the page setup does
  // not say so; the sheet's own viewport must span the same paper.
  doc::Drawing d = doc::new_metric_drawing();
  ASSERT_FALSE(d.layouts.empty());
  for (doc::DrawingLayout& l : d.layouts) {
    l.plot_settings.width_mm = 210;
    l.plot_settings.height_mm = 297;
    l.plot_settings.landscape = true;
    l.plot_settings.paper_mm = false;
  }
  for (const std::string& name : {d.layouts[0].name, d.layouts[1].name}) {
    doc::Viewport v;
    v.id = 2;
    (void)doc::add_entity(d, doc::Space::paper(name), doc::default_common(), v);
  }
  const std::vector<DxfPair> pairs = document_to_dxf_pairs(d, 5);
  int sheets = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0 || text_of(pairs[i]) != "VIEWPORT") continue;
    double width = 0, height = 0;
    std::int64_t id = 0;
    for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k) {
      if (pairs[k].code == 40) width = std::get<double>(pairs[k].value);
      if (pairs[k].code == 41) height = std::get<double>(pairs[k].value);
      if (pairs[k].code == 69) id = std::get<std::int64_t>(pairs[k].value);
    }
    if (id != 1) continue;
    ++sheets;
    EXPECT_DOUBLE_EQ(width, 297);
    EXPECT_DOUBLE_EQ(height, 210);
  }
  EXPECT_EQ(sheets, static_cast<int>(d.layouts.size()));
}

// Paper-space limits are the sheet of the current paper layout (the first while model
// space is current), so that other programs print on that paper, unless the drawing
// holds its own. Read back, limits that are just the sheet follow a later page setup;
// the drawing's own stay.
TEST(DxfWriter, PaperLimitsAreTheCurrentSheetUnlessTheDrawingHoldsThem) {
  struct Case {
    const char* what;
    std::optional<std::string> current;
    bool stored;
    geom::Vec2 min, max;
  };
  const Case cases[] = {
      {"model space current: the first layout's A3 landscape", std::nullopt, false, {0, 0}, {420, 297}},
      {"the second layout current: its A1 portrait", "Layout2", false, {0, 0}, {594, 841}},
      {"limits the drawing holds", "Layout2", true, {-7.5, -20}, {412.5, 277}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Drawing d = doc::new_metric_drawing();
    ASSERT_EQ(d.layouts.size(), 2u);
    d.layouts[0].plot_settings.width_mm = 297, d.layouts[0].plot_settings.height_mm = 420;
    d.layouts[0].plot_settings.landscape = true;
    d.layouts[1].plot_settings.width_mm = 594, d.layouts[1].plot_settings.height_mm = 841;
    d.layouts[1].plot_settings.landscape = false;
    d.current_layout = c.current;
    if (c.stored) {
      doc::set_header_var(d.header, "PLIMMIN", geom::Vec3{c.min.x, c.min.y, 0});
      doc::set_header_var(d.header, "PLIMMAX", geom::Vec3{c.max.x, c.max.y, 0});
    }
    const std::vector<DxfPair> pairs = document_to_dxf_pairs(d, 5);
    for (auto [name, want] : {std::pair{"$PLIMMIN", c.min}, std::pair{"$PLIMMAX", c.max}}) {
      const DxfPair* x = header_value(pairs, name);
      ASSERT_NE(x, nullptr) << name;
      EXPECT_EQ(x->code, 10) << name;
      EXPECT_DOUBLE_EQ(std::get<double>(x[0].value), want.x) << name;
      EXPECT_DOUBLE_EQ(std::get<double>(x[1].value), want.y) << name;
    }
    auto back = saved_and_read(d);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(doc::header_var(back->header, "PLIMMAX") != nullptr, c.stored);
  }
}

// The BLOCK and ENDBLK records of a further layout carry the paper-space marker; the
// entities between them belong to paper space by their block and carry none of their own.
TEST(DxfWriter, FurtherLayoutBlockMarksOnlyItsRecordsAsPaperSpace) {
  doc::Drawing d = doc::new_metric_drawing();
  ASSERT_GE(d.layouts.size(), 2u);
  const doc::Handle line =
      *doc::add_entity(d, doc::Space::paper(d.layouts[1].name), doc::default_common(), doc::Line{{0, 0, 0}, {5, 5, 0}});
  const std::vector<DxfPair> pairs = document_to_dxf_pairs(d, 5);
  // Every record between a BLOCK and its ENDBLK: type, whether it carries 67 1, and
  // whether its block is a paper-space one (its BLOCK record carries 67 1).
  struct Record { std::string type; bool paper, in_paper_block; };
  std::vector<Record> records;
  bool in_block = false, paper_block = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0) continue;
    const std::string type = text_of(pairs[i]);
    bool paper = false;
    for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k)
      if (pairs[k].code == 67 && std::get<std::int64_t>(pairs[k].value) == 1) paper = true;
    if (type == "BLOCK") in_block = true, paper_block = paper;
    if (in_block) records.push_back({type, paper, paper_block});
    if (type == "ENDBLK") in_block = false;
  }
  int paper_blocks = 0, inner = 0;
  for (const Record& r : records) {
    if (!r.in_paper_block) continue;
    if (r.type == "BLOCK") ++paper_blocks;
    if (r.type == "BLOCK" || r.type == "ENDBLK") EXPECT_TRUE(r.paper) << r.type;
    else {
      ++inner;
      EXPECT_FALSE(r.paper) << r.type;
    }
  }
  EXPECT_EQ(paper_blocks, static_cast<int>(d.layouts.size()));
  EXPECT_GE(inner, 1);
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  bool found = false;
  for (const doc::DrawingLayout& l : back->layouts)
    if (l.name == d.layouts[1].name) found = l.entities.find(line) != nullptr;
  EXPECT_TRUE(found);
}

TEST(DxfWriter, CodePageIsANameOtherReadersKnow) {
  // The drawing's spelling stands, trimmed, unless other readers would take it for 1252.
  struct Case { const char* stored; std::uint8_t version; const char* written; };
  for (const Case& c : {Case{"ANSI_1251", 0, "ANSI_1251"}, {" ansi 1251 ", 0, "ansi 1251"}, {"ANSI_1251", 2, "ANSI_1252"},
                        {"UTF-8", 1, "ANSI_1252"}, {"no such page", 0, "ANSI_1252"}, {"DOS437", 0, "DOS437"},
                        {"dos437", 0, "dos437"}, {"big5", 0, "ANSI_950"}, {"\u3000ANSI_1251\u3000", 0, "ANSI_1251"},
                        {"\u00A0ansi-1251", 1, "ansi-1251"}}) {
    doc::Drawing d = sample_new_drawing();
    doc::set_header_text(d.header, "DWGCODEPAGE", c.stored);
    EXPECT_EQ(dxf_write_code_page(d, c.version), c.written) << c.stored;
  }
}

// A style field's structured value as the DXF value its kind takes; names resolve only
// through the lookups, a blank block name being the null handle.
TEST(DxfFieldValue, EachKindConvertsItsOwnFormAndRefusesOthers) {
  using K = doc::DimFieldKind;
  const DxfNameLookups lookups{
      [](std::string_view n) { return n == "Notes" ? std::optional<std::string>("2A") : std::nullopt; },
      [](std::string_view n) { return n == "_Dot" ? std::optional<std::string>("3B") : std::nullopt; }, {}};
  struct Case {
    K kind;
    nlohmann::json value;
    std::optional<DxfFieldValue> want;
  };
  const std::vector<Case> cases = {
      {K::Real, 2.5, 2.5},
      {K::Int, 3, std::int64_t(3)},
      {K::Int, 3.0, std::nullopt},
      {K::Flag, true, std::int64_t(1)},
      {K::Flag, 1, std::nullopt},
      {K::Text, "mm", std::string("mm")},
      {K::Color, doc::color_to_json(doc::Color::index(1)), std::int64_t(1)},
      {K::Color, doc::color_to_json(doc::Color::by_layer()), std::int64_t(256)},
      {K::Separator, ",", std::int64_t(44)},
      {K::Separator, "", std::int64_t(46)},
      {K::TextStyle, "Notes", DxfHandleText{"2A"}},
      {K::TextStyle, "Missing", std::nullopt},
      {K::ArrowBlock, " ", DxfHandleText{"0"}},
      {K::ArrowBlock, "_Dot", DxfHandleText{"3B"}},
      {K::ArrowBlock, 5, std::nullopt},
      {K::Angle, 45, 0.7853981633974483},
  };
  for (const Case& c : cases) {
    const auto got = dxf_field_value(c.kind, c.value, lookups);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.value.dump();
    if (!got) continue;
    ASSERT_EQ(got->index(), c.want->index()) << c.value.dump();
    if (const auto* h = std::get_if<DxfHandleText>(&*got)) EXPECT_EQ(h->text, std::get<DxfHandleText>(*c.want).text);
    else if (const auto* r = std::get_if<double>(&*got)) EXPECT_DOUBLE_EQ(*r, std::get<double>(*c.want));
    else if (const auto* i = std::get_if<std::int64_t>(&*got)) EXPECT_EQ(*i, std::get<std::int64_t>(*c.want));
    else EXPECT_EQ(std::get<std::string>(*got), std::get<std::string>(*c.want));
  }
}

// Against no base a ByLayer value is left out; against an attribute definition that
// has a value of its own, a ByLayer of the attribute is written out.
TEST(CommonProperties, ByLayerIsWrittenOnlyAgainstABaseThatIsNot) {
  doc::Common plain;
  doc::Common red;
  red.color = doc::Color::index(1);
  red.linetype = "DASHED";
  red.lineweight = doc::Lineweight::mm100(250);
  struct Case {
    const doc::Common* c;
    const doc::Common* base;
    std::vector<std::string> pairs;
  };
  for (const Case& k : {Case{&plain, nullptr, {"8 0"}}, Case{&plain, &plain, {"8 0"}},
                        Case{&plain, &red, {"8 0", "6 ByLayer", "62 256", "370 -1"}},
                        Case{&red, nullptr, {"8 0", "6 DASHED", "62 1", "370 211"}}}) {
    DxfPairWriter w(0);
    write_common_properties(w, *k.c, k.base);
    std::vector<std::string> got;
    for (const DxfPair& p : w.pairs) got.push_back(std::to_string(p.code) + " " + text_of(p));
    EXPECT_EQ(got, k.pairs);
  }
}

// Record names are keyed upper-cased in ASCII only: the later of two names equal so
// wins, and letters beyond ASCII keep their case.
TEST(NameHandleMap, AsciiCaseSharesAKeyAndTheLaterItemWins) {
  std::unordered_map<std::string, std::string> map;
  const std::vector<NameHandle> items = {{"Plan", "A0"}, {"PLAN", "A1"}, {"\xC3\xA4x", "A2"}, {"\xC3\x84x", "A3"}};
  build_name_handle_map(items, map);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at("PLAN"), "A1");
  EXPECT_EQ(map.at("\xC3\xA4X"), "A2");
  EXPECT_EQ(map.at("\xC3\x84X"), "A3");
}

TEST(TextEscape, CaretsControlsAndChunks) {
  EXPECT_EQ(dxf_caret_escape("A\tB"), "A^IB");
  EXPECT_EQ(dxf_caret_escape("one\r\ntwo"), "one^Jtwo");
  EXPECT_EQ(dxf_caret_escape("^"), "^ ");
  EXPECT_EQ(dxf_caret_escape("x\x7F\xC2\x85y\xC2\xA0"), "xy\xC2\xA0");
  EXPECT_EQ(escape_caret("a^b"), "a^ b");
  struct Case { std::size_t chars; std::vector<std::size_t> pieces; };
  for (const Case& c : {Case{0, {0}}, {250, {250}}, {600, {250, 250, 100}}}) {
    std::string s;
    for (std::size_t i = 0; i < c.chars; ++i) s += "\xC3\xA4";  // two bytes, one character
    auto pieces = split_text_chunks(s);
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.chars;
    for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].size(), 2 * c.pieces[i]);
  }
  std::string long_text(300, 'a');
  long_text[254] = '\xC3';
  EXPECT_EQ(truncate_to_255_bytes(long_text).size(), 255u);
  // An extended-data string never exceeds 255 bytes nor splits a character.
  struct Prefix { std::string text; std::size_t kept; };
  for (const Prefix& c : {Prefix{"", 0}, {std::string(300, 'a'), 255}, {std::string(255, 'a'), 255},
                          {std::string(254, 'a') + "\xC3\xA4", 254}})
    EXPECT_EQ(xdata_text_prefix(c.text), c.kept) << c.text.size();
}

TEST(DxfWriter, RoundTripKeepsHandlesTextsAndIsStable) {
  doc::Drawing d = sample_every_kind_drawing();
  for (bool binary : {false, true}) {
    DxfWriteOptions o{dxf::DrawingVersion::R2018, binary};
    auto first = write_dxf(d, o);
    ASSERT_TRUE(first);
    auto read1 = read_dxf_document(*first);
    ASSERT_TRUE(read1) << read1.error().message;
    auto second = write_dxf(*read1, o);
    auto read2 = read_dxf_document(*second);
    ASSERT_TRUE(read2);
    // The drawing's seed travels with the file, so the file-only objects get the same
    // handles again and the bytes settle after one round (the first round may add the
    // sheet's own viewport, which the writer makes for a layout that has none).
    EXPECT_EQ(read2->handle_seed, read1->handle_seed);
    auto third = write_dxf(*read2, o);
    ASSERT_TRUE(third);
    EXPECT_TRUE(*second == *third) << "writing a read file again changed its bytes";
    std::size_t n1 = read1->model.count(), n2 = read2->model.count();
    EXPECT_EQ(n1, n2);
    std::size_t found = 0;
    d.model.for_each([&](const doc::Entity& e) {
      const doc::SharedEntity* back = read1->model.find(e.handle);
      if (!back) return;
      ++found;
      if (const auto* t = e.kind.get_if<doc::Text>()) {
        ASSERT_TRUE((*back)->kind.get_if<doc::Text>());
        EXPECT_EQ((*back)->kind.get_if<doc::Text>()->value, t->value);
      }
      if (const auto* l = e.kind.get_if<doc::Line>()) {
        ASSERT_TRUE((*back)->kind.get_if<doc::Line>());
        EXPECT_EQ((*back)->kind.get_if<doc::Line>()->b.x, l->b.x);
        EXPECT_EQ((*back)->common.xdata().size(), e.common.xdata().size());
      }
    });
    EXPECT_GE(found, d.model.count() - 2) << "entities keep their handles";
  }
}

// Users keep drawings under version control: a file the program wrote, opened and saved
// unchanged, must come out byte for byte the same, from the first round on. A metric
// drawing has no chamfer distances; the model view's twist lives in the active viewport;
// a layout with a viewport but no sheet viewport gets one made up, which reading drops
// and saving makes again.
TEST(DxfWriter, SavingAFileItWroteGivesTheSameBytes) {
  doc::Drawing metric = doc::new_metric_drawing();
  (void)doc::add_entity(metric, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {10, 5, 0}});
  doc::set_header_var(metric.header, "VIEWTWIST", M_PI / 6);
  doc::Drawing imperial = doc::new_drawing();
  imperial.header = doc::imperial_header_vars();
  (void)doc::add_entity(imperial, doc::Space::model(), doc::default_common(), doc::Circle{{1, 2, 0}, 3});
  doc::Drawing sheet = doc::new_metric_drawing();
  doc::Viewport floating;
  floating.center = {100, 100, 0};
  floating.width = 80;
  floating.height = 60;
  floating.view_height = 60;
  floating.id = 2;
  (void)doc::add_entity(sheet, doc::Space::paper("Layout1"), doc::default_common(), doc::Line{{0, 0, 0}, {5, 5, 0}});
  (void)doc::add_entity(sheet, doc::Space::paper("Layout1"), doc::default_common(), floating);
  const struct {
    const char* name;
    const doc::Drawing& drawing;
    bool made_up_sheet;
  } drawings[] = {{"metric", metric, false}, {"imperial", imperial, false}, {"sheet", sheet, true}};
  for (const auto& c : drawings)
    for (auto version : {dxf::DrawingVersion::R2018, dxf::DrawingVersion::R2004})
      for (bool binary : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << " " << int(version) << (binary ? " binary" : " text"));
        DxfWriteOptions o{version, binary};
        auto first = write_dxf(c.drawing, o);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->find("PAPERVIEW") != std::string::npos, c.made_up_sheet);
        auto read = read_dxf_document(*first);
        ASSERT_TRUE(read) << read.error().message;
        auto second = write_dxf(*read, o);
        ASSERT_TRUE(second);
        EXPECT_TRUE(*first == *second) << "saving the file read back changed its bytes";
      }
}

// Dimensions made without a block get one from their graphics, and the record the
// measurement those graphics show; a file read back keeps both and saves the bytes of
// the first save.
TEST(DxfWriter, DimensionsWithoutBlocksSaveTheirGraphics) {
  const double expected[] = {10, 10 * std::cos(M_PI / 6) + 4 * std::sin(M_PI / 6), std::hypot(6, 3), M_PI / 4,
                             M_PI / 2, 5, 10, 3.5, 1.25, 5 * M_PI / 2};
  DxfWriteOptions o{dxf::DrawingVersion::R2018, false};
  auto first = write_dxf(sample_dimensions_drawing(), o);
  ASSERT_TRUE(first);
  auto read1 = read_dxf_document(*first);
  ASSERT_TRUE(read1) << read1.error().message;
  std::size_t i = 0;
  read1->model.for_each([&](const doc::Entity& e) {
    const auto* dim = e.kind.get_if<doc::Dimension>();
    if (!dim || i >= std::size(expected)) return;
    EXPECT_NEAR(dim->measurement, expected[i], 1e-9) << i;
    ASSERT_TRUE(dim->block) << i;
    auto block = doc::block_by_name(*read1, *dim->block);
    ASSERT_TRUE(block) << i;
    bool text_at_record = false;
    block->entities.for_each([&](const doc::Entity& piece) {
      if (const auto* m = piece.kind.get_if<doc::MText>())
        text_at_record = m->insert.x == dim->text_mid.x && m->insert.y == dim->text_mid.y;
    });
    EXPECT_TRUE(text_at_record) << i;
    ++i;
  });
  EXPECT_EQ(i, std::size(expected));
  auto second = write_dxf(*read1, o);
  ASSERT_TRUE(second);
  EXPECT_TRUE(*first == *second) << "a dimension's block or record made by the first save changed on the next";
}

// A dimension text with a diameter sign and percent signs: its block holds the text in
// drawing-file form, and saving what was read gives the same bytes.
TEST(DxfWriter, DimensionBlockTextTakesPercentCodesAndStays) {
  doc::Drawing d = sample_new_drawing();
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Aligned{};
  dim.p14 = {10, 0, 0};
  dim.defpt = dim.text_mid = {5, 3, 0};
  dim.text = "\xE2\x8C\x80<> 50%\xE2\x8C\x80 %%";
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), dim));
  DxfWriteOptions o{dxf::DrawingVersion::R2018, false};
  auto first = write_dxf(d, o);
  ASSERT_TRUE(first);
  EXPECT_NE(first->find("\r\n  1\r\n%%c10.0000 50%%%%%c %%%%\r\n"), std::string::npos);
  auto back = read_dxf_document(*first);
  ASSERT_TRUE(back) << back.error().message;
  auto second = write_dxf(*back, o);
  ASSERT_TRUE(second);
  EXPECT_TRUE(*first == *second);
}

// A hatch keeps its pattern's own definition; the file holds the lines placed by the
// hatch's angle, scale and origin, so reading undoes exactly what writing did.
TEST(DxfWriter, HatchPatternLinesAndOriginComeBack) {
  doc::Drawing d = sample_new_drawing();
  doc::Hatch h;
  h.pattern = "MINE";
  h.solid = false;
  h.angle = 0.5;
  h.scale = 2.5;
  h.origin = {3, -4};
  h.background = doc::Color::index(3);
  h.pattern_lines = {{45.0, {1, 2}, {0.5, 3}, {2, -1}}, {0.0, {0, 0}, {0, 1}, {}}};
  doc::HatchLoop loop;
  loop.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
  loop.outer = true;
  h.loops = {loop};
  doc::Handle handle = *doc::add_entity(d, doc::Space::model(), doc::default_common(), h);
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  const doc::SharedEntity* e = back->model.find(handle);
  ASSERT_TRUE(e);
  const auto* got = (*e)->kind.get_if<doc::Hatch>();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->origin, h.origin);
  EXPECT_EQ(got->background, h.background);
  ASSERT_EQ(got->pattern_lines.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto &a = got->pattern_lines[i], &b = h.pattern_lines[i];
    EXPECT_NEAR(a.angle, b.angle, 1e-9);
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-9);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-9);
    EXPECT_NEAR(a.delta.x, b.delta.x, 1e-9);
    EXPECT_NEAR(a.delta.y, b.delta.y, 1e-9);
    ASSERT_EQ(a.dashes.size(), b.dashes.size());
    for (std::size_t k = 0; k < a.dashes.size(); ++k) EXPECT_NEAR(a.dashes[k], b.dashes[k], 1e-9);
  }
}

// A hatch of a built-in pattern holds no lines; the file gets the pattern's, in the
// drawing's units, and saving what was read keeps those lines as they are.
TEST(DxfWriter, BuiltInPatternHatchWritesThePatternLines) {
  for (bool metric : {false, true}) {
    doc::Drawing d = sample_new_drawing();
    doc::set_header_var(d.header, "MEASUREMENT", std::int64_t{metric ? 1 : 0});
    doc::Hatch h;
    h.pattern = "ansi37";
    h.solid = false;
    doc::HatchLoop loop;
    loop.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
    loop.outer = true;
    h.loops = {loop};
    doc::Handle handle = *doc::add_entity(d, doc::Space::model(), doc::default_common(), h);
    const DxfWriteOptions o{dxf::DrawingVersion::R2018, false};
    auto bytes = write_dxf(d, o);
    ASSERT_TRUE(bytes);
    auto back = read_dxf_document(*bytes);
    ASSERT_TRUE(back);
    const auto* got = (*back->model.find(handle))->kind.get_if<doc::Hatch>();
    ASSERT_TRUE(got);
    ASSERT_EQ(got->pattern_lines.size(), 2u);
    EXPECT_NEAR(got->pattern_lines[1].angle, 135, 1e-12);
    EXPECT_NEAR(got->pattern_lines[1].delta.y, metric ? 3.175 : 0.125, 1e-12);
    auto again = write_dxf(*back, o);
    ASSERT_TRUE(again);
    auto twice = read_dxf_document(*again);
    ASSERT_TRUE(twice);
    EXPECT_EQ((*twice->model.find(handle))->kind.get_if<doc::Hatch>()->pattern_lines, got->pattern_lines);
  }
}

// Other readers place an element at vertex + miter × its first parameter: that must be
// where we draw it, justification and corner stretch included.
TEST(DxfWriter, MultilineMitersAndParametersPlaceElementsWhereWeDrawThem) {
  doc::Drawing d = sample_new_drawing();
  doc::MLine ml = doc::new_mline(doc::standard_mline_style(), {{0, 0}, {10, 0}, {10, 10}}, false,
                                 doc::MLineJustification::Top, 2);
  doc::add_entity(d, doc::Space::model(), doc::default_common(), ml);
  const std::vector<DxfPair> pairs = document_to_dxf_pairs(d, std::uint8_t(dxf::DrawingVersion::R2018));
  auto at = std::find_if(pairs.begin(), pairs.end(), [](const DxfPair& p) { return p.code == 0 && text_of(p) == "MLINE"; });
  ASSERT_NE(at, pairs.end());
  std::vector<geom::Vec2> vertex, miter;
  std::vector<double> first_params;
  for (++at; at != pairs.end() && at->code != 0; ++at) {
    if (at->code != 11 && at->code != 21 && at->code != 13 && at->code != 23 && at->code != 74) continue;
    const double v = std::stod(text_of(*at));
    if (at->code == 11) vertex.push_back({v, 0});
    if (at->code == 21) vertex.back().y = v;
    if (at->code == 13) miter.push_back({v, 0});
    if (at->code == 23) miter.back().y = v;
    if (at->code == 74) first_params.push_back(std::stod(text_of(*(at + 1))));
  }
  ASSERT_EQ(vertex.size(), 3u);
  ASSERT_EQ(first_params.size(), 6u);
  const std::vector<geom::Vec2> m = doc::mline_miter_directions(ml);
  const std::vector<double> o = doc::mline_element_offsets(ml);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(geom::length(miter[i]), 1, 1e-12);
    for (std::size_t e = 0; e < 2; ++e) {
      const geom::Vec2 theirs = vertex[i] + miter[i] * first_params[2 * i + e], ours = vertex[i] + m[i] * o[e];
      EXPECT_NEAR(theirs.x, ours.x, 1e-12) << i << " " << e;
      EXPECT_NEAR(theirs.y, ours.y, 1e-12) << i << " " << e;
    }
  }
  EXPECT_NEAR(first_params[3], -2 * std::sqrt(2.0), 1e-12);  // the corner: top element on the vertex line
}

// A helix keeps both radii, its height and its turning through a save: the record gives
// the base radius and the turn height, its spline rises with the helix and ends at the
// top radius.
TEST(DxfWriter, HelixKeepsItsRadiiHeightAndTurns) {
  doc::Drawing d = sample_new_drawing();
  doc::Helix hx{{1, 2, 3}, 4, 1.5, 6, 2.5, 0.5, false, doc::HelixConstrain::TurnHeight};
  const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), hx);
  const std::vector<DxfPair> pairs = document_to_dxf_pairs(d, std::uint8_t(dxf::DrawingVersion::R2018));
  auto at = std::find_if(pairs.begin(), pairs.end(), [](const DxfPair& p) { return p.code == 0 && text_of(p) == "HELIX"; });
  ASSERT_NE(at, pairs.end());
  std::vector<double> heights;
  std::optional<double> radius;
  bool helix_part = false;
  for (++at; at != pairs.end() && at->code != 0; ++at) {
    if (at->code == 100 && text_of(*at) == "AcDbHelix") helix_part = true;
    if (!helix_part && at->code == 30) heights.push_back(std::stod(text_of(*at)));
    if (helix_part && at->code == 40) radius = std::stod(text_of(*at));
  }
  ASSERT_GE(heights.size(), 4u);
  EXPECT_NEAR(heights.front(), 3, 1e-9);
  EXPECT_NEAR(heights.back(), 9, 1e-9);
  EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
  EXPECT_EQ(radius, 4.0);

  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const auto* got = kind_of<doc::Helix>(*back, h);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->center, hx.center);
  EXPECT_DOUBLE_EQ(got->base_radius, 4);
  EXPECT_NEAR(got->top_radius, 1.5, 1e-9);
  EXPECT_DOUBLE_EQ(got->height, 6);
  EXPECT_DOUBLE_EQ(got->turns, 2.5);
  EXPECT_NEAR(got->start_angle, 0.5, 1e-12);
  EXPECT_FALSE(got->ccw);
  EXPECT_EQ(got->constrain, doc::HelixConstrain::TurnHeight);
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// Saved while a reference edit is open (autosave): the file holds the drawing as it was
// before the edit, and the document keeps its edit.
TEST(DxfWriter, AnOpenReferenceEditIsLeftOut) {
  doc::Drawing d = doc::new_drawing();
  doc::Entity ref{doc::Handle{0x100}, {}, doc::Insert{"B"}};
  ref.common.visible = false;
  d.model.upsert(ref);
  d.model.upsert(doc::Entity{doc::Handle{0x101}, {}, doc::Line{{0, 0, 0}, {50, 40, 0}}});
  // An object of the drawing that joined the working set is no copy: the file keeps it.
  d.model.upsert(doc::Entity{doc::Handle{0x102}, {}, doc::Line{{0, 0, 0}, {2, 1, 0}}});
  doc::ReferenceEdit edit;
  edit.reference = doc::Handle{0x100};
  edit.placed = {{doc::kPlacedCopy, 0x50, 0x101}, {doc::kPlacedJoined, 0, 0x102}};
  edit.working_set = {doc::Handle{0x101}, doc::Handle{0x102}};
  d.reference_edit = edit;
  auto bytes = write_dxf(d, DxfWriteOptions{dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->model.find(doc::Handle{0x101}), nullptr);
  EXPECT_NE(back->model.find(doc::Handle{0x102}), nullptr);
  ASSERT_NE(back->model.find(doc::Handle{0x100}), nullptr);
  EXPECT_TRUE((*back->model.find(doc::Handle{0x100}))->common.visible);
  // The working copy is not measured either: the file's extents are those of the rest.
  const auto* ext = doc::header_var(back->header, "EXTMAX");
  ASSERT_NE(ext, nullptr);
  ASSERT_TRUE(std::holds_alternative<geom::Vec3>(*ext));
  EXPECT_DOUBLE_EQ(std::get<geom::Vec3>(*ext).x, 2.0);
  EXPECT_DOUBLE_EQ(std::get<geom::Vec3>(*ext).y, 1.0);
  // The drawing keeps its edit as it was.
  EXPECT_NE(d.model.find(doc::Handle{0x101}), nullptr);
  EXPECT_FALSE((*d.model.find(doc::Handle{0x100}))->common.visible);
  EXPECT_EQ(d.model.count(), 3u);
  EXPECT_EQ(d.reference_edit, edit);
}

// A dimension of model space takes the block it names only when nothing else uses it:
// one a block reference shows, or one an earlier dimension keeps, stays with that user,
// and the dimension gets a block of its own graphics under a name not yet used.
TEST(DxfWriter, DimensionsDoNotShareABlockWithItsOtherUsers) {
  doc::Drawing d = sample_new_drawing();
  for (const char* name : {"*D9", "*D5"}) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    b.anonymous = true;
    b.entities.upsert(doc::Entity{*doc::take_handle(d), doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}}});
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Insert{"*D9"}));
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.defpt = {5, 2, 0};
  dim.p13 = {0, 0, 0};
  dim.p14 = {5, 0, 0};
  std::vector<doc::Handle> dims;
  for (const char* name : {"*D9", "*D5", "*D5"}) {
    dim.block = name;
    auto h = doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
    ASSERT_TRUE(h);
    dims.push_back(*h);
  }
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  std::string shown;
  back->model.for_each([&](const doc::Entity& e) {
    if (const auto* i = e.kind.get_if<doc::Insert>()) shown = i->block;
  });
  ASSERT_EQ(shown, "*D9");
  EXPECT_EQ(doc::block_by_name(*back, "*D9")->entities.count(), 1u) << "the reference shows what it showed";
  std::vector<std::string> names;
  for (doc::Handle h : dims) {
    const doc::SharedEntity* e = doc::entity_by_handle(*back, h);
    ASSERT_TRUE(e);
    const std::string name = (*e)->kind.get_if<doc::Dimension>()->block.value_or("");
    names.push_back(name);
    const doc::SharedBlock b = doc::block_by_name(*back, name);
    ASSERT_TRUE(b) << name;
    if (name != "*D5") {
      EXPECT_GT(b->entities.count(), 1u) << name << " holds the dimension's own graphics";
    }
  }
  EXPECT_EQ(names[1], "*D5") << "the first dimension naming a free block keeps it";
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
  EXPECT_FALSE(std::count(names.begin(), names.end(), "*D9"));
}

// An anonymous "*D" block is the graphics of a dimension: one that only dimensions of
// model space or a layout name goes with the first of them, one nothing names is not
// written; one a block reference or a record kept as read names stays, as do other
// anonymous blocks.
TEST(DxfWriter, DimensionBlocksGoWithTheirDimensionsAndUnusedOnesAreLeftOut) {
  DxfWriteOptions o{dxf::DrawingVersion::R2018, false};
  auto read1 = read_dxf_document(write_dxf(sample_dimensions_drawing(), o).value());
  ASSERT_TRUE(read1) << read1.error().message;
  doc::Drawing d = std::move(*read1);
  auto add_block = [&](const std::string& name) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    b.anonymous = true;
    doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{d.handle_seed++}, doc::Common{},
                                                     doc::Line{{0, 0, 0}, {1, 1, 0}}});
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  };
  for (const char* n : {"*D90", "*d91", "*D92", "*U93", "*D94"}) add_block(n);
  doc::Insert ref;
  ref.block = "*D92";
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), ref));
  // A kind of dimension kept as its pairs names its block too.
  const doc::Unknown jogged{"LARGE_RADIAL_DIMENSION", {{100, "AcDbDimension"}, {2, "*D94"}}};
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), jogged));
  std::set<std::string> dimension_blocks;
  d.model.for_each([&](const doc::Entity& e) {
    if (const auto* dim = e.kind.get_if<doc::Dimension>(); dim && dim->block) dimension_blocks.insert(*dim->block);
  });
  ASSERT_FALSE(dimension_blocks.empty());

  auto read2 = read_dxf_document(write_dxf(d, o).value());
  ASSERT_TRUE(read2) << read2.error().message;
  for (const char* gone : {"*D90", "*d91"}) EXPECT_FALSE(doc::block_by_name(*read2, gone)) << gone;
  for (const char* kept : {"*D92", "*U93", "*D94"}) EXPECT_TRUE(doc::block_by_name(*read2, kept)) << kept;
  for (const std::string& n : dimension_blocks) {
    auto before = doc::block_by_name(d, n), after = doc::block_by_name(*read2, n);
    ASSERT_TRUE(after) << n;
    EXPECT_EQ(after->entities.count(), before->entities.count()) << n;
  }
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// A table carries its own style name and text height in the program's data: reading
// the file back keeps them rather than taking the style's height (or the first style
// the file has, for a style name no style record has).
TEST(DxfWriter, TableKeepsItsOwnStyleAndTextHeight) {
  doc::Drawing d = sample_new_drawing();
  doc::Table t;
  t.col_widths = {1, 1};
  t.row_heights = {1};
  t.cells.assign(1, std::vector<doc::TableCell>(2));
  t.text_height = 0.5;
  const doc::Handle own = *doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
  t.style = "Missing";
  t.text_height = 0.3;
  const doc::Handle named = *doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::Table* a = kind_of<doc::Table>(*back, own);
  const doc::Table* b = kind_of<doc::Table>(*back, named);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->style, "Standard");
  EXPECT_EQ(a->text_height, 0.5);
  EXPECT_EQ(b->style, "Missing");
  EXPECT_EQ(b->text_height, 0.3);
}

// A merge marks every position it covers, not only its anchor: the anchor carries the
// span, each covered position 173 1 and no span, so other readers see the same cells
// merged; read back, only the anchors hold a merge.
TEST(DxfWriter, TableMergeMarksTheCellsItCovers) {
  doc::Drawing d = sample_new_drawing();
  doc::Table t;
  t.col_widths = {1, 1, 1, 1};
  t.row_heights = {1, 1, 1};
  t.cells.assign(3, std::vector<doc::TableCell>(4));
  t.cells[0][0].merged = std::make_pair(1u, 4u);  // the title row
  t.cells[1][1].merged = std::make_pair(2u, 2u);
  t.cells[1][0].merged = std::make_pair(1u, 1u);  // no merge at all
  t.cells[0][0].text = "Title";
  // A cell's own text height is written only when it is one: 140 0 would be read as it.
  t.cells[2][0].text_height = 0.5;
  t.cells[2][1].text_height = 0.0;
  t.cells[2][2].text_height = std::nan("");
  doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), t);

  const std::vector<DxfPair> pairs = document_to_dxf_pairs(d, std::uint8_t(dxf::DrawingVersion::R2018));
  auto at = std::find_if(pairs.begin(), pairs.end(), [](const DxfPair& p) { return p.code == 0 && text_of(p) == "ACAD_TABLE"; });
  ASSERT_NE(at, pairs.end());
  std::vector<std::string> got;  // "173 175 176" per position
  std::vector<std::string> heights;
  std::vector<std::vector<int>> codes;  // per position
  for (++at; at != pairs.end() && at->code != 0 && at->code < 1000; ++at) {
    if (at->code == 140) heights.push_back(text_of(*at));
    if (at->code == 171) codes.emplace_back();
    if (!codes.empty()) codes.back().push_back(at->code);
    if (at->code == 171) got.emplace_back();
    else if (!got.empty() && (at->code == 173 || at->code == 175 || at->code == 176))
      got.back() += (got.back().empty() ? "" : " ") + text_of(*at);
  }
  const std::vector<std::string> want = {"1 4 1", "1 0 0", "1 0 0", "1 0 0",  //
                                         "0 1 1", "1 2 2", "1 0 0", "0 1 1",  //
                                         "0 1 1", "1 0 0", "1 0 0", "0 1 1"};
  EXPECT_EQ(got, want);
  EXPECT_EQ(heights, std::vector<std::string>{"0.5"});
  // The cell's own height comes before its text.
  ASSERT_EQ(codes.size(), 12u);
  EXPECT_EQ(codes[8], (std::vector<int>{171, 172, 173, 174, 175, 176, 91, 178, 145, 140, 1}));

  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::Table* bt = kind_of<doc::Table>(*back, h);
  ASSERT_TRUE(bt);
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 4; ++c) {
      const auto& m = t.cells[r][c].merged;
      EXPECT_EQ(bt->cells[r][c].merged, m && *m != std::make_pair(1u, 1u) ? m : std::nullopt) << r << " " << c;
    }
  EXPECT_EQ(bt->cells[0][0].text, "Title");
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// Each element of a multiline keeps the linetype its style names through a save, and
// the file defines every linetype an element names, so other readers draw it too.
TEST(DxfWriter, MultilineElementLinetypesComeBackAndAreDefined) {
  doc::Drawing d = sample_new_drawing();
  doc::MLineStyle s = doc::standard_mline_style();
  s.name = "Dashes";
  s.elements = {{0.5, doc::Color::index(1), "DASHED"}, {0, doc::Color::by_layer(), "ByBlock"},
                {-0.5, doc::Color::by_layer(), "HIDDEN"}};
  d.mline_styles.push_back(s);
  doc::MLine ml = doc::new_mline(s, {{0, 0}, {10, 0}}, false, doc::MLineJustification::Zero, 1);
  doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), ml);
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::MLine* got = kind_of<doc::MLine>(*back, h);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->def.elements.size(), 3u);
  EXPECT_EQ(got->def.elements[0].linetype, "DASHED");
  EXPECT_EQ(got->def.elements[1].linetype, "ByBlock") << "the logical name is written upper case and read back in its usual spelling";
  EXPECT_EQ(got->def.elements[2].linetype, "HIDDEN");
  for (const char* name : {"DASHED", "HIDDEN"}) {
    const doc::Linetype* lt = doc::linetype_by_name(*back, name);
    ASSERT_TRUE(lt) << name;
    EXPECT_FALSE(lt->elements.empty()) << name << " has its dashes";
  }
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// A viewport's own layer colours and plot styles, and the current viewport's snap angle
// and the model view's twist, are what they were after a save is opened again.
TEST(DxfWriter, ViewportOverridesSnapAngleAndTwistComeBack) {
  doc::Drawing d = sample_new_drawing();
  ASSERT_FALSE(d.layouts.empty());
  doc::Viewport vp;
  vp.center = {100, 100, 0};
  vp.width = 80;
  vp.height = 60;
  vp.view_center = {5, 5};
  vp.view_height = 50;
  vp.id = 2;
  vp.layer_colors = {{"Walls", doc::Color::index(1)}, {"Glass", doc::Color::rgb(10, 20, 30)}, {"Doors", doc::Color::by_block()}};
  vp.layer_plot_styles = {{"Walls", "Thick"}};
  doc::Handle h = *doc::add_entity(d, doc::Space::paper(d.layouts.front().name), doc::default_common(), vp);
  doc::set_header_var(d.header, "SNAPANG", 30.0);
  doc::set_header_var(d.header, "VIEWTWIST", 0.5);
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::Viewport* got = kind_of<doc::Viewport>(*back, h);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->layer_colors, vp.layer_colors);
  EXPECT_EQ(got->layer_plot_styles, vp.layer_plot_styles);
  EXPECT_EQ(doc::header_real_or(back->header, "SNAPANG", 0), 30.0);
  EXPECT_NEAR(doc::header_real_or(back->header, "VIEWTWIST", 0), 0.5, 1e-12);
}

// Plot styles set after the file was read (on a layer, an object, a block's object and
// as the current style) have no entry of their own yet; the save gives them one, so
// they come back instead of falling to Normal or ByLayer.
TEST(DxfWriter, PlotStylesSetSinceReadingComeBack) {
  doc::Drawing d = sample_new_drawing();
  doc::set_header_var(d.header, "PSTYLEMODE", std::int64_t{0});
  doc::set_header_text(d.header, "CPLOTSTYLE", "Draft");
  d.plot_style_names = {"Kept"};
  doc::Layer walls;
  walls.name = "Walls";
  walls.plot_style = "Thick";
  d.layers.push_back(walls);
  doc::Common styled = doc::default_common();
  styled.set_plot_style("Style 1");
  const doc::Handle h = *doc::add_entity(d, doc::Space::model(), styled, doc::Line{{0, 0, 0}, {10, 0, 0}});
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::Layer* layer = doc::layer_by_name(*back, "Walls");
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->plot_style, "Thick");
  const doc::SharedEntity* e = doc::entity_by_handle(*back, h);
  ASSERT_TRUE(e);
  EXPECT_EQ((*e)->common.plot_style(), "Style 1");
  EXPECT_EQ(doc::header_text_or(back->header, "CPLOTSTYLE", ""), "Draft");
  EXPECT_EQ(back->plot_style_names, (std::vector<std::string>{"Kept", "Thick", "Style 1", "Draft"}));
}

// The records of one type in the written pairs, each from its 0 pair to the next.
std::vector<std::vector<DxfPair>> records_of(const std::vector<DxfPair>& pairs, std::string_view type) {
  std::vector<std::vector<DxfPair>> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0 || text_of(pairs[i]) != type) continue;
    out.emplace_back();
    for (std::size_t k = i; k < pairs.size() && (k == i || pairs[k].code != 0); ++k) out.back().push_back(pairs[k]);
  }
  return out;
}

// The texts of a record's pairs with that group code, in order.
std::vector<std::string> values_of(const std::vector<DxfPair>& record, std::int32_t code) {
  std::vector<std::string> out;
  for (const DxfPair& p : record)
    if (p.code == code) out.push_back(text_of(p));
  return out;
}

// Before 2007 a multileader is written as its parts: a group that holds it lists the
// parts, never the multileader's own handle, which the file does not hold.
TEST(DxfWriter, GroupOfAMultileaderWrittenAsPartsListsTheParts) {
  doc::Drawing d = sample_every_kind_drawing();
  std::uint64_t mleader = 0;
  d.model.for_each([&](const doc::Entity& e) {
    if (e.kind.is<doc::MLeader>() && mleader == 0) mleader = e.handle.value;
  });
  ASSERT_NE(mleader, 0u);
  d.groups = {{"G1", "", {doc::Handle{mleader}}, true}};
  for (std::uint8_t v : {1, 2}) {
    const auto pairs = document_to_dxf_pairs(d, v);
    std::set<std::string> written;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
      if (pairs[i].code == 0 && pairs[i + 1].code == 5) written.insert(text_of(pairs[i + 1]));
    const auto groups = records_of(pairs, "GROUP");
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<std::string> members = values_of(groups[0], 340);
    ASSERT_FALSE(members.empty()) << int(v);
    for (const std::string& m : members) EXPECT_TRUE(written.contains(m)) << int(v) << ": " << m;
    EXPECT_EQ(written.contains(handle_text(mleader)), v == 2);
  }
}

// A drawing whose entities hold handles where the counter runs (made without the seed's
// care, or reopened from a file whose made records the drawing keeps): the file-only
// records pass over them, and $HANDSEED lies past them all.
TEST(DxfWriter, FileOnlyRecordsPassOverHandlesTheDrawingHolds) {
  doc::Drawing d = sample_new_drawing();
  for (std::uint64_t h : {0x1100u, 0x1101u, 0x1104u, 0x9000u})
    doc::store_upsert_entity(d.model, doc::Entity{doc::Handle{h}, doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}}});
  d.handle_seed = 0x100;
  const auto pairs = document_to_dxf_pairs(d, 5);
  expect_sound_file(pairs);
  for (const auto& r : records_of(pairs, "BLOCK_RECORD"))
    if (values_of(r, 2).at(0) == "*Model_Space") {
      EXPECT_EQ(values_of(r, 5).at(0), "1102");
    }
}

// The text of the VANTEL_HANDSEED record, or nothing.
std::string recorded_seed(const std::vector<DxfPair>& pairs) {
  std::string handle;
  for (std::size_t i = 0; i + 1 < pairs.size() && handle.empty(); ++i)
    if (pairs[i].code == 3 && text_of(pairs[i]) == "VANTEL_HANDSEED") handle = text_of(pairs[i + 1]);
  for (const auto& r : records_of(pairs, "XRECORD"))
    if (values_of(r, 5).at(0) == handle) return values_of(r, 1).at(0);
  return {};
}

// Records that exist only in the file (a multileader's parts before 2007, the entities of
// a block made from a dimension's graphics) take their handles from the counter, which
// starts above the drawing's seed, in the order they are written: the made blocks'
// entities in a row after the drawing's last block, before those blocks' own records.
// The file records the drawing's seed; read back and saved again it gives the same bytes,
// and a handle taken after that moves the seed the next save starts from.
TEST(DxfWriter, RecordsMadeForTheFileTakeTheCounterAndTheFileKeepsTheSeed) {
  doc::Drawing d = sample_dimensions_drawing();
  doc::BlockDefinition door = doc::new_block_definition("DOOR");
  doc::store_upsert_entity(door.entities, doc::Entity{*doc::take_handle(d), doc::Common{}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  d.blocks["DOOR"] = std::make_shared<const doc::BlockDefinition>(std::move(door));
  for (int i = 0; i < 3; ++i) {
    doc::MLeader m;
    m.leaders = {{{0, double(i), 0}, {5, 5, 0}}};
    m.landing = {6, 5, 0};
    m.text = doc::MText{};
    m.text->contents = "A";
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), m));
  }
  const std::uint64_t seed = d.handle_seed, start = std::max<std::uint64_t>(seed, 256) + 0x1000;
  const auto pairs = document_to_dxf_pairs(d, 1);
  expect_sound_file(pairs);
  EXPECT_EQ(recorded_seed(pairs), handle_text(seed));
  for (const auto& r : records_of(pairs, "BLOCK_RECORD"))
    if (values_of(r, 2).at(0) == "*Model_Space") {
      EXPECT_EQ(values_of(r, 5).at(0), handle_text(start));
    }

  // (record type, handle, block) of every record of BLOCKS and ENTITIES, in file order.
  struct Rec { std::string type; std::uint64_t handle; std::string block; };
  std::vector<Rec> recs;
  std::string section, block;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i].code != 0) continue;
    const std::string type = text_of(pairs[i]);
    if (type == "SECTION") section = text_of(pairs[i + 1]);
    if (section != "BLOCKS" && section != "ENTITIES") continue;
    if (type == "BLOCK")
      for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != 0; ++k)
        if (pairs[k].code == 2) block = text_of(pairs[k]);
    if (text_of(pairs[i + 1]) != "" && pairs[i + 1].code == 5)
      recs.push_back({type, doc::parse_hex_handle(text_of(pairs[i + 1]))->value, section == "BLOCKS" ? block : ""});
  }
  std::size_t door_end = 0;
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (recs[i].type == "ENDBLK" && recs[i].block == "DOOR") door_end = i;
  ASSERT_NE(door_end, 0u);
  std::uint64_t next = recs[door_end].handle + 1, made = 0;
  for (std::size_t i = door_end + 1; i < recs.size(); ++i) {
    const Rec& r = recs[i];
    if (r.block.starts_with("*D") && r.type != "BLOCK" && r.type != "ENDBLK") {
      EXPECT_EQ(r.handle, next++) << r.type << " in " << r.block;
      ++made;
    } else if (r.type == "BLOCK" || r.type == "ENDBLK") {
      EXPECT_GT(r.handle, recs[door_end].handle + made) << r.type << " " << r.block;
    }
  }
  EXPECT_GT(made, 10u);
  std::vector<std::uint64_t> parts;
  for (const Rec& r : recs)
    if (r.block.empty() && (r.type == "LEADER" || r.type == "MTEXT")) parts.push_back(r.handle);
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_GT(parts.front(), recs[door_end].handle + made);
  EXPECT_TRUE(std::is_sorted(parts.begin(), parts.end()));

  auto first = write_dxf(d, DxfWriteOptions{dxf::DrawingVersion::R2004, false});
  ASSERT_TRUE(first);
  auto back = read_dxf_document(*first);
  ASSERT_TRUE(back) << back.error().message;
  // The reopened drawing's own seed lies above all it holds, the parts included.
  std::uint64_t top = 0;
  back->model.for_each([&](const doc::Entity& e) { top = std::max(top, e.handle.value); });
  for (const auto& [name, b] : back->blocks) b->entities.for_each([&](const doc::Entity& e) { top = std::max(top, e.handle.value); });
  EXPECT_GT(back->handle_seed, top);
  auto second = write_dxf(*back, DxfWriteOptions{dxf::DrawingVersion::R2004, false});
  ASSERT_TRUE(second);
  EXPECT_TRUE(*first == *second);
  expect_sound_file(document_to_dxf_pairs(*back, 1));

  ASSERT_TRUE(doc::add_entity(*back, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {2, 2, 0}}));
  const auto moved = document_to_dxf_pairs(*back, 1);
  expect_sound_file(moved);
  EXPECT_EQ(recorded_seed(moved), handle_text(back->handle_seed));
}

// Of two blocks whose names differ only in letter case, the later in name order is
// written under a name no block holds in any case, and every reference goes with it: a
// reference, a multileader's content, a dimension style's arrowhead. Read back, each
// reference shows the block it showed.
TEST(DxfWriter, BlocksWhoseNamesDifferOnlyInCaseAreWrittenApart) {
  const doc::Drawing d = sample_case_named_blocks_drawing();
  EXPECT_EQ(dxf_block_renames(d), (std::map<std::string, std::string>{{"Abc", "Abc_3"}}));
  EXPECT_TRUE(dxf_block_renames(sample_every_kind_drawing()).empty());
  const auto pairs = document_to_dxf_pairs(d, 5);
  expect_sound_file(pairs);
  std::map<std::string, std::string> records;  // block record name -> handle
  for (const auto& r : records_of(pairs, "BLOCK_RECORD")) records[values_of(r, 2).at(0)] = values_of(r, 5).at(0);
  for (const char* name : {"ABC", "ABC_2", "Abc_3"}) EXPECT_TRUE(records.contains(name)) << name;
  EXPECT_FALSE(records.contains("Abc"));
  std::vector<std::string> blocks, inserted;
  for (const auto& r : records_of(pairs, "BLOCK")) blocks.push_back(values_of(r, 2).at(0));
  for (const char* name : {"ABC", "ABC_2", "Abc_3"})
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), name), 1) << name;
  for (const auto& r : records_of(pairs, "INSERT")) inserted.push_back(values_of(r, 2).at(0));
  EXPECT_EQ(inserted, (std::vector<std::string>{"ABC", "Abc_3", "ABC_2"}));
  const auto mleaders = records_of(pairs, "MULTILEADER");
  ASSERT_EQ(mleaders.size(), 1u);
  EXPECT_EQ(values_of(mleaders[0], 344), std::vector<std::string>{records["Abc_3"]});
  const auto styles = records_of(pairs, "DIMSTYLE");
  ASSERT_FALSE(styles.empty());
  EXPECT_EQ(values_of(styles[0], 342), std::vector<std::string>{records["Abc_3"]});
  // A dimension inside a block that shows Abc as its graphics names it as the file does.
  doc::Drawing held = d;
  doc::BlockDefinition holder = doc::new_block_definition("HOLDER");
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.defpt = {10, 3, 0};
  dim.p14 = {10, 0, 0};
  dim.block = "Abc";
  doc::store_upsert_entity(holder.entities, doc::Entity{*doc::take_handle(held), doc::Common{}, dim});
  held.blocks["HOLDER"] = std::make_shared<const doc::BlockDefinition>(std::move(holder));
  const auto dims = records_of(document_to_dxf_pairs(held, 5), "DIMENSION");
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(values_of(dims[0], 2), std::vector<std::string>{"Abc_3"});

  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  std::map<std::string, doc::KindTag> shown;  // inserted name -> the kind its block holds
  back->model.for_each([&](const doc::Entity& e) {
    const auto* ins = e.kind.get_if<doc::Insert>();
    if (!ins) return;
    doc::SharedBlock b = doc::block_by_name(*back, ins->block);
    ASSERT_TRUE(b && b->entities.count() == 1) << ins->block;
    b->entities.for_each([&](const doc::Entity& in) { shown[ins->block] = in.kind.tag(); });
  });
  EXPECT_EQ(shown, (std::map<std::string, doc::KindTag>{
                       {"ABC", doc::KindTag::Circle}, {"ABC_2", doc::KindTag::Arc}, {"Abc_3", doc::KindTag::Line}}));
  // The names read back are apart: the next save renames nothing, and settles.
  EXPECT_TRUE(dxf_block_renames(*back).empty());
  auto again = saved_and_read(*back);
  ASSERT_TRUE(again) << again.error();
  const DxfWriteOptions o{dxf::DrawingVersion::R2018, false};
  EXPECT_TRUE(write_dxf(*back, o) == write_dxf(*again, o));
}

// The simple curve records: the pairs after the subclass marker, in order.
TEST(DxfWriter, CurveRecordsWriteTheirGeometryInOrder) {
  using Pairs = std::vector<std::pair<int, std::string>>;
  struct Case {
    const char* type;
    doc::EntityKind kind;
    double thickness;
    Pairs want;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"ARC", doc::Arc{{1, 2, 0}, 3, 0, std::numbers::pi / 2}, 0,
       {{10, "1.0"}, {20, "2.0"}, {30, "0.0"}, {40, "3.0"}, {100, "AcDbArc"}, {50, "0.0"}, {51, "90.0"}}},
      // Ellipse parameters stay in radians, and only a line writes its extrusion.
      {"ELLIPSE", doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, geom::kTau}, 0,
       {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "2.0"}, {21, "0.0"}, {31, "0.0"}, {40, "0.5"}, {41, "0.0"},
        {42, "6.283185307179586"}}},
      {"POINT", doc::Point{{1, 1, 0}, std::numbers::pi}, 0, {{10, "1.0"}, {20, "1.0"}, {30, "0.0"}, {50, "180.0"}}},
      {"POINT", doc::Point{{1, 1, 0}, 0}, nan, {{10, "1.0"}, {20, "1.0"}, {30, "0.0"}, {39, "0.0"}}},
      {"CIRCLE", doc::Circle{{0, 0, 0}, 1}, 2, {{39, "2.0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}}},
      {"RAY", doc::Ray{{{0, 0, 0}, {3, 4, 0}}}, 2, {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "3.0"}, {21, "4.0"}, {31, "0.0"}}},
      {"LINE", doc::Line{{0, nan, 0}, {1, 1, INFINITY}}, 0,
       {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "1.0"}, {31, "0.0"}}},
  };
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    doc::Common common = doc::default_common();
    common.set_thickness(c.thickness);
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), common, c.kind));
    const auto records = records_of(document_to_dxf_pairs(d, 5), c.type);
    ASSERT_EQ(records.size(), 1u) << c.type;
    Pairs got;
    bool body = false;
    for (const DxfPair& p : records.front()) {
      if (body) got.emplace_back(p.code, text_of(p));
      if (p.code == 100 && text_of(p) != "AcDbEntity") body = true;
    }
    EXPECT_EQ(got, c.want) << c.type;
  }
}

double real_of(const std::vector<DxfPair>& record, std::int32_t code) {
  for (const DxfPair& p : record)
    if (p.code == code) return std::stod(text_of(p));
  return std::nan("");
}

// The model view record is what opens the drawing: computed from the extents unless a
// tiled arrangement is kept, its twist within one turn.
TEST(DxfWriter, ActiveViewportRecordFollowsTheDrawing) {
  const doc::VportTile one{{0, 0}, {1, 1}, {3, 3}, 7, 2};
  const doc::VportTile left{{0, 0}, {0.5, 1}, {1, 1}, 5, 1}, right{{0.5, 0}, {1, 1}, {2, 2}, 6, 1};
  struct Case {
    const char* what;
    std::vector<doc::ViewportConfig> vports;
    bool with_line;
    double twist;
    std::vector<std::string> names;
    double center_x, center_y, height, twist_degrees;
  };
  const Case cases[] = {
      {"empty, one stored tile replaced", {{"*ACTIVE", {one}}, {"Plain", {}}, {"Saved", {one}}}, false, 0,
       {"*Active", "Saved"}, 6, 4.5, 9, 0},
      {"from the extents", {}, true, -std::numbers::pi / 2, {"*Active"}, 50, 25, 55.00000000000001, 270},
      {"a tiled arrangement kept", {{"*active", {left, right}}, {"", {one}}}, true, 20000, {"*Active", "*Active"}, 1,
       1, 5, 0},
  };
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    d.vports = c.vports;
    if (c.with_line)
      (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {100, 50, 0}});
    doc::set_header_var(d.header, "VIEWTWIST", c.twist);
    const auto records = records_of(document_to_dxf_pairs(d, 5), "VPORT");
    std::vector<std::string> names;
    for (const auto& r : records) names.push_back(values_of(r, 2).at(0));
    EXPECT_EQ(names, c.names) << c.what;
    ASSERT_FALSE(records.empty()) << c.what;
    EXPECT_EQ(real_of(records[0], 12), c.center_x) << c.what;
    EXPECT_EQ(real_of(records[0], 22), c.center_y) << c.what;
    EXPECT_EQ(real_of(records[0], 40), c.height) << c.what;
    EXPECT_NEAR(real_of(records[0], 51), c.twist_degrees, 1e-9) << c.what;
    if (c.names.size() > 1 && c.names[1] == "*Active") {
      EXPECT_EQ(real_of(records[1], 40), 6) << c.what;
    }
  }
  EXPECT_EQ(real_of(records_of(document_to_dxf_pairs(sample_new_drawing(), 5), "VPORT")[0], 41), 1.6);
}

// A viewport of 80 x 60 on the sheet, showing a model view 50 high.
doc::Viewport sheet_viewport() {
  doc::Viewport vp;
  vp.center = {100, 100, 0};
  vp.width = 80;
  vp.height = 60;
  vp.view_height = 50;
  vp.id = 2;
  return vp;
}

// Layer records write what differs from what readers assume, and mark the layers of
// external references; viewports name their frozen layers and colours in words.
TEST(DxfWriter, LayerAndViewportRecordsWriteOnlyWhatTheyHold) {
  doc::Drawing d = sample_new_drawing();
  doc::Layer quiet;
  quiet.name = "Quiet";
  quiet.plot = false;
  quiet.plot_style = "Missing";
  doc::Layer walls;
  walls.name = "site|Walls";
  walls.frozen = true;
  d.layers.push_back(quiet);
  d.layers.push_back(walls);
  ASSERT_FALSE(d.layouts.empty());
  doc::Viewport vp = sheet_viewport();
  vp.frozen_layers = {"Quiet", "Gone"};
  vp.layer_colors = {{"Quiet", doc::Color::index(1)}, {"Walls", doc::Color::index(8)}};
  (void)*doc::add_entity(d, doc::Space::paper(d.layouts.front().name), doc::default_common(), vp);
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::map<std::string, std::vector<DxfPair>> layers;
  for (auto& r : records_of(pairs, "LAYER")) layers[values_of(r, 2).at(0)] = r;
  ASSERT_TRUE(layers.contains("0") && layers.contains("Quiet") && layers.contains("site|Walls"));
  EXPECT_TRUE(values_of(layers["0"], 290).empty());  // it plots: nothing to say
  EXPECT_EQ(values_of(layers["Quiet"], 290), std::vector<std::string>{"0"});
  EXPECT_EQ(values_of(layers["site|Walls"], 70), std::vector<std::string>{"49"});
  // A plot style only a layer names still gets an entry of its own.
  ASSERT_EQ(values_of(layers["Quiet"], 390).size(), 1u);
  EXPECT_NE(values_of(layers["Quiet"], 390), values_of(layers["0"], 390));
  const auto viewports = records_of(pairs, "VIEWPORT");
  const auto with_xdata = std::ranges::find_if(viewports, [](const auto& r) {
    return values_of(r, 69) != std::vector<std::string>{"1"} && !values_of(r, 1001).empty();
  });
  ASSERT_NE(with_xdata, viewports.end());
  EXPECT_EQ(values_of(*with_xdata, 1000), (std::vector<std::string>{"VPFROZEN", "Quiet", "Gone", "VPCOLORS", "Quiet",
                                                                     "Red", "Walls", "Color 8"}));
  // The frozen layers that have a record follow the status flags.
  ASSERT_EQ(values_of(*with_xdata, 331).size(), 1u);
  auto at = [&](int code) {
    return std::ranges::find_if(*with_xdata, [&](const DxfPair& p) { return p.code == code; }) - with_xdata->begin();
  };
  EXPECT_GT(at(331), at(90));
}

// A viewport names its clip boundary only while that boundary is another entity of the
// drawing: an erased boundary, or the viewport itself, leaves it unclipped, not pointing
// at nothing.
TEST(DxfWriter, ViewportClipNamesOnlyAnEntityThatExists) {
  struct Case {
    const char* what;
    int clip;  // 0 none, 1 a circle of the layout, 2 the viewport itself, 3 a handle of nothing
    bool clipped;
  };
  const Case cases[] = {{"none", 0, false}, {"a circle", 1, true}, {"itself", 2, false}, {"erased", 3, false}};
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    ASSERT_FALSE(d.layouts.empty());
    const doc::Space paper = doc::Space::paper(d.layouts.front().name);
    const doc::Handle circle = *doc::add_entity(d, paper, doc::default_common(), doc::Circle{{100, 100, 0}, 30});
    const doc::Handle h = *doc::add_entity(d, paper, doc::default_common(), sheet_viewport());
    doc::Entity changed = **doc::entity_by_handle(d, h);
    auto& own = *changed.kind.get_if<doc::Viewport>();
    if (c.clip == 1) own.clip = circle;
    if (c.clip == 2) own.clip = h;
    if (c.clip == 3) own.clip = doc::Handle{0xFFFFF};
    ASSERT_TRUE(doc::space_entities_mut(d, paper)->replace(std::move(changed)));
    std::vector<DxfPair> record;
    for (auto& r : records_of(document_to_dxf_pairs(d, 5), "VIEWPORT"))
      if (values_of(r, 5).at(0) == handle_text(h.value)) record = r;
    ASSERT_FALSE(record.empty()) << c.what;
    const std::int64_t flags = std::stoll(values_of(record, 90).at(0));
    EXPECT_EQ((flags & 0x10000) != 0, c.clipped) << c.what;
    EXPECT_EQ(values_of(record, 340), c.clipped ? std::vector<std::string>{handle_text(circle.value)}
                                                : std::vector<std::string>{})
        << c.what;
    auto back = saved_and_read(d);
    ASSERT_TRUE(back) << c.what << ": " << back.error();
    const doc::Viewport* got = kind_of<doc::Viewport>(*back, h);
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(got->clip.has_value(), c.clipped) << c.what;
  }
}

// A viewport record holds its placement, its view and its status, and no made-up view
// settings (direction, lens, snap, grid, UCS) that the model has none of: read back,
// every field is what was saved.
TEST(DxfWriter, ViewportRecordHoldsItsViewAndNothingElse) {
  doc::Drawing d = sample_new_drawing();
  ASSERT_FALSE(d.layouts.empty());
  doc::Layer walls;
  walls.name = "Walls";
  d.layers.push_back(walls);
  const doc::Space paper = doc::Space::paper(d.layouts.front().name);
  const doc::Handle circle = *doc::add_entity(d, paper, doc::default_common(), doc::Circle{{100, 100, 0}, 30});
  doc::Viewport vp = sheet_viewport();
  vp.view_center = {12.5, -3};
  vp.locked = true;
  vp.clip = circle;
  vp.frozen_layers = {"walls"};
  const doc::Handle h = *doc::add_entity(d, paper, doc::default_common(), vp);
  std::vector<DxfPair> record;
  for (auto& r : records_of(document_to_dxf_pairs(d, 5), "VIEWPORT"))
    if (values_of(r, 5).at(0) == handle_text(h.value)) record = r;
  std::vector<int> codes;
  bool own = false;
  for (const DxfPair& p : record) {
    if (p.code == 1001) break;
    if (own) codes.push_back(p.code);
    own = own || (p.code == 100 && text_of(p) == "AcDbViewport");
  }
  EXPECT_EQ(codes, (std::vector<int>{10, 20, 30, 40, 41, 68, 69, 12, 22, 45, 90, 340, 331}));
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::Viewport* got = kind_of<doc::Viewport>(*back, h);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, vp);
}

// A multileader tells other programs where its content is: the block's placement about
// the block's base point, the dogleg turned towards the content, one content (a written
// block wins over the text) and properties that are its own rather than its style's.
TEST(DxfWriter, MultileaderRecordPlacesItsContentAsOtherReadersExpect) {
  doc::Drawing d = sample_new_drawing();
  doc::BlockDefinition tag = doc::new_block_definition("TAG");
  tag.base_point = {2, 1, 0};
  doc::store_upsert_entity(tag.entities, doc::Entity{doc::Handle{d.handle_seed++}, doc::Common{},
                                                     doc::Circle{{2, 1, 0}, 1}});
  d.blocks["TAG"] = std::make_shared<const doc::BlockDefinition>(std::move(tag));
  doc::MLeader m;
  m.leaders = {{{30, 0, 0}, {25, 5, 0}}};
  m.landing = {20, 5, 0};
  m.dogleg = 2;
  m.arrow_size = 0.25;
  doc::Insert content;
  content.block = "TAG";
  content.insert = {10, 5, 0};
  content.scale = {2, 2, 2};
  m.block = content;
  m.text = doc::MText{};
  m.text->insert = {10, 5, 0};
  m.text->contents = "NOTE";
  const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), m);
  std::vector<DxfPair> record;
  for (auto& r : records_of(document_to_dxf_pairs(d, 5), "MULTILEADER"))
    if (values_of(r, 5).at(0) == handle_text(h.value)) record = r;
  ASSERT_FALSE(record.empty());
  // The context block's content base point, the leader's dogleg direction, the matrix.
  EXPECT_EQ(values_of(record, 10).at(0), "18.0");  // the dogleg's end, towards the content
  EXPECT_EQ(values_of(record, 11).at(0), "-1.0");
  EXPECT_EQ(values_of(record, 290).at(0), "0");  // no text content beside the block
  EXPECT_EQ(values_of(record, 296), std::vector<std::string>{"1"});
  EXPECT_TRUE(values_of(record, 304).size() == 1u && values_of(record, 304)[0] == "LEADER_LINE{");
  const std::vector<std::string> matrix = values_of(record, 47);
  ASSERT_EQ(matrix.size(), 16u);
  EXPECT_EQ(matrix[3], "6.0");  // 10 - 2 * 2
  EXPECT_EQ(matrix[7], "3.0");  // 5 - 2 * 1
  EXPECT_EQ(values_of(record, 90).at(values_of(record, 90).size() - 1), "593617");
  EXPECT_EQ(values_of(record, 172).back(), "1");
}

// A layout's page setup, the model's and a named one keep "plot transparency" through a
// save; a paper layout on tab 0 (the Model tab's) is written on tab 1.
TEST(DxfWriter, LayoutsKeepPlotTransparencyAndStayAfterTheModelTab) {
  doc::Drawing d = sample_new_drawing();
  ASSERT_FALSE(d.layouts.empty());
  d.layouts.front().tab_order = 0;
  d.layouts.front().plot_settings.plot_transparency = true;
  doc::PlotSettings model = doc::default_plot_settings();
  model.plot_transparency = true;
  model.device = "Quodra PDF";  // not the default, so that reading keeps it
  d.model_page_setup = model;
  doc::PlotSettings named = doc::default_plot_settings();
  named.plot_transparency = true;
  d.page_setups.push_back({"Review", named, false});
  const std::string name = d.layouts.front().name;
  std::vector<std::string> tabs;
  const auto pairs = document_to_dxf_pairs(d, 5);
  for (auto& r : records_of(pairs, "LAYOUT"))
    if (values_of(r, 1).size() == 2 && values_of(r, 1)[1] == name) tabs = values_of(r, 71);
  EXPECT_EQ(tabs, std::vector<std::string>{"1"});
  // Layouts and page setups name their dictionary only as the owner, in no reactor group.
  for (const char* type : {"LAYOUT", "PLOTSETTINGS"})
    for (auto& r : records_of(pairs, type)) EXPECT_TRUE(values_of(r, 102).empty()) << type;
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::DrawingLayout* sheet = nullptr;
  for (const doc::DrawingLayout& l : back->layouts)
    if (l.name == name) sheet = &l;
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->tab_order, 1);
  EXPECT_TRUE(sheet->plot_settings.plot_transparency);
  ASSERT_TRUE(back->model_page_setup);
  EXPECT_TRUE(back->model_page_setup->plot_transparency);
  const doc::PageSetup* review = doc::page_setup_by_name(*back, "Review");
  ASSERT_TRUE(review);
  EXPECT_TRUE(review->settings.plot_transparency);
}

// A multiline names its style's object by the style's name without surrounding blanks,
// in any letter case, not the first style written; the record's own name is cut to the
// 32 characters readers hold, but the lookup uses it whole.
TEST(DxfWriter, MultilineNamesTheObjectOfItsStyle) {
  doc::Drawing d = sample_new_drawing();
  doc::MLineStyle first = doc::standard_mline_style(), dashes = doc::standard_mline_style();
  first.name = "First";
  dashes.name = "Dashes";
  d.mline_styles.insert(d.mline_styles.begin(), first);
  d.mline_styles.push_back(dashes);
  std::string long_name;
  for (int i = 0; i < 20; ++i) long_name += "\u00e9x";  // 40 characters, 60 bytes
  doc::MLineStyle longer = doc::standard_mline_style();
  longer.name = long_name;
  d.mline_styles.push_back(longer);
  const struct {
    std::string style, object, written;
  } cases[] = {{"dashes ", "Dashes", "dashes "}, {"\tFIRST", "First", "\tFIRST"},
               {long_name, long_name, long_name.substr(0, 48)}};
  for (const auto& c : cases) {
    doc::MLine ml = doc::new_mline(dashes, {{0, 0}, {10, 0}}, false, doc::MLineJustification::Zero, 1);
    ml.style = c.style;
    doc::Drawing one = d;
    (void)doc::add_entity(one, doc::Space::model(), doc::default_common(), ml);
    const auto pairs = document_to_dxf_pairs(one, 5);
    std::map<std::string, std::string> style_of;  // object handle to style name
    for (const auto& r : records_of(pairs, "MLINESTYLE")) style_of[values_of(r, 5).at(0)] = values_of(r, 2).at(0);
    const auto mlines = records_of(pairs, "MLINE");
    ASSERT_EQ(mlines.size(), 1u) << c.style;
    EXPECT_EQ(style_of[values_of(mlines[0], 340).at(0)], c.object) << c.style;
    EXPECT_EQ(values_of(mlines[0], 2).at(0), c.written) << c.style;
  }
}

// The styles written: the drawing's, STANDARD in front when it lacks one, and one per
// new style name of a multiline, trimmed; a style without a name is not written.
TEST(DxfWriter, MultilineStylesCollected) {
  struct Case {
    std::vector<std::string> drawing, mlines, written;
  };
  const Case cases[] = {
      {{"Standard"}, {}, {"Standard"}},
      {{"A", "B"}, {}, {"STANDARD", "A", "B"}},
      {{" Standard"}, {}, {"STANDARD", "Standard"}},
      {{"Standard"}, {"dashed ", "DASHED"}, {"Standard", "dashed"}},
      {{"Standard"}, {"  "}, {"Standard"}},
  };
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    d.mline_styles.clear();
    for (const std::string& n : c.drawing) {
      doc::MLineStyle s = doc::standard_mline_style();
      s.name = n;
      d.mline_styles.push_back(s);
    }
    for (const std::string& n : c.mlines) {
      doc::MLine ml = doc::new_mline(doc::standard_mline_style(), {{0, 0}, {10, 0}}, false, doc::MLineJustification::Zero, 1);
      ml.style = n;
      (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), ml);
    }
    std::vector<std::string> written;
    for (const auto& r : records_of(document_to_dxf_pairs(d, 5), "MLINESTYLE")) written.push_back(values_of(r, 2).at(0));
    EXPECT_EQ(written, c.written) << testing::PrintToString(c.drawing) << testing::PrintToString(c.mlines);
  }
}

// The hidden-edge flags of a 3D face are written as the face holds them.
TEST(DxfWriter, FaceKeepsItsHiddenEdgeFlags) {
  doc::Drawing d = sample_new_drawing();
  doc::Face3d f;
  f.hidden_edges = 0x35;
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), f);
  const auto faces = records_of(document_to_dxf_pairs(d, 5), "3DFACE");
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(values_of(faces[0], 70), std::vector<std::string>{"53"});
}

// A wipeout's frame is the box of its finite points: a stray point that is not finite
// leaves the others where they are, and a boundary without width gets a width of 1.
TEST(DxfWriter, WipeoutFrameIsTheBoxOfItsFinitePoints) {
  const double nan = std::nan("");
  const struct {
    const char* what;
    std::vector<geom::Vec2> boundary;
    std::vector<std::string> frame;  // 10, 20, 11, 22
    std::string points;              // 91
  } cases[] = {
      {"a rectangle", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {"0.0", "0.0", "10.0", "5.0"}, "5"},
      {"closed already", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, {"0.0", "0.0", "10.0", "5.0"}, "5"},
      {"a point not a number", {{2, 1}, {12, 1}, {nan, 3}, {12, 6}, {2, 6}}, {"2.0", "1.0", "10.0", "5.0"}, "6"},
      {"an infinite point", {{2, 1}, {12, 1}, {12, INFINITY}, {2, 6}}, {"2.0", "1.0", "10.0", "5.0"}, "5"},
      {"a vertical line", {{3, 0}, {3, 4}}, {"3.0", "0.0", "1.0", "4.0"}, "3"},
      {"nothing finite", {{nan, nan}, {INFINITY, 1}}, {"0.0", "0.0", "1.0", "1.0"}, "3"},
      // A clip of one vertex is read elsewhere as none, masking the whole frame.
      {"a lone point", {{3, 4}}, {"3.0", "4.0", "1.0", "1.0"}, "2"},
      {"a lone point not a number", {{nan, nan}}, {"0.0", "0.0", "1.0", "1.0"}, "2"},
  };
  for (const auto& c : cases) {
    doc::Drawing d = sample_new_drawing();
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Wipeout{c.boundary});
    const auto records = records_of(document_to_dxf_pairs(d, 5), "WIPEOUT");
    ASSERT_EQ(records.size(), 1u) << c.what;
    const auto& r = records[0];
    EXPECT_EQ((std::vector<std::string>{values_of(r, 10).at(0), values_of(r, 20).at(0), values_of(r, 11).at(0),
                                        values_of(r, 22).at(0)}),
              c.frame)
        << c.what;
    EXPECT_EQ(values_of(r, 91), std::vector<std::string>{c.points}) << c.what;
    // A wipeout refers to no image definition.
    EXPECT_TRUE(values_of(r, 340).empty() && values_of(r, 360).empty()) << c.what;
    if (c.boundary.size() == 1 && std::isfinite(c.boundary[0].x)) {
      auto back = saved_and_read(d);
      ASSERT_TRUE(back) << back.error();
      const doc::Wipeout* got = kind_of<doc::Wipeout>(*back, h);
      ASSERT_TRUE(got);
      EXPECT_EQ(got->boundary, c.boundary) << c.what;
    }
  }
}

// The spans an anchor writes for its merge: none for a merge of one cell, a span of 0
// counted as 1 as the grid draws it (its covered positions need an anchor spanning
// them), and each span capped; read back, the table is drawn merged as before.
TEST(DxfWriter, TableMergeSpansOfTheAnchor) {
  const struct {
    std::pair<std::uint32_t, std::uint32_t> merge;  // rows, columns
    std::string anchor;                              // 173 175 176
    std::optional<std::pair<std::uint32_t, std::uint32_t>> back;
  } cases[] = {
      {{2, 3}, "1 3 2", std::make_pair(2u, 3u)},
      {{1, 1}, "0 1 1", std::nullopt},
      {{0, 2}, "1 2 1", std::make_pair(1u, 2u)},
      {{2, 0}, "1 1 2", std::make_pair(2u, 1u)},
      {{40000, 1}, "1 1 32767", std::make_pair(32767u, 1u)},
  };
  for (const auto& c : cases) {
    doc::Drawing d = sample_new_drawing();
    doc::Table t;
    t.col_widths = {1, 1, 1};
    t.row_heights = {1, 1};
    t.cells.assign(2, std::vector<doc::TableCell>(3));
    t.cells[0][0].merged = c.merge;
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
    const auto records = records_of(document_to_dxf_pairs(d, 5), "ACAD_TABLE");
    ASSERT_EQ(records.size(), 1u);
    std::string anchor;
    int cells = 0;
    for (const DxfPair& p : records[0]) {
      cells += p.code == 171;
      if (cells == 1 && (p.code == 173 || p.code == 175 || p.code == 176))
        anchor += (anchor.empty() ? "" : " ") + text_of(p);
    }
    EXPECT_EQ(anchor, c.anchor) << c.merge.first << "x" << c.merge.second;
    auto back = saved_and_read(d);
    ASSERT_TRUE(back) << back.error();
    const doc::Table* got = kind_of<doc::Table>(*back, h);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->cells[0][0].merged, c.back) << c.merge.first << "x" << c.merge.second;
    EXPECT_EQ(render::table_cell_grid(*got).grid, render::table_cell_grid(t).grid)
        << c.merge.first << "x" << c.merge.second;
  }
}

// The record's head: no table value flags, rows and columns within what readers hold
// (a longer list is written as its first 10000), a table height that is not a number
// written as 0.
TEST(DxfWriter, TableRecordHeadStaysWithinWhatReadersHold) {
  doc::Drawing d = sample_new_drawing();
  doc::Table t;
  t.col_widths = {2};
  t.row_heights.assign(10003, 1.0);
  t.cells.assign(10003, std::vector<doc::TableCell>(1));
  t.text_height = std::nan("");
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
  const auto records = records_of(document_to_dxf_pairs(d, 5), "ACAD_TABLE");
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records[0];
  EXPECT_EQ(values_of(r, 90), std::vector<std::string>{"0"});
  EXPECT_EQ(values_of(r, 91).front(), "10000");
  EXPECT_EQ(values_of(r, 92), std::vector<std::string>{"1"});
  EXPECT_EQ(values_of(r, 141).size(), 10000u);
  EXPECT_EQ(values_of(r, 171).size(), 10000u);
  EXPECT_EQ(values_of(r, 1040), std::vector<std::string>{"0.0"});
}

// Every application that extended data names anywhere in the file has its APPID record,
// or other programs drop that data: the writer's own five come first, layer transparency
// and descriptions among them.
TEST(DxfWriter, EveryApplicationOfExtendedDataIsRegistered) {
  doc::Drawing d = sample_new_drawing();
  doc::Layer glass;
  glass.name = "Glass";
  glass.transparency = 50;
  glass.description = "panes";
  d.layers.push_back(glass);
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::vector<std::string> apps;
  for (auto& r : records_of(pairs, "APPID")) apps.push_back(values_of(r, 2).at(0));
  EXPECT_EQ(apps, (std::vector<std::string>{"ACAD", "VANTEL", "AcadAnnotative", "AcCmTransparency",
                                            "AcAecLayerStandard"}));
  for (const DxfPair& p : pairs) {
    if (p.code != 1001) continue;
    EXPECT_TRUE(std::ranges::any_of(apps, [&](const std::string& a) {
      return base::ascii_iequal(a, dxf::pair_value_to_string(p));
    })) << dxf::pair_value_to_string(p) << " has no APPID record";
  }
}

// A 3D polyline's thickness, read from its POLYLINE record, is written back there.
TEST(DxfWriter, ThreeDPolylineKeepsItsThickness) {
  const std::string file = dxf({{0, "SECTION"}, {2, "ENTITIES"},
                                {0, "POLYLINE"}, {5, "30"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDb3dPolyline"},
                                {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {39, "2.5"}, {70, "8"},
                                {0, "VERTEX"}, {5, "31"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"},
                                {100, "AcDb3dPolylineVertex"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {70, "32"},
                                {0, "VERTEX"}, {5, "32"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"},
                                {100, "AcDb3dPolylineVertex"}, {10, "1.0"}, {20, "2.0"}, {30, "3.0"}, {70, "32"},
                                {0, "SEQEND"}, {5, "33"}, {100, "AcDbEntity"}, {8, "0"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  auto d = read_dxf_document(file);
  ASSERT_TRUE(d) << d.error().message;
  const auto pairs = document_to_dxf_pairs(*d, 5);
  const auto polylines = records_of(pairs, "POLYLINE");
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(real_of(polylines[0], 39), 2.5);
  auto back = read_dxf_document(*write_dxf(*d, {dxf::DrawingVersion::R2018, false}));
  ASSERT_TRUE(back) << back.error().message;
  double thickness = 0;
  back->model.for_each([&](const doc::Entity& e) { if (e.kind.is<doc::Polyline3d>()) thickness = e.common.thickness(); });
  EXPECT_EQ(thickness, 2.5);
}

// A layout with viewports but no sheet viewport gets one made up before its first
// viewport, sized to the sheet at the page setup's scale; other layouts get none.
TEST(DxfWriter, MadeUpSheetViewport) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> ids;  // the layout's viewports in draw order
    bool fit;
    double scale;
    std::vector<std::string> want;  // per VIEWPORT record: its 69, or "made W H CX CY"
  };
  const Case cases[] = {
      {"IDs 2 and 3", {2, 3}, false, 2.0, {"made 210.0 148.5 105.0 74.25", "2", "3"}},
      {"scaled to fit", {2}, true, 2.0, {"made 420.0 297.0 210.0 148.5", "2"}},
      {"no usable scale", {2}, false, -1.0, {"made 420.0 297.0 210.0 148.5", "2"}},
      {"a sheet viewport after another", {2, 1}, false, 1.0, {"1", "2"}},
      {"no viewports", {}, false, 1.0, {}},
  };
  for (const Case& c : cases) {
    doc::Drawing d = doc::new_metric_drawing();
    ASSERT_FALSE(d.layouts.empty());
    doc::DrawingLayout& l = d.layouts[0];
    l.plot_settings.width_mm = 297;
    l.plot_settings.height_mm = 420;
    l.plot_settings.landscape = true;
    l.plot_settings.paper_mm = true;
    l.plot_settings.scale_to_fit = c.fit;
    l.plot_settings.scale = c.scale;
    const std::string name = l.name;
    for (std::uint32_t id : c.ids) {
      doc::Viewport v;
      v.id = id;
      (void)doc::add_entity(d, doc::Space::paper(name), doc::default_common(), v);
    }
    std::vector<std::string> got;
    for (const auto& r : records_of(document_to_dxf_pairs(d, 5), "VIEWPORT")) {
      if (values_of(r, 1000) == std::vector<std::string>{"PAPERVIEW"}) {
        got.push_back("made " + values_of(r, 40)[0] + " " + values_of(r, 41)[0] + " " + values_of(r, 10)[0] + " " +
                      values_of(r, 20)[0]);
        EXPECT_EQ(values_of(r, 45), values_of(r, 41)) << c.what;
      } else {
        got.push_back(values_of(r, 69)[0]);
      }
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

// The flags say closed, periodic and rational from the knots and weights, each weight
// follows its own control point, and no normal is written.
TEST(DxfWriter, SplineFlagsAndWeights) {
  const std::vector<geom::Vec2> three{{0, 0}, {1, 1}, {2, 0}};
  const std::vector<geom::Vec2> four{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  const std::vector<double> clamped{0, 0, 0, 1, 1, 1};
  const std::vector<double> uniform{0, 1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    bool closed;
    std::size_t degree;
    std::vector<geom::Vec2> control;
    std::vector<double> knots, weights;
    std::string flags;
    std::vector<std::int32_t> after_control;  // codes after the 10/20/30 run begins
  };
  const Case cases[] = {
      {"open", false, 2, three, clamped, {}, "8", {10, 20, 30, 10, 20, 30, 10, 20, 30}},
      {"open, weighted", false, 2, three, clamped, {1, 1, 1}, "12",
       {10, 20, 30, 41, 10, 20, 30, 41, 10, 20, 30, 41}},
      {"two weights for three points", false, 2, three, clamped, {1, 2}, "12", {10, 20, 30, 41, 10, 20, 30, 41, 10, 20, 30}},
      {"closed, clamped", true, 2, three, clamped, {}, "9", {10, 20, 30, 10, 20, 30, 10, 20, 30}},
      {"closed, clamped, weighted", true, 2, three, clamped, {1, 2, 1}, "13",
       {10, 20, 30, 41, 10, 20, 30, 41, 10, 20, 30, 41}},
      {"closed, periodic", true, 2, four, uniform, {}, "11", {10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}},
  };
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    geom::Spline s;
    s.degree = c.degree;
    s.control = c.control;
    s.knots = c.knots;
    s.weights = c.weights;
    s.closed = c.closed;
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Spline{s});
    const auto records = records_of(document_to_dxf_pairs(d, 5), "SPLINE");
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(values_of(records[0], 70), std::vector<std::string>{c.flags}) << c.what;
    EXPECT_TRUE(values_of(records[0], 210).empty()) << c.what;
    std::vector<std::int32_t> codes;
    bool in_control = false;
    for (const DxfPair& p : records[0]) {
      in_control = in_control || p.code == 10;
      if (in_control && p.code != 1001 && p.code < 1000) codes.push_back(p.code);
    }
    EXPECT_EQ(codes, c.after_control) << c.what;
  }
}

// A background writes its mask, the fill colour only for a fill, and its scale clamped.
TEST(DxfWriter, MtextBackgroundPairs) {
  struct Case {
    std::uint8_t mask;
    std::optional<doc::Color> color;
    double scale;
    std::vector<std::int32_t> codes;
    std::string scale_text;
  };
  const Case cases[] = {
      {3, doc::Color::index(1), 2.0, {90, 45}, "2.0"},
      {1, doc::Color::rgb(10, 20, 30), 0.5, {90, 63, 421, 45}, "1.0"},
      {1, std::nullopt, 7.0, {90, 45}, "5.0"},
      {0, doc::Color::index(1), 2.0, {}, ""},
  };
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    doc::MText m;
    m.contents = "A";
    m.background = doc::MTextBackground{c.mask, c.color, c.scale};
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), m);
    const auto records = records_of(document_to_dxf_pairs(d, 5), "MTEXT");
    ASSERT_EQ(records.size(), 1u);
    std::vector<std::int32_t> codes;
    for (const DxfPair& p : records[0])
      if (p.code == 90 || p.code == 63 || p.code == 421 || p.code == 45 || p.code == 441) codes.push_back(p.code);
    EXPECT_EQ(codes, c.codes) << int(c.mask);
    if (!c.scale_text.empty()) {
      EXPECT_EQ(values_of(records[0], 45), std::vector<std::string>{c.scale_text});
    }
  }
}

// A polyline's constant width stays beside the widths of single vertices, each vertex
// naming only the widths it has; a 3D polyline's vertices and closing record carry only
// its layer, also in paper space, with handles in a row.
TEST(DxfWriter, PolylineRecordsWriteWidthsAndVerticesAsTheyAre) {
  using Pairs = std::vector<std::pair<int, std::string>>;
  doc::Drawing d = sample_new_drawing();
  doc::LwPolyline lw;
  lw.vertices = {{{0, 0}}, {{1, 0}, std::nan(""), 0.0, 0.5}, {{2, 0}}};
  lw.closed = true;
  lw.plinegen = true;
  lw.const_width = 2.0;
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), lw));
  ASSERT_FALSE(d.layouts.empty());
  doc::Common red = doc::default_common();
  red.layer = "Walls";
  red.color = doc::Color::index(1);
  red.linetype = "Continuous";
  d.layers.push_back(doc::new_layer("Walls"));
  ASSERT_TRUE(doc::add_entity(d, doc::Space::paper(d.layouts.front().name), red,
                              doc::Polyline3d{{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}}}));
  const auto pairs = document_to_dxf_pairs(d, 5);
  const auto lws = records_of(pairs, "LWPOLYLINE");
  ASSERT_EQ(lws.size(), 1u);
  Pairs body;
  bool in = false;
  for (const DxfPair& p : lws[0]) {
    if (in) body.emplace_back(p.code, text_of(p));
    if (p.code == 100 && text_of(p) == "AcDbPolyline") in = true;
  }
  EXPECT_EQ(body, (Pairs{{90, "3"}, {70, "129"}, {43, "2.0"}, {10, "0.0"}, {20, "0.0"}, {10, "1.0"}, {20, "0.0"},
                         {40, "0.0"}, {41, "0.5"}, {42, "0.0"}, {10, "2.0"}, {20, "0.0"}}));
  const auto polylines = records_of(pairs, "POLYLINE");
  ASSERT_EQ(polylines.size(), 1u);
  const std::string own = values_of(polylines[0], 5).at(0);
  auto vertices = records_of(pairs, "VERTEX");
  const auto seqend = records_of(pairs, "SEQEND");
  ASSERT_EQ(vertices.size(), 3u);
  ASSERT_EQ(seqend.size(), 1u);
  std::uint64_t first = doc::parse_hex_handle(values_of(vertices[0], 5).at(0))->value;
  for (std::size_t i = 0; i < 3; ++i) {
    Pairs got;
    for (const DxfPair& p : vertices[i]) got.emplace_back(p.code, text_of(p));
    const std::string h = handle_text(first + i);
    EXPECT_EQ(std::vector(got.begin(), got.begin() + 7),
              (Pairs{{0, "VERTEX"}, {5, h}, {330, own}, {100, "AcDbEntity"}, {8, "Walls"}, {100, "AcDbVertex"},
                     {100, "AcDb3dPolylineVertex"}}));
    EXPECT_EQ(got.size(), 11u);
  }
  Pairs end;
  for (const DxfPair& p : seqend[0]) end.emplace_back(p.code, text_of(p));
  EXPECT_EQ(end, (Pairs{{0, "SEQEND"}, {5, handle_text(first + 3)}, {330, own}, {100, "AcDbEntity"}, {8, "Walls"}}));
}

// A spline fitted through points keeps its fit tolerance and end tangents through a save.
TEST(DxfWriter, SplineKeepsItsFitToleranceAndEndTangents) {
  const std::string file = dxf({{0, "SECTION"}, {2, "ENTITIES"},
                                {0, "SPLINE"}, {5, "30"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbSpline"},
                                {70, "8"}, {71, "3"}, {72, "0"}, {73, "0"}, {74, "3"}, {44, "0.01"},
                                {12, "1.0"}, {22, "0.0"}, {32, "0.0"}, {13, "0.0"}, {23, "1.0"}, {33, "0.0"},
                                {11, "0.0"}, {21, "0.0"}, {31, "0.0"}, {11, "5.0"}, {21, "2.0"}, {31, "0.0"},
                                {11, "10.0"}, {21, "8.0"}, {31, "0.0"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  auto d = read_dxf_document(file);
  ASSERT_TRUE(d) << d.error().message;
  auto fit_of = [](const doc::Drawing& drawing) {
    geom::FitOptions out;
    drawing.model.for_each([&](const doc::Entity& e) {
      if (const auto* s = e.kind.get_if<doc::Spline>()) out = s->fit_opts;
    });
    return out;
  };
  const geom::FitOptions read = fit_of(*d);
  ASSERT_TRUE(read.start_tangent && read.end_tangent);
  const auto spline = records_of(document_to_dxf_pairs(*d, 5), "SPLINE");
  ASSERT_EQ(spline.size(), 1u);
  EXPECT_EQ(real_of(spline[0], 44), read.tolerance);
  EXPECT_EQ(real_of(spline[0], 12), read.start_tangent->x);
  EXPECT_EQ(real_of(spline[0], 23), read.end_tangent->y);
  auto back = read_dxf_document(*write_dxf(*d, {dxf::DrawingVersion::R2018, false}));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(fit_of(*back), read);
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// A save writes what belongs to the drawing only: an attached reference keeps its block
// record without the content loaded into it, and the reference|symbol records it brought
// go, but for a linetype a layer still draws with and the blocks the drawing's own
// objects insert; the drawing itself stays as it was.
// A '|' in a name marks what a reference brought in only when the drawing holds that
// reference: a block or linetype another program named so, with no reference beside it,
// is the drawing's own and is saved, used or not.
TEST(DxfWriter, ABarNamedRecordWithoutItsReferenceIsSaved) {
  doc::Drawing d = sample_new_drawing();
  auto block = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("Z|W"));
  block->entities.upsert(doc::Entity{doc::Handle{0x500}, {}, doc::Line{{0, 0, 0}, {1, 1, 0}}});
  d.blocks["Z|W"] = block;
  d.linetypes.push_back(doc::simple_linetype("z|dash", "", {0.5, -0.25}));
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::SharedBlock kept = doc::block_by_name(*back, "Z|W");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->entities.count(), 1u);
  EXPECT_TRUE(std::any_of(back->linetypes.begin(), back->linetypes.end(),
                          [](const doc::Linetype& l) { return l.name == "z|dash"; }));
}

TEST(DxfWriter, LoadedReferenceContentAndItsSymbolsAreNotSaved) {
  doc::Drawing d = sample_new_drawing();
  auto site = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("site"));
  site->xref_path = "site.dxf";
  site->entities.upsert(doc::Entity{doc::Handle{0x500}, {}, doc::Line{{0, 0, 0}, {1, 1, 0}}});
  d.blocks["site"] = site;
  auto door = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("site|door"));
  door->entities.upsert(doc::Entity{doc::Handle{0x501}, {}, doc::Line{{0, 0, 0}, {2, 2, 0}}});
  d.blocks["site|door"] = door;
  doc::Layer walls = doc::new_layer("site|walls");
  walls.linetype = "SITE|DASHED";
  d.layers.push_back(walls);
  d.linetypes.push_back(doc::simple_linetype("site|dashed", "", {0.5, -0.25}));
  d.linetypes.push_back(doc::simple_linetype("site|center", "", {1.0, -0.5}));
  doc::TextStyle ts = doc::standard_text_style();
  ts.name = "site|notes";
  d.text_styles.push_back(ts);
  doc::DimStyle ds = doc::standard_dim_style();
  ds.name = "site|dims";
  d.dim_styles.push_back(ds);
  auto window = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("site|window"));
  window->entities.upsert(doc::Entity{doc::Handle{0x502}, {}, doc::Insert{"site|frame"}});
  d.blocks["site|window"] = window;
  d.blocks["site|frame"] = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("site|frame"));
  doc::Handle own = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Insert{"SITE|WINDOW"});
  const std::size_t text_styles = d.text_styles.size();

  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(doc::block_by_name(*back, "site|door"), nullptr);
  // A block of the reference that the drawing's own objects insert stays, with the
  // blocks it inserts in turn.
  ASSERT_NE(back->model.find(own), nullptr);
  const doc::SharedBlock window_back = doc::block_by_name(*back, "site|window");
  ASSERT_NE(window_back, nullptr);
  EXPECT_EQ(window_back->entities.count(), 1u);
  EXPECT_NE(doc::block_by_name(*back, "site|frame"), nullptr);
  const doc::SharedBlock ref = doc::block_by_name(*back, "site");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->entities.count(), 0u);
  EXPECT_EQ(back->model.find(doc::Handle{0x500}), nullptr);
  EXPECT_NE(doc::layer_by_name(*back, "site|walls"), nullptr);
  EXPECT_NE(doc::linetype_by_name(*back, "site|dashed"), nullptr);
  EXPECT_EQ(doc::linetype_by_name(*back, "site|center"), nullptr);
  EXPECT_EQ(doc::text_style_by_name(*back, "site|notes"), nullptr);
  EXPECT_EQ(doc::dim_style_by_name(*back, "site|dims"), nullptr);

  EXPECT_EQ(d.blocks.at("site")->entities.count(), 1u);
  EXPECT_TRUE(d.blocks.contains("site|door"));
  EXPECT_EQ(d.text_styles.size(), text_styles);
}

// An attribute is written with its definition's properties under its own overrides:
// on the block reference's layer where that is "0", and with a ByLayer value written
// out where the definition has another one, so that it does not fall back to it.
TEST(DxfWriter, AttributesWriteTheirPropertiesAgainstTheirDefinition) {
  doc::Drawing d = sample_new_drawing();
  auto door = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("door"));
  doc::Common red = doc::default_common();
  red.color = doc::Color::index(1);
  doc::AttDef def;
  def.tag = "NUMBER";
  door->entities.upsert(doc::Entity{doc::Handle{0x600}, red, def});
  d.blocks["door"] = door;
  d.layers.push_back(doc::new_layer("Walls"));
  doc::Insert ins{"door"};
  doc::Attrib plain;
  plain.tag = "number";  // letter case aside, the definition's tag
  doc::Attrib by_layer = plain;
  by_layer.props.color = doc::Color::by_layer();
  doc::Attrib stray;
  stray.tag = "NONE";
  stray.props.layer = "Doors";
  ins.attribs = {plain, by_layer, stray};
  doc::Common walls = doc::default_common();
  walls.layer = "Walls";
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), walls, ins));
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::vector<std::vector<std::pair<int, std::string>>> attribs;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0 || dxf::pair_value_to_string(pairs[i]) != "ATTRIB") continue;
    auto& rec = attribs.emplace_back();
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].code != 0; ++j)
      rec.emplace_back(pairs[j].code, dxf::pair_value_to_string(pairs[j]));
  }
  ASSERT_EQ(attribs.size(), 3u);
  auto value = [](const auto& rec, int code) -> std::optional<std::string> {
    for (const auto& [c, v] : rec)
      if (c == code) return v;
    return std::nullopt;
  };
  EXPECT_EQ(value(attribs[0], 8), "Walls");
  EXPECT_EQ(value(attribs[0], 62), "1");
  EXPECT_EQ(value(attribs[1], 62), "256");
  // No definition: default properties, nothing written for them.
  EXPECT_EQ(value(attribs[2], 8), "Doors");
  EXPECT_EQ(value(attribs[2], 62), std::nullopt);
  EXPECT_EQ(value(attribs[2], 6), std::nullopt);
  EXPECT_EQ(value(attribs[2], 370), std::nullopt);
}

// The header's extents measure what the file holds: a reference inserted in model space
// adds nothing of the content loaded into it.
TEST(DxfWriter, ExtentsLeaveOutAReferencesLoadedContent) {
  doc::Drawing d = sample_new_drawing();
  auto site = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("site"));
  site->xref_path = "site.dxf";
  site->entities.upsert(doc::Entity{doc::Handle{0x500}, {}, doc::Line{{900, 900, 0}, {1000, 1000, 0}}});
  d.blocks["site"] = site;
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {4, 3, 0}}));
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Insert{"site"}));

  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::HeaderValue* max = doc::header_var(back->header, "EXTMAX");
  ASSERT_NE(max, nullptr);
  ASSERT_TRUE(std::holds_alternative<geom::Vec3>(*max));
  EXPECT_DOUBLE_EQ(std::get<geom::Vec3>(*max).x, 4.0);
  EXPECT_DOUBLE_EQ(std::get<geom::Vec3>(*max).y, 3.0);
}

// A dimension without graphics gets a block made for it on saving; the header's extents
// take that block in, as the drawing read back measures them, whether the dimension
// stands in model space or in a block placed there. Its long text reaches past the box
// its points alone give.
TEST(DxfWriter, ExtentsMeasureTheBlocksMadeForDimensions) {
  doc::Drawing d = sample_new_drawing();
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.defpt = {0, -1, 0};
  dim.p13 = {0, 0, 0};
  dim.p14 = {1, 0, 0};
  dim.text = "<> a text that runs a long way past the dimension line";
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), dim));
  auto sheet = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("SHEET"));
  dim.defpt.y = -41;
  dim.p13.y = dim.p14.y = -40;
  sheet->entities.upsert(doc::Entity{*doc::take_handle(d), doc::default_common(), dim});
  d.blocks["SHEET"] = sheet;
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Insert{"SHEET"}));

  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const geom::Extents measured = render::space_extents(*back, std::nullopt);
  EXPECT_GT(measured.max.x, 5.0) << "the made blocks hold the text";
  EXPECT_LT(measured.min.y, -40.0) << "the dimension in the block counts";
  const doc::HeaderValue* min = doc::header_var(back->header, "EXTMIN");
  const doc::HeaderValue* max = doc::header_var(back->header, "EXTMAX");
  ASSERT_TRUE(min && max && std::holds_alternative<geom::Vec3>(*min) && std::holds_alternative<geom::Vec3>(*max));
  EXPECT_NEAR(std::get<geom::Vec3>(*min).x, measured.min.x, 1e-9);
  EXPECT_NEAR(std::get<geom::Vec3>(*min).y, measured.min.y, 1e-9);
  EXPECT_NEAR(std::get<geom::Vec3>(*max).x, measured.max.x, 1e-9);
  EXPECT_NEAR(std::get<geom::Vec3>(*max).y, measured.max.y, 1e-9);
  auto blockless = [](const doc::EntityStore& store) {
    bool none = true;
    store.for_each([&](const doc::Entity& e) {
      if (const auto* m = e.kind.get_if<doc::Dimension>()) none = none && !m->block;
    });
    return none;
  };
  EXPECT_TRUE(blockless(d.model) && blockless(doc::block_by_name(d, "SHEET")->entities) && !doc::block_by_name(d, "*D1"))
      << "the drawing itself is left as it was";
}

// A reference's symbol that the drawing's own objects use stays as it is, rather than
// a plain record made up under its name: the text keeps its width, the line its dashes.
TEST(DxfWriter, AReferencesSymbolsTheDrawingUsesAreSavedWhole) {
  doc::Drawing d = sample_new_drawing();
  doc::TextStyle narrow = doc::standard_text_style();
  narrow.name = "site|narrow";
  narrow.width_factor = 0.7;
  d.text_styles.push_back(narrow);
  d.linetypes.push_back(doc::simple_linetype("site|center", "", {1.0, -0.5}));
  doc::Text t;
  t.value = "own note";
  t.style = "site|narrow";
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), t));
  doc::Common dashed = doc::default_common();
  dashed.linetype = "site|center";
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), dashed, doc::Line{{0, 0, 0}, {4, 3, 0}}));

  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::TextStyle* style = doc::text_style_by_name(*back, "site|narrow");
  ASSERT_NE(style, nullptr);
  EXPECT_DOUBLE_EQ(style->width_factor, 0.7);
  const doc::Linetype* center = doc::linetype_by_name(*back, "site|center");
  ASSERT_NE(center, nullptr);
  EXPECT_EQ(center->elements.size(), 2u);
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// The pairs inside the DSTYLE group of the first dimension of the drawing.
std::vector<std::pair<int, std::string>> dstyle_pairs(const doc::Drawing& d) {
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::vector<std::pair<int, std::string>> out;
  bool in_dimension = false, in_group = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::string v = text_of(pairs[i]);
    if (pairs[i].code == 0) {
      if (in_dimension) break;
      in_dimension = v == "DIMENSION";
    } else if (in_dimension && pairs[i].code == 1000 && v == "DSTYLE") {
      in_group = true;
      ++i;  // its "{"
    } else if (in_group) {
      if (pairs[i].code == 1002) break;
      out.emplace_back(pairs[i].code, v);
    }
  }
  return out;
}

// Each override as other readers take it: a blank arrow block is the default arrow
// (handle 0) and turns DIMSAH on like any first or second arrow block, a separator is the
// code point of its character, and a number beyond 16 bits is left out, not cut.
// A new drawing with one aligned dimension in model space that carries one style override.
doc::Drawing drawing_with_dimension_overrides(const std::vector<std::pair<std::string, nlohmann::json>>& overrides) {
  doc::Drawing d = sample_new_drawing();
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Aligned{};
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.defpt = dim.text_mid = {5, 3, 0};
  dim.overrides.emplace();
  for (const auto& [key, value] : overrides) (*dim.overrides)[key] = value;
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
  return d;
}

doc::Drawing drawing_with_dimension_override(std::string_view key, const nlohmann::json& value) {
  return drawing_with_dimension_overrides({{std::string(key), value}});
}

// The anonymous blocks take their handles and places in the order dimension blocks,
// arrowhead blocks, table blocks, in the block records and in the BLOCKS section alike.
TEST(DxfWriter, DimensionBlocksComeBeforeArrowheadBlocks) {
  const doc::Drawing d = drawing_with_dimension_override("arrowBlock1", "_Dot");
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::vector<std::string> records, blocks;
  std::vector<std::uint64_t> handles;
  for (const auto& r : records_of(pairs, "BLOCK_RECORD")) {
    const std::string name = values_of(r, 2).at(0);
    if (name != "*D1" && name != "_Dot") continue;
    records.push_back(name);
    handles.push_back(std::stoull(values_of(r, 5).at(0), nullptr, 16));
  }
  for (const auto& r : records_of(pairs, "BLOCK"))
    if (values_of(r, 2).at(0) == "*D1" || values_of(r, 2).at(0) == "_Dot") blocks.push_back(values_of(r, 2).at(0));
  const std::vector<std::string> want{"*D1", "_Dot"};
  EXPECT_EQ(records, want);
  EXPECT_EQ(blocks, want);
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_LT(handles[0], handles[1]);
}

TEST(DxfWriter, DimensionOverridesAreWrittenAsOtherReadersApplyThem) {
  using Pairs = std::vector<std::pair<int, std::string>>;
  struct Case {
    const char* field;
    nlohmann::json value;
    Pairs want;
    const char* second = nullptr;  // a further override naming the same field
    nlohmann::json second_value = {};
  };
  const Case cases[] = {
      // both, in key order: readers take the later one, as the renderer does
      {"DIMASZ", 0.5, {{1070, "41"}, {1040, "0.5"}, {1070, "41"}, {1040, "0.25"}}, "arrowSize", 0.25},
      {"arrowBlock1", "", {{1070, "343"}, {1005, "0"}, {1070, "173"}, {1070, "1"}}},
      {"arrowBlock2", "  ", {{1070, "344"}, {1005, "0"}, {1070, "173"}, {1070, "1"}}},
      {"arrowBlock", "", {{1070, "342"}, {1005, "0"}}},
      {"decimalSeparator", ",", {{1070, "278"}, {1070, "44"}}},
      {"decimalSeparator", "\u00b7", {{1070, "278"}, {1070, "183"}}},
      {"decimals", 70000, {}},
      {"dimLineColor", doc::color_to_json(doc::Color::by_layer()), {{1070, "176"}, {1070, "256"}}},
      {"jogAngle", 45.0, {{1070, "50"}, {1040, "0.7853981633974483"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, nlohmann::json>> overrides = {{c.field, c.value}};
    if (c.second) overrides.emplace_back(c.second, c.second_value);
    const doc::Drawing d = drawing_with_dimension_overrides(overrides);
    EXPECT_EQ(dstyle_pairs(d), c.want) << c.field << " " << c.value.dump();
  }
}

// Every image definition gets a name of its own in the image dictionary, which is the
// name the images read back under: the image's name, else its file's name without the
// extension, else "Image", with "_2", "_3" for a name already taken in any case. Images
// of one file and name share a definition.
TEST(DxfWriter, ImageDefinitionsGetNamesOfTheirOwn) {
  struct Case {
    const char* path;
    const char* name;
    const char* want;
  };
  const Case cases[] = {
      {"/maps/a.png", "Plan", "Plan"},          {"/maps/b.png", "PLAN", "PLAN_2"},
      {"/maps/c.png", " plan ", "plan_3"},      {"/maps/site.v2.png", "", "site.v2"},
      {"C:\\maps\\survey.jpg", "", "survey"}, {".png", "", "Image"},
      {"", "", "Image_2"},                      {"/maps/a.png", "Plan", "Plan"},
  };
  doc::Drawing d = sample_new_drawing();
  std::vector<doc::Handle> handles;
  for (const Case& c : cases) {
    doc::Image img;
    img.size = {10, 10};
    img.path = c.path;
    img.name = c.name;
    handles.push_back(*doc::add_entity(d, doc::Space::model(), doc::default_common(), img));
  }
  // Image frames are shown, as Quodra draws them.
  const auto pairs = document_to_dxf_pairs(d, 5);
  auto vars = std::find_if(pairs.begin(), pairs.end(),
                           [](const DxfPair& p) { return p.code == 0 && text_of(p) == "RASTERVARIABLES"; });
  ASSERT_NE(vars, pairs.end());
  auto frame = std::find_if(vars + 1, pairs.end(), [](const DxfPair& p) { return p.code == 70 || p.code == 0; });
  ASSERT_NE(frame, pairs.end());
  EXPECT_EQ(frame->code, 70);
  EXPECT_EQ(text_of(*frame), "1");
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const doc::SharedEntity* e = back->model.find(handles[i]);
    ASSERT_NE(e, nullptr) << i;
    const auto* img = (*e)->kind.get_if<doc::Image>();
    ASSERT_NE(img, nullptr) << i;
    EXPECT_EQ(img->name, cases[i].want) << cases[i].path << " " << cases[i].name;
  }
}

// The image objects: the dictionary, each definition followed by its reactors, then the
// raster variables; the dictionary and the variables are numbered after the reactors,
// and neither the dictionary nor a reactor carries a reactor group of its own.
TEST(DxfWriter, ImageObjectsComeInTheirOrder) {
  doc::Drawing d = sample_new_drawing();
  for (int i = 0; i < 2; ++i) {
    doc::Image img;
    img.size = {4, 3};
    img.path = "/maps/site.png";
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), img));
  }
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::string dict_handle;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 3 && text_of(pairs[i]) == "ACAD_IMAGE_DICT") dict_handle = text_of(pairs[i + 1]);
  ASSERT_FALSE(dict_handle.empty());
  const auto dict =
      std::find_if(pairs.begin(), pairs.end(), [&](const DxfPair& p) { return p.code == 5 && text_of(p) == dict_handle; });
  ASSERT_NE(dict, pairs.end());
  std::vector<std::string> types;
  std::vector<std::pair<int, std::string>> first_reactor;
  for (auto it = dict - 1; it != pairs.end() && types.size() < 5; ++it) {
    if (it->code == 0) types.push_back(text_of(*it));
    else if (types.size() == 3) first_reactor.emplace_back(it->code, text_of(*it));
  }
  EXPECT_EQ(types, (std::vector<std::string>{"DICTIONARY", "IMAGEDEF", "IMAGEDEF_REACTOR", "IMAGEDEF_REACTOR",
                                             "RASTERVARIABLES"}));
  ASSERT_EQ(first_reactor.size(), 5u);
  EXPECT_EQ(first_reactor[1].first, 330);
  EXPECT_EQ(first_reactor[2], (std::pair<int, std::string>{100, "AcDbRasterImageDefReactor"}));
  EXPECT_EQ((*(dict + 1)).code, 330);
  EXPECT_GT(std::stoull(dict_handle, nullptr, 16), std::stoull(first_reactor[0].second, nullptr, 16));
}

// An image entity met twice, here its handle in model space and again in a block, is
// one use of its definition: one reactor, the one the written images name.
TEST(DxfWriter, AnImageMetTwiceHasOneReactor) {
  doc::Drawing d = sample_new_drawing();
  doc::Entity e;
  e.handle = {0x7001};
  doc::Image img;
  img.size = {4, 3};
  img.path = "/maps/site.png";
  e.kind = img;
  doc::store_upsert_entity(d.model, e);
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "B";
  block->entities = doc::new_entity_store();
  doc::store_upsert_entity(block->entities, e);
  d.blocks["B"] = block;
  const auto pairs = document_to_dxf_pairs(d, 5);
  const auto reactors = records_of(pairs, "IMAGEDEF_REACTOR");
  ASSERT_EQ(reactors.size(), 1u);
  const auto images = records_of(pairs, "IMAGE");
  ASSERT_FALSE(images.empty());
  for (const auto& r : images) EXPECT_EQ(values_of(r, 360).at(0), values_of(reactors[0], 5).at(0));
}

// A file's own DIMSAH beside a first arrow block is written once, not once more.
TEST(DxfWriter, KeptDimsahIsWrittenOnceBesideArrowBlocks) {
  const std::string file = dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "DIMENSION"}, {5, "100"}, {8, "0"}, {2, ""},
                                {10, "5"}, {20, "3"}, {11, "5"}, {21, "3"}, {70, "33"}, {3, "Standard"},
                                {100, "AcDbAlignedDimension"}, {13, "0"}, {23, "0"}, {14, "10"}, {24, "0"},
                                {1001, "ACAD"}, {1000, "DSTYLE"}, {1002, "{"}, {1070, "343"}, {1005, "0"},
                                {1070, "173"}, {1070, "1"}, {1002, "}"}, {0, "ENDSEC"}, {0, "EOF"}});
  auto d = read_dxf_document(file);
  ASSERT_TRUE(d) << d.error().message;
  const std::vector<std::pair<int, std::string>> want = {{1070, "343"}, {1005, "0"}, {1070, "173"}, {1070, "1"}};
  EXPECT_EQ(dstyle_pairs(*d), want);
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// The pairs of one record of the written file: from its "0 TYPE" with the name under
// `name_code` to the next record.
std::vector<std::pair<int, std::string>> record_pairs(const std::vector<DxfPair>& pairs, std::string_view type,
                                                      std::string_view name, int name_code = 2) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0 || text_of(pairs[i]) != type) continue;
    std::size_t end = i + 1;
    while (end < pairs.size() && pairs[end].code != 0) ++end;
    std::vector<std::pair<int, std::string>> out;
    for (std::size_t j = i; j < end; ++j) out.emplace_back(pairs[j].code, text_of(pairs[j]));
    if (std::find(out.begin(), out.end(), std::pair<int, std::string>{name_code, std::string(name)}) != out.end())
      return out;
  }
  return {};
}

// A DIMSTYLE record lists its variables in the order other programs write, leaves out
// empty texts but DIMPOST, and sets DIMSAH when a first or second arrowhead is named,
// without which other readers draw DIMBLK at both ends.
TEST(DxfWriter, DimensionStyleRecordsSayWhenTheirArrowheadsDiffer) {
  struct Case {
    const char* arrow1;
    const char* arrow2;
    bool separate;
  };
  for (const Case& c : {Case{"_ArchTick", "", true}, {"", "_Dot", true}, {"  ", "", false}, {"", "", false}}) {
    doc::Drawing d = sample_new_drawing();
    doc::DimStyle s = doc::standard_dim_style();
    s.name = "Arch";
    s.arrow_block1 = c.arrow1;
    s.arrow_block2 = c.arrow2;
    d.dim_styles.push_back(s);
    const auto rec = record_pairs(document_to_dxf_pairs(d, 5), "DIMSTYLE", "Arch");
    ASSERT_FALSE(rec.empty());
    std::vector<int> codes;
    for (const auto& [code, v] : rec) codes.push_back(code);
    auto at = [&](int code) { return std::find(codes.begin(), codes.end(), code) - codes.begin(); };
    const bool dimsah = std::find(rec.begin(), rec.end(), std::pair<int, std::string>{173, "1"}) != rec.end();
    EXPECT_EQ(dimsah, c.separate) << c.arrow1 << "|" << c.arrow2;
    if (dimsah) {
      EXPECT_GT(at(173), at(372));
    }
    EXPECT_LT(at(3), at(40));
    EXPECT_LT(at(148), at(71));
    EXPECT_LT(at(285), at(340));
    EXPECT_LT(at(285), at(49));
    EXPECT_LT(at(90), at(145));
    EXPECT_LT(at(289), at(290));
    EXPECT_LT(at(290), at(371));
    EXPECT_NE(std::find(rec.begin(), rec.end(), std::pair<int, std::string>{3, ""}), rec.end());
    EXPECT_EQ(at(4), std::ptrdiff_t(codes.size())) << "an empty DIMAPOST is written";
  }
  // A size that is not finite is left to the reader's default rather than written as 0.
  doc::Drawing d = sample_new_drawing();
  doc::DimStyle s = doc::standard_dim_style();
  s.name = "Arch";
  s.scale = std::numeric_limits<double>::quiet_NaN();
  s.jog_angle = std::numeric_limits<double>::infinity();
  s.text_style = "";  // and a text style that names no record: no 340 either
  d.dim_styles.push_back(s);
  for (std::uint8_t version : {0, 5}) {
    const auto rec = record_pairs(document_to_dxf_pairs(d, version), "DIMSTYLE", "Arch");
    ASSERT_FALSE(rec.empty());
    for (const auto& [code, v] : rec)
      EXPECT_TRUE(code != 40 && code != 50 && code != 340 && v != "50") << code << " " << v;
  }
  // Degrees become radians by the one factor, not by π and 180 in turn (which differ in
  // the last digit for 1.5 degrees).
  s = doc::standard_dim_style();
  s.name = "Arch";
  s.jog_angle = 1.5;
  d.dim_styles.back() = s;
  const auto rec = record_pairs(document_to_dxf_pairs(d, 5), "DIMSTYLE", "Arch");
  EXPECT_NE(std::find(rec.begin(), rec.end(), std::pair<int, std::string>{50, "0.026179938779914945"}), rec.end());
}

// A typed value keeps its own group code in a record and takes its type's code in
// extended data, where an empty text and the null handle are still written.
TEST(DxfWriter, TypedValuesTakeTheirPlaceInRecordsAndExtendedData) {
  using Text = DxfTypedValue::Text;
  using Handle = DxfTypedValue::Handle;
  struct Case {
    DxfTypedValue value;
    bool xdata;
    std::vector<std::pair<int, std::string>> pairs;
  };
  const Case cases[] = {
      {{2.5}, false, {{41, "2.5"}}},
      {{std::numeric_limits<double>::quiet_NaN()}, true, {{1040, "0.0"}}},
      {{std::int64_t(-3)}, true, {{1070, "-3"}}},
      {{Text{""}}, false, {}},
      {{Text{""}}, true, {{1000, ""}}},
      {{Handle{"0"}}, false, {}},
      {{Handle{"0"}}, true, {{1005, "0"}}},
      {{Handle{"1A"}}, false, {{41, "1A"}}},
  };
  for (const Case& c : cases) {
    DxfPairWriter w(0);
    w.push_typed_value(41, c.value, c.xdata);
    std::vector<std::pair<int, std::string>> got;
    for (const dxf::DxfPair& p : w.pairs) got.emplace_back(p.code, dxf::pair_value_to_string(p));
    EXPECT_EQ(got, c.pairs) << c.value.value.index() << " " << c.xdata;
  }
}

// A variable that a version's DIMSTYLE record cannot hold goes to the program's DIMVARS
// list when it is not the standard style's; the text fill, once the record holds it,
// is still written only when changed.
TEST(DxfWriter, DimensionStyleVariablesAVersionCannotHoldGoToExtendedData) {
  doc::Drawing d = sample_new_drawing();
  doc::DimStyle s = doc::standard_dim_style();
  s.name = "Arch";
  s.fixed_ext_length = 2.5;  // DIMFXL, 49: in the record from 2004 on
  s.text_fill = 1;           // DIMTFILL, 69: in the record from 2007 on, when changed
  d.dim_styles.push_back(s);
  const std::vector<std::pair<int, std::string>> dimvars_head = {{1001, "VANTEL"}, {1000, "DIMVARS"}, {1002, "{"}};
  auto has = [](const auto& rec, const std::vector<std::pair<int, std::string>>& run) {
    return std::search(rec.begin(), rec.end(), run.begin(), run.end()) != rec.end();
  };
  const auto v2000 = record_pairs(document_to_dxf_pairs(d, 0), "DIMSTYLE", "Arch");
  EXPECT_TRUE(has(v2000, {{1070, "49"}, {1040, "2.5"}}));
  EXPECT_TRUE(has(v2000, {{1070, "69"}, {1070, "1"}}));
  const auto v2004 = record_pairs(document_to_dxf_pairs(d, 1), "DIMSTYLE", "Arch");
  EXPECT_TRUE(has(v2004, {{49, "2.5"}}));
  EXPECT_TRUE(has(v2004, {{1070, "69"}, {1070, "1"}}));
  const auto v2007 = record_pairs(document_to_dxf_pairs(d, 2), "DIMSTYLE", "Arch");
  EXPECT_TRUE(has(v2007, {{69, "1"}}));
  EXPECT_FALSE(has(v2007, dimvars_head));
  // The standard style's values are nowhere in an old record: not in it, not in DIMVARS.
  d.dim_styles.back() = doc::standard_dim_style();
  d.dim_styles.back().name = "Arch";
  for (std::uint8_t version : {0, 5}) {
    const auto rec = record_pairs(document_to_dxf_pairs(d, version), "DIMSTYLE", "Arch");
    ASSERT_FALSE(rec.empty());
    EXPECT_FALSE(has(rec, dimvars_head)) << int(version);
    for (const auto& [code, v] : rec) EXPECT_NE(code, 69) << int(version);
  }
}

// A dimension style names its linetypes as typed; the record still points at the
// linetype whatever the letter case and blanks around the name.
TEST(DxfWriter, DimensionStyleLinetypeNamesFindTheirRecord) {
  doc::Drawing d = sample_new_drawing();
  doc::Linetype dashed;
  dashed.name = "DASHED";
  dashed.elements = {{.length = 0.5}, {.length = -0.25}};
  d.linetypes.push_back(dashed);
  doc::DimStyle s = doc::standard_dim_style();
  s.name = "Arch";
  s.dim_linetype = "  dashed ";
  d.dim_styles.push_back(s);
  const auto pairs = document_to_dxf_pairs(d, 5);
  const auto ltype = record_pairs(pairs, "LTYPE", "DASHED");
  const auto handle = std::find_if(ltype.begin(), ltype.end(), [](const auto& p) { return p.first == 5; });
  ASSERT_NE(handle, ltype.end());
  const auto rec = record_pairs(pairs, "DIMSTYLE", "Arch");
  EXPECT_NE(std::find(rec.begin(), rec.end(), std::pair<int, std::string>{345, handle->second}), rec.end());
}

// An arrowhead typed with blanks around it, or spelt with punctuation, still points the
// style at the arrowhead block the file gets for it.
TEST(DxfWriter, DimensionStyleArrowheadNamesFindTheirBlock) {
  const std::pair<const char*, const char*> cases[] = {
      {" dot ", "_Dot"}, {"Arch-Tick ", "_ArchTick"}, {"  _Open30", "_Open30"}, {"closedblank", "_ClosedBlank"}};
  for (const auto& [typed, block] : cases) {
    doc::Drawing d = sample_new_drawing();
    doc::DimStyle s = doc::standard_dim_style();
    s.name = "Arch";
    s.arrow_block = typed;
    d.dim_styles.push_back(s);
    const auto pairs = document_to_dxf_pairs(d, 5);
    const auto record = record_pairs(pairs, "BLOCK_RECORD", block);
    const auto handle = std::find_if(record.begin(), record.end(), [](const auto& p) { return p.first == 5; });
    ASSERT_NE(handle, record.end()) << typed;
    const auto rec = record_pairs(pairs, "DIMSTYLE", "Arch");
    EXPECT_NE(std::find(rec.begin(), rec.end(), std::pair<int, std::string>{342, handle->second}), rec.end()) << typed;
  }
}

// Every embedded text or shape of a linetype points at a style record the file has:
// the one it names (blanks and letter case aside), a shape file's own record, or else
// Standard.
TEST(DxfWriter, LinetypeElementsPointAtAStyleRecord) {
  struct Case {
    std::optional<std::string> style;
    bool shape;
    const char* want;  // the STYLE record's name, or its font file for a shape file
    bool text_too = false;  // a text as well as the shape: a text element, no shape file
  };
  for (const Case& c : {Case{" roman ", false, "Roman"}, {"NOSUCH", false, "Standard"}, {std::nullopt, false, "Standard"},
                        {"ROMAN", true, "Roman"}, {"ltypeshp.shx", true, "ltypeshp.shx"}, {"NOSUCH", true, "NOSUCH"},
                        {"both.shx", true, "Standard", true}}) {
    doc::Drawing d = sample_new_drawing();
    doc::TextStyle roman = doc::standard_text_style();
    roman.name = "Roman";
    d.text_styles.push_back(roman);
    doc::LinetypeElement e{.style = c.style, .length = -0.2};
    if (c.shape) e.shape = 1;
    if (!c.shape || c.text_too) e.text = "GAS";
    d.linetypes.push_back({"Gas|Line", "", {{.length = 0.5}, e}});
    doc::Layer pipes = doc::new_layer("Pipes");  // an external reference's linetype is kept while a layer uses it
    pipes.linetype = "Gas|Line";
    d.layers.push_back(pipes);
    const auto pairs = document_to_dxf_pairs(d, 5);
    std::map<std::string, std::string> style_handles;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].code != 0 || text_of(pairs[i]) != "STYLE") continue;
      std::string handle, name;
      for (std::size_t j = i + 1; j < pairs.size() && pairs[j].code != 0; ++j) {
        if (pairs[j].code == 5) handle = text_of(pairs[j]);
        if ((pairs[j].code == 2 && name.empty()) || (pairs[j].code == 3 && name.empty())) name = text_of(pairs[j]);
      }
      style_handles[name] = handle;
    }
    // The style a linetype points at is written after it, yet the tables still take
    // their handles in the order they are written, one after the other.
    std::vector<std::uint64_t> taken;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
      if (pairs[i].code != 0) continue;
      if (text_of(pairs[i]) == "TABLE" && text_of(pairs[i + 1]) == "BLOCK_RECORD") break;
      for (std::size_t j = i + 1; j < pairs.size() && pairs[j].code != 0; ++j)
        if (pairs[j].code == 5 || pairs[j].code == 105) {
          if (!taken.empty() || text_of(pairs[i]) == "TABLE") taken.push_back(doc::parse_hex_handle(text_of(pairs[j]))->value);
          break;
        }
    }
    ASSERT_GT(taken.size(), 10u);
    for (std::size_t k = 1; k < taken.size(); ++k) EXPECT_EQ(taken[k], taken[k - 1] + 1) << "table record " << k;
    const auto rec = record_pairs(pairs, "LTYPE", "Gas|Line");
    ASSERT_FALSE(rec.empty());
    EXPECT_NE(std::find(rec.begin(), rec.end(), std::pair<int, std::string>{70, "48"}), rec.end());
    const auto ref = std::find_if(rec.begin(), rec.end(), [](const auto& p) { return p.first == 340; });
    ASSERT_NE(ref, rec.end());
    EXPECT_EQ(ref->second, style_handles[c.want]) << c.style.value_or("(none)") << " shape " << c.shape;
    if (c.text_too) {
      EXPECT_FALSE(style_handles.contains(*c.style));
    }
  }
}

// A shape number is unsigned 16-bit: one above 32767 is written as itself and comes back
// so, where a signed form would read back as no valid number and turn into 0.
TEST(DxfWriter, LinetypeShapeNumbersAbove32767ComeBack) {
  doc::Drawing d = sample_new_drawing();
  doc::LinetypeElement e{.style = "Standard", .length = -0.2};
  e.shape = std::uint16_t(40000);
  d.linetypes.push_back({"Boxes", "", {{.length = 0.5}, e}});
  const auto rec = record_pairs(document_to_dxf_pairs(d, 5), "LTYPE", "Boxes");
  EXPECT_NE(std::find(rec.begin(), rec.end(), std::pair<int, std::string>{75, "40000"}), rec.end());
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  const doc::Linetype* lt = doc::linetype_by_name(*back, "Boxes");
  ASSERT_TRUE(lt && lt->elements.size() == 2);
  EXPECT_EQ(lt->elements[1].shape, std::optional<std::uint16_t>(40000));
}

// A layer's own colour and lineweight: what a layer cannot hold is written as a value
// that still reads back as a colour of its own.
TEST(DxfWriter, LayerColourAndLineweightNumbers) {
  struct Case {
    doc::Color color;
    bool on;
    doc::Lineweight weight;
    const char* c62;
    const char* c370;
  };
  const Case cases[] = {
      {doc::Color::index(7), true, doc::Lineweight::default_weight(), "7", "-3"},
      {doc::Color::index(7), false, doc::Lineweight::mm100(211), "-7", "211"},
      {doc::Color::index(0), true, doc::Lineweight::mm100(250), "1", "211"},
      {doc::Color::by_block(), true, doc::Lineweight::by_block(), "1", "-2"},
      {doc::Color::by_layer(), false, doc::Lineweight::by_layer(), "-255", "-1"},
  };
  for (const Case& c : cases) {
    doc::Drawing d = sample_new_drawing();
    doc::Layer l = doc::new_layer("L");
    l.color = c.color;
    l.on = c.on;
    l.lineweight = c.weight;
    d.layers.push_back(l);
    const auto pairs = document_to_dxf_pairs(d, 5);
    const auto rec = record_pairs(pairs, "LAYER", "L");
    auto value = [&](int code) {
      auto it = std::find_if(rec.begin(), rec.end(), [&](const auto& p) { return p.first == code; });
      return it == rec.end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(value(62), c.c62) << c.c62;
    EXPECT_EQ(value(370), c.c370) << c.c62;
  }
}

// Table records hold their values as the drawing has them: an empty linetype name stays
// empty, a text style is found by its name as it stands (blanks count), a pattern whose
// total is not finite is 0, a view of an unnamed layout carries no program data, and the
// viewport records hold only the view they describe.
TEST(DxfWriter, TableRecordsWriteTheValuesTheyHold) {
  doc::Drawing d = sample_new_drawing();
  doc::Layer bare = doc::new_layer("Bare");
  bare.linetype = "";
  d.layers.push_back(bare);
  d.linetypes.push_back({"Endless", "", {{.length = std::numeric_limits<double>::infinity()}, {.length = 0.5}}});
  d.views.push_back({.name = "Unnamed", .layout = std::string()});
  const auto pairs = document_to_dxf_pairs(d, 5);
  DxfWriteContext ctx;
  ctx.text_style_handles = {{"STANDARD", "A1"}};
  EXPECT_EQ(writer_handle_by_name(ctx, "standard"), "A1");
  EXPECT_EQ(writer_handle_by_name(ctx, " Standard"), "0");
  auto value = [&](std::string_view type, std::string_view name, int code) {
    const auto rec = record_pairs(pairs, type, name);
    auto it = std::find_if(rec.begin(), rec.end(), [&](const auto& p) { return p.first == code; });
    return it == rec.end() ? std::string("(none)") : it->second;
  };
  struct Case { std::string_view type, name; int code; const char* want; };
  const Case cases[] = {
      {"LAYER", "Bare", 6, ""},
      {"LTYPE", "Endless", 40, "0.0"},
      {"VIEW", "Unnamed", 70, "1"},
      {"VIEW", "Unnamed", 1001, "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(value(c.type, c.name, c.code), c.want) << c.type << " " << c.name << " " << c.code;
  EXPECT_EQ(value("DIMSTYLE", "Standard", 340), value("STYLE", "Standard", 5));
  const std::vector<int> vport_codes = {0,  5,  330, 100, 100, 2,  70, 10, 20, 11, 21, 12, 22, 13, 23,
                                        14, 24, 15,  25,  16,  26, 36, 17, 27, 37, 40, 41, 42, 50, 51};
  for (const auto& rec : records_of(pairs, "VPORT")) {
    std::vector<int> codes;
    for (const DxfPair& p : rec) codes.push_back(p.code);
    EXPECT_EQ(codes, vport_codes);
  }
}

// The tables hold the drawing's own records; a record is made up only for a linetype,
// text style or dimension style that an entity names, since other readers strip or
// refuse an entity's reference to a record the file lacks.
TEST(DxfWriter, RecordsTheDrawingLacksAreMadeOnlyForWhatEntitiesName) {
  doc::Drawing d = sample_new_drawing();
  d.layers.clear();
  d.dim_styles.clear();
  d.text_styles.clear();
  d.linetypes = {{"Mixed", "", {{.length = 0.5}, {.style = "ltypeshp.shx", .shape = 2}, {.text = "T", .length = -0.2}}}};
  doc::Common c = doc::default_common();
  c.layer = "Walls";
  c.linetype = "DASHED";
  (void)doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, 0, 0}, {1, 0, 0}});
  ASSERT_EQ(d.linetypes.size(), 1u);
  const auto pairs = document_to_dxf_pairs(d, 5);
  auto names = [&](std::string_view type) {
    std::vector<std::string> out;
    for (const auto& r : records_of(pairs, type)) out.push_back(values_of(r, type == "STYLE" ? 3 : 2).at(0));
    return out;
  };
  EXPECT_EQ(names("LAYER"), std::vector<std::string>{"Walls"});  // no layer 0
  EXPECT_TRUE(names("DIMSTYLE").empty());
  EXPECT_EQ(names("STYLE"), std::vector<std::string>{"ltypeshp.shx"});
  EXPECT_EQ(names("LTYPE"), (std::vector<std::string>{"Mixed", "DASHED"}));
  const auto mixed = record_pairs(pairs, "LTYPE", "Mixed");
  std::vector<std::string> refs;
  for (const auto& [code, value] : mixed)
    if (code == 340) refs.push_back(value);
  EXPECT_EQ(refs, (std::vector<std::string>{values_of(records_of(pairs, "STYLE").at(0), 5).at(0), "0"}));

  // A dimension style naming a text style only with blanks around its name names none.
  doc::Drawing spaced_doc = sample_new_drawing();
  doc::DimStyle spaced = doc::standard_dim_style();
  spaced.name = "Spaced";
  spaced.text_style = " Standard";
  spaced_doc.dim_styles.push_back(spaced);
  const auto spaced_pairs = document_to_dxf_pairs(spaced_doc, 5);
  const auto rec = record_pairs(spaced_pairs, "DIMSTYLE", "Spaced");
  EXPECT_TRUE(std::none_of(rec.begin(), rec.end(), [](const auto& p) { return p.first == 340; }));
  EXPECT_EQ(records_of(spaced_pairs, "STYLE").size(), spaced_doc.text_styles.size());
}

// The header's dimension variables describe a style of the drawing's own: with none of
// the current name there are none, even when the file gets a made-up record of that name
// because a dimension names it.
TEST(DxfWriter, HeaderDimensionVariablesComeOnlyFromTheDrawingsOwnStyle) {
  struct Case {
    const char* style;                   // the drawing's one dimension style
    std::optional<std::string> current;  // DIMSTYLE in the header
    bool written;
  };
  for (const Case& c : {Case{"Other", std::nullopt, false}, Case{"Other", "OTHER", true},
                        Case{"Other", "Standard", false}, Case{"standard", std::nullopt, true}}) {
    doc::Drawing d = sample_dimensions_drawing();  // its dimensions name Standard
    d.dim_styles.resize(1);
    d.dim_styles.front().name = c.style;
    d.dim_styles.front().arrow_size = 7.0;
    (void)doc::remove_header_var(d.header, "DIMSTYLE");
    if (c.current) doc::set_header_text(d.header, "DIMSTYLE", *c.current);
    const auto pairs = document_to_dxf_pairs(d, 5);
    SCOPED_TRACE(std::string(c.style) + " / " + c.current.value_or("none"));
    if (std::string_view(c.style) == "Other") {
      ASSERT_FALSE(record_pairs(pairs, "DIMSTYLE", "Standard").empty()) << "a record is made for the dimensions";
    }
    const DxfPair* asz = header_value(pairs, "$DIMASZ");
    ASSERT_EQ(asz != nullptr, c.written);
    if (asz) {
      EXPECT_EQ(std::get<double>(asz->value), 7.0);
    } else {
      EXPECT_FALSE(header_value(pairs, "$DIMTXT"));
    }
  }
  // What another program's header held comes back, also without the style it names.
  const std::string file = dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {9, "$DIMSTYLE"},
                                {2, "NoSuch"}, {9, "$DIMTXT"}, {40, "3.5"}, {9, "$DIMBLK"}, {1, "_DOT"},
                                {9, "$DIMCLRD"}, {70, "3"}, {0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  const auto pairs = document_to_dxf_pairs(*read, 5);
  ASSERT_TRUE(header_value(pairs, "$DIMTXT"));
  EXPECT_EQ(text_of(*header_value(pairs, "$DIMTXT")), "3.5");
  ASSERT_TRUE(header_value(pairs, "$DIMBLK"));
  EXPECT_EQ(text_of(*header_value(pairs, "$DIMBLK")), "_DOT");
  ASSERT_TRUE(header_value(pairs, "$DIMCLRD"));
  EXPECT_EQ(text_of(*header_value(pairs, "$DIMCLRD")), "3");
  EXPECT_FALSE(header_value(pairs, "$DIMASZ")) << "held by no style and not by the header";
}

// The group 7 values of every MTEXT of the file.
std::vector<std::string> mtext_styles(const std::vector<DxfPair>& pairs) {
  std::vector<std::string> styles;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0 || text_of(pairs[i]) != "MTEXT") continue;
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].code != 0; ++j)
      if (pairs[j].code == 7) styles.push_back(text_of(pairs[j]));
  }
  return styles;
}

// The texts of a table's or a dimension's block name a text style the file defines: the
// one named as it is spelt when the drawing has it in any case, else Standard.
TEST(DxfWriter, GeneratedBlockTextsNameADefinedTextStyle) {
  struct Case {
    const char* cell_style_font;
    const char* want;
  };
  for (const Case& c : {Case{"Missing", "Standard"}, {"romans", "romans"}}) {
    doc::Drawing d = sample_new_drawing();
    doc::TextStyle ts = doc::standard_text_style();
    ts.name = "RomanS";
    d.text_styles.push_back(ts);
    doc::TableStyle style = doc::standard_table_style();
    style.name = "Ts";
    doc::CellStyle data;
    data.name = "Data";
    data.text_style = c.cell_style_font;
    doc::table_style_put_cell_style(style, data);
    d.table_styles.push_back(style);
    doc::Table t;
    t.style = "Ts";
    t.title = t.header = false;
    t.col_widths = {2};
    t.row_heights = {1};
    t.cells.assign(1, std::vector<doc::TableCell>(1));
    t.cells[0][0].text = "x";
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
    EXPECT_EQ(mtext_styles(document_to_dxf_pairs(d, 5)), std::vector<std::string>{c.want}) << c.cell_style_font;

    doc::Drawing dd = drawing_with_dimension_override("textStyle", c.cell_style_font);
    dd.text_styles.push_back(ts);
    EXPECT_EQ(mtext_styles(document_to_dxf_pairs(dd, 5)), std::vector<std::string>{c.want}) << c.cell_style_font;
  }
}

// The three standard cell styles of a TABLESTYLE, each as its cell pairs: fill switch
// and colour, border widths as they are up to the widest, hidden borders still with
// their width and colour.
TEST(DxfWriter, TableStyleCellPairs) {
  doc::Drawing d = sample_new_drawing();
  doc::TableStyle style = doc::standard_table_style();
  style.name = "Ts";
  doc::CellStyle data;
  data.name = "Data";
  data.align = 9;
  data.fill = doc::Color::by_layer();
  data.text_color = doc::Color::index(1);
  data.borders.top.lineweight = doc::Lineweight::mm100(250);
  data.borders.inside_h.lineweight = doc::Lineweight::by_block();
  data.borders.bottom.lineweight = doc::Lineweight::default_weight();
  data.borders.left = {false, doc::Color::index(3), doc::Lineweight::mm100(22)};
  data.borders.inside_v.lineweight = doc::Lineweight::mm100(0);
  data.borders.right.lineweight = doc::Lineweight::by_layer();
  doc::table_style_put_cell_style(style, data);
  doc::CellStyle header = data;
  header.name = "Header";
  header.align = 1;
  header.fill.reset();
  doc::table_style_put_cell_style(style, header);
  doc::CellStyle title = header;
  title.name = "Title";
  title.align = 5;
  doc::table_style_put_cell_style(style, title);
  d.table_styles.push_back(style);
  const auto pairs = document_to_dxf_pairs(d, 5);
  const auto styles = records_of(pairs, "TABLESTYLE");
  ASSERT_FALSE(styles.empty());
  const std::vector<DxfPair>& rec = styles.back();  // the styles in the drawing's order
  EXPECT_EQ(values_of(rec, 170), (std::vector<std::string>{"9", "1", "5"}));
  EXPECT_EQ(values_of(rec, 63), (std::vector<std::string>{"256", "7", "7"}));
  EXPECT_EQ(values_of(rec, 283), (std::vector<std::string>{"1", "0", "0"}));
  EXPECT_EQ(values_of(rec, 62)[0], "1");
  std::vector<std::string> widths, shown;
  for (int j = 0; j < 6; ++j) {
    widths.push_back(values_of(rec, 274 + j)[0]);
    shown.push_back(values_of(rec, 284 + j)[0]);
  }
  EXPECT_EQ(widths, (std::vector<std::string>{"211", "-2", "-3", "22", "0", "-1"}));
  EXPECT_EQ(shown[3], "0");
  EXPECT_EQ(values_of(rec, 67)[0], "3") << "a hidden border keeps its colour";

  // Each cell style is its 24 pairs: the borders' widths, then their visibility, then
  // their colours; a height that is no number is 0, alignments fall into 1 to 9.
  std::vector<std::int32_t> want_codes = {7, 140, 170, 62, 63, 283};
  for (std::int32_t first : {274, 284, 64})
    for (std::int32_t i = 0; i < 6; ++i) want_codes.push_back(first + i);
  for (const auto& [align, written] : {std::pair{0, "1"}, {5, "5"}, {12, "9"}}) {
    doc::CellStyle c = data;
    c.align = std::uint8_t(align);
    c.text_height = std::nan("");
    const std::vector<DxfPair> cell = cell_style_to_dxf_pairs(c, "Standard");
    std::vector<std::int32_t> codes;
    for (const DxfPair& p : cell) codes.push_back(p.code);
    EXPECT_EQ(codes, want_codes);
    EXPECT_EQ(values_of(cell, 170), std::vector<std::string>{written});
    EXPECT_EQ(values_of(cell, 140), std::vector<std::string>{"0.0"});
  }
  std::vector<std::int32_t> codes;
  for (std::size_t i = 0; i < rec.size(); ++i)
    if (rec[i].code == 7) {
      for (std::size_t k = i; k < rec.size() && k < i + want_codes.size(); ++k) codes.push_back(rec[k].code);
      EXPECT_TRUE(i + want_codes.size() == rec.size() || rec[i + want_codes.size()].code == 7 ||
                  rec[i + want_codes.size()].code >= 1000)
          << "a cell style ends after its 24 pairs";
    }
  std::vector<std::int32_t> three;
  for (int n = 0; n < 3; ++n) three.insert(three.end(), want_codes.begin(), want_codes.end());
  EXPECT_EQ(codes, three);
}

// A cell style names its text style when the file has that style, and "Standard" when
// it does not. The name is long enough to live outside the string, so a view of a copy
// that is gone by the time the pair is made reads freed memory, not the name.
TEST(DxfWriter, TableStyleCellTextStyleIsTheFilesOrStandard) {
  doc::Drawing d = sample_new_drawing();
  doc::TextStyle lettering = doc::standard_text_style();
  lettering.name = "Engraved lettering for the title blocks";
  d.text_styles.push_back(lettering);
  doc::TableStyle style = doc::standard_table_style();
  style.name = "Ts";
  for (const auto& [cell, text_style] : {std::pair{"Data", lettering.name.c_str()}, {"Header", "Gone"}, {"Title", ""}}) {
    doc::CellStyle c = doc::table_cell_style(style, cell);
    c.text_style = text_style;
    doc::table_style_put_cell_style(style, c);
  }
  d.table_styles.push_back(style);
  const auto styles = records_of(document_to_dxf_pairs(d, 5), "TABLESTYLE");
  ASSERT_FALSE(styles.empty());
  EXPECT_EQ(values_of(styles.back(), 7), (std::vector<std::string>{lettering.name, "Standard", "Standard"}));
}

// Files written before the cell pairs took their present order (with 90, 91 and 1 after
// the fill, each border's width, visibility and colour together) read the same: saved
// again they give the bytes of the present form, and a second save the same bytes.
TEST(DxfWriter, TableStyleCellPairsOfTheEarlierFormRead) {
  doc::Drawing d = sample_new_drawing();
  doc::TableStyle style = doc::standard_table_style();
  style.name = "Ts";
  doc::CellStyle data = doc::table_cell_style(style, "Data");
  data.fill = doc::Color::index(4);
  data.borders.left = {false, doc::Color::index(3), doc::Lineweight::mm100(35)};
  data.borders.right.lineweight = doc::Lineweight::by_block();
  doc::table_style_put_cell_style(style, data);
  d.table_styles.push_back(style);
  auto now = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(now);
  const auto pairs = dxf_pairs_of(*now);
  std::string earlier;
  bool in_style = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first == 0) in_style = pairs[i].second == "TABLESTYLE";
    if (!in_style || pairs[i].first != 7) {
      earlier += dxf({pairs[i]});
      continue;
    }
    ASSERT_LE(i + 24, pairs.size());
    for (std::size_t k = i; k < i + 6; ++k) earlier += dxf({pairs[k]});
    earlier += dxf({{90, "4"}, {91, "0"}, {1, ""}});
    for (std::size_t b = 0; b < 6; ++b)
      earlier += dxf({pairs[i + 6 + b], pairs[i + 12 + b], pairs[i + 18 + b]});
    i += 23;
  }
  ASSERT_NE(earlier, *now);
  auto back = read_dxf_document(earlier);
  ASSERT_TRUE(back) << back.error().message;
  ASSERT_EQ(back->table_styles.size(), d.table_styles.size());
  EXPECT_EQ(doc::table_cell_style(back->table_styles.back(), "Data"), data);
  auto again = write_dxf(*back, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(again);
  auto now_back = read_dxf_document(*now);
  ASSERT_TRUE(now_back);
  EXPECT_EQ(*again, *write_dxf(*now_back, {dxf::DrawingVersion::R2018, false}));
  auto third = read_dxf_document(*again);
  ASSERT_TRUE(third);
  EXPECT_EQ(*write_dxf(*third, {dxf::DrawingVersion::R2018, false}), *again);
}

// An associative hatch is written bound only by objects of its own space or block: a
// source that is the hatch itself or lies elsewhere gets no reactor and no loop reference.
TEST(DxfWriter, HatchBoundariesStayInTheHatchesOwnSpace) {
  doc::Drawing d = sample_new_drawing();
  const doc::Handle circle = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Circle{{0, 0, 0}, 1.0});
  auto hatch_over = [](std::vector<doc::Handle> sources) {
    doc::Hatch h;
    h.associative = true;
    doc::HatchLoop loop;
    loop.vertices = {{{-1, -1}}, {{1, -1}}, {{1, 1}}, {{-1, 1}}};
    loop.sources = std::move(sources);
    h.loops.push_back(loop);
    return h;
  };
  const doc::Handle model_hatch = *doc::add_entity(d, doc::Space::model(), doc::default_common(), hatch_over({circle}));
  const doc::Handle self = doc::Handle{model_hatch.value + 100};
  const doc::Handle lone = *doc::add_entity(d, doc::Space::model(), doc::default_common(), hatch_over({}));
  {
    // The lone hatch names itself; a hatch in a block names the model-space circle.
    auto stored = *d.model.find(lone);
    doc::Entity e = *stored;
    e.kind.get_if<doc::Hatch>()->loops[0].sources = {lone};
    d.model.upsert(std::move(e));
  }
  auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("B"));
  doc::Entity in_block{self, doc::default_common(), hatch_over({circle})};
  blk->entities.upsert(in_block);
  // A hatch in the block bounded by a circle of the same block keeps its association.
  const doc::Handle inner{model_hatch.value + 101}, bound{model_hatch.value + 102};
  blk->entities.upsert(doc::Entity{inner, doc::default_common(), doc::Circle{{0, 0, 0}, 1.0}});
  blk->entities.upsert(doc::Entity{bound, doc::default_common(), hatch_over({inner})});
  d.blocks["B"] = blk;

  const auto pairs = document_to_dxf_pairs(d, 5);
  // (record handle, its reactors, its loop sources)
  auto record = [&](doc::Handle h) {
    std::vector<std::string> reactors, sources;
    const std::string want = handle_text(h.value);
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
      if (pairs[i].code != 0 || pairs[i + 1].code != 5 || text_of(pairs[i + 1]) != want) continue;
      bool in_reactors = false, in_sources = false;  // the 330 pairs after a loop's 97
      for (std::size_t j = i + 2; j < pairs.size() && pairs[j].code != 0; ++j) {
        const int code = pairs[j].code;
        if (code == 102) in_reactors = text_of(pairs[j]) == "{ACAD_REACTORS";
        else if (code == 330 && in_reactors) reactors.push_back(text_of(pairs[j]));
        else if (code == 330 && in_sources) sources.push_back(text_of(pairs[j]));
        in_sources = code == 97 || (in_sources && code == 330);
      }
    }
    return std::make_pair(reactors, sources);
  };
  EXPECT_EQ(record(circle).first, std::vector<std::string>{handle_text(model_hatch.value)});
  EXPECT_EQ(record(model_hatch).second, std::vector<std::string>{handle_text(circle.value)});
  EXPECT_TRUE(record(lone).first.empty());
  EXPECT_TRUE(record(lone).second.empty());
  EXPECT_TRUE(record(self).second.empty());
  EXPECT_EQ(record(inner).first, std::vector<std::string>{handle_text(bound.value)});
  EXPECT_EQ(record(bound).second, std::vector<std::string>{handle_text(inner.value)});
}

// The MLEADERSTYLE records in the order they are written.
std::vector<std::vector<std::pair<int, std::string>>> mleader_style_records(const std::vector<DxfPair>& pairs) {
  std::vector<std::vector<std::pair<int, std::string>>> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0 || text_of(pairs[i]) != "MLEADERSTYLE") continue;
    auto& rec = out.emplace_back();
    for (std::size_t j = i; j < pairs.size() && (j == i || pairs[j].code != 0); ++j) rec.emplace_back(pairs[j].code, text_of(pairs[j]));
  }
  return out;
}

// A multileader style object names the ByBlock linetype for its leader lines and
// carries the usual alignment space and break gap; its name lives in its dictionary
// entry alone (its 3 is empty), and reading the file back gives every style its name.
TEST(DxfWriter, MultileaderStyleObjectsNameTheirLeaderLinetype) {
  const auto pairs = document_to_dxf_pairs(sample_new_drawing(), 5);
  const auto byblock = record_pairs(pairs, "LTYPE", "ByBlock");
  ASSERT_GE(byblock.size(), 2u);
  const auto records = mleader_style_records(pairs);
  ASSERT_EQ(records.size(), 1u);
  const auto& style = records[0];
  auto value = [&](int code) {
    auto it = std::find_if(style.begin(), style.end(), [&](const auto& p) { return p.first == code; });
    return it == style.end() ? std::string("none") : it->second;
  };
  EXPECT_EQ(value(340), byblock[1].second);
  EXPECT_EQ(value(46), "4.0");
  EXPECT_EQ(value(143), "0.125");
  EXPECT_EQ(value(3), "");
  EXPECT_EQ(value(342), record_pairs(pairs, "STYLE", "Standard")[1].second);

  // A style whose text style has no record names none.
  doc::Drawing d = sample_new_drawing();
  doc::MLeaderStyle notes = doc::standard_mleader_style();
  notes.name = "Notes";
  notes.text_style = "Missing";
  d.mleader_styles.push_back(notes);
  const auto written = mleader_style_records(document_to_dxf_pairs(d, 5));
  ASSERT_EQ(written.size(), 2u);
  const auto& missing = written[1];
  EXPECT_TRUE(std::none_of(missing.begin(), missing.end(), [](const auto& p) { return p.first == 342; }));
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  std::vector<std::string> names;
  for (const doc::MLeaderStyle& s : back->mleader_styles) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Standard", "Notes"}));
}

// A SCALE object flags a one-to-one scale by its units, not by its name, and carries a
// name of at most 255 bytes, cut between characters.
TEST(DxfWriter, ScaleObjectsFlagUnitScalesByTheirUnits) {
  struct Case {
    std::string name;
    double paper, drawing;
    const char* unit;
    std::string written;
  };
  const std::string long_name = std::string(254, 'a') + "\u00e9";  // 256 bytes, the last character two
  const Case cases[] = {
      {"1:1", 1, 1, "1", "1:1"},
      {"Full size", 2, 2, "1", "Full size"},
      {"nearly", 1, 1.0000000001, "1", "nearly"},
      {"apart", 1, 1.00001, "0", "apart"},
      {"1:2", 1, 2, "0", "1:2"},
      {"no paper", 0, 5, "1", "no paper"},
      {long_name, 1, 4, "0", std::string(254, 'a')},
  };
  doc::Drawing d = sample_new_drawing();
  d.scales.clear();
  for (const Case& c : cases) d.scales.push_back({c.name, c.paper, c.drawing});
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::vector<std::pair<std::string, std::string>> got;  // (300, 290)
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0 || text_of(pairs[i]) != "SCALE") continue;
    got.emplace_back();
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].code != 0; ++j) {
      if (pairs[j].code == 300) got.back().first = text_of(pairs[j]);
      if (pairs[j].code == 290) got.back().second = text_of(pairs[j]);
    }
  }
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, cases[i].written) << i;
    EXPECT_EQ(got[i].second, cases[i].unit) << cases[i].written;
  }
}

// A name that is not valid UTF-8 (a routine can make one) neither stops the save nor
// loses the layer states: the payload holds it with the bad bytes replaced.
TEST(DxfWriter, LayerStatesWithABrokenNameStillSave) {
  doc::Drawing d = sample_new_drawing();
  d.layer_states.push_back({"plan \xff", {doc::new_layer("Walls")}});
  d.layer_states.push_back({"site", {doc::new_layer("Walls")}});
  auto back = saved_and_read(d);
  ASSERT_TRUE(back) << back.error();
  ASSERT_EQ(back->layer_states.size(), 2u);
  EXPECT_EQ(back->layer_states[0].name, "plan \uFFFD");
  EXPECT_EQ(back->layer_states[1].name, "site");
}

// A blank element linetype of a multiline style is written BYLAYER, never as a name no
// LTYPE record defines; the two logical names of exactly seven letters are written in
// upper case, any other name as stored. The style's name is written trimmed, in the
// record and in its dictionary.
TEST(DxfWriter, BlankMultilineElementLinetypeIsWrittenByLayer) {
  doc::Drawing d = sample_new_drawing();
  doc::MLineStyle s = doc::standard_mline_style();
  s.name = " Blank ";
  const std::pair<const char*, const char*> cases[] = {
      {"  ", "BYLAYER"}, {"", "BYLAYER"}, {"ByLayer", "BYLAYER"}, {"byBlock", "BYBLOCK"}, {"ByLayer ", "ByLayer "},
      {"DASHED", "DASHED"}};
  s.elements.clear();
  for (const auto& [stored, written] : cases) s.elements.push_back({0.5, doc::Color::by_layer(), stored});
  d.mline_styles.push_back(s);
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::vector<std::string> linetypes, want;
  for (const auto& [code, v] : record_pairs(pairs, "MLINESTYLE", "Blank"))
    if (code == 6) linetypes.push_back(v);
  for (const auto& [stored, written] : cases) want.push_back(written);
  EXPECT_EQ(linetypes, want);
  const auto dict = std::adjacent_find(pairs.begin(), pairs.end(), [](const DxfPair& a, const DxfPair& b) {
    return a.code == 3 && text_of(a) == "Blank" && b.code == 350;
  });
  EXPECT_NE(dict, pairs.end()) << "the dictionary entry is trimmed too";
}

// A multiline style's colours are ACI numbers: a true colour goes out as its nearest
// index, with no true-colour group beside it.
TEST(DxfWriter, MultilineStyleTrueColoursAreWrittenAsTheirNearestIndex) {
  doc::Drawing d = sample_new_drawing();
  doc::MLineStyle s = doc::standard_mline_style();
  s.name = "FT";
  s.fill = doc::Color::rgb(0, 0, 250);
  s.elements = {{0.5, doc::Color::rgb(255, 0, 0), "BYLAYER"}, {-0.5, doc::Color::by_block(), "BYLAYER"}};
  d.mline_styles.push_back(s);
  std::vector<std::string> colours;
  for (const auto& [code, v] : record_pairs(document_to_dxf_pairs(d, 5), "MLINESTYLE", "FT")) {
    EXPECT_NE(code, 420);
    if (code == 62) colours.push_back(v);
  }
  EXPECT_EQ(colours, (std::vector<std::string>{"5", "1", "0"}));
}

// An arrowhead override keyed by its variable name gets its block in the file as one
// keyed by the field does, so that the override is saved and not dropped.
TEST(DxfWriter, ArrowheadOverridesByVariableNameKeepTheirBlock) {
  for (const char* key : {"arrowBlock1", "DIMBLK1", "dimblk1"}) {
    const doc::Drawing d = drawing_with_dimension_override(key, "_Dot");
    const auto got = dstyle_pairs(d);
    ASSERT_GE(got.size(), 2u) << key;
    EXPECT_EQ(got[0], (std::pair<int, std::string>{1070, "343"})) << key;
    EXPECT_EQ(got[1].first, 1005) << key;
    EXPECT_NE(got[1].second, "0") << key;
  }
}

// The program's records come in the root dictionary in a fixed order, with one handle
// after another (the number of the cell-style record comes last).
TEST(DxfWriter, ProgramRecordsComeInTheirOrderWithConsecutiveHandles) {
  doc::Drawing d = sample_new_drawing();
  doc::set_header_text(d.header, "CMLEADERSTYLE", "Standard");
  doc::set_header_text(d.header, "CANNOSCALE", "1:50");
  d.layer_states.push_back({"plan", {doc::new_layer("Walls")}});
  doc::PlotStyleTable table;
  table.name = "pens.ctb";
  d.plot_style_tables.push_back(table);
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::vector<std::string> names;
  std::vector<std::uint64_t> handles;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 3 && text_of(pairs[i]).starts_with("VANTEL_") && pairs[i + 1].code == 350) {
      names.push_back(text_of(pairs[i]));
      handles.push_back(doc::parse_hex_handle(text_of(pairs[i + 1]))->value);
    }
  EXPECT_EQ(names, (std::vector<std::string>{"VANTEL_HANDSEED", "VANTEL_MLEADERSTYLE", "VANTEL_LAYERSTATES",
                                             "VANTEL_PLOTSTYLES", "VANTEL_ANNOTATION"}));
  for (std::size_t i = 1; i < handles.size(); ++i) EXPECT_EQ(handles[i], handles[i - 1] + 1) << names[i];

  // With nothing else to keep, the objects section's handles run without a gap from the
  // root dictionary to the layouts; one number after the seed record is skipped.
  doc::Drawing bare = sample_new_drawing();
  bare.header.erase("CMLEADERSTYLE");
  bare.scales.clear();
  bare.page_setups.clear();
  bare.groups.clear();
  bare.plot_style_names.clear();
  while (bare.layouts.size() > 1) bare.layouts.pop_back();
  ASSERT_EQ(bare.layouts.size(), 1u);
  const auto bare_pairs = document_to_dxf_pairs(bare, 5);
  std::map<std::string, std::uint64_t> entry;  // root entry or record type -> handle
  for (std::size_t i = 0; i + 1 < bare_pairs.size(); ++i) {
    if (bare_pairs[i].code == 3 && bare_pairs[i + 1].code == 350 && !entry.contains(text_of(bare_pairs[i])))
      entry[text_of(bare_pairs[i])] = doc::parse_hex_handle(text_of(bare_pairs[i + 1]))->value;
    if (bare_pairs[i].code == 0 && bare_pairs[i + 1].code == 5) {
      const std::string type = text_of(bare_pairs[i]);
      const std::uint64_t h = doc::parse_hex_handle(text_of(bare_pairs[i + 1]))->value;
      if (type == "DICTIONARY" && !entry.contains("root")) entry["root"] = h;
      if (type == "LAYOUT") entry[entry.contains("LAYOUT 1") ? "LAYOUT 2" : "LAYOUT 1"] = h;
    }
  }
  const std::uint64_t root = entry["root"];
  const std::vector<std::pair<std::string, std::uint64_t>> want = {
      {"ACAD_GROUP", 1}, {"ACAD_LAYOUT", 2}, {"ACAD_TABLESTYLE", 3}, {"VANTEL_HANDSEED", 4},
      {"ACAD_SCALELIST", 6}, {"ACAD_PLOTSTYLENAME", 7}, {"Normal", 8}, {"LAYOUT 1", 9}, {"LAYOUT 2", 10}};
  for (const auto& [name, offset] : want) EXPECT_EQ(entry[name], root + offset) << name;
  EXPECT_GT(entry["ACAD_MLEADERSTYLE"], entry["LAYOUT 2"]) << "taken when the objects section starts";
}

// Image data is numbered before the styles; the groups and the multileader-style
// dictionary are numbered when the objects section starts, after every table, record and
// block, so the counter stands just above the last of those. A saved file saves again
// as the same bytes.
TEST(DxfWriter, GroupsAndImagesTakeTheirNumbersInPlace) {
  doc::Drawing d = sample_lines_drawing(2);
  std::vector<doc::Handle> h;
  d.model.for_each([&](const doc::Entity& e) { h.push_back(e.handle); });
  doc::Image img;
  img.size = {4, 3};
  img.path = "/maps/site.png";
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), img));
  d.groups = {{"G1", "", {h[0]}, true}, {"", "nameless", {h[1]}, true}, {"*A1", "", {h[1]}, true}};
  const auto pairs = document_to_dxf_pairs(d, 5);
  auto number = [](const DxfPair& p) { return doc::parse_hex_handle(text_of(p))->value; };
  auto section = [&](const char* name) {
    return std::find_if(pairs.begin(), pairs.end(), [&](const DxfPair& p) { return p.code == 2 && text_of(p) == name; });
  };
  const auto tables = section("TABLES"), objects = section("OBJECTS");
  ASSERT_NE(objects, pairs.end());
  std::uint64_t before = 0;  // the highest number of a table, record, block or entity
  for (auto it = tables; it != objects; ++it)
    if (it->code == 5) before = std::max(before, number(*it));
  std::map<std::string, std::uint64_t> at;  // record type or root entry -> number
  for (auto it = objects; it + 1 != pairs.end(); ++it) {
    if (it->code == 0 && (it + 1)->code == 5 && !at.contains(text_of(*it))) at[text_of(*it)] = number(*(it + 1));
    if (it->code == 3 && (it + 1)->code == 350 && !at.contains(text_of(*it))) at[text_of(*it)] = number(*(it + 1));
  }
  EXPECT_EQ(at["GROUP"], before + 1);
  EXPECT_EQ(at["*A1"], before + 2);
  EXPECT_EQ(at["ACAD_MLEADERSTYLE"], before + 3);
  EXPECT_LT(at["IMAGEDEF"], at["ACAD_MLINESTYLE"]);
  EXPECT_LT(at["ACAD_IMAGE_VARS"], at["ACAD_MLINESTYLE"]);

  const DxfWriteOptions o{dxf::DrawingVersion::R2018, false};
  auto saved = write_dxf(d, o);
  ASSERT_TRUE(saved);
  auto back = read_dxf_document(*saved);
  ASSERT_TRUE(back) << back.error().message;
  auto again = write_dxf(*back, o);
  ASSERT_TRUE(again);
  auto third = read_dxf_document(*again);
  ASSERT_TRUE(third) << third.error().message;
  EXPECT_EQ(*write_dxf(*third, o), *again);
}

// The OBJECTS section keeps the usual order: the root dictionary with its entries by
// name, the program's records and the scale list last; then groups, multileader,
// multiline and table styles, plot style names with the program's records, scales,
// dimension associations, layouts. The page-setup dictionary is there only with page
// setups.
TEST(DxfWriter, ObjectsSectionKeepsItsOrder) {
  doc::Drawing bare = sample_new_drawing();
  bare.page_setups.clear();
  const auto bare_pairs = document_to_dxf_pairs(bare, 5);
  EXPECT_EQ(std::count_if(bare_pairs.begin(), bare_pairs.end(),
                          [](const DxfPair& p) { return p.code == 3 && text_of(p) == "ACAD_PLOTSETTINGS"; }),
            0);

  doc::Drawing d = sample_new_drawing();
  if (d.scales.empty()) d.scales.push_back({"1:1", 1, 1});
  doc::PageSetup setup;
  setup.name = "A3";
  d.page_setups.push_back(setup);
  const auto pairs = document_to_dxf_pairs(d, 5);
  auto objects = std::find_if(pairs.begin(), pairs.end(), [](const DxfPair& p) { return p.code == 2 && text_of(p) == "OBJECTS"; });
  ASSERT_NE(objects, pairs.end());
  // The root dictionary owns its entries, as every dictionary here does.
  ASSERT_GT(pairs.end() - objects, 6);
  EXPECT_EQ((std::vector<int>{objects[1].code, objects[3].code, objects[4].code, objects[5].code}),
            (std::vector<int>{0, 330, 100, 281}));
  EXPECT_EQ(text_of(objects[3]), "0");
  EXPECT_EQ(objects[5], DxfPair::integer(281, 1));
  std::vector<std::string> root, order;
  bool in_root = true;
  for (auto it = objects + 1; it != pairs.end() && !(it->code == 0 && text_of(*it) == "ENDSEC"); ++it) {
    if (it->code == 0) {
      in_root = order.empty();
      const std::string type = text_of(*it);
      if (type != "DICTIONARY" && std::find(order.begin(), order.end(), type) == order.end()) order.push_back(type);
      if (order.empty()) order.push_back("root");
    } else if (in_root && it->code == 3) {
      root.push_back(text_of(*it));
    }
  }
  std::vector<std::string> usual;
  for (const std::string& n : root)
    if (n.starts_with("ACAD_")) usual.push_back(n);
  EXPECT_EQ(usual, (std::vector<std::string>{"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLEADERSTYLE", "ACAD_MLINESTYLE",
                                             "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME", "ACAD_TABLESTYLE",
                                             "ACAD_SCALELIST"}));
  EXPECT_EQ(root.back(), "ACAD_SCALELIST");
  const std::vector<std::string> want = {"root",  "MLEADERSTYLE", "MLINESTYLE", "TABLESTYLE", "ACDBDICTIONARYWDFLT",
                                         "ACDBPLACEHOLDER", "XRECORD", "SCALE", "LAYOUT"};
  std::vector<std::string> got;
  for (const std::string& t : order)
    if (std::find(want.begin(), want.end(), t) != want.end()) got.push_back(t);
  EXPECT_EQ(got, want);

  // Of the dictionaries under the root only the plot style names and the scale list
  // name it in a reactor group as well.
  std::map<std::string, std::string> by_handle;  // handle -> root entry name
  for (auto it = objects + 1; it + 1 != pairs.end(); ++it) {
    if (it->code == 0 && it != objects + 1) break;
    if (it->code == 3 && (it + 1)->code == 350) by_handle[text_of(*(it + 1))] = text_of(*it);
  }
  std::map<std::string, bool> reactors;
  for (auto it = objects + 1; it + 1 != pairs.end(); ++it) {
    if (it->code != 0 || (it + 1)->code != 5) continue;
    auto name = by_handle.find(text_of(*(it + 1)));
    if (name == by_handle.end() || !name->second.starts_with("ACAD_")) continue;
    reactors[name->second] = (it + 2)->code == 102;
  }
  EXPECT_EQ(reactors, (std::map<std::string, bool>{{"ACAD_GROUP", false},
                                                   {"ACAD_LAYOUT", false},
                                                   {"ACAD_MLEADERSTYLE", false},
                                                   {"ACAD_MLINESTYLE", false},
                                                   {"ACAD_PLOTSETTINGS", false},
                                                   {"ACAD_PLOTSTYLENAME", true},
                                                   {"ACAD_SCALELIST", true},
                                                   {"ACAD_TABLESTYLE", false}}));
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// Every kind of dimension as its record: the record type, the 70 flags and the group
// codes from the block name to the end of the kind's own groups, before any extended
// data. Arc lengths and jogged radii keep records of their own type, which other readers
// take as those kinds (as aligned and plain radius dimensions they measure the chord and
// lose the jog), and the oblique angle stands among the common groups, where they look
// for it. An associative dimension's head names its extension dictionary and no
// reactors.
TEST(DxfWriter, DimensionRecordRows) {
  using K = doc::DimKind;
  doc::Drawing d = sample_new_drawing();
  const doc::Handle wall = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  auto dim = [](K kind) {
    doc::Dimension x;
    x.kind = kind;
    x.defpt = {0, 5, 0};
    x.p13 = {0, 0, 0};
    x.p14 = {10, 0, 0};
    x.p15 = {3, 4, 0};
    x.p16 = {0, 4, 0};
    return x;
  };
  const std::string head = "2 10 20 30 11 21 31 70 42 3";
  struct Row {
    const char* what;
    doc::Dimension dim;
    std::string type;
    std::int64_t flags;
    std::string codes;  // after 100 AcDbDimension, up to the extended data
    std::vector<std::string> subclasses;
  };
  std::vector<Row> rows = {
      {"linear", dim(K{K::Linear{0.5}}), "DIMENSION", 32, head + " 100 13 23 33 14 24 34 50 100",
       {"AcDbAlignedDimension", "AcDbRotatedDimension"}},
      {"aligned", dim(K{K::Aligned{}}), "DIMENSION", 33, head + " 100 13 23 33 14 24 34", {"AcDbAlignedDimension"}},
      {"angular", dim(K{K::Angular{}}), "DIMENSION", 34, head + " 100 13 23 33 14 24 34 15 25 35 16 26 36",
       {"AcDb2LineAngularDimension"}},
      {"angular3P", dim(K{K::Angular3P{}}), "DIMENSION", 37, head + " 100 13 23 33 14 24 34 15 25 35",
       {"AcDb3PointAngularDimension"}},
      {"diameter", dim(K{K::Diameter{}}), "DIMENSION", 35, head + " 100 15 25 35 40", {"AcDbDiametricDimension"}},
      {"radius", dim(K{K::Radius{}}), "DIMENSION", 36, head + " 100 15 25 35 40", {"AcDbRadialDimension"}},
      {"ordinate along x, text placed", dim(K{K::Ordinate{true}}), "DIMENSION", 230, head + " 100 13 23 33 14 24 34",
       {"AcDbOrdinateDimension"}},
      {"arc length", dim(K{K::ArcLength{}}), "ARC_DIMENSION", 37,
       head + " 100 13 23 33 14 24 34 15 25 35 70 40 41 71 16 26 36 17 27 37", {"AcDbArcDimension"}},
      {"jogged radius", dim(K{K::Radius{}}), "LARGE_RADIAL_DIMENSION", 41, head + " 100 13 23 33 14 24 34 15 25 35 40",
       {"AcDbRadialDimensionLarge"}},
      {"aligned, oblique", dim(K{K::Aligned{}}), "DIMENSION", 33, head + " 52 100 13 23 33 14 24 34",
       {"AcDbAlignedDimension"}},
      {"linear, with its text", dim(K{K::Linear{0.0}}), "DIMENSION", 32, "2 10 20 30 11 21 31 70 42 1 3 100 13 23 33 14 24 34 50 100",
       {"AcDbAlignedDimension", "AcDbRotatedDimension"}},
      {"associative", dim(K{K::Aligned{}}), "DIMENSION", 33, head + " 100 13 23 33 14 24 34", {"AcDbAlignedDimension"}},
  };
  rows[6].dim.user_text_pos = true;
  rows[8].dim.marks.jogged = doc::JoggedRadius{{1, 1, 0}, {2, 3, 0}};
  rows[9].dim.marks.oblique = std::numbers::pi / 2;  // 90 degrees from the line from p13 to p14
  rows[10].dim.text = "a^b";
  rows[11].dim.assoc = {{"p13", wall, {doc::DimSnap::Start{}}}};
  std::vector<doc::Handle> handles;
  for (const Row& r : rows) handles.push_back(*doc::add_entity(d, doc::Space::model(), doc::default_common(), r.dim));

  const auto pairs = document_to_dxf_pairs(d, 5);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const Row& r = rows[n];
    const std::string want = handle_text(handles[n].value);
    std::size_t at = 0;
    while (at + 1 < pairs.size() && !(pairs[at].code == 0 && pairs[at + 1].code == 5 && text_of(pairs[at + 1]) == want)) ++at;
    ASSERT_LT(at + 1, pairs.size()) << r.what;
    EXPECT_EQ(text_of(pairs[at]), r.type) << r.what;
    std::string codes, groups, text;
    std::vector<std::string> subclasses;
    std::int64_t flags = -1;
    double oblique = -1;
    bool body = false;
    for (std::size_t j = at + 1; j < pairs.size() && pairs[j].code != 0 && pairs[j].code < 1000; ++j) {
      const dxf::DxfPair& p = pairs[j];
      if (!body) {
        if (p.code == 102) groups += text_of(p) + " ";
        body = p.code == 100 && text_of(p) == "AcDbDimension";
        continue;
      }
      codes += (codes.empty() ? "" : " ") + std::to_string(p.code);
      if (p.code == 100) subclasses.push_back(text_of(p));
      if (p.code == 70 && subclasses.empty()) flags = dxf::pair_value_as_int(p);
      if (p.code == 52) oblique = dxf::pair_value_as_real(p);
      if (p.code == 1) text = text_of(p);
    }
    EXPECT_EQ(flags, r.flags) << r.what;
    EXPECT_EQ(codes, r.codes) << r.what;
    EXPECT_EQ(subclasses, r.subclasses) << r.what;
    EXPECT_EQ(groups, n == 11 ? "{ACAD_XDICTIONARY } " : "") << r.what;
    EXPECT_DOUBLE_EQ(oblique, n == 9 ? 90.0 : -1.0) << r.what;
    EXPECT_EQ(text, n == 10 ? "a^ b" : "") << r.what;
  }
}

// Only the dimensions of the spaces carry their associations into the file: the same
// associative dimension inside a block gets no DIMASSOC object.
TEST(DxfWriter, OnlyDimensionsOfTheSpacesGetTheirAssociations) {
  doc::Drawing d = sample_new_drawing();
  const doc::Handle wall = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Aligned{};
  dim.defpt = {0, 5, 0};
  dim.p14 = {10, 0, 0};
  dim.assoc = {{"p13", wall, {doc::DimSnap::Start{}}}};
  const doc::Handle in_model = *doc::add_entity(d, doc::Space::model(), doc::default_common(), dim);
  doc::BlockDefinition b = doc::new_block_definition("BK");
  b.entities.upsert(doc::Entity{*doc::take_handle(d), doc::default_common(), dim});
  d.blocks["BK"] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  const auto pairs = document_to_dxf_pairs(d, 5);
  std::vector<std::string> measured;  // the dimension each DIMASSOC names: its last 330
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0 || text_of(pairs[i]) != "DIMASSOC") continue;
    measured.emplace_back();
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].code != 0; ++j)
      if (pairs[j].code == 330) measured.back() = text_of(pairs[j]);
  }
  EXPECT_EQ(measured, std::vector<std::string>{handle_text(in_model.value)});
}

// A region's records: the first carries the further loops in its REGION group while they
// hold at most 300 vertices, the others then say REGIONPART; bulges that are zero or not
// finite give no 42 in a body and 0.0 in the group.
TEST(DxfWriter, RegionLoopRecords) {
  auto loop = [](std::size_t n, bool outer, double bulge) {
    doc::HatchLoop l;
    l.outer = outer;
    for (std::size_t i = 0; i < n; ++i) l.vertices.push_back({{double(i), double(i % 2)}, bulge});
    return l;
  };
  auto codes = [](const std::vector<dxf::DxfPair>& list, std::int32_t code) {
    return std::count_if(list.begin(), list.end(), [&](const dxf::DxfPair& p) { return p.code == code; });
  };
  auto texts = [](const std::vector<dxf::DxfPair>& list) {
    std::vector<std::string> out;
    for (const dxf::DxfPair& p : list)
      if (p.code == 1000) out.push_back(text_of(p));
    return out;
  };
  EXPECT_TRUE(region_loop_records(doc::Region{}).empty());
  doc::Region holes;
  holes.loops = {loop(4, true, 0.0), loop(4, false, 0.5), loop(4, false, std::nan(""))};
  const auto r = region_loop_records(holes);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(texts(r[0]), (std::vector<std::string>{"REGION", "LOOP", "LOOP"}));
  EXPECT_EQ(texts(r[1]), std::vector<std::string>{"REGIONPART"});
  EXPECT_EQ(codes(r[0], 42), 0);
  EXPECT_EQ(codes(r[1], 42), 4);
  EXPECT_EQ(codes(r[2], 42), 0);
  EXPECT_EQ(dxf::pair_value_to_string(r[0][r[0].size() - 2]), "0.0") << "a NaN bulge in the group";
  doc::Region big;
  big.loops = {loop(3, true, 0.0), loop(301, false, 0.0)};
  const auto b = region_loop_records(big);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(texts(b[0]), std::vector<std::string>{"REGION"});
  EXPECT_EQ(codes(b[1], 1001), 0);
}

TEST(DxfWriter, ViewportLayerSettingGroups) {
  auto texts = [](const std::vector<dxf::DxfPair>& list) {
    std::string out;
    for (const dxf::DxfPair& p : list) out += std::to_string(p.code) + " " + text_of(p) + ";";
    return out;
  };
  EXPECT_EQ(texts(viewport_frozen_xdata(std::vector<std::string>{"A", " b "})), "1000 VPFROZEN;1002 {;1000 A;1000  b ;1002 };");
  const std::vector<std::pair<std::string, doc::Color>> colors = {{"Walls", doc::Color::index(1)},
                                                                  {"Glass", doc::Color::rgb(10, 20, 30)}};
  EXPECT_EQ(texts(viewport_colors_xdata(colors)), "1000 VPCOLORS;1002 {;1000 Walls;1000 Red;1000 Glass;1000 10,20,30;1002 };");
  EXPECT_TRUE(viewport_plot_styles_xdata({}).empty());
}

}  // namespace
}  // namespace quodra::io
