/*
 * Checks the workspace's JSON form in three ways: a full round trip through text, the repair of
 * rectangles in the older form, and the exact messages for refused texts. The round trip and the
 * refusals go through the text reader with its checks, while the empty object and the old
 * rectangles go through the JSON reader, which does not validate layouts.
 */
#include "dock/workspace_json.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "dock/layout_json.h"

namespace quodra::dock {
namespace {

using Json = nlohmann::json;

TEST(WorkspaceJson, RoundTripsAndAlwaysWritesVersion2) {
  Workspace w = default_workspace();
  // Any number but 2 would do: it shows that the writer ignores the field.
  w.version = 5;
  w.locked = true;
  w.saved = default_dock_layout();
  w.hidden.push_back({Panel::assistant, DockLocation{std::nullopt, Panel::canvas, placement::Split{DockZone::Right},
                                                     SplitSize{SizeKind::FixedSecond, 320.0f}, std::nullopt, {}, std::nullopt}});
  Json j = dock_workspace_to_json(w);
  EXPECT_EQ(j["version"], 2);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // nlohmann::json keeps object keys sorted, so the expected list is alphabetical and not in the
  // order written.
  EXPECT_EQ(keys, (std::vector<std::string>{"hidden", "layout", "locked", "saved", "version"}));

  auto back = read_dock_workspace_text(base::json_text(j));
  ASSERT_TRUE(back) << back.error();
  w.version = 2;
  EXPECT_EQ(*back, w);

  auto empty = dock_workspace_from_json(Json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Workspace{});
}

TEST(WorkspaceJson, OldSizedRectanglesOfOurFilesComeBack) {
  // Stored as [x, y, width, height] by earlier builds: a window right of its width reads
  // as corners with no extent, and is taken as that older form again.
  auto w = dock_workspace_from_json(Json::parse(R"({"layout": {"root": null, "floating": [
      {"id": 1, "panels": ["layers"], "rect": [900, 500, 320, 400]},
      {"id": 2, "panels": ["properties"], "rect": [200, 150, 520, 550]}]},
      "hidden": [["assistant", {"floating": [700, 100, 300, 500], "placement": {"Tab": {}}}]]})"));
  ASSERT_TRUE(w) << w.error();
  EXPECT_TRUE(restore_sized_rects(*w));
  EXPECT_EQ(w->layout.floating[0].rect, (DockRect{900, 500, 320, 400}));
  EXPECT_EQ(w->layout.floating[1].rect, (DockRect{200, 150, 320, 400}));  // already corners
  // Only the width is lost here: as corners it reads -400 by 400, and one missing extent is enough
  // for the repair to restore 300 by 500.
  EXPECT_EQ(w->hidden[0].location.floating, (DockRect{700, 100, 300, 500}));
  EXPECT_FALSE(restore_sized_rects(*w));
}

TEST(WorkspaceJson, DamagedTextIsRefusedWithAMessage) {
  // 200 open brackets pass the limit of 128 before the missing ends could be reported.
  std::string deep(200, '[');
  // The first text is 11 bytes long, so byte 12 lies just past its end. 4294967296 is 2^32, one
  // more than a u32 holds.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"{\"layout\": ", "invalid JSON at byte 12: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {deep, "JSON nests deeper than 128 levels"},
      {R"({"hidden": [["notes", null]]})",
       "unknown variant `notes`, expected one of `canvas`, `toolSets`, `razivOduz`, `layers`, `properties`, "
       "`externalReferences`, `assistant`"},
      {R"({"layout": {"root": {"Tabs": {"panels": ["sidebar"], "active": 0}}, "floating": []}})",
       "unknown variant `sidebar`, expected one of `canvas`, `toolSets`, `razivOduz`, `layers`, `properties`, "
       "`externalReferences`, `assistant`"},
      {R"({"layout": {"root": null, "floating": [{"panels": ["layers"], "rect": [0, 0, -5, 1e30]}]}})",
       "docking geometry is not finite and bounded"},
      {R"({"layout": {"root": {"Tabs": {"panels": ["layers", "layers"], "active": 0}}, "floating": []}})",
       "panel occurs in more than one docking location"},
      {R"({"layout": {"root": {"Tabs": {"panels": ["layers"], "active": 4}}, "floating": []}})",
       "active docking tab is out of bounds"},
      {R"({"version": 3})", "docking data was saved by a newer version"},
      {R"({"version": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"hidden": [["layers"]]})", "invalid length 1, expected a tuple of size 2"},
      {"[]", "<read>"},
  };
  for (const auto& c : cases) {
    auto r = read_dock_workspace_text(c.text);
    // A successful read becomes "<read>", so the accepted "[]" fits the same table as the
    // refusals.
    EXPECT_EQ(r ? std::string("<read>") : r.error(), c.message) << c.text.substr(0, 80);
  }
}

}  // namespace
}  // namespace quodra::dock
