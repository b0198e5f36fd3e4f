// The open entry on small hand-made files: failures with their messages, handles and
// seed, layer "0", placement by owner, attributes and vertex sequences, and damaged
// files that must open with a warning or fail cleanly rather than crash or hang.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/testing/paths.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "geom/spline_construction.h"
#include "geom/spline_eval.h"
#include "geom/spline_fit.h"
#include "dxf/pair_reader.h"
#include "dxf/pair_writer.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/placement.h"
#include "io/dxf_read/entity_walk.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_read/header.h"
#include "io/dxf_read/layouts.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {
namespace {

std::string with_sections(const std::string& entities, const std::string& extra = "", bool eof = true) {
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n" + extra +
                  "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n";
  if (eof) s += "0\nEOF\n";
  return s;
}

std::vector<const doc::Entity*> model_entities(const doc::Drawing& d) {
  std::vector<const doc::Entity*> out;
  d.model.for_each([&](const doc::Entity& e) { out.push_back(&e); });
  return out;
}

TEST(DxfReadEntry, RefusedFilesFailWithTheirMessage) {
  auto none = read_dxf_document(dxf({{999, "a comment"}, {0, "EOF"}}));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "no sections found");
  auto garbage = read_dxf_document("this is not a drawing at all\n");
  ASSERT_FALSE(garbage);
  EXPECT_FALSE(garbage.error().message.empty());
  auto empty = read_dxf_document("");
  EXPECT_FALSE(empty);
}

// Bytes handed over go back to the system as they are read: a file large enough for the
// reader's threads and for whole pages to go reads the same as bytes the caller keeps.
TEST(DxfReadEntry, HandedOverBytesReadAsKeptOnes) {
  std::string entities;
  for (int i = 0; i < 60000; ++i) {
    const std::string x = std::to_string(i) + ".123456789012", y = std::to_string(i % 977) + ".987654321098";
    entities += dxf({{0, "LINE"}, {5, std::to_string(i + 256)}, {8, "L" + std::to_string(i % 7)}, {10, x}, {20, y},
                     {30, "0.0"}, {11, y}, {21, x}, {31, "0.0"}});
  }
  const std::string file = with_sections(entities);
  ASSERT_GT(file.size(), std::size_t(6) << 20);
  auto kept = read_dxf_document(file);
  auto taken = read_dxf_bytes(file);
  ASSERT_TRUE(kept && taken);
  auto a = model_entities(*kept), b = model_entities(*taken);
  ASSERT_EQ(a.size(), 60000u);
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(*a[i], *b[i]) << "entity " << i;
  EXPECT_EQ(read_dxf_bytes("not a drawing\n").error().message, read_dxf_document("not a drawing\n").error().message);
}

TEST(DxfReadEntry, MissingEndMarkWarnsAndSeedFollowsHandles) {
  auto d = read_dxf_document(with_sections(dxf({{0, "LINE"}, {5, "2A0"}, {8, "Walls"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}), "", false));
  ASSERT_TRUE(d) << d.error().message;
  ASSERT_EQ(d->warnings.size(), 1u);
  EXPECT_EQ(d->warnings[0], kTruncatedWarning);
  EXPECT_EQ(d->handle_seed, 0x2A1u);
  auto es = model_entities(*d);
  ASSERT_EQ(es.size(), 1u);
  EXPECT_EQ(es[0]->common.layer, "Walls");
  EXPECT_NE(doc::layer_by_name(*d, "walls"), nullptr) << "the entity's layer is created";
  EXPECT_EQ(d->layers.front().name, "0");
  // The new drawing's layouts are replaced by what the file has (none: Layout1).
  ASSERT_EQ(d->layouts.size(), 1u);
  EXPECT_EQ(d->layouts[0].name, "Layout1");
}

// A number group that holds no number reads as 0 where the drawing needs the number. A
// text file's number groups are typed as they are read (3.7 in an integer group is 3, no
// number or one beyond the float range is 0), so they need no notice; a binary file
// carries its reals as they are, and one that is not finite is named in the read's
// notice, the first three in file order.
TEST(DxfReadEntry, NumberGroupsOfNoNumberReadAsZeroWithANotice) {
  const std::string tables = "0\nSECTION\n2\nTABLES\n" +
                             dxf({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {5, "C0"}, {2, "Walls"}, {70, "-"},
                                  {62, "7"}, {0, "ENDTAB"}}) +
                             "0\nENDSEC\n";
  const std::string entities = dxf({{0, "CIRCLE"}, {5, "2A"}, {8, "0"}, {62, "3.7"}, {10, "1"}, {20, "2"}, {40, "nan"},
                                    {0, "LINE"}, {5, "2B"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1e999"}, {21, "4"}});
  const std::string text = with_sections(entities, tables);
  auto d = read_dxf_document(text);
  ASSERT_TRUE(d) << d.error().message;
  EXPECT_TRUE(d->warnings.empty());
  const auto es = model_entities(*d);
  ASSERT_EQ(es.size(), 2u);
  ASSERT_TRUE(es[0]->kind.get_if<doc::Circle>());
  EXPECT_EQ(es[0]->kind.get_if<doc::Circle>()->radius, 0.0);
  ASSERT_TRUE(es[1]->kind.get_if<doc::Line>());
  EXPECT_EQ(es[1]->kind.get_if<doc::Line>()->b, (doc::Vec3{0, 4, 0}));

  auto pairs = dxf::parse_dxf_text(text, 1000);
  ASSERT_TRUE(pairs);
  // The writer gives 0.0 for a real that is not finite: two stand-ins are written and
  // their bytes replaced.
  for (dxf::DxfPair& p : *pairs) {
    if (p.code == 40) p.value = 12345.5;
    if (p.code == 11) p.value = 54321.5;
  }
  std::string bytes = dxf::dxf_pairs_to_binary(*pairs, dxf::Utf8{});
  auto replace_real = [&bytes](double from, double to) {
    const std::string f(reinterpret_cast<const char*>(&from), 8), t(reinterpret_cast<const char*>(&to), 8);
    const std::size_t at = bytes.find(f);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 8, t);
  };
  replace_real(12345.5, std::nan(""));
  replace_real(54321.5, HUGE_VAL);
  auto binary = read_dxf_document(bytes);
  ASSERT_TRUE(binary) << binary.error().message;
  EXPECT_EQ(binary->warnings,
            std::vector<std::string>{"DXF: 2 number groups hold no number (CIRCLE group 40 \"nan\"; LINE group 11 "
                                     "\"inf\"); where the drawing needs the number it reads 0"});
  const auto bes = model_entities(*binary);
  ASSERT_EQ(bes.size(), 2u);
  EXPECT_EQ(bes[1]->kind.get_if<doc::Line>()->b, (doc::Vec3{0, 4, 0}));
}

TEST(DxfReadEntry, SeedPassesHandlesOfRecordsThatAreNoEntities) {
  const std::string polyline = dxf({{0, "POLYLINE"}, {5, "300"}, {8, "0"}, {66, "1"}, {70, "0"}, {0, "VERTEX"},
                                    {5, "19FF0"}, {8, "0"}, {10, "1"}, {20, "2"}, {0, "VERTEX"}, {5, "302"}, {8, "0"},
                                    {10, "3"}, {20, "4"}, {0, "SEQEND"}, {5, " 1A0F0 "}, {8, "0"}});
  const std::string layer = "0\nSECTION\n2\nTABLES\n" +
                            dxf({{0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {0, "LAYER"}, {5, "C0FFE"}, {2, "Walls"},
                                 {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}, {0, "ENDTAB"}}) +
                            "0\nENDSEC\n";
  const auto lines = [](int from) {
    std::string s;
    for (int i = 0; i < 30000; ++i)
      s += dxf({{0, "LINE"}, {5, fmt::format("{:X}", from + i)}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}});
    return s;
  };
  struct Case {
    std::string file;
    std::uint64_t seed;
  };
  const Case cases[] = {
      {with_sections(polyline), 0x1A0F1},
      {with_sections(lines(0x400) + polyline + lines(0x8000)), 0x1A0F1},
      {with_sections(polyline, layer), 0xC0FFF},
      {with_sections(lines(0x400) + polyline, layer), 0xC0FFF},
  };
  for (const Case& c : cases) {
    auto d = read_dxf_document(c.file);
    ASSERT_TRUE(d) << d.error().message;
    EXPECT_EQ(d->handle_seed, c.seed) << c.file.size() << " bytes";
  }
}

// Every entity numbered in the file: a repeated handle is renumbered wherever it stands,
// handles out of order but distinct stay as they are.
TEST(DxfReadEntry, RepeatedHandlesAmongNumberedEntitiesAreRenumbered) {
  struct Case {
    const char* name;
    std::vector<const char*> handles;
    std::vector<std::uint64_t> read;
  };
  for (const Case& c : {Case{"rising", {"20", "21", "22"}, {0x20, 0x21, 0x22}},
                        Case{"falling", {"22", "21", "20"}, {0x22, 0x21, 0x20}},
                        Case{"repeat after the next", {"20", "21", "20"}, {0x20, 0x21, 0x100}},
                        Case{"repeat right after", {"130", "130", "131"}, {0x130, 0x132, 0x131}}}) {
    SCOPED_TRACE(c.name);
    std::string body;
    for (const char* h : c.handles) body += fmt::format("0\nLINE\n5\n{}\n10\n0\n20\n0\n11\n1\n21\n0\n", h);
    auto d = read_dxf_document("0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(d) << d.error().message;
    std::vector<std::uint64_t> read;
    d->model.for_each([&](const doc::Entity& e) { read.push_back(e.handle.value); });
    EXPECT_EQ(read, c.read);
  }
}

TEST(DxfReadEntry, DuplicateHandlesAreRenumberedAndMissingOnesTaken) {
  auto d = read_dxf_document(with_sections(dxf({{0, "LINE"}, {5, "A"}, {0, "LINE"}, {0, "LINE"}, {5, "a"}, {0, "POINT"}, {5, "zz"}})));
  ASSERT_TRUE(d);
  auto es = model_entities(*d);
  ASSERT_EQ(es.size(), 4u);
  // A new drawing's seed is 256; handles below it stay and do not lower it.
  EXPECT_EQ(es[0]->handle.value, 0xAu);
  EXPECT_EQ(es[1]->handle.value, 256u);
  EXPECT_EQ(es[2]->handle.value, 258u) << "the duplicate is renumbered after the walk";
  EXPECT_EQ(es[3]->handle.value, 257u) << "a handle that is not hexadecimal counts as none";
  std::set<std::uint64_t> distinct;
  for (auto* e : es) distinct.insert(e->handle.value);
  EXPECT_EQ(distinct.size(), 4u);
  EXPECT_EQ(d->handle_seed, 259u);
}

// Handle 0 marks an object that is no part of a drawing, and other readers refuse a file
// that gives it: entities (of model space and of blocks) that carry it take new handles,
// and the file written back holds none.
TEST(DxfReadEntry, HandleZeroIsNoHandle) {
  const std::string block = dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "ARC"}, {5, "0"},
                                 {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}, {0, "ENDBLK"}, {0, "ENDSEC"}});
  auto d = read_dxf_document(with_sections(dxf({{0, "LINE"}, {5, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                                                {0, "CIRCLE"}, {5, "00"}, {10, "0"}, {20, "0"}, {40, "1"}}),
                                           block));
  ASSERT_TRUE(d) << d.error().message;
  std::set<std::uint64_t> handles;
  for (auto* e : model_entities(*d)) handles.insert(e->handle.value);
  const doc::SharedBlock b = doc::block_by_name(*d, "B");
  ASSERT_TRUE(b);
  b->entities.for_each([&](const doc::Entity& e) { handles.insert(e.handle.value); });
  EXPECT_EQ(handles.size(), 3u);
  EXPECT_FALSE(handles.contains(0));
  auto written = write_dxf(*d, {});
  ASSERT_TRUE(written) << written.error();
  auto again = read_dxf_document(*written);
  ASSERT_TRUE(again) << again.error().message;
  std::size_t lines = 0;
  again->model.for_each([&](const doc::Entity& e) {
    ++lines;
    EXPECT_EQ(handles.count(e.handle.value), 1u) << "a handle read changed on the way back";
  });
  EXPECT_EQ(lines, 2u);
}

// In a file that keeps this program's seed no scan passes the file's handles first: an
// entity without a handle takes the seed as it stands when its record is met, after the
// handles of the blocks and records before it. A later record's own handle equal to one
// handed out so is renumbered.
TEST(DxfReadEntry, MissingHandlesAreTakenInRecordOrderUnderTheProgramsSeed) {
  const std::string own_seed = dxf({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {3, "VANTEL_HANDSEED"},
                                    {350, "D0"}, {0, "XRECORD"}, {5, "D0"}, {100, "AcDbXrecord"}, {280, "1"},
                                    {1, "10"}, {0, "ENDSEC"}});
  const std::string block = dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {5, "150"},
                                 {0, "ENDBLK"}, {0, "ENDSEC"}});
  struct Case {
    const char* name;
    std::string entities, before;
    std::vector<std::uint64_t> handles;
    std::uint64_t seed;
  };
  const Case cases[] = {
      {"a later own handle passes the seed", dxf({{0, "LINE"}, {0, "LINE"}, {5, "200"}}), "", {0x100, 0x200}, 0x201},
      {"a later own handle equal to a given one", dxf({{0, "LINE"}, {0, "LINE"}, {5, "100"}, {0, "LINE"}}), "",
       {0x100, 0x102, 0x101}, 0x103},
      {"a block before the entities", dxf({{0, "LINE"}, {0, "LINE"}, {5, "300"}}), block, {0x151, 0x300}, 0x301},
  };
  for (const Case& c : cases) {
    auto d = read_dxf_document(with_sections(c.entities, c.before + own_seed));
    ASSERT_TRUE(d) << d.error().message;
    std::vector<std::uint64_t> handles;
    for (auto* e : model_entities(*d)) handles.push_back(e->handle.value);
    EXPECT_EQ(handles, c.handles) << c.name;
    EXPECT_EQ(d->handle_seed, c.seed) << c.name;
  }
}

TEST(DxfReadEntry, SequencesAttributesAndStrayRecords) {
  auto d = read_dxf_document(with_sections(dxf({
      {0, "INSERT"}, {2, "B"}, {66, "1"}, {10, "0"}, {20, "0"},
      {0, "ATTRIB"}, {2, "TAG1"}, {1, "v1"}, {0, "ATTRIB"}, {2, "TAG2"}, {1, "v2"}, {0, "SEQEND"},
      {0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {42, "1"}, {0, "VERTEX"}, {10, "5"}, {20, "0"},
      {0, "SEQEND"},
      {0, "VERTEX"}, {10, "9"},
      {0, "ATTRIB"}, {2, "LOST"},
      {0, "ACAD_PROXY_ENTITY"}, {5, "77"}, {90, "498"},
  })));
  ASSERT_TRUE(d);
  auto es = model_entities(*d);
  ASSERT_EQ(es.size(), 3u);
  const auto* ins = es[0]->kind.get_if<doc::Insert>();
  ASSERT_NE(ins, nullptr);
  ASSERT_EQ(ins->attribs.size(), 2u);
  EXPECT_EQ(ins->attribs[1].tag, "TAG2");
  EXPECT_EQ(ins->attribs[1].text.value, "v2");
  const auto* pl = es[1]->kind.get_if<doc::LwPolyline>();
  ASSERT_NE(pl, nullptr);
  EXPECT_TRUE(pl->closed);
  ASSERT_EQ(pl->vertices.size(), 2u);
  EXPECT_EQ(pl->vertices[0].bulge, 1.0);
  const auto* unk = es[2]->kind.get_if<doc::Unknown>();
  ASSERT_NE(unk, nullptr) << "an entity type the model lacks is kept in place";
  EXPECT_EQ(unk->dxf_type, "ACAD_PROXY_ENTITY");
  EXPECT_EQ(es[2]->handle.value, 0x77u);
  ASSERT_EQ(unk->tags.size(), 2u);
  EXPECT_EQ(unk->tags[1].value, "498");
  EXPECT_EQ(d->left_out_counts.at("ENTITIES"), 2u) << "the stray VERTEX and ATTRIB";
}

TEST(DxfReadEntry, CommonPropertiesAndMirroredArcs) {
  auto d = read_dxf_document(with_sections(dxf({
      {0, "ARC"}, {100, "AcDbEntity"}, {8, "L"}, {62, "5"}, {370, "212"}, {440, "33554483"}, {60, "1"}, {48, "-2"},
      {100, "AcDbCircle"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "-3"}, {210, "0"}, {220, "0"}, {230, "-1"},
      {100, "AcDbArc"}, {50, "0"}, {51, "90"},
      {0, "CIRCLE"}, {8, "L"}, {62, "-4"}, {420, "16744448"}, {10, "0"}, {20, "0"}, {40, "1"},
  })));
  ASSERT_TRUE(d);
  auto es = model_entities(*d);
  ASSERT_EQ(es.size(), 2u);
  const auto& c = es[0]->common;
  EXPECT_EQ(c.color, doc::Color::index(5));
  EXPECT_EQ(c.lineweight, doc::Lineweight::by_layer()) << "212 is out of range";
  EXPECT_EQ(c.transparency, doc::Transparency::percent(80));
  EXPECT_FALSE(c.visible);
  EXPECT_EQ(c.ltscale(), 1.0);
  const auto* arc = es[0]->kind.get_if<doc::Arc>();
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->radius, 3.0);
  EXPECT_DOUBLE_EQ(arc->center.x, -1.0) << "object coordinates of a downward extrusion";
  EXPECT_NEAR(arc->start, 3.141592653589793 / 2, 1e-12);
  EXPECT_NEAR(arc->end, 3.141592653589793, 1e-12);
  EXPECT_EQ(es[1]->common.color, doc::Color::rgb(255, 128, 0)) << "true colour wins";
}

// Page settings as other programs write them: out-of-range sizes, margins and offsets
// fall back, paper names come back with their blanks, the plot type and scale take
// their fallbacks, and switches without flags keep their defaults.
TEST(DxfReadLayouts, PlotSettingsFallBackWhereTheFileGivesNoUsableValue) {
  using dxf::DxfPair;
  using Check = bool (*)(const doc::PlotSettings&);
  struct Case {
    const char* name;
    std::vector<DxfPair> pairs;
    Check ok;
  };
  const Case cases[] = {
      {"no pairs: the defaults", {}, [](const doc::PlotSettings& s) { return s == doc::default_plot_settings(); }},
      {"a zero width keeps the default size", {DxfPair::real(44, 0), DxfPair::real(45, 210)},
       [](const doc::PlotSettings& s) { return s.width_mm == 215.9 && s.height_mm == 279.4; }},
      {"a height beyond any paper keeps the default size", {DxfPair::real(44, 297), DxfPair::real(45, 200000)},
       [](const doc::PlotSettings& s) { return s.width_mm == 215.9 && s.height_mm == 279.4; }},
      {"a wide sheet is held upright", {DxfPair::real(44, 297), DxfPair::real(45, 210), DxfPair::integer(73, 0)},
       [](const doc::PlotSettings& s) { return s.width_mm == 210 && s.height_mm == 297 && s.landscape; }},
      {"a wide sheet turned by 90 degrees", {DxfPair::real(44, 297), DxfPair::real(45, 210), DxfPair::integer(73, 1)},
       [](const doc::PlotSettings& s) { return !s.landscape; }},
      {"an upright sheet without rotation", {DxfPair::real(44, 210), DxfPair::real(45, 297)},
       [](const doc::PlotSettings& s) { return !s.landscape; }},
      {"no size and no rotation: landscape stays", {DxfPair::integer(70, 0)},
       [](const doc::PlotSettings& s) { return s.landscape; }},
      {"rotation 270 without a size", {DxfPair::integer(73, 3)}, [](const doc::PlotSettings& s) { return s.landscape; }},
      {"underscores of a paper name", {DxfPair::text(4, "ISO_A4_(210.00_x_297.00_MM)")},
       [](const doc::PlotSettings& s) { return s.paper == "ISO A4 (210.00 x 297.00 MM)"; }},
      {"device trimmed, none_device in any case", {DxfPair::text(2, "NONE_Device ")},
       [](const doc::PlotSettings& s) { return s.device == "None"; }},
      {"fit needs its 75 of 0", {DxfPair::integer(70, 16)}, [](const doc::PlotSettings& s) { return !s.scale_to_fit; }},
      {"fit with 75 of 0", {DxfPair::integer(70, 16), DxfPair::integer(75, 0)},
       [](const doc::PlotSettings& s) { return s.scale_to_fit; }},
      {"scale from 142 over 143", {DxfPair::real(142, 1), DxfPair::real(143, 50)},
       [](const doc::PlotSettings& s) { return s.scale == 0.02; }},
      {"a zero 143 leaves the scale to 147", {DxfPair::real(142, 1), DxfPair::real(143, 0), DxfPair::real(147, 0.5)},
       [](const doc::PlotSettings& s) { return s.scale == 0.5; }},
      {"a negative scale is none", {DxfPair::real(142, -1)}, [](const doc::PlotSettings& s) { return s.scale == 1.0; }},
      {"plot type 5", {DxfPair::integer(74, 5)}, [](const doc::PlotSettings& s) { return s.plot_area == "layout"; }},
      {"plot type 3 (a named view)", {DxfPair::integer(74, 3)},
       [](const doc::PlotSettings& s) { return s.plot_area == "layout"; }},
      {"no plot type", {DxfPair::integer(70, 0)}, [](const doc::PlotSettings& s) { return s.plot_area == "layout"; }},
      {"a negative margin keeps the default, one that is no number reads 0",
       {DxfPair::real(40, -5), DxfPair::text(41, "abc")},
       [](const doc::PlotSettings& s) { return s.margins_mm == std::array<double, 4>{6.35, 0, 6.35, 6.35}; }},
      {"no flags: the switches keep their defaults", {DxfPair::real(44, 210), DxfPair::real(45, 297)},
       [](const doc::PlotSettings& s) { return s.lineweights && s.plot_with_plot_styles && !s.center; }},
      {"plot transparency", {DxfPair::integer(70, 2048)}, [](const doc::PlotSettings& s) { return s.plot_transparency; }},
      {"an offset beyond any paper", {DxfPair::real(46, 2e5), DxfPair::real(47, -3)},
       [](const doc::PlotSettings& s) { return s.plot_offset_mm == std::array<double, 2>{0, -3}; }},
  };
  for (const Case& c : cases) {
    std::vector<DxfPair> pairs = {DxfPair::text(100, "AcDbPlotSettings")};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    EXPECT_TRUE(c.ok(read_plot_settings(pairs))) << c.name;
  }
}

// The Model tab keeps page settings of its own only when the file gives more than any
// sheet starts with; kept ones plot the extents rather than a sheet.
TEST(DxfReadLayouts, ModelTabSettingsAreKeptOnlyWhenTheyDiffer) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> settings;
    bool kept;
  };
  const Case cases[] = {
      {"defaults, any margins", {{2, "none_device"}, {40, "3"}, {74, "1"}, {70, "48"}, {75, "0"}}, false},
      {"a sheet's defaults", {{74, "5"}, {70, "32"}}, false},
      {"a printer", {{2, "Office.pc3"}, {74, "5"}, {70, "32"}}, true},
  };
  for (const Case& c : cases) {
    for (const char* model : {"Model", "MODEL"}) {
      std::vector<std::pair<int, std::string>> objects = {{0, "SECTION"}, {2, "OBJECTS"}, {0, "LAYOUT"}, {5, "40"},
                                                          {100, "AcDbPlotSettings"}};
      objects.insert(objects.end(), c.settings.begin(), c.settings.end());
      objects.insert(objects.end(), {{100, "AcDbLayout"}, {1, model}, {71, "0"}, {0, "ENDSEC"}});
      std::string text;
      for (const auto& [code, value] : objects) text += dxf({{code, value}});
      auto d = read_dxf_document(with_sections("", text));
      ASSERT_TRUE(d) << d.error().message;
      EXPECT_EQ(d->layouts.size(), 1u) << c.name << " / " << model << ": no sheet of that name";
      ASSERT_EQ(d->model_page_setup.has_value(), c.kept) << c.name << " / " << model;
      if (c.kept) {
        EXPECT_EQ(d->model_page_setup->plot_area, "extents") << c.name;
        EXPECT_TRUE(d->model_page_setup->scale_to_fit && d->model_page_setup->center) << c.name;
      }
    }
  }
}

// A LAYOUT record is a sheet even when a writer left out its subclass markers: without
// the AcDbLayout marker it keeps its name and tab order with default page settings, and
// without the AcDbPlotSettings marker the pairs before AcDbLayout are its settings.
TEST(DxfReadLayouts, LayoutsWithoutTheirMarkersAreRead) {
  struct Case {
    const char* name;
    std::string record;
    const char* layout;
    std::int32_t tab;
    double width, height;
  };
  const doc::PlotSettings defaults = doc::default_plot_settings();
  const Case cases[] = {
      {"no markers", dxf({{0, "LAYOUT"}, {5, "399"}, {1, "NM"}, {40, "1"}, {71, "4"}}), "NM", 4, defaults.width_mm,
       defaults.height_mm},
      {"no plot settings marker",
       dxf({{0, "LAYOUT"}, {5, "398"}, {44, "297"}, {45, "210"}, {100, "AcDbLayout"}, {1, "NP"}, {71, "1"}}), "NP", 1,
       210, 297},
  };
  for (const Case& c : cases) {
    auto d = read_dxf_document(with_sections("", dxf({{0, "SECTION"}, {2, "OBJECTS"}}) + c.record + dxf({{0, "ENDSEC"}})));
    ASSERT_TRUE(d) << d.error().message;
    ASSERT_EQ(d->layouts.size(), 1u) << c.name;
    const doc::DrawingLayout& l = d->layouts[0];
    EXPECT_EQ(l.name, c.layout) << c.name;
    EXPECT_EQ(l.tab_order, c.tab) << c.name;
    EXPECT_EQ(l.plot_settings.width_mm, c.width) << c.name;
    EXPECT_EQ(l.plot_settings.height_mm, c.height) << c.name;
    EXPECT_TRUE(l.plot_settings.landscape) << c.name;
    // Without the AcDbLayout marker no pair is a page setting, the 40 of the first either.
    EXPECT_EQ(l.plot_settings.margins_mm, defaults.margins_mm) << c.name;
  }
}

TEST(DxfReadEntry, BlocksLayoutsAndOwnersPlaceEntities) {
  std::string tables = dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"},
                            {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*Model_Space"},
                            {0, "BLOCK_RECORD"}, {5, "1B"}, {2, "*Paper_Space"},
                            {0, "BLOCK_RECORD"}, {5, "20"}, {2, "Door"}, {70, "4"}, {280, "0"},
                            {0, "ENDTAB"}, {0, "ENDSEC"},
                            {0, "SECTION"}, {2, "BLOCKS"},
                            {0, "BLOCK"}, {2, "Door"}, {10, "1"}, {20, "1"}, {0, "LINE"}, {5, "30"}, {0, "CIRCLE"}, {5, "31"},
                            {0, "ENDBLK"},
                            {0, "BLOCK"}, {2, "Loop"}, {0, "INSERT"}, {2, "Loop"}, {0, "ENDBLK"},
                            {0, "BLOCK"}, {3, "OnlyThree"}, {0, "ENDBLK"},
                            {0, "SECTION_NOT"}, {0, "ENDSEC"},
                            {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {3, "MY_DATA"}, {350, "42"},
                            {0, "LAYOUT"}, {5, "40"}, {100, " AcDbPlotSettings  "}, {1, ""}, {72, "1"},
                            {100, "AcDbLayout"}, {1, "Sheet A"}, {71, "1"}, {330, "1b"},
                            {0, "LAYOUT"}, {5, "41"}, {100, "AcDbLayout"}, {1, "Model"}, {71, "0"}, {330, "1F"},
                            {0, "MYOBJECT"}, {5, "42"}, {330, "C"}, {1, "kept"}, {0, "ENDSEC"}});
  auto d = read_dxf_document(with_sections(dxf({{0, "LINE"}, {5, "50"}, {330, "1F"},
                                                {0, "LINE"}, {5, "51"}, {330, "1B"},
                                                {0, "LINE"}, {5, "52"}, {67, "1"},
                                                {0, "INSERT"}, {5, "53"}, {2, "Door"}}),
                                           tables));
  ASSERT_TRUE(d) << d.error().message;
  EXPECT_EQ(d->model.count(), 2u);
  ASSERT_EQ(d->layouts.size(), 1u);
  EXPECT_EQ(d->layouts[0].name, "Sheet A");
  EXPECT_TRUE(d->layouts[0].plot_settings.paper_mm);
  EXPECT_EQ(d->layouts[0].entities.count(), 2u);
  auto door = doc::block_by_name(*d, "DOOR");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->entities.count(), 2u);
  EXPECT_EQ(door->units, 4);
  EXPECT_FALSE(door->explodable);
  EXPECT_EQ(door->base_point.x, 1.0);
  // A block that inserts itself is read as it stands; nothing here expands it.
  ASSERT_NE(doc::block_by_name(*d, "Loop"), nullptr);
  // The name is the BLOCK record's group 2 alone.
  EXPECT_NE(doc::block_by_name(*d, ""), nullptr);
  EXPECT_EQ(doc::block_by_name(*d, "OnlyThree"), nullptr);
  ASSERT_EQ(d->objects->objects.size(), 1u);
  EXPECT_EQ(d->objects->objects[0].type, "MYOBJECT");
  EXPECT_EQ(d->objects->objects[0].owner.value, 0xCu);
}

// The layers the entities name are made in the order they are first used, paper space
// entities included; a column text joined into its first column makes no layer of its
// own, and the model keeps its entities in file order around a paper space one.
TEST(DxfRead, EntityLayersAreMadeInFirstUseOrder) {
  auto d = read_dxf_document(dxf({
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {5, "20"}, {8, "B"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
      {0, "MTEXT"}, {5, "21"}, {8, "A"}, {10, "0"}, {20, "0"}, {40, "1"}, {41, "10"}, {1, "a"},
      {1001, "ACAD"}, {1000, "ACAD_MTEXT_COLUMNS_BEGIN"}, {1070, "47"}, {1070, "2"}, {1005, "22"},
      {1000, "ACAD_MTEXT_COLUMNS_END"},
      {0, "MTEXT"}, {5, "22"}, {8, "JOINED"}, {10, "11"}, {20, "0"}, {40, "1"}, {41, "10"}, {1, "b"},
      {0, "LINE"}, {5, "23"}, {8, "P"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
      {0, "LINE"}, {5, "24"}, {8, "b"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
      {0, "LINE"}, {5, "25"}, {8, "C"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
      {0, "LINE"}, {5, "26"}, {8, "A"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
      {0, "ENDSEC"}, {0, "EOF"}}));
  ASSERT_TRUE(d) << d.error().message;
  std::vector<std::string> layers;
  for (const auto& l : d->layers)
    if (l.name != "0" && l.name != "Defpoints") layers.push_back(l.name);
  EXPECT_EQ(layers, (std::vector<std::string>{"B", "A", "P", "C"}));
  std::vector<std::uint64_t> model;
  d->model.for_each([&](const doc::Entity& e) { model.push_back(e.handle.value); });
  EXPECT_EQ(model, (std::vector<std::uint64_t>{0x20, 0x21, 0x24, 0x25, 0x26}));
  ASSERT_EQ(d->layouts.size(), 1u);
  EXPECT_EQ(d->layouts[0].entities.count(), 1u);
}

// A polygon mesh becomes its faces: M × N from 71/72 when they count its vertices, else
// 73/74 when those do, else 71/72 over the first vertices; a mesh closed in M or N
// has the faces that wrap round, and one whose size fits no rule is left out.
TEST(DxfReadEntry, PolygonMeshesBecomeTheirFaces) {
  struct Case {
    std::string flags, m, n, sm, sn;
    int vertices;
    std::size_t faces;
  };
  const std::vector<Case> cases = {
      {"16", "3", "2", "", "", 6, 2},   {"17", "3", "2", "", "", 6, 3},  {"48", "3", "2", "", "", 6, 4},
      {"49", "3", "2", "", "", 6, 6},   {"16", "3", "3", "", "", 6, 0},  {"16", "4", "4", "3", "2", 6, 2},
      {"16", "2", "2", "3", "3", 6, 1}, {"16", "", "", "2", "3", 6, 2},   {"16", "-3", "-2", "", "", 6, 0},
  };
  for (const Case& c : cases) {
    std::string s = dxf({{0, "POLYLINE"}, {70, c.flags}});
    if (!c.m.empty()) s += dxf({{71, c.m}, {72, c.n}});
    if (!c.sm.empty()) s += dxf({{73, c.sm}, {74, c.sn}});
    for (int k = 0; k < c.vertices; ++k)
      s += dxf({{0, "VERTEX"}, {70, "64"}, {10, std::to_string(k % 2)}, {20, std::to_string(k / 2)}, {30, "0"}});
    s += dxf({{0, "SEQEND"}, {0, "LINE"}});
    auto d = read_dxf_document(with_sections(s));
    ASSERT_TRUE(d);
    const auto all = model_entities(*d);
    const std::size_t faces = std::size_t(std::count_if(all.begin(), all.end(), [](const doc::Entity* e) {
      return e->kind.is<doc::Face3d>();
    }));
    EXPECT_EQ(faces, c.faces) << c.flags << " " << c.m << "x" << c.n << " " << c.sm << "x" << c.sn;
    EXPECT_EQ(all.size(), c.faces + 1) << "the record after the sequence is read next";
  }
}

// A face record (flags & 192 == 128) and a spline frame point (flag 16) are no vertices
// of any polyline kind: they are not drawn and not counted in a mesh's size.
TEST(DxfReadEntry, FaceRecordsAndFramePointsAreNoVertices) {
  using P = std::pair<double, double>;
  struct Case {
    const char* name;
    std::string flags;
    std::vector<std::pair<std::string, P>> vertices;  // vertex flags, position
    std::vector<P> points;                            // the polyline's points, or the one face's corners
  };
  const std::vector<Case> cases = {
      {"2D polyline", "0", {{"0", {0, 0}}, {"128", {9, 9}}, {"16", {8, 8}}, {"", {1, 0}}}, {{0, 0}, {1, 0}}},
      {"3D polyline", "8", {{"32", {0, 0}}, {"128", {9, 9}}, {"16", {8, 8}}, {"32", {1, 0}}}, {{0, 0}, {1, 0}}},
      {"polygon mesh 2x2", "16",
       {{"16", {7, 7}}, {"64", {0, 0}}, {"64", {1, 0}}, {"128", {9, 9}}, {"64", {0, 1}}, {"64", {1, 1}}},
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = dxf({{0, "POLYLINE"}, {70, c.flags}, {71, "2"}, {72, "2"}});
    for (const auto& [f, p] : c.vertices) {
      s += dxf({{0, "VERTEX"}, {10, fmt::format("{}", p.first)}, {20, fmt::format("{}", p.second)}, {30, "0"}});
      if (!f.empty()) s += dxf({{70, f}});
    }
    auto d = read_dxf_document(with_sections(s + dxf({{0, "SEQEND"}})));
    ASSERT_TRUE(d) << d.error().message;
    const auto es = model_entities(*d);
    ASSERT_EQ(es.size(), 1u);
    std::vector<P> got;
    if (const auto* lw = es[0]->kind.get_if<doc::LwPolyline>())
      for (const auto& v : lw->vertices) got.emplace_back(v.p.x, v.p.y);
    else if (const auto* p3 = es[0]->kind.get_if<doc::Polyline3d>())
      for (const auto& p : p3->points) got.emplace_back(p.x, p.y);
    else if (const auto* f = es[0]->kind.get_if<doc::Face3d>())
      for (const auto& p : f->corners) got.emplace_back(p.x, p.y);
    EXPECT_EQ(got, c.points);
  }
}

// A 2D polyline's default widths are its constant width (the smaller of the two, a
// missing one 0); each vertex keeps its own widths. Saved and read again, it keeps its
// width, and a second save gives the same bytes.
TEST(DxfReadEntry, OldPolylineDefaultWidthsAreItsConstantWidth) {
  const auto vertices = dxf({{0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "5"}, {20, "0"}, {40, "0.5"},
                             {41, "1"}, {0, "SEQEND"}});
  struct Case {
    std::string widths;
    double const_width;
  };
  for (const Case& c : {Case{dxf({{40, "2"}, {41, "2"}}), 2}, Case{dxf({{40, "2"}}), 0},
                        Case{dxf({{40, "3"}, {41, "1.5"}}), 1.5}, Case{dxf({{40, "-2"}, {41, "-2"}}), 0}}) {
    SCOPED_TRACE(c.widths);
    auto d = read_dxf_document(with_sections(dxf({{0, "POLYLINE"}, {70, "0"}}) + c.widths + vertices));
    ASSERT_TRUE(d) << d.error().message;
    const auto* pl = model_entities(*d).at(0)->kind.get_if<doc::LwPolyline>();
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->const_width, c.const_width);
    ASSERT_EQ(pl->vertices.size(), 2u);
    EXPECT_EQ(std::pair(pl->vertices[0].start_width, pl->vertices[0].end_width), std::pair(0.0, 0.0));
    EXPECT_EQ(std::pair(pl->vertices[1].start_width, pl->vertices[1].end_width), std::pair(0.5, 1.0));
    auto first = write_dxf(*d, {});
    ASSERT_TRUE(first) << first.error();
    auto again = read_dxf_document(*first);
    ASSERT_TRUE(again) << again.error().message;
    const auto* back = model_entities(*again).at(0)->kind.get_if<doc::LwPolyline>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->const_width, c.const_width);
    auto second = write_dxf(*again, {});
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*first, *second);
  }
}

// The first paper-space viewport of the drawing; null when it has none.
const doc::Viewport* first_viewport(const doc::Drawing& d) {
  const doc::Viewport* vp = nullptr;
  for (const auto& l : d.layouts)
    l.entities.for_each([&](const doc::Entity& e) {
      if (!vp) vp = e.kind.get_if<doc::Viewport>();
    });
  return vp;
}

TEST(DxfReadEntry, ViewportFrozenLayersAreNamedNotHandles) {
  std::string tables = dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {5, "9F"},
                            {2, "Walls"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}, {0, "ENDTAB"}, {0, "ENDSEC"}});
  auto d = read_dxf_document(with_sections(
      dxf({{0, "VIEWPORT"}, {5, "100"}, {67, "1"}, {10, "5"}, {20, "5"}, {40, "10"}, {41, "8"}, {69, "2"}, {331, "9f"},
           {331, "2A"}, {331, "009F"}}),
      tables));
  ASSERT_TRUE(d) << d.error().message;
  const doc::Viewport* vp = first_viewport(*d);
  ASSERT_NE(vp, nullptr);
  // A handle that no layer record has is no layer; a repeated one stays as listed.
  EXPECT_EQ(vp->frozen_layers, (std::vector<std::string>{"Walls", "Walls"}));

  // The program's own list names them all, also a layer whose record is gone (it has no
  // handle to write); its names are taken as they stand, not looked up as handles.
  auto own = read_dxf_document(with_sections(
      dxf({{0, "VIEWPORT"}, {5, "100"}, {67, "1"}, {69, "2"}, {331, "9F"}, {1001, "VANTEL"}, {1000, "VPFROZEN"},
           {1002, "{"}, {1000, "Walls"}, {1000, "Gone"}, {1000, "9F"}, {1002, "}"}}),
      tables));
  ASSERT_TRUE(own) << own.error().message;
  ASSERT_NE(first_viewport(*own), nullptr);
  EXPECT_EQ(first_viewport(*own)->frozen_layers, (std::vector<std::string>{"Walls", "Gone", "9F"}));
}

// A multileader names its text style and block twice, in its context and in its own
// part: the first of the two that names a record counts, so a stale context handle
// neither loses the block nor the style.
TEST(DxfReadEntry, MultileaderContentNamedByEitherHandle) {
  std::string tables = dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {5, "31"},
                            {2, "Notes"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"},
                            {5, "20"}, {2, "Tag"}, {0, "ENDTAB"}, {0, "ENDSEC"}});
  auto mleader = [](std::string handle, int content, std::string context_handle, std::string own_handle) {
    return dxf({{0, "MULTILEADER"}, {5, handle}, {100, "AcDbEntity"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"},
                {12, "1"}, {22, "1"}, {290, content == 2 ? "1" : "0"}, {296, content == 1 ? "1" : "0"},
                {content == 1 ? 341 : 340, context_handle}, {301, "}"}, {172, std::to_string(content)},
                {content == 1 ? 344 : 343, own_handle}});
  };
  auto d = read_dxf_document(with_sections(
      mleader("100", 1, "99", "20") + mleader("101", 1, "99", "98") + mleader("102", 2, "77", "31"), tables));
  ASSERT_TRUE(d) << d.error().message;
  auto ml = [&](std::uint64_t h) { return (*d->model.find(doc::Handle{h}))->kind.get_if<doc::MLeader>(); };
  ASSERT_TRUE(ml(0x100) && ml(0x101) && ml(0x102));
  ASSERT_TRUE(ml(0x100)->block);
  EXPECT_EQ(ml(0x100)->block->block, "Tag");
  EXPECT_FALSE(ml(0x101)->block) << "neither handle names a block";
  ASSERT_TRUE(ml(0x102)->text);
  EXPECT_EQ(ml(0x102)->text->style, "Notes");
}

// A viewport's own layer colours and plot styles come from the program's extended data,
// colours as texts or as the numbers of earlier files; blank names and unreadable colours
// drop their entry.
TEST(DxfReadEntry, ViewportLayerOverridesAreRead) {
  auto d = read_dxf_document(with_sections(dxf({
      {0, "VIEWPORT"}, {5, "100"}, {67, "1"}, {10, "5"}, {20, "5"}, {40, "10"}, {41, "8"}, {69, "2"},
      {1001, "VANTEL"}, {1000, "VPCOLORS"}, {1002, "{"}, {1000, "Walls"}, {1000, "red"}, {1000, "Doors"},
      {1000, "no colour"}, {1000, "Glass"}, {1071, "5"}, {1071, "-1"}, {1000, "Roof"}, {1071, "7"},
      {1071, "660510"}, {1000, "Odd"}, {1002, "}"},
      {1000, "VPPSTYLES"}, {1002, "{"}, {1000, "Walls"}, {1000, "Thick"}, {1000, " "}, {1000, "Thin"},
      {1000, "Doors"}, {1000, std::string(300, 'x')}, {1002, "}"}})));
  ASSERT_TRUE(d) << d.error().message;
  const doc::Viewport* vp = first_viewport(*d);
  ASSERT_NE(vp, nullptr);
  EXPECT_EQ(vp->layer_colors, (std::vector<std::pair<std::string, doc::Color>>{
                                  {"Walls", doc::Color::index(1)},
                                  {"Glass", doc::Color::index(5)},
                                  {"Roof", doc::Color::rgb(10, 20, 30)}}));
  EXPECT_EQ(vp->layer_plot_styles, (std::vector<std::pair<std::string, std::string>>{
                                       {"Walls", "Thick"}, {"Doors", std::string(255, 'x')}}));
}

// Gradient fills: the record's groups give the colours, one slot per 463; a record
// that turns the gradient off has none whatever the program's marker says, and a record
// without gradient groups takes the marker. A fill named SOLID is solid.
TEST(DxfReadEntry, HatchGradientFromGroupsOrMarker) {
  auto hatch = [](std::vector<std::pair<int, std::string>> gradient) {
    std::vector<std::pair<int, std::string>> p = {{0, "HATCH"}, {2, "SOLID"}, {70, "1"}, {91, "1"}, {92, "2"},
                                                  {72, "0"}, {93, "3"}, {10, "0"}, {20, "0"}, {10, "1"},
                                                  {20, "0"}, {10, "0"}, {20, "1"}, {97, "0"}};
    p.insert(p.end(), gradient.begin(), gradient.end());
    return p;
  };
  const std::vector<std::pair<int, std::string>> marker = {{1001, "VANTEL"}, {1000, "GRADIENT"}, {1000, "CYLINDER"},
                                                            {1040, "0.5"}, {1070, "0"}, {1000, "red"}, {1000, "green"}};
  auto groups = hatch({{450, "1"}, {460, "0.25"}, {461, "1"}, {63, "3"}, {463, "0"}, {63, "1"}, {463, "1"},
                       {421, "65280"}, {470, "SPHERICAL"}});
  groups.insert(groups.end(), marker.begin(), marker.end());
  auto off = hatch({{450, "0"}});
  off.insert(off.end(), marker.begin(), marker.end());
  auto only_marker = hatch(marker);
  auto text_of = [](const std::vector<std::pair<int, std::string>>& pairs) {
    std::string out;
    for (const auto& [c, v] : pairs) out += std::to_string(c) + "\n" + v + "\n";
    return out;
  };
  auto named_solid = hatch({});
  named_solid[1].second = "solid";
  named_solid[2].second = "0";
  auto d = read_dxf_document(with_sections(text_of(groups) + text_of(off) + text_of(only_marker) + text_of(named_solid)));
  ASSERT_TRUE(d) << d.error().message;
  auto es = model_entities(*d);
  ASSERT_EQ(es.size(), 4u);
  EXPECT_TRUE(es[3]->kind.get_if<doc::Hatch>()->solid) << "a fill named SOLID has no pattern to draw";
  const auto* g = es[0]->kind.get_if<doc::Hatch>();
  ASSERT_TRUE(g && g->gradient);
  EXPECT_EQ(g->gradient->name, "SPHERICAL");
  EXPECT_EQ(g->gradient->color1, doc::Color::index(1)) << "a 63 before the first 463 is no slot's";
  EXPECT_EQ(g->gradient->color2, doc::Color::rgb(0, 255, 0));
  EXPECT_EQ(g->gradient->angle, 0.25);
  EXPECT_FALSE(g->gradient->centered);
  EXPECT_FALSE(es[1]->kind.get_if<doc::Hatch>()->gradient);
  const auto* m = es[2]->kind.get_if<doc::Hatch>();
  ASSERT_TRUE(m && m->gradient);
  EXPECT_EQ(m->gradient->name, "CYLINDER");
  EXPECT_EQ(m->gradient->color1, doc::Color::index(1));
  EXPECT_EQ(m->gradient->color2, doc::Color::index(3));
  EXPECT_EQ(m->gradient->angle, 0.5);
  EXPECT_FALSE(m->gradient->centered);
}

// Arc edges of a hatch boundary become bulge vertices from their start to their end: a
// whole circle (or an arc of no sweep) needs two half circles, a clockwise arc runs from
// -start to -end. A record without any boundary data is not a hatch.
TEST(DxfReadEntry, HatchArcEdgesAndMissingBoundary) {
  struct Case {
    const char* start;
    const char* end;
    const char* ccw;
    std::vector<doc::PolyVertex> want;
  };
  const double b = std::tan(M_PI / 4);
  const Case cases[] = {
      {"0", "360", "1", {{{1, 0}, b}, {{-1, std::sin(M_PI)}, b}}},
      {"90", "90", "1", {{{std::cos(M_PI / 2), 1}, b}, {{std::cos(1.5 * M_PI), -1}, b}}},
      {"0", "90", "0", {{{1, 0}, std::tan(-M_PI / 8)}, {{std::cos(M_PI / 2), -1}}}},
      {"0", "90", "1", {{{1, 0}, std::tan(M_PI / 8)}, {{std::cos(M_PI / 2), 1}}}},
  };
  for (const Case& c : cases) {
    auto d = read_dxf_document(with_sections(dxf({
        {0, "HATCH"}, {2, "SOLID"}, {70, "1"}, {91, "1"}, {92, "1"}, {93, "1"}, {72, "2"}, {10, "0"}, {20, "0"},
        {40, "1"}, {50, c.start}, {51, c.end}, {73, c.ccw}, {97, "0"}, {75, "261"},
        {0, "HATCH"}, {2, "SOLID"}, {70, "1"}, {75, "0"},
    })));
    ASSERT_TRUE(d) << d.error().message;
    auto es = model_entities(*d);
    ASSERT_EQ(es.size(), 1u) << "the record without a 91 pair is dropped";
    EXPECT_EQ(es[0]->kind.get_if<doc::Hatch>()->style, 5) << "the low byte of the island style, kept as read";
    const auto& loops = es[0]->kind.get_if<doc::Hatch>()->loops;
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].vertices.size(), c.want.size()) << c.start << " " << c.end;
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_NEAR(loops[0].vertices[i].p.x, c.want[i].p.x, 1e-12) << c.start << " " << c.end << " #" << i;
      EXPECT_NEAR(loops[0].vertices[i].p.y, c.want[i].p.y, 1e-12) << c.start << " " << c.end << " #" << i;
      EXPECT_NEAR(loops[0].vertices[i].bulge, c.want[i].bulge, 1e-12) << c.start << " " << c.end << " #" << i;
    }
  }
}

// Pattern lines: at most 1024 lines of at most 256 dashes, and none for a solid fill.
TEST(DxfReadEntry, HatchPatternLinesBounded) {
  auto hatch = [](const char* pattern, const char* flag, int lines, int dashes) {
    std::string t = fmt::format("0\nHATCH\n2\n{}\n70\n{}\n91\n1\n92\n2\n72\n0\n93\n3\n10\n0\n20\n0\n10\n1\n20\n0\n"
                                "10\n0\n20\n1\n97\n0\n75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n{}\n",
                                pattern, flag, lines);
    for (int l = 0; l < lines; ++l) {
      t += fmt::format("53\n45\n43\n0\n44\n0\n45\n0\n46\n1\n79\n{}\n", dashes);
      for (int k = 0; k < dashes; ++k) t += "49\n0.5\n";
    }
    return t + "98\n0\n";
  };
  auto d = read_dxf_document(with_sections(hatch("MANY", "0", 1100, 300) + hatch("SOLID", "1", 2, 1)));
  ASSERT_TRUE(d) << d.error().message;
  auto es = model_entities(*d);
  ASSERT_EQ(es.size(), 2u);
  const auto& many = es[0]->kind.get_if<doc::Hatch>()->pattern_lines;
  ASSERT_EQ(many.size(), 1024u);
  EXPECT_EQ(many.back().dashes.size(), 256u);
  EXPECT_TRUE(es[1]->kind.get_if<doc::Hatch>()->pattern_lines.empty());
}

// Named views: one needs a size, its centre is relative to its target, its twist is
// one turn, and only a paper-space view belongs to a layout.
TEST(DxfReadEntry, ViewRecordsCheckedAndPlaced) {
  auto view = [](std::string name, std::string width, std::string flags, std::string twist) {
    return dxf({{0, "VIEW"}, {2, name}, {70, flags}, {40, "10"}, {10, "1"}, {20, "2"}, {41, width},
                {12, "100"}, {22, "200"}, {32, "0"}, {50, twist}, {1001, "VANTEL"}, {1000, "LAYOUT"},
                {1000, "Sheet"}});
  };
  std::string tables = dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "VIEW"}}) +
                       view("Flat", "0", "0", "0") + view("Plan", "20", "0", "720") + view("Model", "20", "0", "-90") +
                       view("Paper", "20", "1", "0") + dxf({{0, "ENDTAB"}, {0, "ENDSEC"}});
  auto d = read_dxf_document(with_sections("", tables));
  ASSERT_TRUE(d) << d.error().message;
  ASSERT_EQ(d->views.size(), 3u) << "a view without a width is no view";
  EXPECT_EQ(d->views[0].name, "Plan");
  EXPECT_EQ(d->views[0].center, (doc::Vec2{101, 202}));
  EXPECT_EQ(d->views[0].twist, 0.0);
  EXPECT_FALSE(d->views[0].layout) << "a model view belongs to no layout";
  EXPECT_NEAR(d->views[1].twist, 1.5 * 3.141592653589793, 1e-12);
  EXPECT_EQ(d->views[2].layout, std::optional<std::string>("Sheet"));
}

// The first "*Active" viewport record gives the snap, the grid and the model view's
// twist; a single-tile current configuration is no split screen and is not kept, and
// a tile off the screen adds nothing.
TEST(DxfReadEntry, ActiveViewportRecordGivesSnapGridAndTwist) {
  auto vport = [](std::string name, std::string x0, std::string x1, std::string twist) {
    return dxf({{0, "VPORT"}, {2, name}, {10, x0}, {20, "0"}, {11, x1}, {21, "1"}, {12, "3"}, {22, "4"},
                {17, "1"}, {27, "1"}, {13, "1"}, {23, "2"}, {14, "0.25"}, {24, "0.5"}, {15, "2"}, {25, "0"},
                {16, "0"}, {26, "0"}, {36, "1"}, {40, "10"}, {41, "-2"}, {50, "30"}, {51, twist}});
  };
  auto tables = [&](const std::string& records) {
    return dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "VPORT"}}) + records +
           dxf({{0, "ENDTAB"}, {0, "ENDSEC"}});
  };
  auto one = read_dxf_document(with_sections("", tables(vport("*ACTIVE", "0", "1", "-90"))));
  ASSERT_TRUE(one) << one.error().message;
  for (const char* name : {"SNAPBASE", "SNAPUNIT", "GRIDUNIT", "SNAPANG"}) ASSERT_NE(doc::header_var(one->header, name), nullptr) << name;
  EXPECT_EQ(*doc::header_var(one->header, "SNAPBASE"), doc::HeaderValue(doc::Vec3{1, 2, 0}));
  EXPECT_EQ(*doc::header_var(one->header, "SNAPUNIT"), doc::HeaderValue(doc::Vec3{0.25, 0.5, 0}));
  EXPECT_EQ(*doc::header_var(one->header, "GRIDUNIT"), doc::HeaderValue(doc::Vec3{2, 0, 0}));
  EXPECT_EQ(*doc::header_var(one->header, "SNAPANG"), doc::HeaderValue(30.0));
  EXPECT_NEAR(doc::header_real_or(one->header, "VIEWTWIST", 0), 1.5 * 3.141592653589793, 1e-12);
  EXPECT_TRUE(one->vports.empty());

  auto two = read_dxf_document(with_sections(
      "", tables(vport("*Active", "0", "0.5", "30") + vport("*Active", "0.5", "1", "0") +
                 vport("Named", "0.2", "0.2000001", "0") + vport("Off", "0", "1.01", "0"))));
  ASSERT_TRUE(two) << two.error().message;
  EXPECT_NEAR(doc::header_real_or(two->header, "VIEWTWIST", 0), 3.141592653589793 / 6, 1e-12);
  ASSERT_EQ(two->vports.size(), 1u);
  ASSERT_EQ(two->vports[0].tiles.size(), 2u);
  EXPECT_EQ(two->vports[0].tiles[0].center, (doc::Vec2{4, 5}));
  EXPECT_EQ(two->vports[0].tiles[0].aspect, 0.0);
}

// Header variables: names without their dollar signs in upper case, values shaped by
// their pairs, and the few variables whose units or ranges the reader checks.
TEST(DxfReadHeader, ValuesShapedAndChecked) {
  using dxf::DxfPair;
  const double pi = 3.141592653589793;
  const std::vector<DxfPair> pairs = {
      DxfPair::text(1, "before any variable"),
      DxfPair::text(9, "$$INSBASE"), DxfPair::real(10, 1), DxfPair::real(20, 2), DxfPair::real(30, 3),
      DxfPair::text(9, "snapunit"), DxfPair::real(20, 0.5), DxfPair::real(10, 0.25),
      DxfPair::text(9, "$GRIDUNIT"), DxfPair::real(10, HUGE_VAL), DxfPair::real(20, 1),
      DxfPair::text(9, "$ANGBASE"), DxfPair::real(50, 90),
      DxfPair::text(9, "$DIMJOGANG"), DxfPair::real(40, pi / 4),
      DxfPair::text(9, "$DIMDSEP"), DxfPair::integer(278, 44),
      DxfPair::text(9, "$DIMTIH"), DxfPair::integer(70, 10),
      DxfPair::text(9, "$ACADVER"), DxfPair::text(1, " AC1015 "),
      DxfPair::text(9, "$LIMMIN"), DxfPair::real(10, 4), DxfPair::real(20, 5),
      DxfPair::text(9, "$ODD"), DxfPair::real(20, 4), DxfPair::real(10, 5),
      DxfPair::text(9, "$LIMMAX"), DxfPair::real(10, 4), DxfPair::real(20, 5), DxfPair::real(30, 0), DxfPair::integer(70, 1),
      DxfPair::text(9, "$CLAYER"), DxfPair::text(8, "A"),
      DxfPair::text(9, "$CLAYER"), DxfPair::text(8, "B"),
      // A text value is a text whatever its group code says.
      DxfPair::text(9, "$T40"), DxfPair::text(40, " 2.5 "),
      DxfPair::text(9, "$T70"), DxfPair::text(70, "12"),
  };
  doc::Drawing d = doc::new_drawing();
  doc::remove_header_var(d.header, "GRIDUNIT");
  doc::remove_header_var(d.header, "LIMMAX");
  read_dxf_header(pairs, d);
  auto at = [&](const char* name) { return doc::header_var(d.header, name); };
  ASSERT_NE(at("INSBASE"), nullptr);
  EXPECT_EQ(*at("INSBASE"), doc::HeaderValue(doc::Vec3{1, 2, 3}));
  EXPECT_EQ(*at("SNAPUNIT"), doc::HeaderValue(doc::Vec3{0.25, 0.5, 0}));
  EXPECT_EQ(at("GRIDUNIT"), nullptr) << "a coordinate that is not finite refuses the grid";
  EXPECT_EQ(*at("ANGBASE"), doc::HeaderValue(pi / 2));
  EXPECT_EQ(*at("DIMJOGANG"), doc::HeaderValue(45.0));
  EXPECT_EQ(*at("DIMDSEP"), doc::HeaderValue(std::string(",")));
  EXPECT_EQ(*at("ACADVER"), doc::HeaderValue(std::string(" AC1015 ")));
  EXPECT_EQ(*at("LIMMIN"), doc::HeaderValue(doc::Vec3{4, 5, 0}));
  EXPECT_EQ(at("ODD"), nullptr);
  EXPECT_EQ(at("LIMMAX"), nullptr) << "four value pairs are no known shape";
  EXPECT_EQ(*at("CLAYER"), doc::HeaderValue(std::string("B")));
  EXPECT_EQ(*at("T40"), doc::HeaderValue(std::string(" 2.5 ")));
  EXPECT_EQ(*at("T70"), doc::HeaderValue(std::string("12")));

  doc::Drawing control = doc::new_drawing();
  const auto dsep = control.header.count("DIMDSEP") ? *doc::header_var(control.header, "DIMDSEP") : doc::HeaderValue(std::int64_t{-1});
  read_dxf_header(std::vector<DxfPair>{DxfPair::text(9, "$DIMDSEP"), DxfPair::integer(278, 10)}, control);
  EXPECT_EQ(control.header.count("DIMDSEP") ? *doc::header_var(control.header, "DIMDSEP") : doc::HeaderValue(std::int64_t{-1}), dsep)
      << "a control character is no decimal separator";
}

TEST(DxfReadDamaged, CutFilesNeverCrash) {
  std::string whole = with_sections(dxf({{0, "LWPOLYLINE"}, {90, "4"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"},
                                         {0, "HATCH"}, {2, "SOLID"}, {70, "1"}, {91, "1"}, {92, "2"}, {72, "1"}, {73, "1"},
                                         {93, "3"}, {10, "0"}, {20, "0"}, {42, "0.5"}, {10, "1"}, {20, "1"}, {10, "2"},
                                         {0, "MTEXT"}, {1, "abc^J"}, {0, "TEXT"}, {1, "x"}}));
  int opened = 0;
  for (std::size_t cut = 0; cut <= whole.size(); cut += 3) {
    auto d = read_dxf_document(std::string_view(whole).substr(0, cut));
    if (d) {
      ++opened;
      if (cut < whole.size() - 4) {
        EXPECT_FALSE(d->warnings.empty()) << "cut at " << cut;
      }
    } else {
      EXPECT_FALSE(d.error().message.empty());
    }
  }
  EXPECT_GT(opened, 0);
}

TEST(DxfReadDamaged, AbsurdCountsAreBoundedByTheBytes) {
  // Counts that promise far more than the record holds: loops, edges, vertices, cells.
  auto d = read_dxf_document(with_sections(dxf({
      {0, "LWPOLYLINE"}, {90, "2000000000"}, {10, "0"}, {20, "0"},
      {0, "HATCH"}, {2, "X"}, {91, "2000000000"}, {92, "1"}, {93, "2000000000"}, {72, "1"}, {10, "0"}, {20, "0"},
      {0, "HATCH"}, {2, "X"}, {91, "3"}, {92, "2"}, {93, "-5"},
      {0, "ACAD_TABLE"}, {91, "1000000"}, {92, "1000000"}, {141, "1"}, {142, "1"},
      {0, "MLINE"}, {73, "99999"}, {11, "0"}, {74, "2000000000"}, {41, "1"},
      {0, "SPLINE"}, {71, "100000"}, {10, "0"}, {20, "0"},
      {0, "POLYLINE"}, {70, "16"}, {71, "100000"}, {72, "100000"}, {0, "SEQEND"},
  })));
  ASSERT_TRUE(d) << d.error().message;
  const doc::Table* table = nullptr;
  d->model.for_each([&](const doc::Entity& e) {
    if (auto* t = e.kind.get_if<doc::Table>()) table = t;
  });
  ASSERT_NE(table, nullptr);
  EXPECT_LE(table->row_heights.size() * table->col_widths.size(), 4u) << "a million cells are not allocated";
  EXPECT_EQ(d->left_out_counts.at("ENTITIES"), 3u) << "the mesh that has no vertices, the hatches short of paths";
}

TEST(DxfReadDamaged, ManyTablesShareOneCellBudget) {
  std::string ents;
  for (int i = 0; i < 50; ++i) ents += dxf({{0, "ACAD_TABLE"}, {91, "10"}, {92, "10"}});
  auto d = read_dxf_document(with_sections(ents));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->model.count(), 50u);
}

// A record whose handle another record already took gets a new handle and keeps its own
// extended data: the line is written back with what it carried, not without it.
TEST(DxfReadEntities, ARepeatedHandleKeepsEachRecordsOwnExtendedData) {
  auto line = [](const char* x, const char* app) {
    return fmt::format("0\nLINE\n5\n50\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n{}\n20\n0\n11\n9\n21\n0\n"
                       "1001\n{}\n1000\nvalue\n",
                       x, app);
  };
  auto d = read_dxf_document(with_sections(line("0", "FIRST") + line("5", "SECOND")));
  ASSERT_TRUE(d) << d.error().message;
  std::vector<std::tuple<double, bool, std::string>> got;  // start x, handle 50 kept, applications
  for (const doc::Entity* e : model_entities(*d)) {
    std::string apps;
    for (const doc::RawTag& t : e->common.xdata())
      if (t.code == 1001) apps += t.value;
    got.emplace_back(e->kind.get_if<doc::Line>()->a.x, e->handle == doc::Handle{0x50}, apps);
  }
  EXPECT_EQ(got, (std::vector<std::tuple<double, bool, std::string>>{{0, true, "FIRST"}, {5, false, "SECOND"}}));
}

// Names indexed by their upper-case form: the later of two names alike but for case wins,
// whatever the order of the names.
TEST(DxfReadTextHelpers, UpperNameIndexKeepsTheLaterOfNamesAlike) {
  std::map<std::string, std::string> index;
  upper_name_index(std::vector<std::string>{"Scale", "SCALE", "door"}, index);
  EXPECT_EQ(index, (std::map<std::string, std::string>{{"DOOR", "door"}, {"SCALE", "SCALE"}}));
  upper_name_index(std::vector<std::string>{"scale"}, index);
  EXPECT_EQ(index.at("SCALE"), "scale");
}

TEST(DxfReadEntityFromPairs, LowerCaseTypeAndCaretsKept) {
  std::vector<dxf::DxfPair> pairs{dxf::DxfPair::text(1, "A^B"), dxf::DxfPair::real(40, 2.5)};
  auto r = entity_from_dxf_pairs("text", pairs);
  ASSERT_TRUE(r);
  const auto* t = r->second.get_if<doc::Text>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->value, "A^B");
  EXPECT_EQ(t->height, 2.5);
}

// A spline record keeps its knot spacing through the knots its fit points were fitted
// with, and one whose control data does not fit together is made again from its points.
TEST(DxfReadEntityFromPairs, SplinesKeepTheirSpacingOrAreRefitted) {
  const std::vector<geom::Vec2> fit{{0, 0}, {1, 0}, {4, 0}, {5, 0}, {9, 0}, {9.5, 0}};
  const auto spline_pairs = [&](const geom::Spline& s, bool with_knots) {
    std::vector<dxf::DxfPair> p{dxf::DxfPair::integer(71, std::int64_t(s.degree)), dxf::DxfPair::integer(70, 8)};
    if (with_knots)
      for (double k : s.knots) p.push_back(dxf::DxfPair::real(40, k));
    for (geom::Vec2 c : s.control) p.push_back(dxf::DxfPair::real(10, c.x)), p.push_back(dxf::DxfPair::real(20, c.y));
    for (geom::Vec2 f : s.fit) p.push_back(dxf::DxfPair::real(11, f.x)), p.push_back(dxf::DxfPair::real(21, f.y));
    p.push_back(dxf::DxfPair::real(12, 3)), p.push_back(dxf::DxfPair::real(22, 4));
    p.push_back(dxf::DxfPair::real(44, -1));
    return p;
  };
  const auto read = [](const std::vector<dxf::DxfPair>& pairs) {
    auto r = entity_from_dxf_pairs("SPLINE", pairs);
    EXPECT_TRUE(r);
    return r ? *r->second.get_if<geom::Spline>() : geom::Spline{};
  };
  for (geom::KnotSpacing spacing : {geom::KnotSpacing::Chord, geom::KnotSpacing::SqrtChord, geom::KnotSpacing::Uniform}) {
    geom::FitOptions opts;
    opts.knots = spacing;
    opts.start_tangent = geom::Vec2{3, 4};
    const geom::Spline made = geom::spline_through_points(fit, false, opts);
    const geom::Spline back = read(spline_pairs(made, true));
    EXPECT_EQ(back.knots, made.knots);
    EXPECT_EQ(back.fit_opts.knots, spacing) << int(spacing);
    ASSERT_TRUE(back.fit_opts.start_tangent);
    EXPECT_NEAR(back.fit_opts.start_tangent->x, 0.6, 1e-15);
    EXPECT_NEAR(back.fit_opts.start_tangent->y, 0.8, 1e-15);
    EXPECT_EQ(back.fit_opts.tolerance, 0.0);
  }
  // Knots that do not match the control points: the curve through the fit points.
  const geom::Spline made = geom::spline_through_points(fit, false, {});
  const geom::Spline refit = read(spline_pairs(made, false));
  ASSERT_TRUE(geom::spline_is_valid(refit));
  EXPECT_EQ(refit.fit, fit);
  const geom::Vec2 end = geom::spline_eval(refit, 1.0);
  EXPECT_NEAR(end.x, 9.5, 1e-9);
  // Without fit points, the control points with a clamped uniform vector.
  geom::Spline bare = made;
  bare.fit.clear();
  const geom::Spline rebuilt = read(spline_pairs(bare, false));
  EXPECT_EQ(rebuilt.control, made.control);
  EXPECT_EQ(rebuilt.knots, geom::spline_from_control_points(made.control, 3).knots);
}

TEST(DxfReadEntityFromPairs, SplineDegreeIsReadWithinTheDegreesFilesHold) {
  const std::vector<std::pair<std::optional<std::int64_t>, std::uint64_t>> cases = {
      {std::nullopt, 3}, {0, 1}, {-4, 1}, {10, 10}, {12, 10}, {64, 10}};
  for (const auto& [given, degree] : cases) {
    std::vector<dxf::DxfPair> pairs{dxf::DxfPair::real(10, 0), dxf::DxfPair::real(20, 0)};
    if (given) pairs.push_back(dxf::DxfPair::integer(71, *given));
    auto r = entity_from_dxf_pairs("SPLINE", pairs);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->second.get_if<geom::Spline>()->degree, degree) << (given ? *given : -1);
  }
  // Knots that go down make the record unsound: the curve is rebuilt from its points.
  std::vector<dxf::DxfPair> down{dxf::DxfPair::integer(71, 1)};
  for (double k : {0.0, 0.0, 1.0, 0.5}) down.push_back(dxf::DxfPair::real(40, k));
  for (double x : {0.0, 4.0}) down.push_back(dxf::DxfPair::real(10, x)), down.push_back(dxf::DxfPair::real(20, 0));
  auto r = entity_from_dxf_pairs("SPLINE", down);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->second.get_if<geom::Spline>()->knots, (std::vector<double>{0, 0, 1, 1}));
  // Control and fit points pair the k-th x with the k-th y: an x left over is dropped.
  std::vector<dxf::DxfPair> odd{dxf::DxfPair::integer(71, 1)};
  for (auto [code, v] : std::vector<std::pair<int, double>>{{10, 5}, {10, 6}, {20, 7}, {11, 1}, {21, 2}, {11, 3}})
    odd.push_back(dxf::DxfPair::real(code, v));
  auto o = entity_from_dxf_pairs("SPLINE", odd);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->second.get_if<geom::Spline>()->control, (std::vector<geom::Vec2>{{5, 7}}));
  EXPECT_EQ(o->second.get_if<geom::Spline>()->fit, (std::vector<geom::Vec2>{{1, 2}}));
}

// The helix groups stand after the AcDbHelix marker; the spline before it carries the
// curve, whose last point gives the top radius and, without a turn height, the height.
TEST(DxfReadEntityFromPairs, HelixTakesItsTopFromTheEndOfItsSpline) {
  using P = std::vector<std::pair<int, double>>;
  const P spline_to_top = {{10, 2}, {20, 0}, {30, 0}, {10, 0}, {20, 5}, {30, 10}};
  struct Case {
    const char* what;
    P spline, helix;
    bool marker;
    double base, top, height, turns;
    doc::HelixConstrain constrain;
  };
  const std::vector<Case> cases = {
      {"radius 2 to 5 over 10", spline_to_top, {{10, 0}, {20, 0}, {30, 0}, {11, 2}, {21, 0}, {31, 0}, {40, 2}},
       true, 2, 5, 10, 1, doc::HelixConstrain::Height},
      {"a turn height wins over the end", spline_to_top, {{40, 2}, {41, 3}, {42, 2}, {280, 1}}, true, 2, 5, 6, 3,
       doc::HelixConstrain::Turns},
      {"a negative radius is the start point's distance", {}, {{11, 3}, {21, 4}, {31, 0}, {40, -2}, {280, 0}}, true,
       5, 5, 0, 1, doc::HelixConstrain::TurnHeight},
      {"turns within their limits", {}, {{40, 1}, {41, 1000}, {42, 1}}, true, 1, 1, 1000, 500,
       doc::HelixConstrain::Height},
      {"a tilted axis", {{10, 0}, {20, 0}, {30, 3}}, {{12, 0}, {22, 1}, {32, 0}, {40, 1}}, true, 1, 3, 3, 1,
       doc::HelixConstrain::Height},
      {"a zero axis is the z axis", {{10, 0}, {20, 0}, {30, 3}}, {{12, 0}, {22, 0}, {32, 0}, {40, 1}}, true, 1, 0, 3,
       1, doc::HelixConstrain::Height},
      {"no helix marker", spline_to_top, {}, false, 0, 5, 10, 1, doc::HelixConstrain::Height},
  };
  for (const Case& c : cases) {
    std::vector<dxf::DxfPair> pairs{dxf::DxfPair::text(100, "AcDbEntity"), dxf::DxfPair::text(100, "AcDbSpline")};
    for (const auto& [code, v] : c.spline) pairs.push_back(dxf::DxfPair::real(code, v));
    if (c.marker) pairs.push_back(dxf::DxfPair::text(100, "AcDbHelix"));
    for (const auto& [code, v] : c.helix)
      pairs.push_back(code >= 280 ? dxf::DxfPair::integer(code, std::int64_t(v)) : dxf::DxfPair::real(code, v));
    auto r = entity_from_dxf_pairs("HELIX", pairs);
    ASSERT_TRUE(r) << c.what;
    const auto* h = r->second.get_if<doc::Helix>();
    ASSERT_NE(h, nullptr) << c.what;
    EXPECT_NEAR(h->base_radius, c.base, 1e-12) << c.what;
    EXPECT_NEAR(h->top_radius, c.top, 1e-12) << c.what;
    EXPECT_NEAR(h->height, c.height, 1e-12) << c.what;
    EXPECT_NEAR(h->turns, c.turns, 1e-12) << c.what;
    EXPECT_EQ(h->constrain, c.constrain) << c.what;
    EXPECT_TRUE(h->ccw) << c.what;
  }
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

std::string objects_with_payload(const std::string& name, const std::string& text) {
  return dxf({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {3, name}, {350, "99"},
              {0, "XRECORD"}, {5, "99"}, {330, "C"}, {100, "AcDbXrecord"}, {1, text}, {0, "ENDSEC"}});
}

TEST(DxfReadPayloads, LayerStatesAppliedAndHostileOnesDropped) {
  auto good = read_dxf_document(with_sections(
      "", objects_with_payload("VANTEL_LAYERSTATES", R"({"version":1,"states":[{"name":"Plan","layers":[{"name":"A"}]}]})")));
  ASSERT_TRUE(good) << good.error().message;
  ASSERT_EQ(good->layer_states.size(), 1u);
  EXPECT_EQ(good->layer_states[0].layers[0].name, "A");
  EXPECT_TRUE(good->warnings.empty());

  // A payload that does not read, has another version or breaks a rule of its form is
  // passed over whole and without a word; the file opens as if it were not there.
  const doc::Drawing plain = *read_dxf_document(with_sections("", ""));
  const std::pair<const char*, std::string> refused[] = {
      {"VANTEL_LAYERSTATES", std::string(200, '[')},
      {"VANTEL_LAYERSTATES", R"({"version":2,"states":[{"name":"Plan","layers":[{"name":"A"}]}]})"},
      {"VANTEL_LAYERSTATES", R"({"version":1,"version":1,"states":[{"name":"Plan","layers":[{"name":"A"}]}]})"},
      {"VANTEL_CONSTRAINTS", "{\"a\":"},
      {"VANTEL_CONSTRAINTS", R"({"version":2,"constraints":[]})"},
      {"VANTEL_ANNOTATION", R"({"version":1,"cannoscale":"1:2","annoallvisible":1.5})"},
      {"VANTEL_PLOTSTYLES", R"({"version":1,"tables":[{"kind":"Named"}]})"},
      {"VANTEL_LATER", "{\"a\":"},
  };
  for (const auto& [name, text] : refused) {
    auto d = read_dxf_document(with_sections("", objects_with_payload(name, text)));
    ASSERT_TRUE(d) << name << " " << text;
    EXPECT_TRUE(d->warnings.empty()) << name << " " << text << ": " << d->warnings.front();
    EXPECT_TRUE(d->layer_states.empty()) << text;
    EXPECT_EQ(d->plot_style_tables.size(), plain.plot_style_tables.size()) << text;
    EXPECT_EQ(doc::header_text_or(d->header, "CANNOSCALE", ""), doc::header_text_or(plain.header, "CANNOSCALE", "")) << text;
  }
}

std::string layer_state_named(const std::string& name) {
  return R"({"version":1,"states":[{"name":")" + name + R"(","layers":[{"name":"A"}]}]})";
}

// Every dictionary's entries reach the payloads, and handle texts are keys as written:
// trimmed and upper-cased, never read as numbers.
TEST(DxfReadPayloads, FoundUnderAnyDictionaryByHandleText) {
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> objects;
    const char* state;  // the layer state read, or none
  } cases[] = {
      {"entry in a dictionary other than the first",
       {{0, "DICTIONARY"}, {5, "C"}, {3, "ACAD_GROUP"}, {350, "D"},
        {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {3, "VANTEL_LAYERSTATES"}, {350, "99"},
        {0, "XRECORD"}, {5, "99"}, {330, "D"}, {1, layer_state_named("Moved")}},
       "Moved"},
      {"entry handle with spaces and lower case",
       {{0, "DICTIONARY"}, {5, "C"}, {3, "VANTEL_LAYERSTATES"}, {350, "  1fffa  "},
        {0, "XRECORD"}, {5, "1FFFA"}, {330, "C"}, {1, layer_state_named("Spaced")}},
       "Spaced"},
      {"entry handle with a leading zero",
       {{0, "DICTIONARY"}, {5, "C"}, {3, "VANTEL_LAYERSTATES"}, {350, "01110"},
        {0, "XRECORD"}, {5, "1110"}, {330, "C"}, {1, layer_state_named("Zero")}},
       nullptr},
      {"one name in two dictionaries: the entry met first",
       {{0, "DICTIONARY"}, {5, "C"}, {3, "VANTEL_LAYERSTATES"}, {350, "98"}, {3, "ACAD_GROUP"}, {350, "D"},
        {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {3, "VANTEL_LAYERSTATES"}, {350, "99"},
        {0, "XRECORD"}, {5, "98"}, {330, "C"}, {1, layer_state_named("Root")},
        {0, "XRECORD"}, {5, "99"}, {330, "D"}, {1, layer_state_named("Other")}},
       "Root"},
  };
  for (const auto& c : cases) {
    std::string objects = dxf({{0, "SECTION"}, {2, "OBJECTS"}});
    for (const auto& [code, value] : c.objects) objects += std::to_string(code) + "\n" + value + "\n";
    auto d = read_dxf_document(with_sections("", objects + dxf({{0, "ENDSEC"}})));
    ASSERT_TRUE(d) << c.what << ": " << d.error().message;
    if (!c.state) {
      EXPECT_TRUE(d->layer_states.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(d->layer_states.size(), 1u) << c.what;
    EXPECT_EQ(d->layer_states[0].name, c.state) << c.what;
  }
}

doc::Drawing read_damaged(const std::string& name) {
  auto d = read_dxf_file(std::string(quodra::testing::testdata_dir()) + "/damaged/" + name);
  EXPECT_TRUE(d) << name << ": " << (d ? "" : d.error().message);
  return d ? std::move(*d) : doc::Drawing{};
}

bool warns(const doc::Drawing& d, std::string_view part) {
  return std::any_of(d.warnings.begin(), d.warnings.end(), [&](const std::string& w) { return w.find(part) != w.npos; });
}

std::vector<std::string> kinds_of(const doc::EntityStore& store) {
  std::vector<std::string> out;
  store.for_each([&](const doc::Entity& e) {
    out.push_back(e.kind.is<doc::Line>() ? "LINE" : e.kind.is<doc::Circle>() ? "CIRCLE" : e.kind.is<doc::Insert>() ? "INSERT" : "other");
  });
  return out;
}

// Marks of a file's structure out of place are no entities: each is left out (and
// counted) or ends what it interrupts, with a note, so that nothing of another record
// is written back as an entity.
TEST(DxfReadDamaged, StructureMarksOutOfPlaceAreLeftOutOrEndWhatTheyInterrupt) {
  const doc::Drawing stray = read_damaged("stray_endtab.dxf");
  EXPECT_EQ(kinds_of(stray.model), (std::vector<std::string>{"LINE", "CIRCLE"}));
  EXPECT_EQ(stray.left_out_counts.at("ENTITIES"), 1u);

  const doc::Drawing blocks = read_damaged("block_without_endblk.dxf");
  const doc::SharedBlock a = doc::block_by_name(blocks, "A"), b = doc::block_by_name(blocks, "B");
  ASSERT_TRUE(a && b) << "the block after the one without ENDBLK is a block of its own";
  EXPECT_EQ(kinds_of(a->entities), (std::vector<std::string>{"LINE"}));
  EXPECT_EQ(kinds_of(b->entities), (std::vector<std::string>{"CIRCLE"}));
  EXPECT_TRUE(warns(blocks, "the block \"A\" has no ENDBLK"));
  EXPECT_FALSE(warns(blocks, "\"B\""));

  // The ENTITIES section breaks off into an OBJECTS section: its records stay objects.
  const doc::Drawing sections = read_damaged("damaged_sections.dxf");
  EXPECT_EQ(kinds_of(sections.model), (std::vector<std::string>{"LINE"}));
  EXPECT_TRUE(warns(sections, "the ENTITIES section has no ENDSEC"));
}

// Handles at the end of the range leave no room for the ones the drawing gives out after
// them (the seed would stop at the largest and give it again): the entities keep their
// place with new handles below them, and the open says so.
TEST(DxfReadDamaged, HandlesAtTheEndOfTheRangeAreReplaced) {
  const doc::Drawing d = read_damaged("top_handles.dxf");
  std::set<std::uint64_t> handles;
  std::vector<double> starts;
  d.model.for_each([&](const doc::Entity& e) {
    handles.insert(e.handle.value);
    starts.push_back(e.kind.get_if<doc::Line>()->a.x);
  });
  EXPECT_EQ(starts, (std::vector<double>{0, 2, 4})) << "all three lines, in file order";
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_LT(*handles.rbegin(), kTopHandles);
  EXPECT_GT(d.handle_seed, *handles.rbegin());
  EXPECT_LT(d.handle_seed, kTopHandles);
  EXPECT_TRUE(warns(d, "3 entities had a handle at the end of the handle range"));
}

// A layout is known by its name: one that lost it, or took another's, keeps its sheet
// under a free name (the model's layout its own), and the open says so.
TEST(DxfReadDamaged, LayoutsWithoutANameOfTheirOwnAreNamed) {
  std::string tables = dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"},
                            {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*Model_Space"},
                            {0, "BLOCK_RECORD"}, {5, "1B"}, {2, "*Paper_Space"},
                            {0, "BLOCK_RECORD"}, {5, "1C"}, {2, "*Paper_Space0"},
                            {0, "BLOCK_RECORD"}, {5, "1D"}, {2, "*Paper_Space1"},
                            {0, "ENDTAB"}, {0, "ENDSEC"},
                            {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {3, "MY_DATA"}, {350, "42"},
                            {0, "LAYOUT"}, {5, "40"}, {100, "AcDbLayout"}, {1, ""}, {71, "0"}, {330, "1F"},
                            {0, "LAYOUT"}, {5, "41"}, {100, "AcDbLayout"}, {1, "Layout1"}, {71, "1"}, {330, "1B"},
                            {0, "LAYOUT"}, {5, "42"}, {100, "AcDbLayout"}, {1, ""}, {71, "2"}, {330, "1C"},
                            {0, "LAYOUT"}, {5, "43"}, {100, "AcDbLayout"}, {1, "LAYOUT1"}, {71, "3"}, {330, "1D"},
                            {0, "ENDSEC"}});
  auto d = read_dxf_document(with_sections(dxf({{0, "LINE"}, {5, "50"}, {330, "1B"},
                                                {0, "LINE"}, {5, "51"}, {330, "1C"},
                                                {0, "LINE"}, {5, "52"}, {330, "1D"},
                                                {0, "LINE"}, {5, "53"}, {330, "1D"}}),
                                           tables));
  ASSERT_TRUE(d) << d.error().message;
  std::vector<std::pair<std::string, std::size_t>> sheets;
  for (const doc::DrawingLayout& l : d->layouts) sheets.emplace_back(l.name, l.entities.count());
  EXPECT_EQ(sheets, (std::vector<std::pair<std::string, std::size_t>>{{"Layout1", 1}, {"Layout2", 1}, {"Layout3", 2}}));
  EXPECT_TRUE(warns(*d, "DXF: a layout without a name was named \"Layout2\""));
  EXPECT_TRUE(warns(*d, "DXF: a second layout named \"LAYOUT1\" was named \"Layout3\""));
  EXPECT_FALSE(warns(*d, "Model"));
}

// A record kept as read is written back as read: one damaged so that other readers refuse
// it is left out with a note rather than spoiling the saved file.
TEST(DxfReadDamaged, KeptRecordsThatWouldSpoilTheFileAreLeftOut) {
  struct Case {
    const char* what;
    std::string type;
    std::vector<std::pair<int, std::string>> pairs;
    std::optional<std::string> why;
  };
  const std::vector<Case> cases = {
      {"sound", "XRECORD", {{5, "20"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {100, "AcDbXrecord"}, {102, "data"}, {10, "1"}, {20, "2"}, {310, "0aFF"}}, std::nullopt},
      {"x alone", "FOO", {{100, "AcDbEntity"}, {10, "1"}, {40, "2"}}, "group 10 without its y coordinate"},
      {"x at the end", "FOO", {{100, "AcDbEntity"}, {1011, "1"}}, "group 1011 without its y coordinate"},
      {"odd hex", "FOO", {{310, "ABC"}}, "group 310 holds no hexadecimal data"},
      {"not hex", "FOO", {{1004, "ZZ"}}, "group 1004 holds no hexadecimal data"},
      {"open group", "FOO", {{102, "{ACAD_REACTORS"}, {330, "C"}, {100, "AcDbVisualStyle"}}, "a 102 group left open"},
      {"stray close", "FOO", {{102, "}"}, {100, "AcDbVisualStyle"}}, "a broken 102 group"},
      {"own group after xdata", "MESH", {{100, "AcDbEntity"}, {1001, "ACAD"}, {310, "00"}, {100, "AcDbSubDMesh"}}, "group 310 inside extended data"},
      {"xrecord without marker", "XRECORD", {{280, "1"}, {1, "x"}}, "no AcDbXrecord subclass marker"},
      {"mesh without its class marker", "MESH", {{100, "AcDbEntity"}, {92, "1"}}, "no AcDbSubDMesh subclass marker"},
      {"mesh without a count", "MESH", {{100, "AcDbSubDMesh"}, {92, "0"}, {93, "0"}, {95, "0"}}, "no group 94"},
      {"visual style without its flag", "VISUALSTYLE", {{100, "AcDbVisualStyle"}, {2, "Flat"}}, "no group 291"},
      {"visual style flag past a stray marker", "VISUALSTYLE",
       {{100, "AcDbVisualStyle"}, {2, "Flat"}, {100, "AcDbVisualStyle"}, {291, "1"}}, "no group 291"},
      {"other object without marker", "ACDBPLACEHOLDER", {{5, "30"}, {330, "C"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<dxf::DxfPair> pairs;
    for (const auto& [code, value] : c.pairs) pairs.push_back(dxf::DxfPair::text(code, value));
    EXPECT_EQ(unsound_kept_record(c.type, pairs), c.why) << c.what;
  }

  // A mesh is read by the counts of its lists: one triangle, then the same with a list
  // that its count does not match or an index that names no vertex.
  using Pairs = std::vector<std::pair<int, std::string>>;
  auto mesh = [](Pairs faces, Pairs edges, std::string vertices = "3", std::string creases = "3") {
    Pairs p = {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbSubDMesh"}, {71, "2"}, {72, "0"}, {91, "0"}, {92, vertices}};
    for (const char* x : {"0", "1", "0"}) p.insert(p.end(), {{10, x}, {20, "0"}, {30, "0"}});
    p.insert(p.end(), {{93, std::to_string(faces.size())}});
    p.insert(p.end(), faces.begin(), faces.end());
    p.insert(p.end(), {{94, std::to_string(edges.size() / 2)}});
    p.insert(p.end(), edges.begin(), edges.end());
    p.insert(p.end(), {{95, creases}, {140, "0"}, {140, "0"}, {140, "0"}, {90, "0"}, {1001, "ACAD"}, {1070, "-1"}});
    return p;
  };
  const Pairs triangle = {{90, "3"}, {90, "0"}, {90, "1"}, {90, "2"}};
  const Pairs sides = {{90, "0"}, {90, "1"}, {90, "1"}, {90, "2"}, {90, "2"}, {90, "0"}};
  const std::vector<Case> meshes = {
      {"sound mesh", "MESH", mesh(triangle, sides), std::nullopt},
      {"vertex count too large", "MESH", mesh(triangle, sides, "4"), "group 92 counts 4 vertices where 3 follow"},
      {"negative vertex count", "MESH", mesh(triangle, sides, "-1"), "group 92 counts -1 vertices where 3 follow"},
      {"crease count too small", "MESH", mesh(triangle, sides, "3", "2"), "group 95 counts 2 crease values where 3 follow"},
      {"odd edge list", "MESH", mesh(triangle, {{90, "0"}, {90, "1"}, {90, "2"}}),
       "group 94 counts 1 edges where 3 vertex indices follow"},
      {"face longer than its list", "MESH", mesh({{90, "4"}, {90, "0"}, {90, "1"}, {90, "2"}}, sides),
       "a face that its list cannot hold"},
      {"negative face index", "MESH", mesh({{90, "3"}, {90, "0"}, {90, "-5"}, {90, "2"}}, sides),
       "a face with a vertex index out of range"},
      {"edge past the vertices", "MESH", mesh(triangle, {{90, "0"}, {90, "1"}, {90, "1"}, {90, "3"}}),
       "an edge with a vertex index out of range"},
  };
  for (const Case& c : meshes) {
    std::vector<dxf::DxfPair> pairs;
    for (const auto& [code, value] : c.pairs) pairs.push_back(dxf::DxfPair::text(code, value));
    EXPECT_EQ(unsound_kept_record(c.type, pairs), c.why) << c.what;
  }

  // Read from a file: of its five damaged XRECORD and VISUALSTYLE objects none is kept,
  // the sound one is, and each type is named once.
  const doc::Drawing d = read_damaged("damaged_sections.dxf");
  ASSERT_TRUE(d.objects);
  std::vector<std::string> kept;
  for (const doc::StoredObject& o : d.objects->xrecords) kept.push_back(o.tags.back().value);
  EXPECT_EQ(kept, (std::vector<std::string>{"sound"}));
  for (const doc::StoredObject& o : d.objects->objects) EXPECT_NE(o.type, "VISUALSTYLE");
  EXPECT_TRUE(warns(d, "DXF: 4 XRECORD records left out"));
  EXPECT_TRUE(warns(d, "DXF: 1 VISUALSTYLE record left out"));

  // A file cut off inside its last object: that object lost its end and is left out.
  const doc::Drawing cut = read_damaged("cut_visualstyle.dxf");
  ASSERT_TRUE(cut.objects);
  std::vector<std::string> styles;
  for (const doc::StoredObject& o : cut.objects->objects)
    if (o.type == "VISUALSTYLE")
      for (const doc::RawTag& t : o.tags)
        if (t.code == 2) styles.push_back(t.value);
  EXPECT_EQ(styles, (std::vector<std::string>{"Whole"}));
  EXPECT_TRUE(warns(cut, "the last VISUALSTYLE record of the OBJECTS section was cut off with the file"));
}

// An MLINE record places its elements by their distance along the first vertex's miter
// and cuts them where its parameter lists leave gaps between visible pieces.
TEST(DxfReadEntityFromPairs, MultilineElementsAndCutsFromTheirParameters) {
  const double r = std::sqrt(0.5);
  struct Case {
    const char* what;
    double scale, miter_x, miter_y;
    std::vector<std::vector<double>> lists;
    std::vector<double> offsets;
    std::vector<doc::MLineCut> cuts;
  };
  const std::vector<Case> cases = {
      {"square miter", 20, 0, 1, {{10}, {-10}}, {0.5, -0.5}, {}},
      {"45-degree miter", 20, r, r, {{10 / r}, {-10 / r}}, {0.5, -0.5}, {}},
      {"scale 0 divides by 1", 0, 0, 1, {{2}}, {2}, {}},
      {"pieces 2-7 and from 9", 1, 0, 1, {{0, 2, 5, 7}}, {0}, {{0, 0, 2}, {0, 7, 9}}},
      {"a piece 0-5 only", 1, 0, 1, {{0, 0, 5}, {1, 0}}, {0, 1}, {{0, 5, 1e12}}},
  };
  for (const Case& c : cases) {
    std::vector<dxf::DxfPair> pairs{dxf::DxfPair::text(100, "AcDbMline"), dxf::DxfPair::real(40, c.scale),
                                    dxf::DxfPair::integer(71, 6)};
    for (int v = 0; v < 2; ++v) {
      pairs.push_back(dxf::DxfPair::real(11, 10.0 * v)), pairs.push_back(dxf::DxfPair::real(21, 0));
      pairs.push_back(dxf::DxfPair::real(12, 1)), pairs.push_back(dxf::DxfPair::real(22, 0));
      pairs.push_back(dxf::DxfPair::real(13, c.miter_x)), pairs.push_back(dxf::DxfPair::real(23, c.miter_y));
      for (const auto& list : c.lists) {
        pairs.push_back(dxf::DxfPair::integer(74, std::int64_t(list.size())));
        for (double q : list) pairs.push_back(dxf::DxfPair::real(41, q));
      }
    }
    auto got = entity_from_dxf_pairs("MLINE", pairs);
    ASSERT_TRUE(got) << c.what;
    const auto* m = got->second.get_if<doc::MLine>();
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_EQ(m->style, "STANDARD") << c.what;
    EXPECT_TRUE(m->closed && m->no_start_caps && !m->no_end_caps) << c.what;
    std::vector<double> offsets;
    for (const doc::MLineElement& e : m->def.elements) offsets.push_back(e.offset);
    ASSERT_EQ(offsets.size(), c.offsets.size()) << c.what;
    for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], c.offsets[i], 1e-12) << c.what;
    ASSERT_EQ(m->vertices.size(), 2u) << c.what;
    EXPECT_EQ(m->vertices[0].cuts, c.cuts) << c.what;
  }
}

// An image is listed under its definition's entry in the image dictionary, and takes
// the definition's pixel size only when it is one.
TEST(DxfReadImages, NameFromTheDictionaryAndOnlyAUsablePixelSize) {
  const std::string objects = dxf({{0, "SECTION"}, {2, "OBJECTS"},
                                   {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"},
                                   {3, "ACAD_IMAGE_DICT"}, {350, "D"},
                                   {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {100, "AcDbDictionary"},
                                   {3, "Site plan"}, {350, "E"}, {3, "Survey"}, {350, "F"},
                                   {0, "IMAGEDEF"}, {5, "E"}, {330, "D"}, {100, "AcDbRasterImageDef"},
                                   {1, "/maps/plan_v2.png"}, {10, "640"}, {20, "480"}, {11, "0"}, {21, "0"},
                                   {0, "IMAGEDEF"}, {5, "F"}, {330, "D"}, {100, "AcDbRasterImageDef"},
                                   {1, "/maps/survey.png"}, {10, "10"}, {20, "10"}, {11, "0.5"}, {21, "0.25"},
                                   {0, "IMAGEDEF"}, {5, "10"}, {330, "D"}, {100, "AcDbRasterImageDef"},
                                   {1, "/maps/unlisted.png"}, {11, "2"}, {281, "300"},
                                   {0, "ENDSEC"}});
  auto image = [](const std::string& handle, const std::string& def) {
    return dxf({{0, "IMAGE"}, {5, handle}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbRasterImage"},
                {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "640"}, {23, "480"},
                {340, def}});
  };
  auto d = read_dxf_document(with_sections(image("30", "e") + image("31", "0F") + image("32", "10"), objects));
  ASSERT_TRUE(d) << d.error().message;
  std::map<std::string, std::pair<std::string, geom::Vec2>> got;
  d->model.for_each([&](const doc::Entity& e) {
    if (const auto* im = e.kind.get_if<doc::Image>()) {
      got[im->path] = {im->name, im->pixel_size};
      EXPECT_EQ(im->resolution_units, 0) << im->path;
    }
  });
  ASSERT_EQ(got.size(), 3u);
  // No dictionary names it: no name. A pixel size needs both of its values.
  EXPECT_EQ(got["/maps/unlisted.png"].first, "");
  EXPECT_EQ(got["/maps/unlisted.png"].second, (geom::Vec2{1, 1}));
  EXPECT_EQ(got["/maps/plan_v2.png"].first, "Site plan");
  EXPECT_EQ(got["/maps/plan_v2.png"].second, (geom::Vec2{1, 1}));
  EXPECT_EQ(got["/maps/survey.png"].first, "Survey");
  EXPECT_EQ(got["/maps/survey.png"].second, (geom::Vec2{0.5, 0.25}));
}

// An image's boundary pairs the n-th 14 with the n-th 24 and is only its two corners
// when marked rectangular; display flags and size have their own defaults.
TEST(DxfReadEntityFromPairs, ImageBoundaryDisplayAndSize) {
  using P = std::vector<std::pair<int, std::string>>;
  struct Case {
    const char* what;
    P pairs;
    std::vector<geom::Vec2> clip;
    std::uint16_t display;
    geom::Vec2 size;
  };
  const P four = {{14, "0"}, {24, "0"}, {14, "4"}, {24, "0"}, {14, "4"}, {24, "3"}, {14, "0"}, {24, "3"}};
  auto with = [](P head, const P& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::vector<Case> cases = {
      {"rectangular keeps two corners", with({{71, "1"}}, four), {{0, 0}, {4, 0}}, 7, {1, 1}},
      {"polygonal keeps all", with({{71, "2"}}, four), {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 7, {1, 1}},
      {"unpaired 14 dropped", {{14, "1"}, {14, "2"}, {24, "5"}, {14, "3"}, {24, "6"}}, {{1, 5}, {2, 6}}, 7, {1, 1}},
      {"display out of range", {{70, "70000"}, {13, "640"}}, {}, 7, {640, 1}},
      {"display as given", {{70, "15"}, {13, "x"}, {23, "2"}}, {}, 15, {0, 2}},
  };
  for (const Case& c : cases) {
    std::vector<dxf::DxfPair> pairs{dxf::DxfPair::text(100, "AcDbEntity"), dxf::DxfPair::text(100, "AcDbRasterImage")};
    for (const auto& [code, v] : c.pairs) pairs.push_back(dxf::DxfPair::text(code, v));
    auto got = entity_from_dxf_pairs("IMAGE", pairs);
    ASSERT_TRUE(got) << c.what;
    const auto* im = got->second.get_if<doc::Image>();
    ASSERT_NE(im, nullptr) << c.what;
    EXPECT_EQ(im->clip, c.clip) << c.what;
    EXPECT_EQ(im->display, c.display) << c.what;
    EXPECT_EQ(im->size, c.size) << c.what;
  }
}

// A viewport's view centre is the one it gives plus its view target, and the given one
// alone when that sum does not stay finite.
TEST(DxfReadEntityFromPairs, ViewportViewCentreAddsTheTarget) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> pairs;
    geom::Vec2 centre;
  };
  const std::vector<Case> cases = {
      {"centre plus target", {{12, "1"}, {22, "2"}, {17, "10"}, {27, "20"}}, {11, 22}},
      {"no target", {{12, "1"}, {22, "2"}}, {1, 2}},
      {"sum beyond the reals", {{12, "1e308"}, {22, "2"}, {17, "1e308"}, {27, "0"}}, {1e308, 2}},
  };
  for (const Case& c : cases) {
    std::vector<dxf::DxfPair> pairs{dxf::DxfPair::text(100, "AcDbEntity"), dxf::DxfPair::text(100, "AcDbViewport")};
    for (const auto& [code, v] : c.pairs) pairs.push_back(dxf::DxfPair::text(code, v));
    auto got = entity_from_dxf_pairs("VIEWPORT", pairs);
    ASSERT_TRUE(got) << c.what;
    const auto* vp = got->second.get_if<doc::Viewport>();
    ASSERT_NE(vp, nullptr) << c.what;
    EXPECT_EQ(vp->view_center, c.centre) << c.what;
  }
}

// Named page setups are the PLOTSETTINGS objects that the ACAD_PLOTSETTINGS dictionary
// lists and owns, each name once in any letter case; a layout links the page setup its
// plot settings name, its own name only when such a page setup was read. A setup is a
// model one when its flags carry 1024; "1024.0" in the flags' integer group reads as 1024.
TEST(DxfReadObjects, NamedPageSetupsAndTheLayoutsThatUseThem) {
  using P = std::vector<std::pair<int, std::string>>;
  auto text = [](const P& pairs) {
    std::string s;
    for (const auto& [code, v] : pairs) s += std::to_string(code) + "\n" + v + "\n";
    return s;
  };
  auto setup = [&](const std::string& h, const std::string& owner, const std::string& name, const std::string& flags) {
    return text(P{{0, "PLOTSETTINGS"}, {5, h}, {102, "{ACAD_REACTORS"}, {330, "99"}, {102, "}"}, {330, owner},
                  {100, "AcDbPlotSettings"}, {1, name}, {70, flags}});
  };
  auto layout = [&](const std::string& h, const std::string& name, const std::string& setup_name, int tab) {
    return text(P{{0, "LAYOUT"}, {5, h}, {330, "1B"}, {100, "AcDbPlotSettings"}, {1, setup_name}, {70, "0"},
                  {100, "AcDbLayout"}, {1, name}, {71, std::to_string(tab)}});
  };
  const std::string long_name(300, 'n');
  const std::string objects =
      text(P{{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"},
             {3, "ACAD_PLOTSETTINGS"}, {350, "1a"}, {0, "DICTIONARY"}, {5, "01A"}, {330, "C"}, {100, "AcDbDictionary"},
             {3, " Setup\tA "}, {350, "20"}, {3, "SETUPa"}, {350, "21"}, {3, "Again"}, {350, "20"},
             {3, "Foreign"}, {350, "22"}, {3, "Whole"}, {350, "23"}, {3, long_name}, {350, "24"},
             {3, ""}, {350, "25"}, {3, "Real"}, {350, "26"}}) +
      setup("20", "1A", "x", "0") + setup("21", "1A", "y", "0") + setup("22", "99", "z", "0") +
      setup("23", "1A", "w", "1024") + setup("24", "1A", "v", "0") + setup("25", "1A", "From its record", "0") +
      setup("26", "1A", "r", "1024.0") +
      layout("30", "Model", "Whole", 0) + layout("31", "Sheet", "Sheet", 1) + layout("32", "Plan", "Elsewhere", 2) +
      layout("33", "Whole", "whole", 3) + text(P{{0, "ENDSEC"}});
  auto d = read_dxf_document(with_sections("", objects));
  ASSERT_TRUE(d) << d.error().message;
  std::vector<std::pair<std::string, bool>> setups;
  for (const doc::PageSetup& p : d->page_setups) setups.emplace_back(p.name, p.model);
  EXPECT_EQ(setups, (std::vector<std::pair<std::string, bool>>{
                        {"SetupA", false},
                        {"Whole", true},
                        {std::string(255, 'n'), false},
                        {"From its record", false},
                        {"Real", true}}));
  EXPECT_EQ(d->model_page_setup_name, "Whole");
  std::map<std::string, std::string> linked;
  for (const doc::DrawingLayout& l : d->layouts) linked[l.name] = l.page_setup_name;
  EXPECT_EQ(linked, (std::map<std::string, std::string>{{"Sheet", ""}, {"Plan", "Elsewhere"}, {"Whole", "whole"}}));
}

// Multiline styles come from their MLINESTYLE records pair by pair; a multiline takes
// the style its name keys to (trimmed, upper case, the later of equal keys) when that
// style has as many elements as the multiline.
TEST(DxfReadObjects, MultilineStylesAndTheMultilinesThatUseThem) {
  using P = std::vector<std::pair<int, std::string>>;
  auto text = [](const P& pairs) {
    std::string s;
    for (const auto& [code, v] : pairs) s += std::to_string(code) + "\n" + v + "\n";
    return s;
  };
  auto style = [&](const std::string& name, const P& body) {
    return text(P{{0, "MLINESTYLE"}, {5, "A0"}, {100, "AcDbMlineStyle"}, {2, name}}) + text(body);
  };
  P eighteen;
  for (int i = 0; i < 18; ++i) eighteen.insert(eighteen.end(), {{49, std::to_string(i)}, {62, std::to_string(i + 1)}});
  const std::string objects =
      text(P{{0, "SECTION"}, {2, "OBJECTS"}}) +
      style("Fill", {{70, "1"}, {62, "5"}, {62, "3"}, {49, "-0.5"}, {62, "1"}, {6, "BYLAYER"}, {49, "0.5"},
                     {6, "continuous"}, {49, "0"}, {6, "byblock"}, {51, "5"}, {52, "x"}}) +
      style("Plain", {{70, "1040"}, {62, "3"}, {49, "1"}}) + style("Bare", {{3, "no elements"}}) +
      style("   ", {{49, "1"}}) + style("Many", eighteen) +
      style("Wall", {{49, "1"}, {62, "2"}, {49, "0"}, {62, "3"}, {49, "-1"}, {62, "4"}}) +
      style(" WALL", {{49, "1"}, {49, "-1"}}) + text(P{{0, "ENDSEC"}});
  auto mline = [&](const std::string& name, int elements) {
    P p{{0, "MLINE"}, {5, std::to_string(40 + elements)}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMline"},
        {2, name}, {11, "0"}, {21, "0"}, {13, "0"}, {23, "1"}};
    for (int i = 0; i < elements; ++i) p.insert(p.end(), {{74, "1"}, {41, std::to_string(1 - i)}});
    p.insert(p.end(), {{11, "5"}, {21, "0"}});
    return text(p);
  };
  auto d = read_dxf_document(with_sections(mline("wall", 3) + mline("Wall", 2), objects));
  ASSERT_TRUE(d) << d.error().message;
  std::map<std::string, const doc::MLineStyle*> by_name;
  for (const doc::MLineStyle& s : d->mline_styles) by_name[s.name] = &s;
  EXPECT_EQ(by_name.count("   "), 0u);

  const doc::MLineStyle& fill = *by_name.at("Fill");
  EXPECT_EQ(fill.fill, doc::Color::index(3));
  ASSERT_EQ(fill.elements.size(), 3u);
  const std::vector<std::tuple<double, doc::Color, std::string>> want = {
      {0.5, doc::Color::by_layer(), "continuous"}, {0, doc::Color::by_layer(), "ByBlock"}, {-0.5, doc::Color::index(1), "ByLayer"}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(fill.elements[i].offset, std::get<0>(want[i])) << i;
    EXPECT_EQ(fill.elements[i].color, std::get<1>(want[i])) << i;
    EXPECT_EQ(fill.elements[i].linetype, std::get<2>(want[i])) << i;
  }
  EXPECT_NEAR(fill.start_caps.angle, M_PI / 18, 1e-12);
  EXPECT_NEAR(fill.end_caps.angle, M_PI / 18, 1e-12);

  const doc::MLineStyle& plain = *by_name.at("Plain");
  EXPECT_FALSE(plain.fill);
  EXPECT_TRUE(plain.start_caps.line && plain.end_caps.outer_arc);
  EXPECT_FALSE(plain.start_caps.inner_arcs || plain.start_caps.outer_arc || plain.end_caps.line ||
               plain.end_caps.inner_arcs || plain.joints);
  ASSERT_EQ(by_name.at("Bare")->elements.size(), 1u);
  EXPECT_EQ(by_name.at("Bare")->elements[0].offset, 0);
  const doc::MLineStyle& many = *by_name.at("Many");
  ASSERT_EQ(many.elements.size(), 16u);
  EXPECT_EQ(many.elements.front().offset, 15);
  EXPECT_EQ(many.elements.front().color, doc::Color::index(16));
  EXPECT_EQ(many.elements.back().color, doc::Color::index(1));

  // "Wall" and " WALL" are two styles; the key WALL names the second, of two elements.
  EXPECT_EQ(by_name.count("Wall") + by_name.count(" WALL"), 2u);
  std::map<std::size_t, std::vector<doc::Color>> colours;
  d->model.for_each([&](const doc::Entity& e) {
    if (const auto* m = e.kind.get_if<doc::MLine>())
      for (const auto& el : m->def.elements) colours[m->def.elements.size()].push_back(el.color);
  });
  EXPECT_EQ(colours[3], std::vector<doc::Color>(3, doc::Color::by_layer()));
  EXPECT_EQ(colours[2], std::vector<doc::Color>(2, doc::Color::by_layer()));
  EXPECT_EQ(d->mline_styles.size(), 7u);  // the standard style and six read
}

// A block reference seen from below is mirrored into world coordinates: x = -x turns
// its rotation the other way and its x scale and column spacing negative. An extrusion
// only near (0, 0, -1) counts; the columns and rows of an array are limited.
TEST(DxfReadEntityFromPairs, BlockReferencesMirroredAndLimited) {
  auto insert = [](double ex, std::int64_t cols) {
    std::vector<dxf::DxfPair> p{dxf::DxfPair::text(100, "AcDbEntity"), dxf::DxfPair::text(100, "AcDbBlockReference"),
                                dxf::DxfPair::text(2, "B"),         dxf::DxfPair::real(10, 3),
                                dxf::DxfPair::real(20, 4),          dxf::DxfPair::real(30, 0),
                                dxf::DxfPair::real(41, 2),          dxf::DxfPair::real(50, 30),
                                dxf::DxfPair::integer(70, cols),    dxf::DxfPair::real(44, 5),
                                dxf::DxfPair::real(210, ex),        dxf::DxfPair::real(220, 0),
                                dxf::DxfPair::real(230, -1)};
    auto r = entity_from_dxf_pairs("INSERT", p);
    EXPECT_TRUE(r);
    return r ? *r->second.get_if<doc::Insert>() : doc::Insert{};
  };
  const doc::Insert below = insert(0, 3);
  EXPECT_NEAR(below.insert.x, -3, 1e-12);
  EXPECT_NEAR(below.insert.y, 4, 1e-12);
  EXPECT_EQ(below.scale.x, -2);
  EXPECT_EQ(below.scale.y, 1);
  EXPECT_NEAR(below.rotation, -M_PI / 6, 1e-15);
  EXPECT_EQ(below.col_spacing, -5);
  EXPECT_EQ(below.cols, 3u);
  const doc::Insert tilted = insert(0.1, 20'000);
  EXPECT_EQ(tilted.insert.x, 3);
  EXPECT_EQ(tilted.scale.x, 2);
  EXPECT_NEAR(tilted.rotation, M_PI / 6, 1e-15);
  EXPECT_EQ(tilted.cols, 10'000u);
  EXPECT_EQ(insert(0, -5).cols, 1u);

  std::vector<dxf::DxfPair> frame{dxf::DxfPair::text(1, std::string(5000, 'x'))};
  auto t = entity_from_dxf_pairs("TOLERANCE", frame);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->second.get_if<doc::Tolerance>()->text.size(), 4096u);
}

// A leader vertex takes the first y and z that follow its x; a tolerance frame without
// a usable plan direction points along x; a wipeout pairs its clip x and y values in
// order, and only a rectangular clip's two corners stand for four.
TEST(DxfReadEntityFromPairs, LeaderTolerancesAndWipeoutsFromTheirPairs) {
  using P = std::vector<std::pair<int, double>>;
  auto pairs_of = [](const P& list) {
    std::vector<dxf::DxfPair> out;
    for (const auto& [code, v] : list)
      out.push_back(code >= 70 && code < 100 ? dxf::DxfPair::integer(code, std::int64_t(v)) : dxf::DxfPair::real(code, v));
    return out;
  };
  auto read = [&](const char* type, const P& list) {
    auto r = entity_from_dxf_pairs(type, pairs_of(list));
    EXPECT_TRUE(r) << type;
    return r ? r->second : doc::EntityKind{};
  };
  struct LeaderCase { P pairs; std::vector<doc::Vec3> vertices; };
  for (const LeaderCase& c : {LeaderCase{{{10, 1}, {20, 2}, {20, 9}, {30, 3}, {30, 8}}, {{1, 2, 3}}},
                              {{{10, 1}, {20, 2}, {10, 4}, {30, 5}, {10, 6}}, {{1, 2, 0}, {4, 0, 5}, {6, 0, 0}}}}) {
    const doc::EntityKind k = read("LEADER", c.pairs);
    ASSERT_TRUE(k.is<doc::Leader>());
    EXPECT_EQ(k.get_if<doc::Leader>()->vertices, c.vertices) << c.pairs.size() << " pairs";
  }
  struct ToleranceCase { P pairs; doc::Vec3 dir; };
  for (const ToleranceCase& c : {ToleranceCase{{{11, 0}, {21, 0}, {31, 5}}, {1, 0, 0}},
                                 {{{11, 1e-13}, {21, 0}}, {1, 0, 0}},
                                 {{}, {1, 0, 0}},
                                 {{{11, 0}, {21, 2}, {31, 0}}, {0, 2, 0}}}) {
    const doc::EntityKind k = read("TOLERANCE", c.pairs);
    ASSERT_TRUE(k.is<doc::Tolerance>());
    const doc::Vec3 got = k.get_if<doc::Tolerance>()->dir;
    EXPECT_EQ(got, c.dir) << got.x << "," << got.y << "," << got.z;
  }
  const P frame = {{10, 10}, {20, 20}, {11, 2}, {21, 0}, {12, 0}, {22, 3}};
  auto with = [&](P more) {
    P all = frame;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct WipeoutCase { const char* what; P pairs; std::vector<geom::Vec2> boundary; };
  const WipeoutCase wipeouts[] = {
      {"two clip corners", with({{14, -0.5}, {24, -0.5}, {14, 0.5}, {24, 0.5}}), {{10, 23}, {12, 20}}},
      {"three x values, two y values", with({{14, -0.5}, {24, -0.5}, {14, 0.5}, {24, 0.5}, {14, 0}}),
       {{10, 23}, {12, 20}}},
      {"a rectangular clip", with({{71, 1}, {14, -0.5}, {24, -0.5}, {14, 0.5}, {24, 0.5}}),
       {{10, 23}, {12, 23}, {12, 20}, {10, 20}}},
  };
  for (const WipeoutCase& c : wipeouts) {
    const doc::EntityKind k = read("WIPEOUT", c.pairs);
    ASSERT_TRUE(k.is<doc::Wipeout>()) << c.what;
    EXPECT_EQ(k.get_if<doc::Wipeout>()->boundary, c.boundary) << c.what;
  }
}

// Single-line text seen from below becomes the readable text over the same place: its
// rotation turned back, its justification mirrored and its anchor on the other end.
// Other extrusions leave the points as read; a height of nothing is the least height.
TEST(DxfReadEntityFromPairs, TextGeometryMirroredJustifiedAndBounded) {
  struct Case {
    std::vector<dxf::DxfPair> pairs;
    doc::TextHAlign halign;
    doc::TextVAlign valign;
    doc::Vec3 insert;
    std::optional<doc::Vec3> align;
    double rotation, height;
  };
  using P = dxf::DxfPair;
  const std::vector<P> below{P::real(210, 0), P::real(220, 0), P::real(230, -1)};
  auto with = [](std::vector<P> a, const std::vector<P>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<P> at{P::real(10, 1), P::real(20, 2), P::real(40, 2.5)};
  const std::vector<P> ends{P::real(10, 1), P::real(20, 2), P::real(11, 6), P::real(21, 2), P::real(40, 2.5)};
  using H = doc::TextHAlign;
  using V = doc::TextVAlign;
  const std::vector<Case> cases = {
      {{P::text(1, "x")}, H::Left, V::Baseline, {0, 0, 0}, std::nullopt, 0, 0.2},
      {with(at, {P::integer(72, 6), P::integer(73, 4), P::real(40, 0)}), H::Left, V::Baseline, {1, 2, 0}, std::nullopt, 0, 2.5},
      {{P::real(40, -3), P::integer(72, -1), P::integer(73, 0), P::integer(74, 2)}, H::Left, V::Baseline, {}, std::nullopt, 0, 1e-9},
      {with(ends, {P::integer(72, 1)}), H::Center, V::Baseline, {1, 2, 0}, doc::Vec3{6, 2, 0}, 0, 2.5},
      {with(at, {P::integer(72, 1)}), H::Center, V::Baseline, {1, 2, 0}, std::nullopt, 0, 2.5},
      {with(ends, {P::integer(74, 3)}), H::Left, V::Top, {1, 2, 0}, doc::Vec3{6, 2, 0}, 0, 2.5},
      {with(with(at, {P::real(50, 90)}), below), H::Right, V::Baseline, {-1, 2, 0}, doc::Vec3{-1, 2, 0}, 1.5 * M_PI, 2.5},
      {with(with(ends, {P::integer(73, 2)}), below), H::Right, V::Middle, {-1, 2, 0}, doc::Vec3{-6, 2, 0}, 0, 2.5},
      {with(with(ends, {P::integer(72, 2)}), below), H::Left, V::Baseline, {-6, 2, 0}, std::nullopt, 0, 2.5},
      {with(with(ends, {P::integer(72, 2), P::integer(73, 1)}), below), H::Left, V::Bottom, {-6, 2, 0}, doc::Vec3{-6, 2, 0}, 0, 2.5},
      {with(with(ends, {P::integer(72, 5)}), below), H::Fit, V::Baseline, {-6, 2, 0}, doc::Vec3{-1, 2, 0}, 0, 2.5},
      {with(with(ends, {P::integer(72, 4)}), below), H::Middle, V::Baseline, {-1, 2, 0}, doc::Vec3{-6, 2, 0}, 0, 2.5},
      {with(at, {P::real(210, 1), P::real(220, 0), P::real(230, 0)}), H::Left, V::Baseline, {1, 2, 0}, std::nullopt, 0, 2.5},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    auto r = entity_from_dxf_pairs("TEXT", c.pairs);
    ASSERT_TRUE(r) << i;
    const auto& t = *r->second.get_if<doc::Text>();
    EXPECT_EQ(t.halign, c.halign) << i;
    EXPECT_EQ(t.valign, c.valign) << i;
    EXPECT_NEAR(t.insert.x, c.insert.x, 1e-12) << i;
    EXPECT_NEAR(t.insert.y, c.insert.y, 1e-12) << i;
    ASSERT_EQ(t.align_pt.has_value(), c.align.has_value()) << i;
    if (c.align) {
      EXPECT_NEAR(t.align_pt->x, c.align->x, 1e-12) << i;
    }
    EXPECT_NEAR(t.rotation, c.rotation, 1e-12) << i;
    EXPECT_EQ(t.height, c.height) << i;
  }
}

// Multiline text seen from below: anchored on its other side, and turned half round a
// world direction (11/21, or the world x axis when it has neither a direction nor an
// angle) or back from a bare angle (50), which is measured in the mirrored plane; either
// way it covers the place and faces the way the file shows it.
TEST(DxfReadEntityFromPairs, MirroredMultilineTextKeepsItsPlace) {
  using P = dxf::DxfPair;
  struct Case {
    std::vector<P> pairs;
    std::uint8_t attach;
    double rotation;
  };
  const std::vector<Case> cases = {
      {{P::real(50, 30), P::integer(71, 1)}, 3, 11 * M_PI / 6},
      {{P::real(50, 0), P::integer(71, 5)}, 5, 0},
      {{P::real(11, 0), P::real(21, 1), P::real(50, 30), P::integer(71, 9)}, 7, 1.5 * M_PI},
      {{P::real(11, 0), P::real(21, 0), P::real(50, 90), P::integer(71, 4)}, 6, 1.5 * M_PI},
      {{P::integer(71, 1)}, 3, M_PI},
      {{P::real(11, 0), P::real(21, 0), P::integer(71, 7)}, 9, M_PI},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<P> pairs = cases[i].pairs;
    for (P p : {P::real(10, 1), P::real(20, 2), P::real(210, 0), P::real(220, 0), P::real(230, -1)}) pairs.push_back(p);
    auto r = entity_from_dxf_pairs("MTEXT", pairs);
    ASSERT_TRUE(r) << i;
    const auto& m = *r->second.get_if<doc::MText>();
    EXPECT_EQ(m.attach, cases[i].attach) << i;
    EXPECT_NEAR(m.rotation, cases[i].rotation, 1e-12) << i;
    EXPECT_EQ(m.insert, (doc::Vec3{1, 2, 0})) << i;
  }
}

// The caret escapes of multiline text: a caret and a space, a tab, a line feed and a
// carriage return; any other caret stays with the character after it, and a caret before
// a caret is one caret whose follower starts the next escape.
TEST(DxfReadEntityFromPairs, MultilineTextCaretEscapes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a^ b", "a^b"}, {"a^Ib", "a\tb"}, {"a^Jb", "a\nb"}, {"x^M^Jy^Mz", "x\r\ny\rz"},
      {"a^Qb^m", "a^Qb^m"}, {"a^^Jb", "a^\nb"}, {"end^", "end^"}};
  for (const auto& [file, contents] : cases) {
    auto r = entity_from_dxf_pairs("MTEXT", std::vector<dxf::DxfPair>{dxf::DxfPair::text(1, file)});
    ASSERT_TRUE(r) << file;
    EXPECT_EQ(r->second.get_if<doc::MText>()->contents, contents) << file;
  }
}

// A dimension's type is the low four bits of its flags (kinds by their place in the
// variant: linear, aligned, angular, angular3P, diameter, radius, ordinate, arcLength);
// the flags above them (block referenced, ordinate x type, text moved) do not change it.
TEST(DxfReadEntityFromPairs, DimensionKindFromTheLowFourBits) {
  const std::vector<std::pair<std::optional<std::int64_t>, std::size_t>> cases = {
      {std::nullopt, 0}, {0, 0}, {33, 1}, {160, 0}, {2, 2}, {3, 4}, {4, 5}, {5, 3},
      {70, 6}, {6, 6}, {7, 1}, {8, 7}, {12, 1}, {15, 1}};
  for (const auto& [flags, kind] : cases) {
    std::vector<dxf::DxfPair> p{dxf::DxfPair::real(50, 90)};
    if (flags) p.push_back(dxf::DxfPair::integer(70, *flags));
    auto r = entity_from_dxf_pairs("DIMENSION", p);
    ASSERT_TRUE(r);
    const auto& d = *r->second.get_if<doc::Dimension>();
    EXPECT_EQ(d.kind.v.index(), kind) << flags.value_or(-1);
    if (const auto* o = std::get_if<doc::DimKind::Ordinate>(&d.kind.v)) {
      EXPECT_EQ(o->x_type, *flags == 70);
    }
    if (const auto* l = std::get_if<doc::DimKind::Linear>(&d.kind.v)) {
      EXPECT_NEAR(l->rotation, M_PI / 2, 1e-15);
    }
    EXPECT_EQ(d.user_text_pos, flags == 160);
  }
}

// An empty block name is no block; the text point (and an angular arc point) is turned
// into world coordinates only for a dimension seen from below, the others stay as read.
TEST(DxfReadEntityFromPairs, DimensionBlockNameAndMirroredPoints) {
  using P = dxf::DxfPair;
  const struct {
    std::vector<P> pairs;
    std::optional<std::string> block;
    doc::Vec3 text_mid, p16;
  } cases[] = {
      {{P::text(2, "")}, std::nullopt, {1, 2, 3}, {4, 5, 6}},
      {{P::text(2, "*D12"), P::real(210, 0), P::real(220, 0), P::real(230, -1)}, "*D12", {-1, 2, -3}, {-4, 5, -6}},
      {{P::real(210, 1), P::real(220, 0), P::real(230, 0)}, std::nullopt, {1, 2, 3}, {4, 5, 6}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::vector<P> p = cases[i].pairs;
    for (P q : {P::integer(70, 2), P::real(10, 7), P::real(20, 8), P::real(11, 1), P::real(21, 2), P::real(31, 3),
                P::real(16, 4), P::real(26, 5), P::real(36, 6)})
      p.push_back(q);
    auto r = entity_from_dxf_pairs("DIMENSION", p);
    ASSERT_TRUE(r) << i;
    const auto& d = *r->second.get_if<doc::Dimension>();
    EXPECT_EQ(d.block, cases[i].block) << i;
    EXPECT_EQ(d.text_mid, cases[i].text_mid) << i;
    EXPECT_EQ(d.p16, cases[i].p16) << i;
    EXPECT_EQ(d.defpt, (doc::Vec3{7, 8, 0})) << i;
  }
}

TEST(DxfReadHandleKeys, OneHandleHowEverItIsWritten) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"00001f", "1F"}, {" 1f ", "1F"}, {"1F", "1F"}, {"000", "0"}, {"+1f", "+1F"}, {"xyz ", "XYZ"}, {"  ", ""},
      {"10000000000000000", "10000000000000000"}, {"0000000000000000001f", "1F"}};
  for (const auto& [text, key] : cases) EXPECT_EQ(handle_key(text), key) << "'" << text << "'";
}

// A large file is parsed while it is still read; one whose text turns out to need
// decoding is decoded from the bytes read. Either way the drawing is the one its bytes
// give, and a file taken as it is is parsed once.
TEST(ReadDxfFile, LargeFileGivesTheDrawingItsBytesGive) {
  auto head = [](std::string_view version) {
    return fmt::format("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n{}\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"
                       "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n",
                       version);
  };
  auto body = [](int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i)
      s += fmt::format("  0\nLINE\n  5\n{:X}\n  8\n0\n 10\n{}.5\n 20\n2\n 11\n3\n 21\n4\n  0\nTEXT\n  5\n{:X}\n  8\nT\n"
                       " 10\n1\n 20\n{}\n 40\n2.5\n  1\nt{}\n",
                       2 * i + 100, i, 2 * i + 101, i, i);
    return s;
  };
  const std::string tail = "  0\nENDSEC\n  0\nEOF\n";
  const struct {
    const char* name;
    std::string head;
    std::string text;  // of a TEXT late in the file, as written; none: all ASCII
    bool decoded;       // read again from the bytes
    std::string value;  // the text as read
    int at = 75'000;    // the records before it
  } cases[] = {
      {"ascii", head("AC1015"), "", false, ""},
      {"a cp1252 byte", head("AC1015"), "90\xB0", true, "90\xC2\xB0"},
      {"a cp1252 byte early", head("AC1015"), "90\xB0", true, "90\xC2\xB0", 100},
      {"UTF-8 in a version that means UTF-8", head("AC1032"), "90\xC2\xB0", false, "90\xC2\xB0"},
      {"UTF-8 under a code page that applies", head("AC1015"), "90\xC2\xB0", true, "90\xC3\x82\xC2\xB0"},
      {"a cp1252 byte in a version that means UTF-8", head("AC1032"), "90\xB0", true, "90\xC2\xB0"},
      {"UTF-8 without a header", "  0\nSECTION\n  2\nENTITIES\n", "90\xC2\xB0", false, "90\xC2\xB0"},
  };
  char dir[] = "/tmp/quodra-large-dxf-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/large.dxf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string late = c.text.empty() ? "" : "  0\nTEXT\n  8\nT\n  1\n" + c.text + "\n";
    const std::string text = c.head + body(0, c.at) + late + body(c.at, 90'000) + tail;
    ASSERT_GT(text.size(), std::size_t(9) << 20);
    std::ofstream(path, std::ios::binary) << text;
    const std::uint64_t decoded_before = large_dxf_files_decoded();
    auto from_file = read_dxf_file(path);
    EXPECT_EQ(large_dxf_files_decoded() - decoded_before, c.decoded ? 1u : 0u);
    auto from_bytes = read_dxf_document(text);
    ASSERT_TRUE(from_file) << from_file.error().message;
    ASSERT_TRUE(from_bytes) << from_bytes.error().message;
    EXPECT_EQ(from_file->model.count(), 180'000u + !c.text.empty());
    EXPECT_EQ(from_file->warnings, from_bytes->warnings);
    auto a = write_dxf(*from_file, {});
    auto b = write_dxf(*from_bytes, {});
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(*a == *b);
    std::string value;
    from_file->model.for_each([&](const doc::Entity& e) {
      if (const auto* t = e.kind.get_if<doc::Text>(); t && t->value.starts_with("90")) value = t->value;
    });
    EXPECT_EQ(value, c.value);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// A draw-order table re-orders a space by moving its entity records, never by copying
// them: a large drawing's open does not pay for a second copy of every entity.
TEST(DxfReadDrawOrder, ReorderingMovesTheRecordsThemselves) {
  doc::Drawing d;
  std::vector<doc::Handle> h;
  for (int k = 0; k < 4; ++k)
    h.push_back(*doc::add_entity(d, doc::Space::model(), doc::default_common(),
                                 doc::Line{{double(k), 0, 0}, {double(k), 1, 0}}));
  std::vector<const doc::Entity*> before;
  d.model.for_each([&](const doc::Entity& e) { before.push_back(&e); });
  DxfReadContext ctx;
  ctx.block_record_names = {{"1F", "*Model_Space"}};
  DrawOrderTable t{"1F", {{h[0].value, 0xFFFF'FFFF}, {h[2].value, 1}}};
  apply_draw_order_tables(d, {t}, ctx, LayoutTargets{});
  std::vector<const doc::Entity*> after;
  d.model.for_each([&](const doc::Entity& e) { after.push_back(&e); });
  EXPECT_EQ(after, (std::vector<const doc::Entity*>{before[2], before[1], before[3], before[0]}));
}

}  // namespace
}  // namespace quodra::io
