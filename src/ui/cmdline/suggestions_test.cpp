#include "ui/cmdline/suggestions.h"

#include <gtest/gtest.h>

#include "engine/session/catalog.h"

namespace quodra::ui {
namespace {

engine::CommandSpec entry(std::string_view id, std::vector<std::string_view> aliases = {}) {
  engine::CommandSpec s;
  s.id = id;
  s.title = id;
  s.aliases = std::move(aliases);
  return s;
}

const engine::Catalog& fixture() {
  static const engine::Catalog c = engine::make_catalog({
      entry("line", {"l"}),
      entry("layer", {"la"}),
      entry("lengthen", {"len"}),
      entry("list", {"li", "ls"}),
      entry("linetype", {"lt"}),
      entry("layout"),
      entry("lineweight", {"lw", "lineweight2"}),
      entry("lisp"),
      entry("zoom.window"),
      entry("plot", {"print", "lz"}),
      entry("pline", {"pl", "lpl"}),
      entry("zz", {"qq"}),
      entry("aaa", {"qq"}),
  });
  return c;
}

std::vector<std::string> labels(std::string_view typed, std::vector<std::string> routines = {}) {
  std::vector<std::string> out;
  for (const Suggestion& s : command_suggestions(fixture(), typed, routines)) out.push_back(s.label);
  return out;
}

using Labels = std::vector<std::string>;

TEST(CommandSuggestions, OrderOfExactIdAliasAndRoutineMatches) {
  struct Case {
    std::string_view typed;
    std::vector<std::string> routines;
    Labels expected;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"li ne", {}, {}},
      // An exact id, then ids by (length, bytes), then aliases; never one id twice.
      {"lin", {}, {"LINE", "LINETYPE", "LINEWEIGHT"}},
      // An alias: the aliased command labelled by the typed word, then id prefixes, then aliases.
      {"l", {}, {"L (LINE)", "LISP", "LIST", "LAYER", "LAYOUT", "LENGTHEN", "LINETYPE", "LINEWEIGHT"}},
      {"lt", {}, {"LT (LINETYPE)"}},
      {"LT", {}, {"LT (LINETYPE)"}},
      {"lp", {}, {"LPL (PLINE)"}},
      // One alias of two commands: the ids in byte order, the longer id first here.
      {"q", {}, {"QQ (AAA)", "QQ (ZZ)"}},
      // A dotted id is never offered, even typed in full.
      {"zoom.window", {}, {}},
      // Routines come last, by length then bytes, once each; a routine named like a
      // command or an alias is left out.
      {"pr", {"PRX", "prlong", "print", "PRX"}, {"PRINT (PLOT)", "PRX", "prlong"}},
  };
  for (const Case& c : cases) EXPECT_EQ(labels(c.typed, c.routines), c.expected) << c.typed;
}

TEST(CommandSuggestions, InsertTextAndCut) {
  std::vector<Suggestion> s = command_suggestions(fixture(), "la", {});
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s[0], (Suggestion{"LAYER", "LA (LAYER)", "layer"}));
  // Nine matches give eight, the routines being cut first.
  std::vector<std::string> routines = {"lroutine"};
  EXPECT_EQ(command_suggestions(fixture(), "l", routines).size(), kMaxSuggestions);
  EXPECT_EQ(labels("l", routines).back(), "LINEWEIGHT");
}

TEST(CommandSuggestions, RoutinePrefixMustEndOnACharacter) {
  // "é" is two bytes: a one-byte prefix of it is no match.
  std::vector<std::string> routines = {"\xC3\xA9tude"};
  EXPECT_TRUE(command_suggestions(fixture(), "\xC3", routines).empty());
  EXPECT_EQ(command_suggestions(fixture(), "\xC3\xA9", routines).size(), 1u);
}

}  // namespace
}  // namespace quodra::ui
