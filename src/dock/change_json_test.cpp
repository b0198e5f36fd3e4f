/*
 * Tests the JSON reader and writer of dock changes against each other and against fixed text. One
 * test feeds hand-written JSON to the reader and checks either the change it builds or the exact
 * error message. The other writes one change of each variant alternative to text, parses that text
 * and expects an equal change, so a field that the reader and the writer treat differently shows
 * up there.
 */
#include "dock/change_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/json_text.h"

namespace quodra::dock {
namespace {

using Json = nlohmann::json;

TEST(ChangeJson, ReadsAndRefuses) {
  auto close = dock_change_from_json(Json::parse(R"({"Close": {"panel": "layers"}})"));
  ASSERT_TRUE(close);
  EXPECT_EQ(*close, DockChange(change::Close{Panel::layers}));

  // An absent optional field is accepted and reads as nullopt, while the writer still puts it out
  // as null. The keys come out sorted because nlohmann's default object is an ordered map, so
  // anchor precedes panel.
  auto open = dock_change_from_json(Json::parse(R"({"Open": {"panel": "assistant"}})"));
  ASSERT_TRUE(open);
  EXPECT_EQ(*open, DockChange(change::Open{Panel::assistant, std::nullopt}));
  EXPECT_EQ(base::json_text(dock_change_to_json(*open)), R"({"Open":{"anchor":null,"panel":"assistant"}})");

  // Path steps are booleans in JSON but 0 and 1 in the model, so [false, true] becomes {0, 1}. The
  // table below checks that integers are refused there.
  auto resize = dock_change_from_json(Json::parse(R"({"ResizeSplit": {"path": [false, true], "size": {"Ratio": 0.5}}})"));
  ASSERT_TRUE(resize);
  EXPECT_EQ(*resize, DockChange(change::ResizeSplit{{0, 1}, {SizeKind::Ratio, 0.5f}}));

  // The array holds two corners, the model's rectangle a position and a size: 400 - 100 gives the
  // width 300 and 300 - 80 the height 220.
  auto moved = dock_change_from_json(Json::parse(R"({"MoveFloating": {"panel": "layers", "rect": [100, 80, 400, 300]}})"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, DockChange(change::MoveFloating{Panel::layers, {100, 80, 300, 220}}));  // by its corners

  // Messages are compared whole, so rewording one in the reader breaks its row. The row for the
  // unknown variant spells out the variant names in order and has to follow when that list
  // changes.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"Close": {}})", "missing field `panel`"},
      {R"({"Close": ["layers"]})", "invalid type: sequence, expected struct variant"},
      {R"({"Close": null})", "invalid type: unit value, expected struct variant"},
      {R"({"MoveGroup": {"panel": "layers"}})", "missing field `to`"},
      {R"("Close")", "invalid type: unit variant, expected struct variant"},
      {R"({"Resize": {}})",
       "unknown variant `Resize`, expected one of `Move`, `Float`, `Close`, `Activate`, `Open`, `OpenAt`, "
       "`MoveFloating`, `ResizeSplit`, `ResizeWindowSplit`, `SetStackOpen`, `ResizeStack`, `MoveGroup`, "
       "`MoveColumn`, `MoveWindow`, `CloseGroup`, `CloseWindow`, `CloseOthers`, `SetMinimized`, `SetIconic`, "
       "`ResizeColumn`, `ResizeGroup`, `ResizeIconic`, `SetNative`, `SetMonitor`, `MovePanel`"},
      {R"({"ResizeSplit": {"path": [0, 1], "size": {"Ratio": 0.5}}})", "invalid type: integer `0`, expected a boolean"},
      {R"({"ResizeSplit": {"path": true, "size": {"Ratio": 0.5}}})", "invalid type: boolean `true`, expected a sequence"},
      {"[1]", "invalid type: sequence, expected string or map"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"ResizeColumn": {"panel": "layers", "width": null}})", "invalid type: unit value, expected f32"},
      // Of two bad values the one under the smaller key decides.
      {R"({"Float": {"rect": [1], "panel": 3}})", "invalid type: integer `3`, expected string or map"},
  };
  for (const auto& c : cases) {
    auto r = dock_change_from_json(Json::parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.message) << c.json;
  }
}

TEST(ChangeJson, EveryChangeRoundTrips) {
  using namespace change;
  const DockTarget at = target::At{Panel::canvas, placement::Group{true, 80.0f}};
  // The entries stand in the order of DockChange's alternatives, which the index check below
  // relies on. Their numbers are ones a float holds exactly, so equality can be expected after the
  // trip through text.
  const std::vector<DockChange> all = {
      Move{Panel::layers, Panel::canvas, placement::Split{DockZone::Left}},
      Float{Panel::layers, {1, 2, 3, 4}},
      Close{Panel::layers},
      Activate{Panel::properties},
      Open{Panel::assistant, Panel::canvas},
      OpenAt{Panel::layers, Panel::canvas, placement::Edge{DockZone::Top}},
      MoveFloating{Panel::layers, {5, 6, 7, 8}},
      ResizeSplit{{1, 0, 1}, {SizeKind::FixedFirst, 200.0f}},
      ResizeWindowSplit{Panel::layers, {}, {SizeKind::FixedSecond, 90.0f}},
      SetStackOpen{Panel::razivOduz, false},
      ResizeStack{Panel::razivOduz, std::nullopt},
      MoveGroup{Panel::layers, at},
      MoveColumn{Panel::layers, target::NewDock{ColumnSide::End}},
      MoveWindow{Panel::layers, target::Float{DockRect{1, 1, 100, 100}}},
      CloseGroup{Panel::layers},
      CloseWindow{Panel::layers},
      CloseOthers{Panel::layers},
      SetMinimized{Panel::layers, true},
      SetIconic{Panel::layers, true},
      ResizeColumn{Panel::layers, 320.0f},
      ResizeGroup{Panel::layers, 150.0f},
      ResizeIconic{Panel::layers, std::nullopt},
      SetNative{Panel::layers, DockRect{10, 10, 400, 300}},
      SetMonitor{Panel::layers, std::nullopt, std::nullopt},
      MovePanel{Panel::layers, at},
  };
  // An alternative added to DockChange without an entry in the list fails here.
  ASSERT_EQ(all.size(), std::variant_size_v<DockChange>);
  for (std::size_t i = 0; i < all.size(); ++i) {
    ASSERT_EQ(all[i].index(), i);
    const std::string text = base::json_text(dock_change_to_json(all[i]));
    auto back = dock_change_from_json(Json::parse(text));
    // The message, and with it back.error(), is evaluated only when the assertion fails; calling
    // error() on an expected that holds a value would be undefined.
    ASSERT_TRUE(back) << text << ": " << back.error();
    EXPECT_EQ(*back, all[i]) << text;
  }
  // Entry 23, counting from 0, is SetMonitor: both empty optionals must be written as null, not
  // left out.
  EXPECT_EQ(base::json_text(dock_change_to_json(all[23])),
            R"({"SetMonitor":{"monitor":null,"monitor_size":null,"panel":"layers"}})");
}

}  // namespace
}  // namespace quodra::dock
