// TABLE typed at the command line.
#include <gtest/gtest.h>

#include "engine/cmd/table/table_test_support.h"

namespace quodra::engine {
namespace {

// Types whole command sequences into a session and checks the tables that end up in the drawing's
// model. An empty line stands for Enter. `type` drops the result of each line, so a refusal is
// seen through the session history instead.
struct TableCommandTest : testing::TableFixture {
  std::vector<doc::Table> tables() {
    std::vector<doc::Table> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const auto* t = e.kind.get_if<doc::Table>()) out.push_back(*t);
    });
    return out;
  }
  void type(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) (void)submit_typed_line(s, line);
  }
};

TEST_F(TableCommandTest, DefaultsMakeFiveColumnsAndOneDataRow) {
  const std::size_t steps = doc().undo.steps.size();
  type({"table", "", ""});
  ASSERT_TRUE(s.running);
  // `preview` is called on the running command, so this must come before the point is typed, which
  // ends it.
  const std::vector<doc::EntityKind> preview = s.running->command->preview(s, {3, 4});
  ASSERT_EQ(preview.size(), 1u);
  EXPECT_EQ(preview[0].get_if<doc::Table>()->insert, (doc::Vec3{3, 4, 0}));
  type({"2,5"});
  const std::vector<doc::Table> t = tables();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].col_widths.size(), 5u);
  // The standard style has a header row above the data row.
  EXPECT_EQ(t[0].row_heights.size(), 2u);
  EXPECT_TRUE(t[0].header);
  EXPECT_FALSE(t[0].title);
  EXPECT_EQ(t[0].insert, (doc::Vec3{2, 5, 0}));
  // The whole dialogue adds a single undo step.
  EXPECT_EQ(doc().undo.steps.size(), steps + 1);
  EXPECT_FALSE(s.running);
}

TEST_F(TableCommandTest, CountsAreCheckedAndRounded) {
  type({"tb"});
  for (const char* bad : {"0", "201", "abc"}) {
    type({bad});
    EXPECT_EQ(s.history.back(), "Requires an integer between 1 and 200.") << bad;
  }
  // Accepted and rounded to 3 columns. The preview stays empty because the row count is still
  // open.
  type({"2.5"});
  EXPECT_TRUE(s.running->command->preview(s, {0, 0}).empty());
  type({"2001"});
  EXPECT_EQ(s.history.back(), "Requires an integer between 1 and 2000.");
  type({"2000", "0,0"});
  const std::vector<doc::Table> t = tables();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].col_widths.size(), 3u);
  // The limit of 2000 applies to data rows; the header row comes on top.
  EXPECT_EQ(t[0].row_heights.size(), 2001u);
}

TEST_F(TableCommandTest, EnterOrEscapeAtThePointInsertsNothing) {
  const DrawingPtr before = doc().drawing;
  type({"table", "3", "2", ""});
  EXPECT_FALSE(s.running);
  type({"table", "3", "2"});
  (void)submit_input(s, CommandInput::cancel());
  EXPECT_FALSE(s.running);
  // Compared with the drawing held before both runs, so neither Enter nor Cancel may have stored
  // anything.
  EXPECT_EQ(doc().drawing, before);
}

}  // namespace
}  // namespace quodra::engine
