/*
 * Checks how JSON turns into dock requests and how those requests turn into changes of the layout.
 * The first two tests feed literal JSON through `dock_operation_from_json` and compare either the
 * parsed variant or the exact error text. The last one runs `move_placement` and
 * `operation_change` against the default layout, so its expectations hold only while that layout
 * keeps its arrangement. The tables are independent rows, and each failure prints the JSON or
 * panel word of its row.
 */
#include "dock/dock_operation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dock/workspace.h"

namespace quodra::dock {
namespace {

using Json = nlohmann::json;

// Tail of the message for an unknown panel word. The `Layers` case below appends it to its own
// prefix, so a new panel word, or a change of their order, has to be repeated here.
const char* const PANEL_LIST =
    "expected one of `canvas`, `toolSets`, `razivOduz`, `layers`, `properties`, `externalReferences`, `assistant`";

// Rows pair equivalent spellings and the lenient cases: `close` ignores a `zone` of 12, a word may
// come as a one-key object, and the array form of `move` may leave out its last two fields. A null
// `zone` reads as no zone, while a null `before` is kept as present without a panel. The float
// rect arrives as two corners: [100, 100, 400.5, 300] becomes width 300.5 and height 200.
TEST(DockOperation, ReadsBothForms) {
  struct Case {
    const char* json;
    DockOperation op;
  } cases[] = {
      {R"({"operation": "close", "panel": "layers"})", operation::Close{Panel::layers}},
      {R"(["close", "layers"])", operation::Close{Panel::layers}},
      {R"({"operation": "close", "panel": "layers", "zone": 12})", operation::Close{Panel::layers}},
      {R"({"operation": "open", "panel": {"assistant": {}}})", operation::Open{Panel::assistant}},
      {R"(["move", "layers", "properties"])", operation::Move{Panel::layers, Panel::properties, {}, {}}},
      {R"({"operation": "move", "panel": "layers", "target": "canvas", "zone": "below", "before": null})",
       operation::Move{Panel::layers, Panel::canvas, MoveZone::Below, std::optional<Panel>()}},
      {R"({"operation": "move", "panel": "layers", "target": "canvas", "zone": {"Center": null}})",
       operation::Move{Panel::layers, Panel::canvas, MoveZone::Center, {}}},
      {R"({"operation": "move", "panel": "layers", "target": "canvas", "zone": null})",
       operation::Move{Panel::layers, Panel::canvas, {}, {}}},
      {R"({"operation": "float", "panel": "razivOduz", "rect": [100, 100, 400.5, 300]})",
       operation::Float{Panel::razivOduz, {100, 100, 300.5f, 200}}},
      {R"({"operation": "resizeStack", "panel": "layers", "height": null})", operation::ResizeStack{Panel::layers, {}}},
      {R"({"operation": "resizeSplit", "path": [], "size": {"Ratio": 0.5}})",
       operation::ResizeSplit{{}, {SizeKind::Ratio, 0.5f}}},
      {R"(["setStackOpen", "layers", true])", operation::SetStackOpen{Panel::layers, true}},
  };
  for (const auto& c : cases) {
    auto r = dock_operation_from_json(Json::parse(c.json));
    ASSERT_TRUE(r) << c.json << ": " << r.error();
    EXPECT_EQ(*r, c.op) << c.json;
  }
}

// The messages are compared in full, so rewording one or reordering its word list breaks a row.
// Lengths in the array form leave out the operation word: `["move", "layers"]` counts as 1 and
// `["close", "layers", "canvas"]` as 2. A missing `height` is refused here although a null one is
// accepted above.
TEST(DockOperation, RefusesWithTheReadersTexts) {
  // Center, Left, Right, Top and Bottom are accepted with or without the capital, but tab, above
  // and below in lower case only, which is why `Above` is the word that fails.
  const std::string zones =
      "unknown variant `Above`, expected one of `tab`, `Center`, `center`, `Left`, `left`, `Right`, `right`, `Top`, "
      "`top`, `Bottom`, `bottom`, `above`, `below`";
  struct Case {
    const char* json;
    std::string message;
  } cases[] = {
      {R"({"panel": "layers"})", "missing field `operation`"},
      {"[]", "missing field `operation`"},
      {R"({"operation": "Close", "panel": "layers"})",
       "unknown variant `Close`, expected one of `open`, `close`, `activate`, `float`, `moveFloating`, `move`, "
       "`setStackOpen`, `resizeStack`, `resizeSplit`"},
      {R"({"operation": 5, "panel": "layers"})", "invalid type: integer `5`, expected variant identifier"},
      {R"({"operation": "close"})", "missing field `panel`"},
      {R"({"operation": "move", "panel": "layers", "target": "canvas", "zone": "Above"})", zones},
      {R"({"operation": "float", "panel": "razivOduz", "rect": [100, 100, 400]})",
       "invalid length 3, expected an array of length 4"},
      {R"({"operation": "float", "panel": "razivOduz", "rect": [1, 2, 3, 4, 5]})",
       "invalid length 5, expected 4 elements in sequence"},
      {R"({"operation": "setStackOpen", "panel": "layers", "open": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"operation": "resizeStack", "panel": "layers"})", "missing field `height`"},
      {R"({"operation": "resizeSplit", "path": [0], "size": {"Ratio": 0.5}})",
       "invalid type: integer `0`, expected a boolean"},
      {R"({"operation": "resizeSplit", "path": [], "size": "Ratio"})",
       "invalid type: unit variant, expected newtype variant"},
      {R"(["move", "layers"])", "invalid length 1, expected struct variant DockOperation::Move with 4 elements"},
      {R"(["close", "layers", "canvas"])", "invalid length 2, expected 1 element in sequence"},
      {R"("close")", "invalid type: string \"close\", expected internally tagged enum DockOperation"},
      {R"({"operation": "move", "panel": "Layers", "target": "Nope"})", std::string("unknown variant `Layers`, ") + PANEL_LIST},
      {R"({"operation": "move", "panel": "layers", "target": "canvas", "zone": {"left": 1}})",
       "invalid type: integer `1`, expected unit"},
      // The word decides before any field, even one under a smaller key.
      {R"({"before": 3, "operation": "bogus"})",
       "unknown variant `bogus`, expected one of `open`, `close`, `activate`, `float`, `moveFloating`, `move`, "
       "`setStackOpen`, `resizeStack`, `resizeSplit`"},
  };
  for (const auto& c : cases) {
    auto r = dock_operation_from_json(Json::parse(c.json));
    // This has to stop the test on success, because `error()` may not be read from a result that
    // holds a value.
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.message) << c.json;
  }

  // An `action` key decides the form by itself: the `operation` of 1 beside it would be refused as
  // an operation, yet the request still reads as a change.
  auto action = dock_request_from_json(Json::parse(R"({"action": {"Close": {"panel": "layers"}}, "operation": 1})"));
  ASSERT_TRUE(action);
  EXPECT_EQ(*action, DockRequest(DockChange(change::Close{Panel::layers})));
}

// The same zone gives different placements by where the target sits. Left of the canvas is a
// split, while left of a docked panel is a new column. `after` counts away from the window's edge:
// in the end dock Left gives `Column{true}`, in the tool sets' dock Right does.
TEST(DockOperation, MovePlacementsFollowWhereTheTargetSits) {
  const DockModel m = default_dock_layout();  // tool sets | canvas | layers over properties (end dock)
  using P = DockPlacement;
  struct Case {
    Panel target;
    std::optional<MoveZone> zone;
    // Three states matter: absent leaves the zone or the fallback to decide, an empty inner
    // optional asks for a tab at no given position, and a panel asks for a tab before it.
    std::optional<std::optional<Panel>> before;
    std::expected<P, DockError> placement;
  } cases[] = {
      {Panel::properties, {}, {}, P(placement::Split{DockZone::Center})},
      {Panel::properties, {}, std::optional<Panel>(), P(placement::Tab{})},
      {Panel::properties, MoveZone::Tab, Panel::layers, P(placement::Tab{Panel::layers})},
      {Panel::properties, MoveZone::Left, Panel::canvas, std::unexpected(DockError::WrongKind)},
      {Panel::canvas, MoveZone::Below, {}, P(placement::Group{true, {}})},
      {Panel::canvas, MoveZone::Left, {}, P(placement::Split{DockZone::Left})},
      {Panel::properties, MoveZone::Right, {}, P(placement::Column{false})},
      {Panel::properties, MoveZone::Left, {}, P(placement::Column{true})},
      {Panel::toolSets, MoveZone::Right, {}, P(placement::Column{true})},
      {Panel::properties, MoveZone::Top, {}, P(placement::Group{false, {}})},
      {Panel::assistant, MoveZone::Left, {}, std::unexpected(DockError::Missing)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(move_placement(m, c.target, c.zone, c.before), c.placement)
        << panel_word(c.target) << " zone " << (c.zone ? int(*c.zone) : -1);

  // The assistant is not in the default layout, so opening it yields a restore step instead of a
  // change; layers is present and activates directly.
  EXPECT_EQ(operation_change(m, operation::Open{Panel::assistant}), OperationStep(RestorePanel{Panel::assistant}));
  EXPECT_EQ(operation_change(m, operation::Activate{Panel::layers}),
            OperationStep(DockChange(change::Activate{Panel::layers})));
  // The conflict of `before` with a side zone comes through `operation_change` as the same error
  // that `move_placement` gives.
  EXPECT_EQ(operation_change(m, operation::Move{Panel::layers, Panel::canvas, MoveZone::Left, Panel::canvas}),
            std::unexpected(DockError::WrongKind));
}

}  // namespace
}  // namespace quodra::dock
