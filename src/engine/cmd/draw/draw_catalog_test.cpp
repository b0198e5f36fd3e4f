// The draw group's catalog entries: aliases, names of the command objects, the
// withheld entries and the shared entry values.
#include <gtest/gtest.h>

#include "engine/cmd/draw/draw_test_support.h"
#include "engine/cmd/draw/draw_family.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Checks the draw entries through the session's catalog and directly on the two lists that supply
// them. Typed names must start the right command object, withheld names must be unknown, and
// entries must share the same flags and precondition. Sessions with and without a drawing are both
// used, because the precondition decides which commands may start.
TEST(DrawCatalog, TypedNamesStartTheirCommands) {
  struct Case { const char* typed; const char* name; };
  const Case cases[] = {
      {"l", "LINE"},          {"pl", "PLINE"},          {"c", "CIRCLE"},        {"a", "ARC"},
      {"rec", "RECTANG"},     {"rectangle", "RECTANG"}, {"el", "ELLIPSE"},      {"xl", "XLINE"},
      {"so", "SOLID"},        {"div", "DIVIDE"},        {"me", "MEASURE"},      {"arc.csl", "ARC"},
      {"circle.cd", "CIRCLE"}, {"circle.ttr", "CIRCLE"}, {"ellipse.arc", "ELLIPSE"}, {"centermark", "CENTERMARK"},
      {"centerline", "CENTERLINE"},
  };
  // A new session for each name, so no command is still running from the previous one.
  for (const Case& c : cases) {
    Session s = drawing_session();
    ASSERT_TRUE(start_command(s, c.typed).has_value()) << c.typed;
    ASSERT_TRUE(s.running.has_value()) << c.typed;
    EXPECT_EQ(s.running->command->name(), c.name) << c.typed;
  }
  // Both ways in are tried: starting the command and looking it up in the catalog.
  for (const char* withheld : {"helix", "HELIX", "3dpoly", "3p"}) {
    Session s = drawing_session();
    EXPECT_FALSE(start_command(s, withheld).has_value()) << withheld;
    EXPECT_EQ(find_command(*s.catalog, withheld), nullptr) << withheld;
  }
  Session none = new_session();
  // The name is known here, so the refusal comes from the missing drawing.
  EXPECT_EQ(start_command(none, "line").error().text(), "command `line` is not available right now: no drawing open");
}

TEST(DrawCatalog, EveryEntryEditsAndNoneIsTransparent) {
  std::vector<CommandSpec> all = basic_draw_specs();
  // The loop moves from a temporary list that lives until the loop ends.
  for (CommandSpec& v : draw_construction_specs()) all.push_back(std::move(v));
  for (const CommandSpec& e : all) {
    EXPECT_TRUE(e.edits_drawing) << e.id;
    EXPECT_FALSE(e.transparent) << e.id;
    EXPECT_FALSE(e.shortcut.has_value()) << e.id;
    // Compares the function's address, so an entry with a different check of its own fails here.
    EXPECT_EQ(e.precondition, &require_document) << e.id;
    EXPECT_NE(e.handler, nullptr) << e.id;
  }
}

// The pattern list is listed beside the hatch entries and runs without a drawing.
TEST(DrawCatalog, HatchPatternListRunsWithoutADrawing) {
  Session s = new_session();
  HandlerResult r = run_command_handler(s, "hatch.patterns", Json::object());
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_FALSE((*r)["standard"].empty());
  EXPECT_TRUE((*r)["added"].empty());
}

}  // namespace
}  // namespace quodra::engine
