// Draw orders saved as sort tables: a space whose order differs from its handles gets a
// SORTENTSTABLE under its block record, also when the record keeps a dictionary of its
// own from the file it was read from.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/placement.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The text is taken two lines at a time, the group code and then its value, so a last line without
// a partner is dropped. Both are trimmed because codes may be padded with blanks, and the tests
// compare them as bare text such as "0" or "330".
Pairs pairs_of(const std::string& text) {
  Pairs out;
  std::istringstream in(text);
  for (std::string c, v; std::getline(in, c) && std::getline(in, v);)
    out.emplace_back(std::string(base::trim_ascii(c)), std::string(base::trim_ascii(v)));
  return out;
}

// Every record of one type: its pairs after the 0 pair.
std::vector<Pairs> records(const Pairs& pairs, std::string_view type) {
  // A record runs up to the next 0 pair, whatever its type, so ENDSEC or ENDTAB closes the last
  // record of its section or table. The outer loop passes over the copied pairs again, which adds
  // nothing as none of them has code 0.
  std::vector<Pairs> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first != "0" || pairs[i].second != type) continue;
    Pairs r;
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != "0"; ++j) r.push_back(pairs[j]);
    out.push_back(std::move(r));
  }
  return out;
}

// Gives the first pair with the code, or an empty string when there is none. Where a code repeats,
// as 330 does in a sort table or 3 in a dictionary, later pairs need a loop of their own.
std::string value(const Pairs& r, std::string_view code) {
  for (const auto& [c, v] : r)
    if (c == code) return v;
  return "";
}

// The (331, 5) pairs of a sort table.
std::map<std::string, std::string> sort_entries(const Pairs& table) {
  // A 5 counts only directly after a 331, which keeps the table's own handle out of the map.
  // Writing the bound as i + 1 keeps an empty table from wrapping the unsigned size below zero.
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i + 1 < table.size(); ++i)
    if (table[i].first == "331" && table[i + 1].first == "5") out[table[i].second] = table[i + 1].second;
  return out;
}

// ASSERT_TRUE can't be used in a function that returns a value, so a failed save is recorded here
// and the caller goes on with an empty text, in which it finds no records.
std::string written(const doc::Drawing& d) {
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  EXPECT_TRUE(bytes) << bytes.error();
  return bytes ? *bytes : "";
}

// Sort values first, ties in input order; entities whose value is zero (a handle 0
// without an entry among them) go last, in input order.
TEST(DrawOrderRecords, KeysOrderBySortValueThenInputWithZeroLast) {
  std::vector<doc::SharedEntity> es;
  for (std::uint64_t h : {0x10, 0, 0x11, 0x12, 0x13}) {
    auto e = std::make_shared<doc::Entity>();
    e->handle = doc::Handle{h};
    es.push_back(e);
  }
  // By input index the sort values are 5, 0, 5, 0 and 1: handle 0 has no entry, and 0x12 is mapped
  // to zero outright.
  const std::unordered_map<std::uint64_t, std::uint64_t> map = {{0x10, 5}, {0x11, 5}, {0x12, 0}, {0x13, 1}};
  auto keys = draw_order_key(es, map, 7);
  std::vector<std::size_t> order = {0, 1, 2, 3, 4};
  // std::sort promises no order among equal elements, so the tie between 0x10 and 0x11 must be
  // settled within the keys themselves.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  EXPECT_EQ(order, (std::vector<std::size_t>{4, 0, 2, 1, 3}));
  // The position is the input index plus the third argument: 2 + 7 = 9.
  EXPECT_EQ(keys[2].position, 9u);
}

TEST(DrawOrderRecords, ReorderedModelSpaceGetsASortTableUnderItsRecord) {
  doc::Drawing d = sample_new_drawing();
  std::vector<doc::Handle> h;
  for (int i = 0; i < 4; ++i)
    h.push_back(*doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{double(i), 0, 0}, {double(i), 1, 0}}));
  EXPECT_EQ(records(pairs_of(written(d)), "SORTENTSTABLE").size(), 0u) << "handle order needs no table";
  // The whole text is searched here, so a CLASS record naming the type would fail the test too.
  EXPECT_EQ(written(d).find("SORTENTSTABLE"), std::string::npos) << "nor its class";

  // Drawn as 3, 0, 1, 2: the last line sent to the back.
  doc::EntityStore reordered;
  // The new store is filled aside and moved in afterwards, since the lookups still read the
  // entities from d. The order of insertion becomes the draw order, while each line keeps its
  // handle.
  for (int i : {3, 0, 1, 2}) reordered.upsert(**doc::entity_by_handle(d, h[std::size_t(i)]));
  d.model = std::move(reordered);
  const std::string text = written(d);
  const Pairs pairs = pairs_of(text);

  std::string model_record, model_xdict;
  for (const Pairs& r : records(pairs, "BLOCK_RECORD"))
    if (value(r, "2") == "*Model_Space") {
      model_record = value(r, "5");
      model_xdict = value(r, "360");
    }
  // The test stops here on an empty handle: value() also returns an empty string for a missing
  // pair, so later comparisons could match without proving anything.
  ASSERT_FALSE(model_xdict.empty()) << "the model space record names its extension dictionary";
  const std::vector<Pairs> tables = records(pairs, "SORTENTSTABLE");
  ASSERT_EQ(tables.size(), 1u);
  const Pairs& t = tables.front();
  EXPECT_EQ(value(t, "330"), model_xdict) << "owned by the record's dictionary";
  // The table holds two 330 pairs, and value() sees just the first, the owner. The block record is
  // the one straight after the subclass marker, hence the search for the two pairs side by side.
  bool names_record = false;
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    names_record = names_record || (t[i] == Pairs::value_type{"100", "AcDbSortentsTable"} && t[i + 1].first == "330" &&
                                    t[i + 1].second == model_record);
  EXPECT_TRUE(names_record) << "the table names the block record it orders";
  // Each entity takes the handle of the place it is drawn at.
  auto hx = [&](int i) { return doc::handle_hex(h[std::size_t(i)]); };
  EXPECT_EQ(sort_entries(t), (std::map<std::string, std::string>{{hx(3), hx(0)}, {hx(0), hx(1)}, {hx(1), hx(2)}, {hx(2), hx(3)}}));
  bool entry = false;
  // value() reads the first entry of the dictionary, so this holds only while ACAD_SORTENTS leads
  // it. The next test, whose dictionary has another entry in front, gathers all the names instead.
  for (const Pairs& r : records(pairs, "DICTIONARY"))
    if (value(r, "5") == model_xdict) entry = value(r, "3") == "ACAD_SORTENTS" && value(r, "360") == value(t, "5");
  EXPECT_TRUE(entry);
  bool declared = false;
  for (const Pairs& c : records(pairs, "CLASS")) declared = declared || value(c, "1") == "SORTENTSTABLE";
  EXPECT_FALSE(declared) << "other readers know the table without a class record";

  // Read back, the order stands, and saving again writes one table, not two.
  auto back = read_dxf_document(text);
  ASSERT_TRUE(back) << back.error().message;
  std::vector<doc::Handle> order;
  back->model.for_each([&](const doc::Entity& e) { order.push_back(e.handle); });
  EXPECT_EQ(order, (std::vector<doc::Handle>{h[3], h[0], h[1], h[2]}));
  EXPECT_EQ(records(pairs_of(written(*back)), "SORTENTSTABLE").size(), 1u);
}

TEST(DrawOrderRecords, KeptDictionaryOfTheRecordTakesTheEntry) {
  // Builds DXF text with each code and value on a line of its own, the form that pairs_of takes
  // apart.
  auto dxf = [](std::initializer_list<std::pair<int, std::string>> pairs) {
    std::string s;
    for (const auto& [c, v] : pairs) s += std::to_string(c) + "\n" + v + "\n";
    return s;
  };
  auto circle = [&](const std::string& handle, const std::string& x) {
    return dxf({{0, "CIRCLE"}, {5, handle}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbCircle"},
                {10, x}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}});
  };
  // The model space record keeps another program's entry beside its draw order (B, then A).
  const std::string file =
      dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"}, {0, "SECTION"},
           {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"}, {100, "AcDbSymbolTable"},
           {70, "1"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {102, "{ACAD_XDICTIONARY"}, {360, "B0"}, {102, "}"},
           {330, "1"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"}, {2, "*Model_Space"},
           {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) +
      circle("A", "1.0") + circle("B", "2.0") +
      dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
           {100, "AcDbDictionary"}, {0, "DICTIONARY"}, {5, "B0"}, {330, "1F"}, {100, "AcDbDictionary"},
           {280, "1"}, {3, "MYAPP"}, {360, "B1"}, {3, "ACAD_SORTENTS"}, {360, "B2"}, {0, "XRECORD"}, {5, "B1"},
           {330, "B0"}, {100, "AcDbXrecord"}, {1, "kept beside the order"}, {0, "SORTENTSTABLE"}, {5, "B2"},
           {330, "B0"}, {100, "AcDbSortentsTable"}, {330, "1F"}, {331, "A"}, {5, "B"}, {331, "B"}, {5, "A"},
           {0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  std::vector<std::string> order;
  read->model.for_each([&](const doc::Entity& e) { order.push_back(doc::handle_hex(e.handle)); });
  // ENTITIES lists A before B, so only the table can turn them round: it sorts A as 0xB (11) and B
  // as 0xA (10), which puts B first. Without that order read, the checks on the saved file would
  // mean nothing.
  ASSERT_EQ(order, (std::vector<std::string>{"B", "A"}));

  const Pairs pairs = pairs_of(written(*read));
  std::string xdict;
  for (const Pairs& r : records(pairs, "BLOCK_RECORD"))
    if (value(r, "2") == "*Model_Space") xdict = value(r, "360");
  ASSERT_FALSE(xdict.empty());
  const std::vector<Pairs> tables = records(pairs, "SORTENTSTABLE");
  ASSERT_EQ(tables.size(), 1u) << "the table read is rebuilt, not kept beside the new one";
  // The rebuilt table swaps the two handles just as the one in the file did: B, drawn first, takes
  // the lower handle A.
  EXPECT_EQ(sort_entries(tables.front()), (std::map<std::string, std::string>{{"A", "B"}, {"B", "A"}}));
  std::vector<std::string> entries;
  // Every 3 pair is collected in file order, so a lost MYAPP entry or a second ACAD_SORTENTS would
  // show up in the comparison.
  for (const Pairs& r : records(pairs, "DICTIONARY"))
    if (value(r, "5") == xdict)
      for (const auto& [c, v] : r)
        if (c == "3") entries.push_back(v);
  EXPECT_EQ(entries, (std::vector<std::string>{"MYAPP", "ACAD_SORTENTS"})) << "one dictionary holds both";
}

}  // namespace
}  // namespace quodra::io
