// Records of other programs survive an open and a save: proxy entities with their data
// and graphics, regions with their modeler data (and the outline read from it), polyface
// meshes with every vertex, and jogged radius dimensions in their own record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity_curves.h"
#include "doc/entity/region_measures.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::io {
namespace {

using ForeignPairs = std::vector<std::pair<int, std::string>>;

// Both arguments are spliced in as they stand, so each must be whole code and value lines ending
// in a newline. The CLASSES section is left out when `classes` is empty, and the header names
// AC1018 for each fixture, whatever version a test saves to later.
std::string foreign_file(const std::string& entities, const std::string& classes = "") {
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n0\nENDSEC\n";
  if (!classes.empty()) s += "0\nSECTION\n2\nCLASSES\n" + classes + "0\nENDSEC\n";
  return s + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// The records of a type in the ENTITIES section, each from its group 0 to the next.
std::vector<ForeignPairs> records_of(const ForeignPairs& all, const std::string& type) {
  std::vector<ForeignPairs> out;
  bool entities = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // A group 2 names a section only straight after 0 SECTION; elsewhere it carries other names,
    // such as a block's, and must not switch the flag. The flag then holds until the next section
    // starts, since ENDSEC does not clear it.
    if (all[i].first == 2 && i > 0 && all[i - 1] == std::pair<int, std::string>{0, "SECTION"})
      entities = all[i].second == "ENTITIES";
    if (!entities || all[i] != std::pair<int, std::string>{0, type}) continue;
    ForeignPairs r{all[i]};
    // The record ends at the next group 0, so what follows a POLYLINE, its VERTEX and SEQEND
    // records, is not part of it and has to be asked for by its own type.
    for (std::size_t j = i + 1; j < all.size() && all[j].first != 0; ++j) r.push_back(all[j]);
    out.push_back(std::move(r));
  }
  return out;
}

// The pairs from the first of the given code and value on.
ForeignPairs from(const ForeignPairs& record, std::pair<int, std::string> first) {
  for (std::size_t i = 0; i < record.size(); ++i)
    if (record[i] == first) return ForeignPairs(record.begin() + std::ptrdiff_t(i), record.end());
  // A pair that is not there gives an empty list, which callers use as the test for presence.
  // Otherwise the result runs to the end of the record, so comparing two results also compares
  // everything behind the pair.
  return {};
}

std::vector<doc::Entity> model(const doc::Drawing& d) {
  std::vector<doc::Entity> out;
  d.model.for_each([&](const doc::Entity& e) { out.push_back(e); });
  return out;
}

// This returns a value, so it cannot use ASSERT, which needs a void function. A failed write is
// reported here and gives an empty string, and the caller goes on with that.
std::string saved(const doc::Drawing& d, dxf::DrawingVersion v = dxf::DrawingVersion::R2018) {
  auto bytes = write_dxf(d, {v, false});
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
  return bytes ? *bytes : std::string();
}

// Saved again from what the first save wrote, twice: the same bytes each time.
void expect_stable(const std::string& first) {
  // An ASSERT here leaves this helper and not the test that called it, so statements after the
  // call still run.
  auto back = read_dxf_document(first);
  ASSERT_TRUE(back);
  const std::string second = saved(*back);
  auto again = read_dxf_document(second);
  ASSERT_TRUE(again);
  // The comparison is between the second save and the third; `first` serves as input alone, so it
  // may differ from them. EXPECT_TRUE on the equality, rather than EXPECT_EQ, keeps two whole
  // files out of the failure message.
  EXPECT_TRUE(saved(*again) == second) << "a second save of what was saved changes it";
}

TEST(ForeignRecords, ProxyEntityKeepsItsGraphicsAndDataPairForPair) {
  // The same list builds the input and is the expected output, so the two cannot drift apart. Its
  // 91 holds 500, the number of the first class in a file, and must stay the third pair because
  // the test patches it by index below.
  const ForeignPairs proxy_data = {{100, "AcDbProxyEntity"}, {90, "498"}, {91, "500"}, {95, "27"}, {70, "0"},
                            {93, "32"}, {310, "DEADBEEF"}, {330, "0"}, {94, "0"}};
  // The graphics stand in the common head, before the proxy's own subclass marker, which is why
  // they are checked apart from proxy_data. Their size agrees with the bytes: 32 hex digits are 16
  // bytes.
  std::string text = dxf({{0, "ACAD_PROXY_ENTITY"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "0"}, {92, "16"},
                          {310, "0123456789ABCDEF0123456789ABCDEF"}});
  for (const auto& [c, v] : proxy_data) text += dxf({{c, v}});
  auto d = read_dxf_document(foreign_file(text, dxf({{0, "CLASS"}, {1, "ACME_THING"}, {2, "AcmeThing"}, {3, "acme"},
                                                  {90, "0"}, {280, "1"}, {281, "1"}})));
  ASSERT_TRUE(d);
  ASSERT_EQ(model(*d).size(), 1u);
  EXPECT_TRUE(model(*d)[0].kind.is<doc::Unknown>());
  const std::string out = saved(*d);
  auto records = records_of(dxf_pairs_of(out), "ACAD_PROXY_ENTITY");
  ASSERT_EQ(records.size(), 1u) << "written as the proxy it was, not as another kind";
  EXPECT_EQ(from(records[0], {5, "2A"}).size() > 0, true);
  const ForeignPairs graphics = {{92, "16"}, {310, "0123456789ABCDEF0123456789ABCDEF"}};
  const ForeignPairs head = from(records[0], {92, "16"});
  // Both pairs must be there before begin() + 2 is formed; an empty `head` means that the graphics
  // were lost.
  ASSERT_GE(head.size(), 2u);
  EXPECT_EQ(ForeignPairs(head.begin(), head.begin() + 2), graphics);
  // The class number follows the class to its place in the written CLASSES section;
  // every other pair is as read.
  ForeignPairs written = from(records[0], {100, "AcDbProxyEntity"});
  // `written` runs from the marker to the end of the record, so equal sizes mean that nothing was
  // dropped from the proxy's data and nothing was added behind it.
  ASSERT_EQ(written.size(), proxy_data.size());
  ASSERT_EQ(written[2].first, 91);
  int number = std::stoi(written[2].second);
  std::vector<std::string> classes;
  const ForeignPairs all = dxf_pairs_of(out);
  // Gathers the class names in file order, each being the group 1 straight after 0 CLASS. The
  // order matters, as a class has no number of its own in the file: its place gives it. Counting
  // starts at 1 because each step looks at the pair before.
  for (std::size_t i = 1; i < all.size(); ++i)
    if (all[i].first == 1 && all[i - 1] == std::pair<int, std::string>{0, "CLASS"}) classes.push_back(all[i].second);
  ASSERT_GE(number, 500);
  ASSERT_LT(std::size_t(number - 500), classes.size());
  // Numbers start at 500, so 500 is index 0, and a class written third would have the number 502
  // and index 2. The test does not fix the number, only that it leads to the right name.
  EXPECT_EQ(classes[std::size_t(number - 500)], "ACME_THING");
  // With the number checked, the input's value is put back so that a single comparison covers the
  // other pairs, their order included.
  written[2].second = "500";
  EXPECT_EQ(written, proxy_data);
  expect_stable(out);
}

// An entity of an unknown type that names another object by a 330 of its head, beside
// its owner, keeps that reference; one naming nothing the file holds becomes 0, so it
// cannot come to name a record that takes that handle later.
TEST(ForeignRecords, UnknownEntityKeepsAReferenceBesideItsOwner) {
  // The LINE is there to hold the handle 2F, which makes the second 330 a live reference. Nothing
  // in the file has the handles ABCD or ABCE. The first 330, 1F, is the owner.
  auto d = read_dxf_document(foreign_file(dxf({{0, "LINE"}, {5, "2F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"},
                                               {0, "ACME_THING"}, {5, "2A"}, {330, "1F"}, {330, "2F"}, {330, "ABCD"},
                                               {100, "AcDbEntity"}, {8, "0"}, {100, "AcmeThing"}, {90, "7"},
                                               {340, "ABCE"}, {1001, "ACME"}, {1005, "ABCD"}})));
  ASSERT_TRUE(d);
  const std::string out = saved(*d);
  auto records = records_of(dxf_pairs_of(out), "ACME_THING");
  ASSERT_EQ(records.size(), 1u);
  std::vector<std::string> refs;
  for (const auto& [code, value] : records[0])
    if (code == 330) refs.push_back(value);
  // refs[0] is the owner; its value is left unchecked, and the position of the other two shows
  // that they were neither merged with it nor reordered.
  ASSERT_EQ(refs.size(), 3u) << "the owner and the references";
  EXPECT_EQ(refs[1], "2F");
  EXPECT_EQ(refs[2], "0");
  // The dead 340 and the dead 1005 both become 0 in place. The groups themselves stay, so the
  // record keeps its shape, and values that are not handles, such as 90 and the 1001 name, are
  // untouched.
  EXPECT_EQ(from(records[0], {90, "7"}), (ForeignPairs{{90, "7"}, {340, "0"}, {1001, "ACME"}, {1005, "0"}}))
      << "references of the type's own data and of its extended data are mended too";
  expect_stable(out);
}

// A proxy entity whose class number names no class of the file cannot be read back:
// it is not written, and the one that does name its class is.
TEST(ForeignRecords, ProxyEntityWithoutItsClassIsNotWritten) {
  // The file has one class, so 500 is the one number that resolves. The cases miss it in four
  // ways: 777 lies past the last class, 499 below the first number, 2E has no group 91 at all, and
  // x is not a number.
  const struct {
    const char* handle;
    std::vector<std::pair<int, std::string>> number;
  } cases[] = {{"2C", {{91, "777"}}}, {"2D", {{91, "499"}}}, {"2E", {}}, {"2F", {{91, "x"}}}};
  std::string text =
      dxf({{0, "ACAD_PROXY_ENTITY"}, {5, "2B"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbProxyEntity"}, {90, "498"},
           {91, "500"}, {95, "0"}, {93, "0"}});
  for (const auto& c : cases) {
    text += dxf({{0, "ACAD_PROXY_ENTITY"}, {5, c.handle}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbProxyEntity"},
                 {90, "498"}});
    for (const auto& [code, v] : c.number) text += dxf({{code, v}});
    text += dxf({{95, "0"}, {93, "0"}});
  }
  auto d = read_dxf_document(foreign_file(
      text, dxf({{0, "CLASS"}, {1, "ACME_THING"}, {2, "AcmeThing"}, {3, "acme"}, {90, "0"}, {280, "1"}, {281, "1"}})));
  ASSERT_TRUE(d) << d.error().message;
  // The reader keeps all five, the four unresolved ones too, so their absence from the output
  // below is the writer's decision.
  ASSERT_EQ(model(*d).size(), 5u);
  const std::string out = saved(*d);
  std::vector<std::string> handles;
  for (const ForeignPairs& r : records_of(dxf_pairs_of(out), "ACAD_PROXY_ENTITY"))
    for (const auto& [code, v] : r)
      if (code == 5) handles.push_back(v);
  // Comparing the whole list checks both sides at once: 2B is written, exactly once, and none of
  // the other four handles appears.
  EXPECT_EQ(handles, std::vector<std::string>{"2B"});
  expect_stable(out);
}

// An entity of an unknown type carries the paper-space flag in every layout, also where
// its layout's entities are written in a block; its head has the AcDbEntity marker
// whether its stored groups had one or not, as other readers drop the record without.
TEST(ForeignRecords, UnknownEntityOfAnyLayoutSaysPaperSpace) {
  doc::Drawing d = doc::new_metric_drawing();
  ASSERT_GE(d.layouts.size(), 2u);
  const doc::Space model = doc::Space::model(), first = doc::Space::paper(d.layouts[0].name),
                   second = doc::Space::paper(d.layouts[1].name);
  // `head` lists the group codes expected after the 0. Paper space adds a 67 between the
  // AcDbEntity marker and the layer. The two 100s are that marker and the type's own, so a marker
  // that was stored and then written again would show as a third.
  const struct {
    const char* type;
    doc::Space space;
    bool marker;
    std::vector<int> head;  // codes up to the type's own subclass
  } cases[] = {
      {"ZZA", model, true, {5, 330, 100, 8, 100}},       {"ZZB", model, false, {5, 330, 100, 8, 100}},
      {"ZZC", first, false, {5, 330, 100, 67, 8, 100}},  {"ZZD", second, true, {5, 330, 100, 67, 8, 100}},
      {"ZZE", second, false, {5, 330, 100, 67, 8, 100}},
  };
  for (const auto& c : cases) {
    std::vector<doc::RawTag> tags;
    // Without the marker the stored groups begin at the layer, and the writer has to supply the
    // 100 itself. Both forms must end in the same head.
    if (c.marker) tags.push_back({100, "AcDbEntity"});
    tags.insert(tags.end(), {{8, "0"}, {100, std::string("AcDb") + c.type}, {40, "1.5"}});
    ASSERT_TRUE(doc::add_entity(d, c.space, doc::default_common(), doc::Unknown{c.type, tags}));
  }
  const std::string out = saved(d);
  const ForeignPairs all = dxf_pairs_of(out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // This searches the whole file and not records_of, which sees the ENTITIES section alone: the
    // entities of the second layout are written in a block. The type names are unique, so the
    // first match is the right one.
    auto at = std::find(all.begin(), all.end(), std::pair<int, std::string>{0, c.type});
    ASSERT_NE(at, all.end());
    std::vector<int> head;
    for (++at; at != all.end() && at->first != 0; ++at) {
      head.push_back(at->first);
      if (at->first == 67) {
        EXPECT_EQ(at->second, "1");
      }
      // The break comes after the code is stored, which is why each expected head ends in 100. The
      // type's own groups behind it, the 40 here, are not compared.
      if (at->first == 100 && at->second != "AcDbEntity") break;
    }
    EXPECT_EQ(head, c.head);
  }
  expect_stable(out);
}

// A proxy named in lower case with a blank behind is still a proxy: it is written back
// under its proper name, and the draw order names only records the file holds.
TEST(ForeignRecords, ProxyEntityNamedLooselyIsWrittenBack) {
  // The proxy comes first in the file but has the higher handle, 2B against the line's 2A. Drawing
  // order and handle order therefore differ, which makes the writer add the draw order table
  // checked below.
  auto d = read_dxf_document(foreign_file(
      dxf({{0, "acad_proxy_entity "}, {5, "2B"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbProxyEntity"},
           {90, "498"}, {91, "500"}, {95, "0"}, {93, "0"}, {0, "LINE"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "0"},
           {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}),
      dxf({{0, "CLASS"}, {1, "ACME_THING"}, {2, "AcmeThing"}, {3, "acme"}, {90, "0"}, {280, "1"}, {281, "1"}})));
  ASSERT_TRUE(d) << d.error().message;
  ASSERT_EQ(model(*d).size(), 2u);
  const std::string out = saved(*d);
  const ForeignPairs all = dxf_pairs_of(out);
  auto proxies = records_of(all, "ACAD_PROXY_ENTITY");
  ASSERT_EQ(proxies.size(), 1u);
  EXPECT_EQ(from(proxies[0], {5, "2B"}).empty(), false);
  std::set<std::string> handles;
  bool entities = false;
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (all[i].first == 2 && all[i - 1] == std::pair<int, std::string>{0, "SECTION"}) entities = all[i].second == "ENTITIES";
    // A handle counts only if it is the first pair of a record, directly behind its group 0, so a
    // group 5 further down would not be taken for one.
    if (entities && all[i].first == 5 && all[i - 1].first == 0) handles.insert(all[i].second);
  }
  std::size_t listed = 0;
  bool sortents = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Each group 0 sets the flag anew, so it is true just within the SORTENTSTABLE record. There a
    // 331 names an entity, while a 5 is its sort handle and is not looked at.
    if (all[i].first == 0) sortents = all[i].second == "SORTENTSTABLE";
    if (sortents && all[i].first == 331) {
      ++listed;
      EXPECT_TRUE(handles.contains(all[i].second)) << "the draw order names " << all[i].second;
    }
  }
  // Without this count the loop above would also pass on a file that has no draw order table,
  // since it would then check nothing.
  EXPECT_EQ(listed, 2u) << "the fixture draws out of handle order";
  expect_stable(out);
}

// One character of the stored text form: every character but the space is 159 minus
// its code.
std::string turned(const std::string& plain) {
  // The mapping is its own inverse: A is 65 and becomes 94, a caret, and 159 minus 94 is 65 again.
  // The printable codes 33 to 126 map onto themselves as a range; a space would become 127, a
  // control character, so it stays.
  std::string s = plain;
  for (char& c : s)
    if (c != ' ') c = char(159 - static_cast<unsigned char>(c));
  return s;
}

// A 10 by 10 square with a hole of radius 2 at its middle, placed 100 to the right.
std::string square_with_hole_region() {
  // After three header lines the records count from 0 at the body, and $n points to record n, $-1
  // to none. The body's $1 is the lump and its $2 the transform. Inserting or moving a line shifts
  // the later numbers, so each pointer past that place must be changed too. The hole is a single
  // coedge, record 9, that is its own next and previous, on an edge that starts and ends at vertex
  // 26.
  const std::vector<std::string> lines = {
      "400 33 1 0",
      "8 Someone 12 ACIS 4.0.0 NT 0",
      "1 9.9999999999999995e-07 1e-10",
      "body $-1 $1 $-1 $2 #",
      "lump $-1 $-1 $3 $0 #",
      "transform $-1 1 0 0 0 1 0 0 0 1 100 0 0 1 no_rotate no_reflect no_shear #",
      "shell $-1 $-1 $-1 $4 $-1 $1 #",
      "face $-1 $-1 $5 $3 $-1 $6 forward single #",
      "loop $-1 $7 $8 $4 #",
      "plane-surface $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #",
      "loop $-1 $-1 $9 $4 #",
      "coedge $-1 $10 $12 $-1 $13 forward $5 $-1 #",
      "coedge $-1 $9 $9 $-1 $17 reversed $7 $-1 #",
      "coedge $-1 $11 $8 $-1 $14 forward $5 $-1 #",
      "coedge $-1 $12 $10 $-1 $15 forward $5 $-1 #",
      "coedge $-1 $8 $11 $-1 $16 forward $5 $-1 #",
      "edge $-1 $18 $19 $8 $22 forward #",
      "edge $-1 $19 $20 $10 $23 forward #",
      "edge $-1 $20 $21 $11 $24 forward #",
      "edge $-1 $21 $18 $12 $25 forward #",
      "edge $-1 $26 $26 $9 $27 forward #",
      "vertex $-1 $13 $28 #",
      "vertex $-1 $14 $29 #",
      "vertex $-1 $15 $30 #",
      "vertex $-1 $16 $31 #",
      "straight-curve $-1 0 0 0 1 0 0 F 0 F 10 #",
      "straight-curve $-1 10 0 0 0 1 0 F 0 F 10 #",
      "straight-curve $-1 10 10 0 -1 0 0 F 0 F 10 #",
      "straight-curve $-1 0 10 0 0 -1 0 F 0 F 10 #",
      "vertex $-1 $17 $32 #",
      "ellipse-curve $-1 5 5 0 0 0 1 2 0 0 1 F 0 F 0 #",
      "point $-1 0 0 0 #",
      "point $-1 10 0 0 #",
      "point $-1 10 10 0 #",
      "point $-1 0 10 0 #",
      "point $-1 7 5 0 #",
  };
  std::string text = dxf({{0, "REGION"}, {5, "3B"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbModelerGeometry"},
                          {70, "1"}});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A long line goes on in group 3, as writers split lines over 255 characters.
    std::string t = turned(lines[i]);
    if (i == 5) text += dxf({{1, t.substr(0, 20)}, {3, t.substr(20)}});
    else text += dxf({{1, t}});
  }
  return text;
}

TEST(ForeignRecords, RegionReadsItsOutlineFromTheTextFormAndIsWrittenAsItWas) {
  const std::string file = foreign_file(square_with_hole_region());
  auto d = read_dxf_document(file);
  ASSERT_TRUE(d);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(d->warnings.empty()) << d->warnings.front();
  auto es = model(*d);
  ASSERT_EQ(es.size(), 1u);
  const auto* r = es[0].kind.get_if<doc::Region>();
  ASSERT_NE(r, nullptr) << "a region, not an unknown record";
  ASSERT_EQ(r->loops.size(), 2u);
  EXPECT_TRUE(r->loops[0].outer);
  EXPECT_FALSE(r->loops[1].outer);
  ASSERT_EQ(r->loops[0].vertices.size(), 4u);
  // The third corner is (10, 10) in the modeler data, and the transform's shift of 100 in x makes
  // it (110, 10). Area alone would not notice a transform that was left out.
  EXPECT_EQ(r->loops[0].vertices[2].p, (geom::Vec2{110, 10}));
  // The hole is taken off: 100 - pi * 2 * 2 is about 87.43. A hole read as a second outer loop
  // would add to the area instead.
  EXPECT_NEAR(doc::region_area(*r), 100 - 4 * 3.141592653589793, 1e-9);
  const auto ext = doc::region_extents(*r);
  EXPECT_NEAR(ext.min.x, 100, 1e-9);
  EXPECT_NEAR(ext.max.y, 10, 1e-9);

  const std::string out = saved(*d);
  auto in_records = records_of(dxf_pairs_of(file), "REGION");
  auto out_records = records_of(dxf_pairs_of(out), "REGION");
  ASSERT_EQ(out_records.size(), 1u);
  // The comparison starts at the modeler marker because the head before it may be written
  // differently. From there on it is pair for pair, so the split into groups 1 and 3 must survive
  // too.
  EXPECT_EQ(from(out_records[0], {100, "AcDbModelerGeometry"}), from(in_records[0], {100, "AcDbModelerGeometry"}));
  EXPECT_TRUE(records_of(dxf_pairs_of(out), "LWPOLYLINE").empty());
  expect_stable(out);

  // Moved, the outline is no longer the modeler data's: the program's own region form.
  doc::Drawing moved = *d;
  doc::Entity e = es[0];
  // Shifting the outer loop by 1 is enough to make the outline disagree with the stored modeler
  // data. Writing that data back would bring the old outline with it on the next read, so no
  // REGION record may appear.
  for (auto& v : e.kind.get_if<doc::Region>()->loops[0].vertices) v.p.x += 1;
  ASSERT_TRUE(moved.model.replace(std::move(e)));
  EXPECT_TRUE(records_of(dxf_pairs_of(saved(moved)), "REGION").empty());
}

TEST(ForeignRecords, RegionWhoseOutlineDoesNotReadIsNamedAndKept) {
  const std::string guid = "{3b0eb882-65ed-5e47-8593-6a36b15e7945}";
  struct Case {
    const char* what;
    std::string record;
  };
  // The first record has no text form at all, just a reference in group 2. The second has a body
  // whose pointers are all -1, so nothing leads to a face. The third points to records 7 and 99
  // where the body, record 0, is the only one.
  const Case cases[] = {
      {"data in the file's data store", dxf({{0, "REGION"}, {5, "D69"}, {100, "AcDbEntity"}, {8, "0"},
                                             {100, "AcDbModelerGeometry"}, {290, "1"}, {2, guid}})},
      {"text form of a curve not followed", dxf({{0, "REGION"}, {5, "D69"}, {100, "AcDbEntity"}, {8, "0"},
                                                 {100, "AcDbModelerGeometry"}, {70, "1"}, {1, turned("400 1 1 0")},
                                                 {1, turned("x")}, {1, turned("1 1e-06 1e-10")},
                                                 {1, turned("body $-1 $-1 $-1 $-1 #")}})},
      {"pointer out of range", dxf({{0, "REGION"}, {5, "D69"}, {100, "AcDbEntity"}, {8, "0"},
                                    {100, "AcDbModelerGeometry"}, {70, "1"}, {1, turned("400 1 1 0")}, {1, turned("x")},
                                    {1, turned("1 1e-06 1e-10")}, {1, turned("body $-1 $7 $-1 $99 #")}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = read_dxf_document(foreign_file(c.record));
    ASSERT_TRUE(d);
    // Exactly one warning is expected, and its text gives the number of regions concerned, here 1.
    ASSERT_EQ(d->warnings.size(), 1u);
    EXPECT_TRUE(d->warnings[0].starts_with(kUnreadRegionOutlinesWarning)) << d->warnings[0];
    EXPECT_NE(d->warnings[0].find("1 region"), std::string::npos) << d->warnings[0];
    auto es = model(*d);
    ASSERT_EQ(es.size(), 1u);
    const auto* r = es[0].kind.get_if<doc::Region>();
    ASSERT_NE(r, nullptr);
    // The entity is still a Region, with no loops. Code that takes regions must therefore cope
    // with an empty outline.
    EXPECT_TRUE(r->loops.empty());
    const std::string out = saved(*d);
    auto records = records_of(dxf_pairs_of(out), "REGION");
    ASSERT_EQ(records.size(), 1u);
    // The expected pairs come from the input text itself, so the data is kept unchanged even
    // though no outline could be read from it.
    EXPECT_EQ(from(records[0], {100, "AcDbModelerGeometry"}),
              from(records_of(dxf_pairs_of(foreign_file(c.record)), "REGION")[0], {100, "AcDbModelerGeometry"}));
    EXPECT_EQ(from(records[0], {5, "D69"}).empty(), false);
  }
}

TEST(ForeignRecords, PolyfaceMeshKeepsEveryVertexAndFace) {
  // In DXF a vertex of a polyface mesh that gives a position has the flags 128 + 64 = 192, and one
  // that gives a face has 128 alone. The two kinds share the record type VERTEX and are told apart
  // by this.
  auto vertex = [](const char* x, const char* y) {
    return dxf({{0, "VERTEX"}, {8, "0"}, {10, x}, {20, y}, {30, "0"}, {70, "192"}});
  };
  auto face = [](const char* a, const char* b, const char* c) {
    return dxf({{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}, {71, a}, {72, b}, {73, c}});
  };
  // The header's 71 and 72 give 5 vertices and 2 faces, matching the records that follow. The
  // fifth vertex, (9, 9), is used by neither face.
  const std::string text = dxf({{0, "POLYLINE"}, {5, "40"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "5"}, {72, "2"}}) +
                           vertex("0", "0") + vertex("4", "0") + vertex("4", "3") + vertex("0", "3") +
                           vertex("9", "9") + face("1", "2", "3") + face("1", "3", "-4") + dxf({{0, "SEQEND"}});
  auto d = read_dxf_document(foreign_file(text));
  ASSERT_TRUE(d);
  auto es = model(*d);
  ASSERT_EQ(es.size(), 1u) << "one mesh, not a 3D face per face";
  const auto* mesh = es[0].kind.get_if<doc::Polyline3d>();
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->polyface);
  ASSERT_EQ(mesh->points.size(), 5u) << "the vertex no face names stays";
  EXPECT_EQ(mesh->points[4], (geom::Vec3{9, 9, 0}));
  // Indices count from 1, and a 0 in the fourth place marks a triangle. The minus in -4 hides the
  // edge that starts at vertex 4, here the one back to vertex 1, and must be kept: it leaves the
  // second face two visible edges, so 3 + 2 = 5 curves are drawn.
  EXPECT_EQ(mesh->faces, (std::vector<doc::MeshFace>{{1, 2, 3, 0}, {1, 3, -4, 0}}));
  // Drawn by its visible edges: three of the first face, two of the second.
  EXPECT_EQ(doc::entity_curves(es[0].kind).size(), 5u);

  const std::string out = saved(*d);
  auto back = read_dxf_document(out);
  ASSERT_TRUE(back);
  ASSERT_EQ(model(*back).size(), 1u);
  EXPECT_EQ(model(*back)[0].kind, es[0].kind);
  auto records = records_of(dxf_pairs_of(out), "POLYLINE");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(from(records[0], {100, "AcDbPolyFaceMesh"}).empty());
  // Five positions and two faces make seven VERTEX records.
  EXPECT_EQ(records_of(dxf_pairs_of(out), "VERTEX").size(), 7u);
  expect_stable(out);
}

TEST(ForeignRecords, JoggedRadiusDimensionInItsOwnRecord) {
  // The groups 10, 13, 14 and 15 hold four different points. The first two differ only in y, 54.1
  // against 54.25, so that a reader that mixed them up would fail the checks on `center` and
  // `defpt`.
  const std::string text = dxf({{0, "LARGE_RADIAL_DIMENSION"}, {5, "37C"}, {100, "AcDbEntity"}, {8, "0"},
                                {100, "AcDbDimension"}, {2, "*D15"}, {10, "46.5"}, {20, "54.1"}, {30, "0"},
                                {11, "48.3"}, {21, "53.1"}, {31, "0"}, {70, "169"}, {42, "3.0894"}, {3, "Standard"},
                                {100, "AcDbRadialDimensionLarge"}, {13, "46.5"}, {23, "54.25"}, {33, "0"},
                                {14, "47.9"}, {24, "53.3"}, {34, "0"}, {15, "49.2"}, {25, "52.5"}, {35, "0"},
                                {40, "0"}});
  auto d = read_dxf_document(foreign_file(text));
  ASSERT_TRUE(d);
  auto es = model(*d);
  ASSERT_EQ(es.size(), 1u);
  const auto* dim = es[0].kind.get_if<doc::Dimension>();
  ASSERT_NE(dim, nullptr) << "a dimension, not an unknown record";
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Radius>(dim->kind.v));
  ASSERT_TRUE(dim->marks.jogged);
  EXPECT_EQ(dim->marks.jogged->center, (geom::Vec3{46.5, 54.25, 0}));
  EXPECT_EQ(dim->marks.jogged->jog, (geom::Vec3{47.9, 53.3, 0}));
  EXPECT_EQ(dim->defpt, (geom::Vec3{46.5, 54.1, 0}));
  EXPECT_EQ(dim->p15, (geom::Vec3{49.2, 52.5, 0}));
  // The 70 value 169 includes the bit 128, which in DXF says that the text stands where the user
  // put it; 169 - 128 = 41 is the rest.
  EXPECT_TRUE(dim->user_text_pos);

  const std::string out = saved(*d);
  auto records = records_of(dxf_pairs_of(out), "LARGE_RADIAL_DIMENSION");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(from(records[0], {70, "169"}).empty());
  const ForeignPairs own = from(records[0], {100, "AcDbRadialDimensionLarge"});
  // The marker and three points of three pairs each make ten. The x values therefore stand at 1, 4
  // and 7, and the size must be checked before they are indexed.
  ASSERT_GE(own.size(), 10u);
  EXPECT_EQ(own[1], (std::pair<int, std::string>{13, "46.5"}));
  EXPECT_EQ(own[4], (std::pair<int, std::string>{14, "47.9"}));
  EXPECT_EQ(own[7], (std::pair<int, std::string>{15, "49.2"}));
  const ForeignPairs vantel = from(records[0], {1001, "VANTEL"});
  const ForeignPairs jog = from(vantel, {1000, "JOGGED"});
  // The label and two points of three pairs make seven, with the x values at 1 and 4. If the
  // VANTEL data were missing, both searches would give an empty list and the test would stop here.
  ASSERT_GE(jog.size(), 7u) << "the program's block names the jog too";
  EXPECT_EQ(jog[1], (std::pair<int, std::string>{1010, "46.5"}));
  EXPECT_EQ(jog[4], (std::pair<int, std::string>{1010, "47.9"}));
  auto back = read_dxf_document(out);
  ASSERT_TRUE(back);
  const auto* again = model(*back)[0].kind.get_if<doc::Dimension>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->marks.jogged, dim->marks.jogged);
  expect_stable(out);

  // Another program that moved the dimension moved the record's points and left our block
  // as it was: the record's jog is the one read.
  const std::string moved = text + dxf({{1001, "VANTEL"}, {1000, "MARKS"}, {1002, "{"}, {1000, "JOGGED"}, {1010, "1"},
                                         {1020, "1"}, {1030, "0"}, {1010, "2"}, {1020, "2"}, {1030, "0"}, {1002, "}"}});
  auto moved_back = read_dxf_document(foreign_file(moved));
  ASSERT_TRUE(moved_back);
  const auto* moved_dim = model(*moved_back)[0].kind.get_if<doc::Dimension>();
  ASSERT_NE(moved_dim, nullptr);
  // The block left behind says (1, 1, 0) and (2, 2, 0), while the record has the center (46.5,
  // 54.25, 0) and the jog (47.9, 53.3, 0). Equality with the first reading shows that groups 13
  // and 14 win over the block.
  EXPECT_EQ(moved_dim->marks.jogged, dim->marks.jogged);

  // A version without the record keeps the jog in the program's data.
  const std::string old = saved(*d, dxf::DrawingVersion::R2000);
  EXPECT_TRUE(records_of(dxf_pairs_of(old), "LARGE_RADIAL_DIMENSION").empty());
  auto old_back = read_dxf_document(old);
  ASSERT_TRUE(old_back);
  const auto* old_dim = model(*old_back)[0].kind.get_if<doc::Dimension>();
  ASSERT_NE(old_dim, nullptr);
  EXPECT_EQ(old_dim->marks.jogged, dim->marks.jogged);
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// Another program's records that would read as the file's own structure are not
// written back, nor, from 2013 on, a solid whose modeler data stands in its own groups
// (those files keep it in the ACDSDATA section only); older files keep it.
TEST(ForeignRecords, UnknownRecordsThatCannotStandAreLeftOut) {
  // `own` is what follows the common head. The handle and the layer are the same kind for each
  // record, so the three differ in type and own groups alone.
  auto record = [](const std::string& type, const std::string& handle, std::initializer_list<std::pair<int, std::string>> own) {
    return dxf({{0, type}, {5, handle}, {100, "AcDbEntity"}, {8, "0"}}) + dxf(own);
  };
  const std::string file =
      foreign_file(record("attrib", "A1", {{100, "AcDbText"}, {10, "0"}, {20, "0"}, {30, "0"}, {1, "v"}}) +
                   record("3DSOLID", "A2", {{100, "AcDbModelerGeometry"}, {70, "1"}, {1, "abc"}, {100, "AcDb3dSolid"}}) +
                   record("WIDGET", "A3", {{100, "AcDbWidget"}, {1, "kept"}}));
  auto d = read_dxf_document(file);
  ASSERT_TRUE(d) << d.error().message;
  // If a record were lost on reading, the checks for its absence below would pass without testing
  // the writer.
  ASSERT_EQ(model(*d).size(), 3u) << "the fixture needs every record read";
  // The versions stand on both sides of the change: 2010 still writes the solid, 2013 is the first
  // that does not, and 2018 shows that this holds later as well.
  const struct {
    dxf::DrawingVersion version;
    std::size_t solids;
  } cases[] = {{dxf::DrawingVersion::R2010, 1}, {dxf::DrawingVersion::R2013, 0}, {dxf::DrawingVersion::R2018, 0}};
  for (const auto& c : cases) {
    const auto out = dxf_pairs_of(saved(*d, c.version));
    EXPECT_TRUE(records_of(out, "attrib").empty());
    EXPECT_EQ(records_of(out, "3DSOLID").size(), c.solids);
    // The WIDGET is the control: an unknown record with nothing against it is written in each of
    // the three versions, so the writer is not simply dropping what it does not know.
    EXPECT_EQ(records_of(out, "WIDGET").size(), 1u);
  }
}

}  // namespace
}  // namespace quodra::io
