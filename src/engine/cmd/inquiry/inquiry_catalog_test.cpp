// The inquiry rows of the catalog: their order and what runs with no drawing open.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/inquiry/inquiry_family.h"
#include "engine/cmd/inquiry/measure_geometry.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

TEST(InquiryCatalog, RowsInOrderAndOnlyTheCalculatorRunsWithoutADrawing) {
  auto ids_of = [](const std::vector<CommandSpec>& list) {
    std::vector<std::string> ids;
    for (const CommandSpec& s : list) ids.emplace_back(s.id);
    return ids;
  };
  const std::vector<std::string> selection_tools{"selectsimilar", "isolateobjects", "hideobjects",
                                                 "unisolateobjects"};
  const std::vector<std::string> inquiries{"dist", "id", "list", "area", "time", "status", "drawing.inspect",
                                           "entities", "shapes", "usage", "loops", "texts", "countlist",
                                           "counttable", "count", "union", "subtract", "intersect", "massprop"};
  const std::vector<std::string> utilities{"cal", "razivoduz.pick", "find", "measuregeom", "radius.measure",
                                           "angle.measure", "volume.measure"};
  EXPECT_EQ(ids_of(selection_tool_command_specs()), selection_tools);
  EXPECT_EQ(ids_of(inquiry_command_specs()), inquiries);
  EXPECT_EQ(ids_of(utility_command_specs()), utilities);

  std::vector<std::string> expected = selection_tools;
  expected.insert(expected.end(), inquiries.begin(), inquiries.end());
  expected.insert(expected.end(), utilities.begin(), utilities.end());

  Session s = new_session();  // no drawing open
  for (const std::string& id : expected) {
    // Arguments that the handlers would accept, so that only the precondition can refuse.
    const Json args = {{"p1", {0, 0}}, {"p2", {3, 4}}, {"at", {0, 0}}, {"expr", "1+1"}, {"find", "x"},
                       {"points", {{0, 0}, {2, 0}, {2, 2}}}, {"height", 1}};
    HandlerResult r = run_command_handler(s, id, args);
    if (id == "cal") {
      EXPECT_TRUE(r.has_value()) << id;
    } else {
      ASSERT_FALSE(r.has_value()) << id;
      EXPECT_EQ(r.error().text(), "command `" + id + "` is not available right now: no drawing open");
    }
  }
  // Only the row refuses: the volume handler itself measures points with nothing open,
  // in the default units.
  HandlerResult volume = volume_measure_api(s, {{"points", {{0, 0}, {2, 0}, {2, 2}}}, {"height", 3}});
  ASSERT_TRUE(volume.has_value());
  EXPECT_EQ((*volume)["message"], "Volume = 6.0000");
}

// Typed, the calculator starts and answers with nothing open; a row that needs a drawing
// is still refused at its start.
TEST(InquiryCatalog, TypedCalculatorAnswersWithoutADrawing) {
  Session s = new_session();
  ASSERT_TRUE(submit_typed_line(s, "cal").has_value());
  ASSERT_TRUE(submit_typed_line(s, "1+2").has_value());
  EXPECT_EQ(s.history.back(), "3");
  EXPECT_FALSE(s.running);

  Outcome refused = submit_typed_line(s, "list");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "command `list` is not available right now: no drawing open");
  EXPECT_FALSE(s.running);
}

}  // namespace
}  // namespace quodra::engine
