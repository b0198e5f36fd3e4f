// Which objects of another program's file a read drawing keeps, by their owner chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"

namespace quodra::io {
namespace {

std::string dictionary(const std::string& handle, const std::string& owner,
                       std::initializer_list<std::pair<std::string, std::string>> entries) {
  std::string s = dxf({{0, "DICTIONARY"}, {5, handle}, {330, owner}, {100, "AcDbDictionary"}, {281, "1"}});
  for (const auto& [name, target] : entries) s += dxf({{3, name}, {350, target}});
  return s;
}

std::string xrecord(const std::string& handle, const std::string& owner, const std::string& value = "v") {
  return dxf({{0, "XRECORD"}, {5, handle}, {330, owner}, {100, "AcDbXrecord"}, {280, "1"}, {1, value}});
}

// A line, or a record of a type the model lacks, with the extension dictionary given.
std::string entity(const std::string& type, const std::string& handle, const std::string& xdict) {
  std::string s = dxf({{0, type}, {5, handle}});
  if (!xdict.empty()) s += dxf({{102, "{ACAD_XDICTIONARY"}, {360, xdict}, {102, "}"}});
  s += dxf({{330, "1F"}, {100, "AcDbEntity"}, {8, "0"}});
  if (type == "LINE") s += dxf({{100, "AcDbLine"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}});
  return s;
}

// The file: a layer with an extension dictionary, the entities given, the objects given.
std::string file_of(const std::string& entities, const std::string& objects) {
  return dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"}, {0, "SECTION"},
              {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
              {0, "LAYER"}, {5, "10"}, {102, "{ACAD_XDICTIONARY"}, {360, "300"}, {102, "}"}, {330, "2"},
              {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"}, {2, "Walls"}, {70, "0"}, {62, "7"},
              {6, "Continuous"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) +
         entities + dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}}) + objects +
         dxf({{0, "ENDSEC"}, {0, "EOF"}});
}

// Every kept object: handle -> its tags' values of group 1 and 3, in order.
std::map<std::uint64_t, std::vector<std::string>> kept_of(const doc::Drawing& d) {
  std::map<std::uint64_t, std::vector<std::string>> out;
  if (!d.objects) return out;
  for (const auto* list : {&d.objects->dictionaries, &d.objects->objects, &d.objects->xrecords, &d.objects->proxies})
    for (const doc::StoredObject& o : *list) {
      auto& values = out[o.handle.value];
      for (const doc::RawTag& t : o.tags)
        if (t.code == 1 || t.code == 3) values.push_back(t.value);
    }
  return out;
}

std::set<std::uint64_t> handles_of(const std::map<std::uint64_t, std::vector<std::string>>& kept) {
  std::set<std::uint64_t> out;
  for (const auto& [h, values] : kept) out.insert(h);
  return out;
}

// An object is kept when its owner chain leads to a root entry the writer does not make,
// to an entity's or record's extension dictionary with more than the entries the writer
// makes again, or to an entity kept raw; the named-object dictionary stays as the mark of
// the root.
TEST(RetainedObjects, OwnerChainsDecideWhatIsKept) {
  const std::string entities = entity("LINE", "30", "100") + entity("LINE", "31", "110") + entity("MYSHAPE", "32", "");
  const std::string objects =
      dictionary("C", "0", {{"MY_APP_DATA", "200"}, {"ACAD_GROUP", "210"}, {"acad_group ", "212"},
                            {"VANTEL_STUFF", "220"}}) +
      dictionary("200", "C", {{"DATA", "201"}}) + xrecord("201", "200", "first") + xrecord("201", "200", "second") +
      xrecord("31", "200") + dictionary("210", "C", {{"G", "211"}}) + xrecord("211", "210") +
      dictionary("212", "C", {}) + xrecord("220", "C") + xrecord("400", "C") +
      // The line's own dictionary: an entry of another program's and two the writer makes.
      dictionary("100", "30", {{"MYAPP", "101"}, {"ACAD_SORTENTS", "102"}, {"ACDBCONTEXTDATAMANAGER", "103"}}) +
      xrecord("101", "100") + xrecord("102", "100") + dictionary("103", "100", {{"X", "104"}}) +
      xrecord("104", "103") +
      // The second line's and the layer's hold only entries the writer makes.
      dictionary("110", "31", {{"ACAD_DIMASSOC", "111"}, {"ACAD_SORTENTS", "112"}}) + xrecord("111", "110") +
      xrecord("112", "110") + dictionary("300", "10", {{"ACAD_SORTENTS", "301"}}) + xrecord("301", "300") +
      // Owned by an entity directly, by the raw entity, and a cycle.
      xrecord("120", "30") + xrecord("130", "32") + xrecord("140", "141") + xrecord("141", "140");
  auto d = read_dxf_document(file_of(entities, objects));
  ASSERT_TRUE(d) << d.error().message;
  const auto kept = kept_of(*d);
  EXPECT_EQ(handles_of(kept), (std::set<std::uint64_t>{0xC, 0x200, 0x201, 0x100, 0x101, 0x130}));
  ASSERT_TRUE(kept.contains(0x201) && kept.contains(0x100));
  EXPECT_EQ(kept.at(0x201), (std::vector<std::string>{"first"})) << "the first of a handle";
  EXPECT_EQ(kept.at(0x100), (std::vector<std::string>{"MYAPP"})) << "the writer's own entries leave the dictionary";
}

// A chain of 65 dictionaries under a root entry is kept whole when each comes after its
// owner; written deepest first, the first walk gives up at 64 and only the top one stays.
TEST(RetainedObjects, LongChainsAndAFirstRecordThatIsNoDictionary) {
  auto chain = [](bool deepest_first) {
    std::vector<std::string> links;
    for (int i = 0; i < 65; ++i)
      links.push_back(dictionary(fmt::format("{:X}", 0x500 + i), i == 0 ? "C" : fmt::format("{:X}", 0x500 + i - 1), {}));
    if (deepest_first) std::reverse(links.begin(), links.end());
    std::string s = dictionary("C", "0", {{"CHAIN", "500"}});
    for (const std::string& l : links) s += l;
    return s;
  };
  auto kept_count = [](const std::string& objects) {
    auto d = read_dxf_document(file_of("", objects));
    return d ? handles_of(kept_of(*d)).size() : 0;
  };
  EXPECT_EQ(kept_count(chain(false)), 66u) << "the chain and the root's mark";
  EXPECT_EQ(kept_count(chain(true)), 2u);
  EXPECT_EQ(kept_count(xrecord("1A0", "C") + dictionary("C", "0", {{"MY_APP_DATA", "200"}}) +
                       dictionary("200", "C", {})),
            0u)
      << "without a named-object dictionary first, no root entry keeps anything";
}

std::string class_name_of(const doc::StoredObject& o) {
  for (const doc::RawTag& t : o.tags)
    if (t.code == 1) return t.value;
  return std::string();
}

// A CLASS record stays only while something kept uses it: an object of its type (the
// name compared trimmed, case ignored), an entity of its type kept raw, or a proxy that
// names it by its number. The names of all classes stay for the proxies, when there are
// any.
TEST(RetainedObjects, ClassesStayOnlyForWhatUsesThem) {
  const std::string classes = dxf({{0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}, {1, "ALPHA"}, {0, "CLASS"},
                                   {1, "BETA"}, {0, "CLASS"}, {1, " xrecord "}, {0, "CLASS"}, {1, "FOOUNUSED"},
                                   {0, "CLASS"}, {2, "no name"}, {0, "CLASS"}, {1, "GAMMA"}, {0, "ENDSEC"}});
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> proxy;  // the proxy's class number pairs
    std::vector<std::string> kept;
  } cases[] = {
      {"no proxy", {}, {" xrecord ", "GAMMA"}},
      {"a proxy of class 501", {{91, "501"}}, {"BETA", " xrecord ", "GAMMA"}},
      {"a proxy of class 499", {{91, "499"}}, {" xrecord ", "GAMMA"}},
      {"a number in a group", {{102, "{APP"}, {91, "501"}, {102, "}"}}, {" xrecord ", "GAMMA"}},
  };
  for (const auto& c : cases) {
    std::string objects = dictionary("C", "0", {{"OTHER_APP", "A0"}}) +
                          dictionary("A0", "C", {{"x", "A1"}, {"p", "A2"}}) + xrecord("A1", "A0");
    if (!c.proxy.empty()) {
      objects += dxf({{0, "ACAD_PROXY_OBJECT"}, {5, "A2"}, {330, "A0"}, {100, "AcDbProxyObject"}, {90, "499"}});
      for (const auto& [code, v] : c.proxy) objects += dxf({{code, v}});
    }
    std::string file = file_of(entity("GAMMA", "50", ""), objects);
    file.insert(file.find("0\nSECTION\n2\nTABLES"), classes);
    auto d = read_dxf_document(file);
    ASSERT_TRUE(d) << c.what;
    ASSERT_TRUE(d->objects) << c.what;
    std::vector<std::string> kept;
    for (const doc::StoredObject& o : d->objects->classes) kept.push_back(class_name_of(o));
    EXPECT_EQ(kept, c.kept) << c.what;
    const std::vector<std::string> all = {"ALPHA", "BETA", "XRECORD", "FOOUNUSED", "", "GAMMA"};
    EXPECT_EQ(d->objects->class_names, c.proxy.empty() ? std::vector<std::string>{} : all) << c.what;
  }
}

// A file may hold a million classes for its proxies to name; beyond that the list is
// cut, so a hostile file cannot grow it without bound.
TEST(RetainedObjects, ClassesAreKeptUpToAMillion) {
  std::string classes;
  classes.reserve(24'000'000);
  for (std::size_t i = 0; i <= 1'000'000; ++i) classes += fmt::format("0\nCLASS\n1\nC{}\n", i);
  const std::string proxy = dxf({{0, "ACAD_PROXY_ENTITY"}, {5, "50"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
                                 {100, "AcDbProxyEntity"}, {90, "498"}, {91, "1000499"}});
  auto d = read_dxf_document("0\nSECTION\n2\nCLASSES\n" + classes + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + proxy +
                             "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->objects);
  ASSERT_EQ(d->objects->class_names.size(), 1'000'000u);
  EXPECT_EQ(d->objects->class_names.back(), "C999999");
  ASSERT_EQ(d->objects->classes.size(), 1u) << "the class the proxy names";
  EXPECT_EQ(class_name_of(d->objects->classes.front()), "C999999");
}

}  // namespace
}  // namespace quodra::io
