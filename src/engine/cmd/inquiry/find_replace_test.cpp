// FIND: which fields are searched, the selection of a find, one change for a replace,
// the searched space, and the argument rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/inquiry/find_replace.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Runs the `find` command through the session fixture and checks its matches and messages, and its
// effect on the drawing, the selection and the undo steps. The helpers add a text object and read
// it back by handle, so a test can compare its value after a replacement. The match list reader is
// tested by direct calls, without a session.
struct Find : testing::SessionFixture {
  doc::Handle text(std::string value) {
    doc::Text t;
    t.value = std::move(value);
    return add(std::move(t));
  }
  // The handle must name a Text entity, as neither lookup is tested for null.
  const doc::Text& text_of(doc::Handle h) { return *entity(h)->kind.get_if<doc::Text>(); }
};

TEST_F(Find, SearchesEveryTextFieldAndSelectsInDrawOrder) {
  const doc::Handle late_handle_first = text("pump");
  doc::Insert ins{.block = "B"};
  doc::Attrib hidden;
  hidden.tag = "TAG";
  hidden.text.value = "Pump P1";
  hidden.invisible = true;
  ins.attribs.push_back(hidden);
  const doc::Handle reference = add(std::move(ins));
  doc::Table table;
  table.col_widths = {1, 1};
  table.row_heights = {1, 1};
  table.cells = {{{.text = "pump"}, {.text = "PUMP"}}, {{.text = "pumps"}, {.text = "valve"}}};
  const doc::Handle tab = add(std::move(table));
  doc::MText m;
  m.contents = "one\\Ptwo";
  add(std::move(m));
  doc::AttDef def;
  def.text.value = "pump";
  add(std::move(def));  // attribute definitions are not searched
  doc::Dimension dim;
  dim.text = "<> pump";
  const doc::Handle d = add(std::move(dim));

  // Case is ignored by default. The table counts 3 ("pump", "PUMP" and the start of "pumps"), the
  // text, attribute and dimension 1 each: 6 in 4 objects.
  Json r = *call("find", {{"find", "PUMP"}});
  ASSERT_EQ(r["matches"].size(), 4u);
  EXPECT_EQ(r["matches"][0]["handle"], hex(late_handle_first));
  EXPECT_EQ(r["matches"][1], Json({{"count", 1}, {"handle", hex(reference)}, {"type", "Block Reference"}}));
  EXPECT_EQ(r["matches"][2], Json({{"count", 3}, {"handle", hex(tab)}, {"type", "Table"}}));
  EXPECT_EQ(r["matches"][3]["type"], "Dimension");
  EXPECT_EQ(r["total"], 6);
  EXPECT_EQ(r["message"], "6 match(es) in 4 object(s)");
  EXPECT_EQ(doc().selection, (std::vector<doc::Handle>{late_handle_first, reference, tab, d}));

  // Whole words and exact case narrow it; the formatting code of the MText is text.
  EXPECT_EQ((*call("find", {{"find", "pump"}, {"wholeWord", true}, {"matchCase", true}}))["total"], 3);
  // The literal is a backslash and a p, which match the \P between "one" and "two" because case is
  // ignored.
  EXPECT_EQ((*call("find", {{"find", "\\p"}}))["matches"][0]["type"], "MText");
  EXPECT_EQ(undo_steps(), 0u);
}

TEST(FindMatchList, SelectsOnlyTheHandlesItCanRead) {
  // Only "1F" can be read. The rest are a text that is not hex, a number, a bare string, an object
  // without a handle and an empty text.
  const Json matches = Json::parse(
      R"([{"handle":"zz"},{"handle":"1F"},{"handle":31},"2A",{"count":1},{"handle":""}])");
  EXPECT_EQ(match_object_handles(matches), (std::vector<doc::Handle>{doc::Handle{0x1F}}));
  EXPECT_TRUE(match_object_handles(Json::object()).empty());
}

TEST_F(Find, ReplaceIsOneChangeAndKeepsTheSelection) {
  const doc::Handle a = text("old old");
  const doc::Handle b = text("bold");
  const doc::Handle c = text("new");
  set_selection(s, {c});
  // "old old" holds two whole words, while the "old" in "bold" follows a letter and does not
  // count, so one object changes.
  Json r = *call("find", {{"find", "old"}, {"replace", "new"}, {"wholeWord", true}});
  EXPECT_EQ(r["message"], "2 replacement(s) in 1 object(s)");
  EXPECT_EQ(text_of(a).value, "new new");
  EXPECT_EQ(text_of(b).value, "bold");
  EXPECT_EQ(doc().selection, std::vector<doc::Handle>{c});
  // Two occurrences were replaced, yet a single undo step is recorded.
  EXPECT_EQ(undo_steps(), 1u);

  // An empty replacement deletes; a replacement that is not a string means find.
  EXPECT_EQ((*call("find", {{"find", "new "}, {"replace", ""}}))["total"], 1);
  // In "new new" only the first word is followed by a space, so one match is removed and "new" is
  // left.
  EXPECT_EQ(text_of(a).value, "new");
  const auto before = doc().drawing;
  EXPECT_EQ((*call("find", {{"find", "new"}, {"replace", nullptr}}))["message"], "2 match(es) in 2 object(s)");
  // Compares the drawing itself, not its texts: a find must leave the same drawing in the slot.
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(Find, SearchesTheSpaceThatReceivesNewObjects) {
  text("model note");
  const doc::Handle sheet =
      *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), doc::Text{.value = "sheet note"});
  // With this layout current, the model space text is out of reach and only the sheet's text is
  // found.
  doc().current_layout = "Layout1";
  Json r = *call("find", {{"find", "note"}});
  ASSERT_EQ(r["matches"].size(), 1u);
  EXPECT_EQ(r["matches"][0]["handle"], hex(sheet));
  // A name that no layout has leaves no store to search, which gives a total of 0 and not an
  // error.
  doc().current_layout = "No such layout";
  EXPECT_EQ((*call("find", {{"find", "note"}}))["total"], 0);
}

TEST_F(Find, ArgumentRules) {
  text("x");
  // A bare string, an object without `find` and a `find` that is a number share one message.
  for (const Json& bad : {Json("x"), Json::object(), Json({{"find", 3}})})
    EXPECT_EQ(call("find", bad).error().text(), "invalid parameters for `find`: `find` is required") << bad;
  set_selection(s, {});
  // An empty search text is accepted and matches nothing, and the "yes" for matchCase is read as
  // false.
  Json r = *call("find", {{"find", ""}, {"matchCase", "yes"}});
  EXPECT_EQ(r["total"], 0);
  EXPECT_EQ(r["message"], "0 match(es) in 0 object(s)");
}

}  // namespace
}  // namespace quodra::engine
