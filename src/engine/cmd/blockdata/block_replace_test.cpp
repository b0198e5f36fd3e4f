#include "engine/cmd/blockdata/block_replace.h"

#include <gtest/gtest.h>

#include "doc/anno_scales.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_block_fixture.h"
#include "engine/cmd/blockdata/blockdata_test_support.h"

namespace quodra::engine::testing {
namespace {

struct BlockReplaceTest : BlockDataFixture {
  // DOOR (attributes TAG1, TAG2) referenced twice in model space, once in a layout and
  // once inside FRAME; WINDOW defines TAG2 and TAG3.
  void doors() {
    define("DOOR", {item(doc::Line{{0, 0, 0}, {1, 0, 0}}), item(attdef("TAG1", "1")), item(attdef("TAG2", "2"))});
    define("WINDOW", {item(attdef("TAG2", "two")), item(attdef("TAG3", "three"))});
    define("FRAME", {nested_reference("Door")});
    define("SPARE", {item(doc::Line{{0, 0, 0}, {1, 0, 0}})});
    a = reference("DOOR", {0, 0}, {attrib("TAG1", "5"), attrib("tag2", "X")});
    b = reference("door", {5, 0});
    c = reference("DOOR", {0, 5}, {}, "0", first_layout());
  }
  const doc::Insert& ref(doc::Handle h) { return *entity(h)->kind.get_if<doc::Insert>(); }
  std::size_t block_refs(const std::string& block, const std::string& to) {
    std::size_t n = 0;
    doc::block_by_name(drawing(), block)->entities.for_each([&](const doc::Entity& e) {
      if (const auto* i = e.kind.get_if<doc::Insert>(); i && i->block == to) ++n;
    });
    return n;
  }
  doc::Handle a, b, c;
};

TEST_F(BlockReplaceTest, PointsEveryReferenceAtTheNewBlockAndRebuildsAttributes) {
  doors();
  define("DOOR", {item(attdef("TAG1", "1")), nested_reference("door")});  // a reference of itself
  const doc::SharedBlock spare = drawing().blocks.at("SPARE");
  auto r = call("blockreplace", {{"block", "  door "}, {"with", "window"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, Json::parse(R"({"block":"DOOR","with":"WINDOW","replaced":4,"purged":false})"));
  for (doc::Handle h : {a, b, c}) EXPECT_EQ(ref(h).block, "WINDOW");
  EXPECT_EQ(block_refs("FRAME", "WINDOW"), 1u);
  EXPECT_EQ(block_refs("DOOR", "door"), 1u);  // the old block's own reference is left alone
  ASSERT_EQ(ref(a).attribs.size(), 2u);
  EXPECT_EQ(ref(a).attribs[0].tag, "TAG2");
  EXPECT_EQ(ref(a).attribs[0].text.value, "X");
  EXPECT_EQ(ref(a).attribs[1].text.value, "three");
  EXPECT_EQ(drawing().blocks.at("SPARE"), spare);  // an untouched block stays shared
  EXPECT_TRUE(entity(a)->common.anno_scales().empty());
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(BlockReplaceTest, PurgesOnlyWhatNothingReferences) {
  doors();
  define("HOLDER", {nested_reference("spare")});
  // Referenced only from inside a block that nothing inserts is still referenced.
  EXPECT_TRUE(block_still_referenced(drawing(), "SPARE"));
  EXPECT_FALSE(block_still_referenced(drawing(), "WINDOW"));

  // FRAME's reference of DOOR is replaced too, so nothing is left to hold DOOR.
  auto r = call("blockreplace", {{"block", "DOOR"}, {"with", "WINDOW"}, {"purge", true}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["purged"], true);
  EXPECT_EQ((*r)["block"], "DOOR");  // the given text once the block is gone
  EXPECT_FALSE(doc::block_by_name(drawing(), "DOOR"));

  // A block that holds a reference of itself keeps it, and is kept.
  define("SELF", {nested_reference("SELF")});
  reference("SELF", {1, 1});
  auto kept = call("blockreplace", {{"block", "self"}, {"with", "frame"}, {"purge", true}});
  ASSERT_TRUE(kept) << kept.error().text();
  EXPECT_EQ(*kept, Json::parse(R"({"block":"SELF","with":"FRAME","replaced":1,"purged":false})"));
  EXPECT_TRUE(doc::block_by_name(drawing(), "SELF"));

  // So is a block that a dimension style draws its arrowheads with.
  define("TICK", {item(doc::Line{{0, 0, 0}, {1, 0, 0}})});
  reference("TICK", {2, 2});
  edit().dim_styles.push_back(doc::DimStyle{.name = "Ticks"});
  edit().dim_styles.back().arrow_block2 = " Tick ";
  auto arrow = call("blockreplace", {{"block", "TICK"}, {"with", "window"}, {"purge", true}});
  ASSERT_TRUE(arrow) << arrow.error().text();
  EXPECT_EQ((*arrow)["purged"], false);
  EXPECT_TRUE(doc::block_by_name(drawing(), "TICK"));

  auto one = call("blockreplace", {{"block", "SPARE"}, {"with", "window"}, {"purge", nullptr}});
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, Json::parse(R"({"block":"SPARE","with":"WINDOW","replaced":1,"purged":false})"));

  // Nothing left to replace: no change, no undo step.
  const doc::SharedDrawing before = doc().drawing;
  const std::size_t steps = undo_steps();
  auto none = call("blockreplace", {{"block", "SPARE"}, {"with", "WINDOW"}});
  ASSERT_TRUE(none);
  EXPECT_EQ((*none)["replaced"], 0);
  EXPECT_EQ(doc().drawing, before);
  EXPECT_EQ(undo_steps(), steps);
}

TEST_F(BlockReplaceTest, AnAnnotativeReplacementGivesUnscaledReferencesTheCurrentScale) {
  doors();
  doc::make_block_unique(edit().blocks["WINDOW"]).annotative = true;
  ASSERT_TRUE(call("blockreplace", {{"block", "DOOR"}, {"with", "WINDOW"}}));
  ASSERT_EQ(entity(a)->common.anno_scales().size(), 1u);
  EXPECT_EQ(entity(a)->common.anno_scales()[0], doc::current_anno_scale(drawing()));
}

TEST_F(BlockReplaceTest, RefusalsLeaveTheDrawingAsItWas) {
  doors();
  define("X|DOOR", {});
  define("*U12", {});
  define("NEST", {nested_reference("FRAME")});  // NEST reaches DOOR through FRAME
  const doc::SharedDrawing before = doc().drawing;
  const std::string prefix = "invalid parameters for `blockreplace`: ";
  const std::vector<std::pair<Json, std::string>> cases{
      {Json::object(), "`block` (the block to replace) is required"},
      {{{"block", 3}, {"with", "WINDOW"}}, "`block` (the block to replace) is required"},
      {{{"block", "DOOR"}}, "`with` (the replacement block) is required"},
      {{{"block", "DOOR"}, {"with", "WINDOW"}, {"purge", 1}}, "`purge` must be true or false, not 1"},
      {{{"block", "NOPE"}, {"with", "WINDOW"}}, "Block \"NOPE\" not found."},
      {{{"block", "DOOR"}, {"with", " nope "}}, "Block \"nope\" not found."},
      {{{"block", "*U12"}, {"with", "WINDOW"}}, "Block \"*U12\" not found."},
      {{{"block", "DOOR"}, {"with", "x|door"}}, "Block \"x|door\" comes from an xref; bind the xref first."},
      {{{"block", "DOOR"}, {"with", "door"}}, "the replacement block must be a different block"},
      {{{"block", "DOOR"}, {"with", "NEST"}}, "Block \"NEST\" references \"DOOR\", so it cannot replace it."},
  };
  for (const auto& [args, message] : cases) {
    auto r = call("blockreplace", args);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), prefix + message) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
  }
  // The other way round is allowed: a block may be replaced by one it contains.
  EXPECT_TRUE(call("blockreplace", {{"block", "NEST"}, {"with", "FRAME"}}));

  doc().block_editor_open = true;
  auto editing = call("blockreplace", {{"block", "DOOR"}, {"with", "WINDOW"}});
  ASSERT_FALSE(editing);
  EXPECT_EQ(editing.error().text(), prefix + "the Block Editor is open; close it with BCLOSE first");
}

TEST_F(BlockReplaceTest, ADynamicBlockIsNotReplacedByCallOrTyped) {
  edit() = doc::testing::door_drawing();
  define("WINDOW", {item(doc::Line{{0, 0, 0}, {1, 0, 0}})});
  const doc::SharedDrawing before = doc().drawing;
  auto r = call("blockreplace", {{"block", "door"}, {"with", "WINDOW"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(),
            "invalid parameters for `blockreplace`: Block \"DOOR\" is a dynamic block; its references cannot be replaced.");
  EXPECT_EQ(doc().drawing, before);
  // A dynamic block may still stand in for another block.
  EXPECT_TRUE(call("blockreplace", {{"block", "WINDOW"}, {"with", "DOOR"}}));

  type("blockreplace");
  type("door");
  EXPECT_EQ(last_echo(), "Block \"DOOR\" is a dynamic block; its references cannot be replaced.");
  type("?");  // still asking for the block to replace
  EXPECT_EQ(last_echo(), "Blocks: DOOR, WINDOW");
}

TEST_F(BlockReplaceTest, TypedNamesThenThePurgeQuestion) {
  doors();
  type("blockreplace");
  type("?");
  EXPECT_EQ(last_echo(), "Blocks: DOOR, FRAME, SPARE, WINDOW");
  type("nope");
  EXPECT_EQ(last_echo(), "Block \"nope\" not found.");
  type("door");
  type("DOOR");
  EXPECT_EQ(last_echo(), "The replacement block must be a different block.");
  type("window");
  type("maybe");
  EXPECT_EQ(ref(a).block, "DOOR");
  enter();
  EXPECT_EQ(last_echo(), "4 references of block DOOR replaced with WINDOW. Block DOOR purged.");
  EXPECT_EQ(ref(a).block, "WINDOW");
  EXPECT_EQ(undo_steps(), 1u);

  // The replacement named by picking one of its references; one reference, no purge.
  const doc::Handle w = reference("SPARE", {9, 9});
  type("blockreplace");
  type("SPARE");
  type("Select");
  pick(a);
  type("No");
  EXPECT_EQ(last_echo(), "1 reference of block SPARE replaced with WINDOW.");
  EXPECT_EQ(ref(w).block, "WINDOW");
  EXPECT_TRUE(doc::block_by_name(drawing(), "SPARE"));
}

}  // namespace
}  // namespace quodra::engine::testing
