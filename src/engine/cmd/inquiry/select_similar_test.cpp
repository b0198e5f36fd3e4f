// SELECTSIMILAR, ISOLATEOBJECTS and End Object Isolation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct Similar : testing::SessionFixture {
  // Gives "accepted" on success, so a call that should have been refused shows up as a plain text
  // mismatch.
  std::string refusal(std::string_view id, const Json& args) {
    auto r = call(id, args);
    return r ? std::string("accepted") : r.error().text();
  }
};

TEST_F(Similar, SelectsShownObjectsOfTheSameTypeAndProperties) {
  const doc::Handle seed = line(0, 0, 1, 0, "A");
  // Layer "a" is expected to match the seed's layer "A": the comparison ignores case. Block names
  // do too, as "Chair" and "CHAIR" show below.
  const doc::Handle same = line(0, 1, 1, 1, "a");
  line(0, 2, 1, 2, "B");
  add(doc::Circle{{0, 0, 0}, 1}, "A");
  doc::Insert chair{.block = "Chair"};
  const doc::Handle c1 = add(chair, "0");
  const doc::Handle c2 = add(doc::Insert{.block = "CHAIR"}, "0");
  add(doc::Insert{.block = "Desk"}, "0");
  // Lives in a paper layout, so it is not among the results found in model space, even when only
  // the type is compared.
  const doc::Handle sheet_line =
      *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), doc::Line{{0, 0, 0}, {1, 0, 0}});

  Json r = *call("selectsimilar", {{"handle", hex(seed)}});
  EXPECT_EQ(r["handles"], Json::array({hex(seed), hex(same)}));
  EXPECT_EQ(r["message"], "2 found");
  EXPECT_EQ(doc().selection, (std::vector<doc::Handle>{seed, same}));
  // Mode 0 compares the type alone: all three model space lines match, whatever their layer, while
  // the circle on layer A does not.
  EXPECT_EQ((*call("selectsimilar", {{"handle", hex(seed)}, {"mode", 0}}))["selected"], 3);
  EXPECT_EQ((*call("selectsimilar", {{"handle", hex(c1)}}))["handles"], Json::array({hex(c1), hex(c2)}));

  // A seed from another space selects like objects here; a hidden seed is not found itself.
  EXPECT_EQ((*call("selectsimilar", {{"handle", hex(sheet_line)}, {"mode", 0}}))["selected"], 3);
  // Hiding the seed removes it from the results but not from use as a pattern, so the other line
  // is still found.
  edit().hidden_handles.insert(seed.value);
  EXPECT_EQ((*call("selectsimilar", {{"handle", hex(seed)}}))["handles"], Json::array({hex(same)}));

  // A selection is in place so that the bad modes are the only reason to refuse, and so that the
  // check after the loop can show it was left alone.
  set_selection(s, {c1});
  for (const Json& bad : {Json(256), Json(-1), Json(2.0), Json("2")})
    EXPECT_EQ(refusal("selectsimilar", {{"mode", bad}}),
              "invalid parameters for `selectsimilar`: `mode` must be a SELECTSIMILARMODE bit code from 0 to 255");
  EXPECT_EQ(doc().selection, std::vector<doc::Handle>{c1});
  set_selection(s, {});
  EXPECT_EQ(refusal("selectsimilar", Json::object()), "invalid parameters for `selectsimilar`: select objects to match");
  EXPECT_EQ(refusal("selectsimilar", {{"handle", "FFFFF"}}),
            "invalid parameters for `selectsimilar`: none of the given objects exist in the current space");
  // The current space no longer exists, so the walk finds nothing even though the seed itself
  // does.
  doc().current_layout = "No such layout";
  EXPECT_EQ(refusal("selectsimilar", {{"handle", hex(c1)}}),
            "invalid parameters for `selectsimilar`: none of the given objects exist in the current space");
}

TEST_F(Similar, TypedSettingsChangeTheModeAndKeepAsking) {
  const doc::Handle seed = line(0, 0, 1, 0, "A");
  line(0, 1, 1, 1, "B");
  type("selectsimilar");
  type("se");
  // Above 255, so it is refused: the command keeps running, the variable stays at 130, and the 0
  // typed next still answers the settings question.
  type("300");
  EXPECT_TRUE(s.running);
  EXPECT_EQ(s.settings.selectsimilarmode, 130u);
  type("0");
  EXPECT_EQ(s.settings.selectsimilarmode, 0u);
  // With mode 0 in force the lines on layers A and B both match; under 130 only the seed would.
  input(CommandInput::handles({seed}));
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "2 found");
  EXPECT_EQ(doc().selection.size(), 2u);
}

TEST_F(Similar, IsolateHidesTheRestAndEndingShowsAll) {
  std::vector<doc::Handle> lines;
  for (int i = 0; i < 5; ++i) lines.push_back(line(i, 0, i, 1));
  EXPECT_EQ(refusal("isolateobjects", Json::object()), "invalid parameters for `isolateobjects`: select objects to isolate");
  EXPECT_EQ(refusal("isolateobjects", {{"handle", "FFFFF"}}),
            "invalid parameters for `isolateobjects`: none of the given objects exist");
  EXPECT_EQ(*call("unisolateobjects", Json::object()),
            (Json{{"message", "No objects are isolated or hidden."}, {"shown", 0}}));

  // Isolating one of five lines hides the other four and clears the selection, although the line
  // selected here stays visible.
  set_selection(s, {lines[0]});
  EXPECT_EQ(*call("isolateobjects", {{"handle", hex(lines[0])}}), (Json{{"hidden", 4}, {"message", "4 objects hidden"}}));
  EXPECT_TRUE(doc().selection.empty());
  // The other four are already hidden, so a second call has nothing left to hide and counts 0.
  EXPECT_EQ((*call("isolateobjects", {{"handle", hex(lines[0])}}))["hidden"], 0);
  set_selection(s, {lines[0]});
  // Ending the isolation, unlike starting it, keeps the current selection.
  EXPECT_EQ(*call("unisolateobjects", Json::object()), (Json{{"message", "4 objects shown"}, {"shown", 4}}));
  EXPECT_EQ(doc().selection, std::vector<doc::Handle>{lines[0]});
  EXPECT_TRUE(drawing().hidden_handles.empty());
  (void)call("hideobjects", {{"handle", hex(lines[1])}});
  // Objects hidden by `hideobjects` are shown again as well, and a count of one takes the
  // singular.
  EXPECT_EQ((*call("unisolateobjects", Json::object()))["message"], "1 object shown");
}

}  // namespace
}  // namespace quodra::engine
