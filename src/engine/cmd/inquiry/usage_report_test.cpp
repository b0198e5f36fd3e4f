// The usage report: tallies, reachability, PURGE's candidates, paging and arguments.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/block_definition.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Builds small drawings and calls the `usage` command through the session, then checks its JSON
// reply. Each test fills the drawing through `edit()`, `block` and the fixture's `line` and `add`,
// then makes the call. `item` picks one row out of a reply, and `refusal` turns a rejected call
// into the error text to compare. One test follows tallies, reachability and paging over a single
// drawing, so its later calls depend on the objects and blocks made at its start. The other covers
// rejected arguments and an empty result.
struct Usage : testing::SessionFixture {
  void block(const std::string& name, std::vector<doc::EntityKind> inside = {}) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    // Each entity takes its own handle from the drawing, so contents of different blocks never
    // share one. The finished definition is stored behind a pointer to const, so a test must have
    // it complete before this call.
    for (doc::EntityKind& k : inside)
      doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(edit()), doc::default_common(), std::move(k)});
    edit().blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  Json item(const Json& r, std::string_view type, std::string_view name) {
    // Matches are exact, so the name must be spelled as the layer or block record spells it, not
    // as an object refers to it.
    for (const Json& i : r["items"])
      if (i["type"] == type && i["name"] == name) return i;
    // This becomes a JSON null, so a missing row makes the caller's next check fail instead of
    // passing quietly.
    return nullptr;
  }
  std::string refusal(const Json& args) {
    auto r = call("usage", args);
    // A call that succeeds yields "accepted", which matches none of the expected error texts and
    // so shows up as a plain string mismatch.
    return r ? std::string("accepted") : r.error().text();
  }
};

TEST_F(Usage, TalliesReachabilityAndPurgeCandidates) {
  doc::ensure_layer(edit(), "walls");
  doc::ensure_layer(edit(), "Empty");
  // The line names the layer in capitals while the record is "walls"; the count of 1 below holds
  // only if the two are matched without regard to case.
  line(0, 0, 1, 0, "WALLS");
  block("Nested", {doc::Line{}});
  // Nested is reached only through Holder, and Holder is inserted in the drawing itself. Nothing
  // inserts Lonely, and it has no contents.
  block("Holder", {doc::Insert{.block = "Nested"}});
  block("Lonely");
  add(doc::Insert{.block = "Holder"});

  Json r = *call("usage", Json::object());
  EXPECT_EQ(r["schema"], 1);
  EXPECT_FALSE(r["incomplete"]);
  const Json walls = item(r, "layer", "walls");
  EXPECT_EQ(walls["entities"], 1);
  EXPECT_TRUE(walls["used"]);
  EXPECT_FALSE(walls["current"]);
  EXPECT_TRUE(item(r, "layer", "Empty")["unused"]);
  const Json nested = item(r, "block", "Nested");
  EXPECT_TRUE(nested["used"]);
  EXPECT_TRUE(nested["insideBlocksOnly"]);
  // Layers and linetypes report whether they are current; for a block the key must be absent, not
  // false.
  EXPECT_FALSE(nested.contains("current"));
  const Json lonely = item(r, "block", "Lonely");
  EXPECT_FALSE(lonely["used"]);
  EXPECT_TRUE(lonely["empty"]);
  EXPECT_EQ(r["unused"]["blocks"]["names"], Json::array({"Lonely"}));
  const Json bylayer = item(r, "linetype", "ByLayer");
  // Being current and being counted are separate: ByLayer is the current linetype with a tally of
  // 0.
  EXPECT_TRUE(bylayer["current"]);
  EXPECT_EQ(bylayer["entities"], 0);
  // Of three blocks, Holder and Nested are used, Nested is the one inside blocks only, and Lonely
  // is both the empty and the unused one.
  EXPECT_NE(r["message"].get<std::string>().find("Blocks: 3 total, 2 used, 1 inside blocks only, 1 empty, 1 unused."),
            std::string::npos);

  // A filter pages one kind; the summaries still cover all four.
  Json layers = *call("usage", {{"type", " Layers "}, {"limit", 1}, {"offset", 1}});
  // `count` is the number of matches before paging, so it equals the layer total although one row
  // comes back.
  EXPECT_EQ(layers["count"], layers["summary"]["layers"]["total"]);
  EXPECT_EQ(layers["returned"], 1);
  EXPECT_TRUE(layers["truncated"]);
  EXPECT_TRUE(layers["summary"].contains("blocks"));
  // An offset of 10 goes past the three blocks and gives an empty page, not an error; with nothing
  // after it, the page isn't truncated.
  Json past = *call("usage", {{"type", "blocks"}, {"offset", 10}});
  EXPECT_EQ(past["returned"], 0);
  EXPECT_FALSE(past["truncated"]);

  // The block open in the Block Editor is still what PURGE would offer for the drawing.
  auto opened = call("bedit", {{"name", "Lonely"}});
  ASSERT_TRUE(opened) << opened.error().text();
  Json editing = *call("usage", {{"type", "blocks"}});
  EXPECT_TRUE(item(editing, "block", "Lonely")["unused"]) << editing.dump();
}

TEST_F(Usage, ArgumentRules) {
  EXPECT_EQ(refusal({{"type", 3}}), "invalid parameters for `usage`: `type` must be a string, got 3");
  EXPECT_EQ(refusal({{"type", "dimstyles"}}),
            "invalid parameters for `usage`: `type` must be layers, blocks, textstyles, linetypes or all, got "
            "\"dimstyles\"");
  // 5.0 is a JSON float, so it is refused even though its value is whole.
  EXPECT_EQ(refusal({{"limit", 5.0}}), "invalid parameters for `usage`: `limit` must be a whole number, 0 or more");
  EXPECT_EQ(refusal({{"offset", -1}}), "invalid parameters for `usage`: `offset` must be a whole number, 0 or more");
  // With no linetype records left, the filter (here in its short form `ltypes`) matches nothing,
  // which is an accepted call with its own message.
  edit().linetypes.clear();
  Json none = *call("usage", {{"type", "ltypes"}});
  EXPECT_EQ(none["count"], 0);
  const std::string m = none["message"];
  // Takes the last line of the message. Without a line break `rfind` gives npos, and npos + 1
  // wraps to 0, so the whole message would be compared.
  EXPECT_EQ(m.substr(m.rfind('\n') + 1), "There are no named objects of this type.");
}

}  // namespace
}  // namespace quodra::engine
