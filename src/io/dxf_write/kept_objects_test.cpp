// Objects of a read file that the model does not represent, saved again: what hangs
// from a root entry the writer does not make itself comes back with new handles.
#include <gtest/gtest.h>

#include <algorithm>

#include "doc/drawing_lookup.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::io {
namespace {

std::string dxf(std::initializer_list<std::pair<int, std::string>> pairs) {
  std::string s;
  for (const auto& [c, v] : pairs) s += std::to_string(c) + "\n" + v + "\n";
  return s;
}

const doc::StoredObject* kept_named(const doc::Drawing& d, const std::string& name) {
  auto it = d.objects->named_dictionary.find(name);
  if (it == d.objects->named_dictionary.end()) return nullptr;
  for (const auto* list : {&d.objects->dictionaries, &d.objects->xrecords, &d.objects->objects})
    for (const doc::StoredObject& o : *list)
      if (o.handle == it->second) return &o;
  return nullptr;
}

std::vector<std::string> texts(const doc::StoredObject& o, int code) {
  std::vector<std::string> out;
  for (const auto& t : o.tags)
    if (t.code == code) out.push_back(t.value);
  return out;
}

TEST(KeptObjects, WrittenAgainUnderTheirRootEntries) {
  std::string file = dxf({
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}, {1, "OTHERTHING"}, {2, "AcDbOther"}, {3, "Other App"},
      {90, "0"}, {91, "1"}, {280, "0"}, {281, "0"}, {0, "CLASS"}, {1, "SCALE"}, {2, "AcDbScale"}, {3, "x"},
      {90, "0"}, {91, "0"}, {280, "0"}, {281, "0"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "OBJECTS"},
      {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "OTHER_APP"}, {350, "A0"},
      {3, "acad_group"}, {350, "B0"}, {3, "LOOP"}, {350, "C0"},
      {0, "DICTIONARY"}, {5, "A0"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {330, "C"},
      {100, "AcDbDictionary"}, {3, "one"}, {350, "A1"}, {3, "two"}, {350, "A2"}, {3, "gone"}, {350, "FFFF"},
      {0, "XRECORD"}, {5, "A1"}, {330, "A0"}, {100, "AcDbXrecord"}, {1, "first"},
      {0, "XRECORD"}, {5, "A2"}, {330, "A0"}, {100, "AcDbXrecord"}, {1, "second"}, {340, "A1"},
      {0, "DICTIONARY"}, {5, "B0"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "x"}, {350, "B1"},
      {0, "XRECORD"}, {5, "B1"}, {330, "B0"}, {100, "AcDbXrecord"}, {1, "stale group data"},
      {0, "XRECORD"}, {5, "D1"}, {330, "D2"}, {100, "AcDbXrecord"}, {1, "in a loop"},
      {0, "XRECORD"}, {5, "D2"}, {330, "D1"}, {100, "AcDbXrecord"}, {1, "in a loop"},
      {0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  auto bytes = write_dxf(*read, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->find("stale group data"), std::string::npos) << "the writer makes ACAD_GROUP itself";
  EXPECT_EQ(bytes->find("in a loop"), std::string::npos);
  // CLASS records by name.
  auto pairs = document_to_dxf_pairs(*read, 5);
  auto classes = [&](std::string_view name) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
      if (pairs[i].code == 0 && dxf::pair_value_to_string(pairs[i]) == "CLASS" && pairs[i + 1].code == 1 &&
          dxf::pair_value_to_string(pairs[i + 1]) == name)
        ++n;
    return n;
  };
  EXPECT_EQ(classes("OTHERTHING"), 1u);
  EXPECT_EQ(classes("SCALE"), 1u) << "a class the writer makes is not written twice";

  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  const doc::StoredObject* app = kept_named(*back, "OTHER_APP");
  ASSERT_TRUE(app);
  EXPECT_NE(app->handle.value, 0xA0u) << "kept objects get new handles";
  EXPECT_EQ(texts(*app, 3), (std::vector<std::string>{"one", "two"})) << "an entry naming nothing is dropped";
  std::vector<std::string> xs;
  for (const doc::StoredObject& x : back->objects->xrecords)
    if (x.owner == app->handle) xs.push_back(texts(x, 1).at(0));
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<std::string>{"first", "second"}));
  for (const doc::StoredObject& x : back->objects->xrecords)
    if (texts(x, 1) == std::vector<std::string>{"second"})
      EXPECT_EQ(texts(x, 340), std::vector<std::string>{texts(*app, 350).at(0)}) << "references follow the new handles";
}

TEST(KeptObjects, ExtensionDictionaryOfAnUnknownEntityGoesWithIt) {
  auto widget = [](const std::string& handle, const std::string& xdict) {
    return dxf({{0, "WIDGET"}, {5, handle}, {102, "{ACAD_XDICTIONARY"}, {360, xdict}, {102, "}"}, {330, "1F"},
                {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbWidget"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}});
  };
  auto xdict = [](const std::string& handle, const std::string& owner, const std::string& text) {
    std::string rec = handle + "1";
    return dxf({{0, "DICTIONARY"}, {5, handle}, {330, owner}, {100, "AcDbDictionary"}, {3, "data"}, {360, rec},
                {0, "XRECORD"}, {5, rec}, {330, handle}, {100, "AcDbXrecord"}, {1, text}});
  };
  std::string file = dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
                          {0, "SECTION"}, {2, "ENTITIES"}}) +
                     widget("1A", "B0") + widget("2A", "C0") + dxf({{0, "LINE"}, {5, "3A"}, {102, "{ACAD_XDICTIONARY"},
                     {360, "D0"}, {102, "}"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"},
                     {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"}}) +
                     dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"},
                          {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}}) +
                     xdict("B0", "1A", "kept with the widget") + xdict("C0", "2A", "widget erased") +
                     xdict("D0", "3A", "of a line") + dxf({{0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  doc::Drawing d = *read;
  ASSERT_TRUE(d.model.remove(doc::Handle{0x2A}));
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_NE(bytes->find("kept with the widget"), std::string::npos);
  EXPECT_EQ(bytes->find("widget erased"), std::string::npos) << "gone with its entity";
  EXPECT_EQ(bytes->find("of a line"), std::string::npos) << "the model writes its own entities' dictionaries";

  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  const doc::StoredObject* dict = nullptr;
  for (const doc::StoredObject& o : back->objects->dictionaries)
    if (o.owner.value == 0x1A) dict = &o;
  ASSERT_TRUE(dict) << "the dictionary is owned by the widget again";
  EXPECT_NE(dict->handle.value, 0xB0u);
  const doc::SharedEntity* w = doc::entity_by_handle(*back, doc::Handle{0x1A});
  ASSERT_TRUE(w && *w);
  const auto* u = (*w)->kind.get_if<doc::Unknown>();
  ASSERT_TRUE(u);
  std::vector<std::string> refs;
  for (const auto& t : u->tags)
    if (t.code == 360) refs.push_back(t.value);
  EXPECT_EQ(refs, std::vector<std::string>{doc::handle_hex(dict->handle)}) << "the widget points at the new handle";
  bool record = false;
  for (const doc::StoredObject& x : back->objects->xrecords)
    record = record || (x.owner == dict->handle && texts(x, 1) == std::vector<std::string>{"kept with the widget"});
  EXPECT_TRUE(record);
}

TEST(KeptObjects, ProxyObjectsPointAtTheirClassInTheOutputOrder) {
  auto proxy = [](const std::string& handle, const std::string& cls, const std::string& text) {
    return dxf({{0, "ACAD_PROXY_OBJECT"}, {5, handle}, {330, "A0"}, {100, "AcDbProxyObject"}, {90, "499"},
                {91, cls}, {95, "0"}, {93, "0"}, {1, text}});
  };
  std::string file = dxf({
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "CLASSES"},
      {0, "CLASS"}, {1, "ALPHA"}, {2, "AcDbAlpha"}, {3, "Other App"}, {90, "1"}, {91, "0"}, {280, "1"}, {281, "0"},
      {0, "CLASS"}, {1, "BETA"}, {2, "AcDbBeta"}, {3, "Other App"}, {90, "1"}, {91, "1"}, {280, "1"}, {281, "0"},
      {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"},
      {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "OTHER_APP"}, {350, "A0"},
      {0, "DICTIONARY"}, {5, "A0"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "p"}, {350, "A1"}, {3, "q"}, {350, "A2"}}) +
                     proxy("A1", "501", "of beta") + proxy("A2", "507", "of no class") + dxf({{0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  auto bytes = write_dxf(*read, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(bytes->find("of no class"), std::string::npos) << "a proxy naming no class is dropped";

  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  ASSERT_EQ(back->objects->proxies.size(), 1u);
  const doc::StoredObject& p = back->objects->proxies.front();
  EXPECT_EQ(texts(p, 1), std::vector<std::string>{"of beta"});
  ASSERT_EQ(texts(p, 91).size(), 1u);
  const int number = std::stoi(texts(p, 91).front());
  ASSERT_GE(number, 500);
  ASSERT_LT(std::size_t(number - 500), back->objects->classes.size());
  EXPECT_EQ(texts(back->objects->classes[std::size_t(number - 500)], 1), std::vector<std::string>{"BETA"})
      << "the class number follows the classes as written";
  EXPECT_NE(number, 501) << "the program's own classes come first";
}

}  // namespace
}  // namespace quodra::io
