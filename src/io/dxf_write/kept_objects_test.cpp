// Objects of a read file that the model does not represent, saved again: what hangs
// from a root entry the writer does not make itself, from a block or from an entity
// kept raw comes back with new handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/dynamic/dynamic_block_fixture.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/dynamic/dynamic_model.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/kept_pairs.h"
#include "dxf/pair_writer.h"

namespace quodra::io {
namespace {

// Resolves a root dictionary entry to the object it names, in two steps: the name gives a handle,
// then the handle is searched for. Null means either that the root has no such entry or that its
// handle belongs to nothing in the three lists, so callers assert on the result. The pointer goes
// into the drawing's own lists and lasts only while those stay unchanged.
const doc::StoredObject* kept_named(const doc::Drawing& d, const std::string& name) {
  auto it = d.objects->named_dictionary.find(name);
  if (it == d.objects->named_dictionary.end()) return nullptr;
  // The dictionary stores only a handle, not what sort of object it leads to, so each list has to
  // be tried. Proxy objects sit in a list of their own and are not found this way.
  for (const auto* list : {&d.objects->dictionaries, &d.objects->xrecords, &d.objects->objects})
    for (const doc::StoredObject& o : *list)
      if (o.handle == it->second) return &o;
  return nullptr;
}

// The drawing as a DXF save of it reads back; false (with a failure) when either fails.
[[nodiscard]] bool save_and_read_back(doc::Drawing& d) {
  // The same version and flag are used in every write_dxf call of these tests, so a drawing passed
  // through here can be compared with one saved directly.
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  if (!bytes) {
    ADD_FAILURE() << bytes.error();
    return false;
  }
  auto back = read_dxf_document(*bytes);
  if (!back) {
    ADD_FAILURE() << back.error().message;
    return false;
  }
  // The caller's drawing is replaced only once both the save and the read have succeeded. Pointers
  // taken into the old drawing are dangling from here on, so tests look their objects up again
  // after each round.
  d = std::move(*back);
  return true;
}

// Gathers the stored text of every tag with this code, in file order and with repeats. It takes no
// notice of 102 groups, so a 330 inside a reactor group and the owner's 330 both appear. A code
// the object does not have gives an empty list.
std::vector<std::string> texts(const doc::StoredObject& o, int code) {
  std::vector<std::string> out;
  for (const auto& t : o.tags)
    if (t.code == code) out.push_back(t.value);
  return out;
}

// The root dictionary has five entries, each a case of its own. A0 is a foreign tree to keep, with
// one entry (FFFF) that leads nowhere. B0 stands under a name the writer fills itself, C0 does not
// exist, E0 has the program's prefix, and F0 holds an object whose class is listed twice. D1 and
// D2 hang from no entry at all.
TEST(KeptObjects, WrittenAgainUnderTheirRootEntries) {
  // Each payload string is found in one record only, so searching the saved bytes for it tells
  // whether that record was written, whatever handle it got.
  std::string file = dxf({
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}, {1, "OTHERTHING"}, {2, "AcDbOther"}, {3, "Other App"},
      {90, "0"}, {91, "1"}, {280, "0"}, {281, "0"}, {0, "CLASS"}, {1, "SCALE"}, {2, "AcDbScale"}, {3, "x"},
      {90, "0"}, {91, "0"}, {280, "0"}, {281, "0"}, {0, "CLASS"}, {1, " xrecord "}, {2, "AcDbXrecord"},
      {3, "x"}, {90, "0"}, {91, "0"}, {280, "0"}, {281, "0"},
      {0, "CLASS"}, {1, "TWICE"}, {2, "AcDbTwice"}, {3, "x"}, {90, "0"}, {280, "0"}, {281, "0"},
      {0, "CLASS"}, {1, "TWICE"}, {2, "AcDbTwice"}, {3, "x"}, {90, "0"}, {280, "0"}, {281, "0"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "OBJECTS"},
      {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "OTHER_APP"}, {350, "A0"},
      {3, "acad_group"}, {350, "B0"}, {3, "LOOP"}, {350, "C0"}, {3, "VantelNotes"}, {350, "E0"},
      {3, "ANOTHER_APP"}, {350, "F0"},
      {0, "DICTIONARY"}, {5, "A0"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {330, "C"},
      {100, "AcDbDictionary"}, {3, "one"}, {350, "A1"}, {3, "two"}, {350, "A2"}, {3, "gone"}, {350, "FFFF"},
      {0, "XRECORD"}, {5, "A1"}, {330, "A0"}, {100, "AcDbXrecord"}, {1, "first"},
      {0, "XRECORD"}, {5, "A2"}, {330, "A0"}, {100, "AcDbXrecord"}, {1, "second"}, {340, "A1"},
      {340, "ABCDE"}, {102, "{{TWO"}, {330, "a1"}, {360, "A2"}, {102, "}"},
      {102, "{DATA"}, {1, "grouped text"}, {340, "A1"}, {340, "FFFF"}, {102, "}"},
      {0, "DICTIONARY"}, {5, "F0"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "t"}, {350, "F1"},
      {0, "TWICE"}, {5, "F1"}, {330, "F0"}, {100, "AcDbTwice"}, {1, "of a class kept twice"},
      {0, "DICTIONARY"}, {5, "B0"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "x"}, {350, "B1"},
      {0, "XRECORD"}, {5, "B1"}, {330, "B0"}, {100, "AcDbXrecord"}, {1, "stale group data"},
      {0, "XRECORD"}, {5, "E0"}, {330, "C"}, {100, "AcDbXrecord"}, {1, "the program's own, made again"},
      {0, "XRECORD"}, {5, "D1"}, {330, "D2"}, {100, "AcDbXrecord"}, {1, "in a loop"},
      {0, "XRECORD"}, {5, "D2"}, {330, "D1"}, {100, "AcDbXrecord"}, {1, "in a loop"},
      {0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  auto bytes = write_dxf(*read, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  // The file spells the entry acad_group in lower case, so this also shows that the name is
  // matched without regard to case. B1 has to go along with B0, the dictionary it hangs from.
  EXPECT_EQ(bytes->find("stale group data"), std::string::npos) << "the writer makes ACAD_GROUP itself";
  // D1 names D2 as its owner and D2 names D1, so following owners upward never reaches the root.
  // The save has to finish in spite of the circle and write neither record.
  EXPECT_EQ(bytes->find("in a loop"), std::string::npos);
  // The entry is spelled VantelNotes, which shows that the prefix counts in mixed case too.
  EXPECT_EQ(bytes->find("the program's own"), std::string::npos) << "every entry beginning with VANTEL is the program's";
  // CLASS records by name.
  auto pairs = document_to_dxf_pairs(*read, 5);
  // Counts the CLASS records whose first pair, directly after the 0, is a code 1 with exactly this
  // name. Spaces and case count here, which is why the extension record class is asked for below
  // as it was spelled in the file. The loop ends one pair early because it looks at pair i + 1.
  auto classes = [&](std::string_view name) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
      if (pairs[i].code == 0 && dxf::pair_value_to_string(pairs[i]) == "CLASS" && pairs[i + 1].code == 1 &&
          dxf::pair_value_to_string(pairs[i + 1]) == name)
        ++n;
    return n;
  };
  // No object in the file is an OTHERTHING, while F1 under ANOTHER_APP is a TWICE. That one object
  // is enough to bring back both of the records describing its class.
  EXPECT_EQ(classes("OTHERTHING"), 0u) << "a class nothing kept uses is not kept";
  EXPECT_EQ(classes("TWICE"), 2u) << "a class kept twice is written twice";
  // As it was read, with the count of its records after its flags.
  std::vector<int> twice;
  // Finds the first TWICE class and lists its codes up to the next 0. The file gave 90, 280, 281
  // with no 91, and the expected list has a 91 between 90 and 280, so the place of the added count
  // is checked as well as its presence.
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 0 && dxf::pair_value_to_string(pairs[i + 1]) == "TWICE") {
      for (std::size_t j = i + 1; j < pairs.size() && pairs[j].code != 0; ++j) twice.push_back(pairs[j].code);
      break;
    }
  EXPECT_EQ(twice, (std::vector<int>{1, 2, 3, 90, 91, 280, 281}));
  EXPECT_EQ(classes(" xrecord "), 1u) << "the kept extension records use it";
  EXPECT_EQ(classes("SCALE"), 1u) << "a class the writer makes is not written twice";

  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  const doc::StoredObject* app = kept_named(*back, "OTHER_APP");
  ASSERT_TRUE(app);
  EXPECT_NE(app->handle.value, 0xA0u) << "kept objects get new handles";
  // Lookup by name goes through named_dictionary, while this list keeps the order of the entries.
  // An absent name makes entry_at return entries.size(), so the assertion on ANOTHER_APP has to
  // come first: with it in range, the comparison after it also proves that OTHER_APP is there.
  // Sorted by name, ANOTHER_APP would come first and the test would fail.
  const std::vector<std::string>& entries = back->objects->named_dictionary_order;
  auto entry_at = [&](const std::string& n) { return std::find(entries.begin(), entries.end(), n) - entries.begin(); };
  ASSERT_LT(std::size_t(entry_at("ANOTHER_APP")), entries.size());
  EXPECT_LT(entry_at("OTHER_APP"), entry_at("ANOTHER_APP")) << "kept root entries in the order read, not by name";
  // Of the three entries read, "gone" led to FFFF, a handle no object in the file has. Writing it
  // again would leave a name pointing at nothing.
  EXPECT_EQ(texts(*app, 3), (std::vector<std::string>{"one", "two"})) << "an entry naming nothing is dropped";
  std::vector<std::string> xs;
  // Takes the records by their owner, which must be the dictionary's new handle, and keeps the
  // first code 1 text of each. They are sorted afterwards because their place in the list is not
  // what this check is about.
  for (const doc::StoredObject& x : back->objects->xrecords)
    if (x.owner == app->handle) xs.push_back(texts(x, 1).at(0));
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<std::string>{"first", "second"}));
  // In the order of the file read: the dictionary, then its records, on handles in a row.
  const std::uint64_t at = app->handle.value;
  // The handles are compared as text because tags store them that way. If the dictionary came back
  // as handle h, entry "one" has to name h + 1 and entry "two" h + 2.
  EXPECT_EQ(texts(*app, 350),
            (std::vector<std::string>{doc::handle_hex(doc::Handle{at + 1}), doc::handle_hex(doc::Handle{at + 2})}));
  for (const doc::StoredObject& x : back->objects->xrecords)
    if (texts(x, 1) == std::vector<std::string>{"second"}) {
      const std::string first = texts(*app, 350).at(0), second = texts(*app, 350).at(1);
      // References follow the new handles; one to nothing becomes 0. A group of
      // references takes its last code and one brace; a group with other data stays.
      EXPECT_EQ(texts(x, 340), (std::vector<std::string>{first, "0", first, "0"}));
      EXPECT_EQ(texts(x, 102), (std::vector<std::string>{"{TWO", "}", "{DATA", "}"}));
      EXPECT_EQ(texts(x, 360), (std::vector<std::string>{first, second}));
      EXPECT_EQ(texts(x, 1), (std::vector<std::string>{"second", "grouped text"}));
    }
}

// A kept value that is no number of its code's kind stays the text it was; numbers are
// typed by their code. One that is no number at all, which other readers refuse, is
// left out of kept objects.
TEST(KeptObjects, KeptValuesAreTypedOnlyWhenTheyAreNumbers) {
  // Each row gives a code, the text as stored, the text after conversion, and whether the value
  // counts as unreadable. The code decides the kind: 40 takes reals and 70 integers, so "1.5"
  // under 70 stays text yet is still a number, while "nan" is accepted under 40 and refused under
  // 70 and "1e999" under 40 but not under 71. Under 290 any number becomes a flag, so "5" turns
  // into "1". Text under code 1 keeps its blanks, whereas " 2.5" and " 0A1B " lose theirs.
  const struct {
    int code;
    const char* stored;
    const char* written;
    bool unreadable;
  } cases[] = {{40, "1e999", "1e999", false}, {40, "nan", "nan", false}, {40, " 2.5", "2.5", false},
               {70, "1.5", "1.5", false},     {70, "+7", "7", false},    {70, "-", "-", true},
               {90, "99999999999999999999", "99999999999999999999", false},
               {290, "5", "1", false},        {290, "x", "x", true},     {310, " 0A1B ", "0A1B", false},
               {1, " a ", " a ", false},      {144, "x", "x", true},     {1040, "", "", true},
               {10, "1e5x", "1e5x", true},    {70, "nan", "nan", true},  {71, "1e999", "1e999", true}};
  // Conversion and refusal are two separate functions, and each row checks both. A row such as 70
  // "1.5" tells them apart: the text is left unconverted, but the value is not reported as
  // unreadable.
  for (const auto& c : cases) {
    EXPECT_EQ(dxf::pair_value_to_string(raw_pair_to_dxf_pair({c.code, c.stored})), c.written) << c.code << " " << c.stored;
    EXPECT_EQ(kept_value_unreadable({c.code, c.stored}), c.unreadable) << c.code << " " << c.stored;
  }

  // A kept record of a file goes back with its number groups as numbers: a real that is
  // not finite as 0.0 (another reader would take 1e999 for an infinity), a real in an
  // integer group truncated, a group of no number as 0; none is left out.
  const std::string file = dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
                                {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
                                {100, "AcDbDictionary"}, {3, "OTHER_APP"}, {350, "A0"}, {0, "XFOO"}, {5, "A0"},
                                {330, "C"}, {100, "AcDbFoo"}, {40, "1e999"}, {71, "-"}, {70, "3.7"}, {144, "2"},
                                {144, "x"}, {102, "{DATA"}, {70, "-"}, {40, "nan"}, {102, "}"}, {144, "3"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  // The record holds values such as "-" and "x" that are no numbers, but they are replaced by
  // zeros instead of being dropped, so the list of groups left out has to be empty.
  EXPECT_TRUE(dxf_kept_groups_left_out(*read).empty());
  auto bytes = write_dxf(*read, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes) << bytes.error();
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  const doc::StoredObject* x = kept_named(*back, "OTHER_APP");
  ASSERT_TRUE(x);
  // One of these comes from "1e999" in the record's own data and the other from "nan" inside the
  // {DATA group, so values within a group are treated like those outside it.
  EXPECT_EQ(texts(*x, 40), (std::vector<std::string>{"0.0", "0.0"}));
  // "3.7" gives 3 and not 4, as the fraction is cut off rather than rounded. The second value is
  // the "-" from the {DATA group.
  EXPECT_EQ(texts(*x, 70), (std::vector<std::string>{"3", "0"}));
  EXPECT_EQ(texts(*x, 71), std::vector<std::string>{"0"});
  // The stored "2" returns as "2.0" because the code holds reals, and "x" becomes 0.0 between its
  // neighbours. Dropping it would move the 3.0 up one place, which matters wherever values of a
  // repeated code are told apart by position.
  EXPECT_EQ(texts(*x, 144), (std::vector<std::string>{"2.0", "0.0", "3.0"}));
  EXPECT_EQ(texts(*x, 102), (std::vector<std::string>{"{DATA", "}"}));
  EXPECT_TRUE(dxf_kept_groups_left_out(*back).empty());
  // Saving the drawing that was read back gives the same result as the first save, byte for byte.
  // The replacements settle after one round, and so do the handles, since a change in either would
  // show up here.
  EXPECT_EQ(write_dxf(*back, {dxf::DrawingVersion::R2018, false}), bytes);
}

// The wipeout frame setting of another program's file: read from its WIPEOUTVARIABLES
// object, and the kept object written again with the setting the drawing has then.
TEST(KeptObjects, WipeoutFrameSettingReadAndWrittenBack) {
  // Builds a whole file around one WIPEOUTVARIABLES object, with the setting passed as text so
  // that a value out of range can be put in as easily as a good one.
  auto file = [](std::string frame) {
    return dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
                {0, "SECTION"}, {2, "OBJECTS"},
                {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_WIPEOUT_VARS"},
                {350, "A0"},
                {0, "WIPEOUTVARIABLES"}, {5, "A0"}, {330, "C"}, {100, "AcDbWipeoutVariables"}, {70, frame},
                {0, "ENDSEC"}, {0, "EOF"}});
  };
  // The result is empty both when the drawing has no such variable and when its value cannot be
  // taken as an integer, so the comparisons below also fail on a missing setting.
  auto frame_of = [](const doc::Drawing& d) {
    const doc::HeaderValue* v = doc::header_var(d.header, "WIPEOUTFRAME");
    return v ? doc::header_value_as_int(*v) : std::nullopt;
  };
  auto hidden = read_dxf_document(file("0"));
  ASSERT_TRUE(hidden) << hidden.error().message;
  EXPECT_EQ(frame_of(*hidden), std::optional<std::int64_t>(0));
  auto odd = read_dxf_document(file("3"));
  ASSERT_TRUE(odd);
  // Compared with a new drawing instead of a fixed number, so the check holds whatever a new
  // drawing's own setting is.
  EXPECT_EQ(frame_of(*odd), frame_of(doc::new_drawing())) << "a value out of range leaves the drawing's own";

  // Only the header variable changes, while the kept object still carries the 0 it was read with.
  // The save has to put the header's 2 into the object's code 70, or the two would disagree in the
  // file.
  doc::set_header_var(hidden->header, "WIPEOUTFRAME", std::int64_t{2});
  auto bytes = write_dxf(*hidden, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(frame_of(*back), std::optional<std::int64_t>(2));
  const doc::StoredObject* vars = kept_named(*back, "ACAD_WIPEOUT_VARS");
  ASSERT_TRUE(vars);
  EXPECT_EQ(texts(*vars, 70), std::vector<std::string>{"2"}) << "other programs read the setting from the object";
}

TEST(KeptObjects, ExtensionDictionaryOfAnUnknownEntityGoesWithIt) {
  // The link runs both ways: the 360 in this group names the dictionary, and the dictionary's 330
  // names the widget. A save that renumbers the dictionary must change the first and keep the
  // second.
  auto widget = [](const std::string& handle, const std::string& xdict) {
    return dxf({{0, "WIDGET"}, {5, handle}, {102, "{ACAD_XDICTIONARY"}, {360, xdict}, {102, "}"}, {330, "1F"},
                {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbWidget"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}});
  };
  // Makes a dictionary and the one record in it. The record's handle is the dictionary's with a
  // "1" added, so B0 owns B01, and handles chosen for other objects must stay clear of that
  // pattern.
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
  // The widget is removed through the model, and nothing here touches the kept objects. Leaving
  // out its dictionary C0 and the record C01 is therefore the task of the save.
  ASSERT_TRUE(d.model.remove(doc::Handle{0x2A}));
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_NE(bytes->find("kept with the widget"), std::string::npos);
  EXPECT_EQ(bytes->find("widget erased"), std::string::npos) << "gone with its entity";
  EXPECT_NE(bytes->find("of a line"), std::string::npos) << "another program's dictionary on a drawn entity stays";

  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  // The dictionary is looked for by its owner, because its own handle changes in the save while
  // the widget keeps 1A.
  const doc::StoredObject* dict = nullptr;
  for (const doc::StoredObject& o : back->objects->dictionaries)
    if (o.owner.value == 0x1A) dict = &o;
  ASSERT_TRUE(dict) << "the dictionary is owned by the widget again";
  EXPECT_NE(dict->handle.value, 0xB0u);
  const doc::SharedEntity* w = doc::entity_by_handle(*back, doc::Handle{0x1A});
  ASSERT_TRUE(w && *w);
  // An entity the model does not represent comes back as Unknown with its raw tags, which is where
  // the reference to the dictionary has to be corrected.
  const auto* u = (*w)->kind.get_if<doc::Unknown>();
  ASSERT_TRUE(u);
  std::vector<std::string> refs;
  // All 360s of the widget are collected, not just the first, so an old reference left beside the
  // new one would be noticed.
  for (const auto& t : u->tags)
    if (t.code == 360) refs.push_back(t.value);
  EXPECT_EQ(refs, std::vector<std::string>{doc::handle_hex(dict->handle)}) << "the widget points at the new handle";
  bool record = false;
  // Owner and text must match in the same record: the text alone would also be found in a record
  // that had lost its dictionary.
  for (const doc::StoredObject& x : back->objects->xrecords)
    record = record || (x.owner == dict->handle && texts(x, 1) == std::vector<std::string>{"kept with the widget"});
  EXPECT_TRUE(record);
}

TEST(KeptObjects, ADamagedGroupOfAKeptRecordIsNotWrittenAgain) {
  // Visual styles and an entity kept raw whose own data holds a 102 that closes no group
  // or opens one never closed: other readers reject such records.
  auto style = [](const std::string& handle, const std::string& name, const std::string& brace) {
    // The 102 under test stands before the 70 and the 291, so the test can tell whether dropping
    // the broken group also swallowed the data behind it.
    return dxf({{0, "VISUALSTYLE"}, {5, handle}, {330, "41"}, {100, "AcDbVisualStyle"}, {2, name}, {102, brace},
                {70, "1"}, {291, "1"}});
  };
  std::string file = dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
                          {0, "SECTION"}, {2, "ENTITIES"}, {0, "WIDGET"}, {5, "1A"}, {330, "1F"},
                          {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbWidget"}, {102, "}"}, {1, "widget data"},
                          {102, "{OWN"}, {1, "grouped"}, {102, "}"}, {0, "ENDSEC"},
                          {0, "SECTION"}, {2, "OBJECTS"},
                          {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "ACAD_VISUALSTYLE"},
                          {350, "41"},
                          {0, "DICTIONARY"}, {5, "41"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "Stray"},
                          {350, "40"}, {3, "Open"}, {350, "42"}}) +
                     style("40", "Stray", "}") + style("42", "Open", "{JUNK") + dxf({{0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  // The check is made on the pairs to be written, not on a file read back, so that no repair made
  // by the reader can hide a bad group.
  const std::vector<dxf::DxfPair> pairs = document_to_dxf_pairs(*read, 5);
  std::map<std::string, std::string> records;  // the record's name or type: its 102s, and its 291 or 1 values
  std::string type, name, shape, values;
  int open = 0;
  // Files the finished record as a short summary. A whole group adds "()" to its shape, a close
  // with nothing open " stray)", and a group still open at the end " left open". Visual styles go
  // under their names since they share one type; other records go under their type, where a later
  // one replaces an earlier one. At the first 0 there is no type yet and nothing is stored.
  auto end_record = [&] {
    if (!type.empty()) records[name.empty() ? type : name] = shape + (open > 0 ? " left open" : "") + " | " + values;
    name.clear(), shape.clear(), values.clear(), open = 0;
  };
  for (const dxf::DxfPair& p : pairs) {
    const std::string v = dxf::pair_value_to_string(p);
    if (p.code == 0) {
      // The record before has to be filed while type still holds its type, so this comes ahead of
      // the assignment.
      end_record();
      type = v;
    } else if (p.code == 2 && type == "VISUALSTYLE") {
      name = v;
    } else if (p.code == 102) {
      if (v == "}") shape += open-- > 0 ? ")" : " stray)";
      else shape += "(", ++open;
    } else if ((p.code == 291 && type == "VISUALSTYLE") || (p.code == 1 && type == "WIDGET")) {
      values += v + ";";
    }
  }
  // Records are filed when the next 0 arrives, and the last one has none after it.
  end_record();
  // The part before the bar is blank because no 102 is left in the record. Had the style not been
  // written at all, the map would give an empty string, which does not match either.
  EXPECT_EQ(records["Stray"], " | 1;");
  EXPECT_EQ(records["Open"], " | 1;") << "the data after the broken group is kept";
  // The widget's first "}" closed nothing and is gone, while {OWN with its close remains. Both
  // texts survive, the one outside the group and the one inside it.
  EXPECT_EQ(records["WIDGET"], "() | widget data;grouped;") << "a whole group of the entity's own data stays";
}

// A group ended by a 102 that is not "}" gets a close of its own, and that 102 then goes
// out as it stands; the references inside an entity's own data group point where the
// output has what they named, or at nothing.
TEST(KeptObjects, AGroupEndedByAnother102IsClosedAndItsReferencesFollowTheOutput) {
  std::string file = dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
                          {0, "SECTION"}, {2, "ENTITIES"},
                          {0, "LINE"}, {5, "2F"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"},
                          {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"},
                          {0, "WIDGET"}, {5, "1A"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbWidget"},
                          {102, "{OWN"}, {330, "2F"}, {330, "77"}, {102, "}"}, {0, "ENDSEC"},
                          {0, "SECTION"}, {2, "OBJECTS"},
                          {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {3, "T_XFOO"}, {350, "200"},
                          {0, "XRECORD"}, {5, "200"}, {330, "C"}, {100, "AcDbXrecord"}, {102, "{G3"}, {330, "2F"},
                          {102, "} x"}, {1, "after"}, {0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  const std::vector<dxf::DxfPair> pairs = document_to_dxf_pairs(*read, 5);
  std::map<std::string, std::vector<std::string>> records;  // type: its pairs after its subclass marker
  std::string type, line_handle;
  std::vector<std::string> current;
  // Runs one step past the last pair so that the final record is filed too. At that step the test
  // on i comes first and the break follows, so pairs[i] is never read out of range.
  for (std::size_t i = 0; i <= pairs.size(); ++i) {
    if (i == pairs.size() || pairs[i].code == 0) {
      // The output may hold other extension records, so only the one whose data begins with {G3 is
      // stored. That works because current was emptied at the subclass marker and starts with the
      // record's own data.
      if (type == "WIDGET" || (type == "XRECORD" && !current.empty() && current.front() == "102 {G3")) records[type] = current;
      if (i == pairs.size()) break;
      current.clear();
    }
    const std::string v = dxf::pair_value_to_string(pairs[i]);
    if (pairs[i].code == 0) type = v;
    else if (type == "LINE" && pairs[i].code == 5) line_handle = v;
    else if (pairs[i].code == 100 && (v == "AcDbXrecord" || v == "AcDbWidget")) current.clear();
    else if (pairs[i].code < 1000) current.push_back(std::to_string(pairs[i].code) + " " + v);
  }
  ASSERT_FALSE(line_handle.empty());
  // The plain "102 }" is the one added, and it has to stand before "102 } x", with the reference
  // still inside the group.
  EXPECT_EQ(records["XRECORD"], (std::vector<std::string>{"102 {G3", "330 " + line_handle, "102 }", "102 } x", "1 after"}));
  // The reference to 77 becomes 0 instead of vanishing, so the number of values in the group stays
  // as it was.
  EXPECT_EQ(records["WIDGET"], (std::vector<std::string>{"102 {OWN", "330 " + line_handle, "330 0", "102 }"}));
}

// A proxy gives its class in code 91 as 500 plus the place of the class in the CLASSES section,
// counted from 0. In this file 501 is therefore BETA, and 507 would be the eighth of two classes.
// As the save may put the classes in another order, the number has to be worked out again.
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
  // Proxies are kept in their own list, apart from those kept_named searches, so the object is
  // taken from there.
  ASSERT_EQ(back->objects->proxies.size(), 1u);
  const doc::StoredObject& p = back->objects->proxies.front();
  EXPECT_EQ(texts(p, 1), std::vector<std::string>{"of beta"});
  ASSERT_EQ(texts(p, 91).size(), 1u);
  const int number = std::stoi(texts(p, 91).front());
  // Both bounds are needed before the lookup: a number under 500 would turn into a huge index in
  // the cast to an unsigned type.
  ASSERT_GE(number, 500);
  ASSERT_LT(std::size_t(number - 500), back->objects->class_names.size());
  EXPECT_EQ(back->objects->class_names[std::size_t(number - 500)], "BETA")
      << "the class number follows the classes as written";
  // Without this the test could pass with the number merely copied. ALPHA and BETA were first in
  // the file read, so a changed number shows that it was really worked out again.
  EXPECT_NE(number, 501) << "the program's own classes come first";
}

// A block's extension dictionary hangs from its block record (or, in files that put it
// there, from its BLOCK record): it comes back under the block record written for the
// block, with its owner and the record pointing at each other's new handles.
TEST(KeptObjects, ExtensionDictionaryOfABlockGoesWithIt) {
  // Writes one block record, with the extension dictionary group only when a handle for it is
  // given.
  auto record = [](const std::string& handle, const std::string& name, const std::string& xdict) {
    std::string head = dxf({{0, "BLOCK_RECORD"}, {5, handle}});
    if (!xdict.empty()) head += dxf({{102, "{ACAD_XDICTIONARY"}, {360, xdict}, {102, "}"}});
    return head + dxf({{330, "1"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"}, {2, name}});
  };
  // Builds a block of one circle. The circle and the ENDBLK take the BLOCK's handle with "1" and
  // "2" added, so 30 leads to 301 and 302, and all three are owned by the block record and not by
  // the BLOCK.
  auto block = [](const std::string& handle, const std::string& owner, const std::string& name,
                  const std::string& xdict) {
    std::string head = dxf({{0, "BLOCK"}, {5, handle}});
    if (!xdict.empty()) head += dxf({{102, "{ACAD_XDICTIONARY"}, {360, xdict}, {102, "}"}});
    return head + dxf({{330, owner}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"}, {2, name}, {70, "0"},
                       {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {3, name}, {1, ""}, {0, "CIRCLE"}, {5, handle + "1"},
                       {330, owner}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbCircle"}, {10, "0.0"}, {20, "0.0"},
                       {30, "0.0"}, {40, "1.0"}, {0, "ENDBLK"}, {5, handle + "2"}, {330, owner}, {100, "AcDbEntity"},
                       {8, "0"}, {100, "AcDbBlockEnd"}});
  };
  // The owner appears twice, once as a reactor and once as the owner proper, because both have to
  // follow the record to its new handle. The type of the inner object is a parameter so that the
  // same builder can make a draw order table.
  auto xdict = [](const std::string& handle, const std::string& owner, const std::string& entry, const std::string& type,
                  const std::string& text) {
    std::string rec = handle + "1";
    return dxf({{0, "DICTIONARY"}, {5, handle}, {102, "{ACAD_REACTORS"}, {330, owner}, {102, "}"}, {330, owner},
                {100, "AcDbDictionary"}, {280, "1"}, {3, entry}, {360, rec}, {0, type}, {5, rec}, {330, handle},
                {100, "AcDbXrecord"}, {1, text}});
  };
  // Block Kept has its dictionary on the block record, OnBlock has it on the BLOCK (D0 is owned by
  // 50, not by 22), and the one of Sorted holds nothing but a draw order table.
  std::string file =
      dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"},
           {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "4"}}) +
      record("1F", "*Model_Space", "") + record("20", "Kept", "B0") + record("21", "Sorted", "C0") +
      record("22", "OnBlock", "") + dxf({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}}) +
      block("30", "20", "Kept", "") + block("40", "21", "Sorted", "") + block("50", "22", "OnBlock", "D0") +
      dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
           {100, "AcDbDictionary"}}) +
      xdict("B0", "20", "MYAPP", "XRECORD", "kept with the block") +
      xdict("C0", "21", "ACAD_SORTENTS", "SORTENTSTABLE", "only draw order") +
      xdict("D0", "50", "OTHERAPP", "XRECORD", "on the BLOCK record") + dxf({{0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  auto bytes = write_dxf(*read, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(bytes->find("only draw order"), std::string::npos);

  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  std::map<std::string, std::string> record_handles;  // block name -> its record's handle in the file written
  std::map<std::string, std::string> record_xdicts;   // block name -> the dictionary its record names
  {
    // The saved text is split into codes and values by hand, so the record's handle and its link
    // are seen as written and not as the reader understands them. Codes are padded with blanks in
    // the text, hence the trimming.
    std::istringstream in(*bytes);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::string c, v; std::getline(in, c) && std::getline(in, v);)
      pairs.emplace_back(std::string(base::trim_ascii(c)), std::string(base::trim_ascii(v)));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      // The table holding these records carries BLOCK_RECORD as its name under code 2, so the code
      // has to be compared along with the value.
      if (pairs[i] != std::pair<std::string, std::string>{"0", "BLOCK_RECORD"}) continue;
      std::string handle, dict, name;
      for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != "0"; ++j) {
        if (pairs[j].first == "5") handle = pairs[j].second;
        if (pairs[j].first == "360") dict = pairs[j].second;
        if (pairs[j].first == "2") name = pairs[j].second;
      }
      record_handles[name] = handle;
      if (!dict.empty()) record_xdicts[name] = dict;
    }
  }
  EXPECT_EQ(record_xdicts.size(), 2u) << "only the blocks whose dictionaries hold more than draw order";
  struct Case {
    const char* block;
    const char* text;
  };
  for (const Case& c : {Case{"Kept", "kept with the block"}, Case{"OnBlock", "on the BLOCK record"}}) {
    // This has to come before the lookups with [], which would quietly add a blank entry for a
    // missing block.
    ASSERT_TRUE(record_xdicts.contains(c.block)) << c.block;
    const doc::StoredObject* dict = nullptr;
    for (const doc::StoredObject& o : back->objects->dictionaries)
      if (doc::handle_hex(o.handle) == record_xdicts[c.block]) dict = &o;
    ASSERT_TRUE(dict) << c.block;
    EXPECT_EQ(doc::handle_hex(dict->owner), record_handles[c.block]) << c.block << ": owned by its new record";
    // The first 330 is the reactor inside its group and the second is the owner. Correcting only
    // one of them would leave a handle of the old file in the other.
    EXPECT_EQ(texts(*dict, 330), (std::vector<std::string>{record_handles[c.block], record_handles[c.block]}))
        << c.block << ": its reactor follows the record too";
    bool record = false;
    for (const doc::StoredObject& x : back->objects->xrecords)
      record = record || (x.owner == dict->handle && texts(x, 1) == std::vector<std::string>{c.text});
    EXPECT_TRUE(record) << c.block;
    // The drawing files these dictionaries under the block's name in upper case, so the name from
    // the table is converted before the lookup.
    EXPECT_EQ(back->objects->block_xdictionaries.at(base::ascii_to_upper(c.block)), dict->handle)
        << c.block << ": kept again on the second read";
  }
}

// A block record's extension dictionary with nothing in it (a dynamic block whose data a
// save could not keep) stays with the record, and so does the link of the block's
// anonymous form, whose extended data names that record by handle.
TEST(KeptObjects, AnEmptyDictionaryOfABlockAndTheLinksToItsRecordStay) {
  // The tail is put after the name, at the end of the record, which is where the extended data of
  // the anonymous block belongs.
  auto record = [](const std::string& handle, const std::string& name,
                   std::initializer_list<std::pair<int, std::string>> tail) {
    return dxf({{0, "BLOCK_RECORD"}, {5, handle}, {330, "1"}, {100, "AcDbSymbolTableRecord"},
                {100, "AcDbBlockTableRecord"}, {2, name}}) +
           dxf(tail);
  };
  // Door is record 20 and its dictionary B0 has no entries. The anonymous block *U7 points to it
  // through the 1005 in its extended data, under an application name that the APPID table
  // registers.
  const std::string file =
      dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"},
           {0, "TABLE"}, {2, "APPID"}, {5, "2"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"}, {0, "APPID"},
           {5, "3"}, {330, "2"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbRegAppTableRecord"},
           {2, "AcDbBlockRepBTag"}, {70, "0"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"},
           {100, "AcDbSymbolTable"}, {70, "3"}}) +
      record("1F", "*Model_Space", {}) +
      dxf({{0, "BLOCK_RECORD"}, {5, "20"}, {102, "{ACAD_XDICTIONARY"}, {360, "B0"}, {102, "}"}, {330, "1"},
           {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"}, {2, "Door"}}) +
      record("21", "*U7", {{1001, "AcDbBlockRepBTag"}, {1070, "1"}, {1005, "20"}}) +
      dxf({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}}) + dxf_block_of_a_circle("30", "20", "Door") +
      dxf_block_of_a_circle("40", "21", "*U7") +
      dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
           {100, "AcDbDictionary"}, {0, "DICTIONARY"}, {5, "B0"}, {102, "{ACAD_REACTORS"}, {330, "20"}, {102, "}"},
           {330, "20"}, {100, "AcDbDictionary"}, {280, "1"}, {0, "ENDSEC"}, {0, "EOF"}});
  auto read = read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  doc::Drawing d = std::move(*read);
  // The second save starts from the program's own output, so something that survives the first
  // file but is not stored for writing again is caught in round two.
  for (int generation = 1; generation <= 2; ++generation) {
    SCOPED_TRACE(::testing::Message() << "save " << generation);
    ASSERT_TRUE(save_and_read_back(d));
    EXPECT_TRUE(doc::block_record_xdictionary(d, "Door")) << "the record keeps its dictionary";
    // The name comes back in upper case although the file spells it Door.
    EXPECT_EQ(doc::represented_dynamic_block(d, "*U7"), "DOOR") << "the anonymous block still names its record";
  }
}

// A dynamic block's graph names the block's own entities: the actions' selections, the
// stretch vertices and the visibility lists keep those handles through two saves, and
// a property change on the drawing read back still moves the geometry.
TEST(KeptObjects, ADynamicBlockKeepsItsEntityReferencesThroughSaves) {
  doc::Drawing d = doc::testing::door_drawing();
  // Read before the first save, this is what both later generations are compared with, so a small
  // loss in each round could not pass unnoticed.
  const auto model = doc::read_dynamic_block(d, "DOOR");
  ASSERT_TRUE(model);
  for (int generation = 1; generation <= 2; ++generation) {
    SCOPED_TRACE(::testing::Message() << "save " << generation);
    ASSERT_TRUE(save_and_read_back(d));
    const auto again = doc::read_dynamic_block(d, "DOOR");
    ASSERT_TRUE(again);
    // Equal sizes are asserted first because the loop below uses one index for both lists.
    ASSERT_EQ(again->actions.size(), model->actions.size());
    // Reduces a selection to the handles 50 to 52 hex, the block's own entities, and keeps their
    // order. Other handles in a selection are not compared here.
    auto entities = [](const std::vector<doc::Handle>& hs) {
      std::vector<doc::Handle> out;
      for (doc::Handle h : hs)
        if (h.value >= 0x50 && h.value <= 0x52) out.push_back(h);
      return out;
    };
    for (std::size_t i = 0; i < model->actions.size(); ++i)
      EXPECT_EQ(entities(again->actions[i].selection), entities(model->actions[i].selection)) << i;
    // The positions are fixed, so the order of actions and parameters must survive the save as
    // well. An entry of another kind at that place gives null and stops the test.
    const auto* stretch = std::get_if<doc::StretchAction>(&again->actions[1].kind);
    ASSERT_TRUE(stretch);
    ASSERT_EQ(stretch->vertices.size(), 1u);
    EXPECT_EQ(stretch->vertices[0].handle, doc::Handle{0x51});
    const auto* vis = std::get_if<doc::VisibilityParam>(&again->parameters[1].kind);
    ASSERT_TRUE(vis);
    EXPECT_EQ(vis->controlled, (std::vector<doc::Handle>{doc::Handle{0x50}, doc::Handle{0x51}}));
    ASSERT_EQ(vis->states.size(), 2u);
    // The first state shows everything the parameter controls, the second only 50. Two different
    // lists show that each state keeps its own handles.
    EXPECT_EQ(vis->states[0].visible, vis->controlled);
    EXPECT_EQ(vis->states[1].visible, (std::vector<doc::Handle>{doc::Handle{0x50}}));
  }
  // Done on the drawing that has been through both saves, so it tests whether the restored graph
  // can still be evaluated and not only whether its handles look right.
  ASSERT_TRUE(doc::set_dynamic_block_property(d, doc::Handle{0x60}, "Position1 X", "7"));
  const doc::SharedEntity* ref = doc::entity_by_handle(d, doc::Handle{0x60});
  ASSERT_TRUE(ref && *ref);
  // The block is looked up by the name the insert has after the change, since a property change
  // may give the insert another block than the one it had.
  const doc::SharedBlock shown = doc::block_by_name(d, (*ref)->kind.get_if<doc::Insert>()->block);
  ASSERT_TRUE(shown);
  std::vector<doc::Vec3> starts;
  shown->entities.for_each([&](const doc::Entity& e) {
    if (const auto* l = e.kind.get_if<doc::Line>()) starts.push_back(l->a);
  });
  EXPECT_EQ(starts, (std::vector<doc::Vec3>{{2, 0, 0}, {0, 1, 0}})) << "the move still reaches line 50";
}

}  // namespace
}  // namespace quodra::io

namespace quodra::io {
namespace {

// The text of a DWG save leaves out the kept objects the DWG writer would, and what
// hangs from them or from an entity it would leave out; the others take the handles they
// would take if those had never been there, so that the file read back saves the same.
TEST(KeptObjects, ADwgSaveLeavesOutWhatItsWriterWouldAndWhatHangsFromIt) {
  // Builds the same drawing with or without the records to be refused. Everything else is shared
  // by both versions, so the handles of what stays can be compared directly.
  auto file = [](bool with_refused) {
    std::string text = dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"},
                            {0, "SECTION"}, {2, "ENTITIES"}});
    if (with_refused)
      text += dxf({{0, "WIDGET"}, {5, "1A"}, {102, "{ACAD_XDICTIONARY"}, {360, "D0"}, {102, "}"}, {330, "1F"},
                   {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbWidget"}});
    text += dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
                 {100, "AcDbDictionary"}, {3, "APP"}, {350, "A0"}, {0, "DICTIONARY"}, {5, "A0"}, {330, "C"},
                 {100, "AcDbDictionary"}});
    // The refused records come first in the file, the ones that stay after them.
    if (with_refused)
      text += dxf({{3, "r"}, {350, "B0"}, {3, "s"}, {350, "E0"},
                   {0, "NOCODEC"}, {5, "B0"}, {102, "{ACAD_XDICTIONARY"}, {360, "B1"}, {102, "}"}, {330, "A0"},
                   {100, "AcDbNoCodec"}, {0, "DICTIONARY"}, {5, "B1"}, {330, "B0"}, {100, "AcDbDictionary"}, {3, "x"},
                   {360, "B2"}, {0, "XRECORD"}, {5, "B2"}, {330, "B1"}, {100, "AcDbXrecord"}, {1, "hangs from it"},
                   {0, "DICTIONARY"}, {5, "D0"}, {330, "1A"}, {100, "AcDbDictionary"}, {3, "x"}, {360, "D1"},
                   {0, "XRECORD"}, {5, "D1"}, {330, "D0"}, {100, "AcDbXrecord"}, {1, "of a refused widget"}});
    else
      text += dxf({{3, "s"}, {350, "E0"}});
    // The dictionary E0 and its record close both versions. In the longer one they come after all
    // refused records, so numbering that still counted those would give them higher handles.
    return text + dxf({{0, "DICTIONARY"}, {5, "E0"}, {330, "A0"}, {100, "AcDbDictionary"}, {3, "y"}, {360, "E1"},
                       {0, "XRECORD"}, {5, "E1"}, {330, "E0"}, {100, "AcDbXrecord"}, {1, "stays"}, {0, "ENDSEC"},
                       {0, "EOF"}});
  };
  auto read = read_dxf_document(file(true));
  auto plain = read_dxf_document(file(false));
  ASSERT_TRUE(read && plain);
  // The two predicates answer true for what may stay. The third callback is told of each kept
  // object dropped, with true when the object itself was refused and false when it went because of
  // what it hung from.
  DwgSaveKeeps keeps;
  keeps.object = [](const doc::StoredObject& o) { return o.type != "NOCODEC"; };
  keeps.entity = [](const doc::Entity& e) {
    const auto* u = e.kind.get_if<doc::Unknown>();
    // Entities the model represents are accepted at once; only a raw entity can be a WIDGET.
    return !u || u->dxf_type != "WIDGET";
  };
  std::vector<std::pair<std::string, bool>> left_out;
  keeps.left_out = [&](const doc::StoredObject& o, bool refused) { left_out.emplace_back(o.type, refused); };
  // The callbacks are passed by address and one of them fills left_out by reference, so both have
  // to live until this call is done.
  const auto text = dxf::dxf_pairs_to_text(document_to_dxf_pairs(*read, 0, 5, &keeps), false);
  EXPECT_EQ(text.find("hangs from it"), std::string::npos);
  EXPECT_EQ(text.find("of a refused widget"), std::string::npos);
  EXPECT_EQ(text.find("NOCODEC"), std::string::npos);
  EXPECT_NE(text.find("stays"), std::string::npos);
  // Sorted because the order of the reports is not under test, only which objects are reported and
  // how often.
  std::sort(left_out.begin(), left_out.end());
  // NOCODEC is the one object refused for itself. Its dictionary B1 and record B2 follow it, and
  // D0 and D1 follow the widget, which makes two of each type marked false. The widget is an
  // entity and so is not in the list.
  EXPECT_EQ(left_out, (std::vector<std::pair<std::string, bool>>{
                          {"DICTIONARY", false}, {"DICTIONARY", false}, {"NOCODEC", true}, {"XRECORD", false},
                          {"XRECORD", false}}));
  // What stays has the handles it has in the drawing without the others.
  auto kept_handles = [](std::string_view t) {
    // Finds the handle of the record that holds "stays" by going back from the text to the nearest
    // XRECORD and then forward to its code 5 line. The 5 added to the position is the length of
    // the searched text, line breaks included. The loop runs at most once, as its step sets the
    // position to npos.
    std::vector<std::string> out;
    for (std::size_t at = t.find("\nstays"); at != std::string_view::npos; at = std::string_view::npos) {
      const std::size_t rec = t.rfind("XRECORD", at);
      const std::size_t five = t.find("\n  5\n", rec);
      out.emplace_back(t.substr(five + 5, t.find('\n', five + 5) - five - 5));
    }
    return out;
  };
  const auto plain_text = dxf::dxf_pairs_to_text(document_to_dxf_pairs(*plain, 0, 5), false);
  // Two empty lists would be equal too, but the earlier check that the text contains "stays" rules
  // that out.
  EXPECT_EQ(kept_handles(text), kept_handles(plain_text));
}

}  // namespace
}  // namespace quodra::io
