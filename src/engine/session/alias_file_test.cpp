// Command aliases: the alias file reader's rules and warnings, the aliasedit and reinit
// calls, and typed words resolved through user aliases.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/alias_file.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// The alias table is shared by the process: every test starts and ends with it empty.
struct CleanAliases {
  CleanAliases() { clear_user_aliases(); }
  // Runs also when a failed ASSERT leaves the test early, so no alias leaks into the next test.
  ~CleanAliases() { clear_user_aliases(); }
};

TEST(AliasFile, ReadsDefinitionsAndWarnsAboutTheRest) {
  CleanAliases clean;
  // Nearly every line tries one rule of the reader, and the numbers in the expected warnings are
  // positions in this text, so inserting a line shifts those after it.
  const std::string text =
      "\xEF\xBB\xBF" "C, *CIRCLE ; a comment\n"  // line 1 after the byte order mark
      "; only a comment\r\n"
      "LL, *_LINE\n"
      "\n"
      "dot, *.line\n"
      "ext, LINE\n"
      "nocomma\n"
      "LINE, *circle\n"
      "LL, *circle\n"
      "os, *OS\n"
      "a b, *line\n"
      "z, *zoom, extra";  // a last line without an ending counts
  AliasLoad load = load_alias_text(text, std::nullopt);
  EXPECT_EQ(load.warnings, (std::vector<std::string>{
                               "line 6: ext is an external command; Quodra doesn't run programs from alias files",
                               "line 7: `nocomma` is not ALIAS, *COMMAND; skipped",
                               "line 8: LINE is a command name; it stays the command; skipped",
                               "line 10: os: unknown command *OS; skipped",
                               "line 11: `a b` can't be an alias; skipped",
                               "line 12: z: unknown command *zoom, extra; skipped",
                           }));
  // The three are c, ll and dot; the redefined LL counts once.
  EXPECT_EQ(load.count, 3u);
  struct Case { const char* alias; std::optional<std::string> command; };
  // "ll" has the command of its second definition, and "C" is not found because the look-up takes
  // the lower-cased alias.
  for (Case c : {Case{"c", "circle"}, {"ll", "circle"}, {"dot", "line"}, {"ext", std::nullopt}, {"C", std::nullopt}})
    EXPECT_EQ(lookup_user_alias(c.alias), c.command) << c.alias;

  // A user alias wins over a built-in alias, never over an id.
  set_user_alias("z", "line");
  EXPECT_EQ(resolve_command_alias(command_catalog(), "Z"), "line");
  EXPECT_EQ(resolve_command_alias(command_catalog(), "zoom"), "zoom");

  // An expected value compares equal on either side, so one table holds both accepted names and
  // exact messages.
  struct NameCase { const char* name; std::expected<std::string, std::string> want; };
  const NameCase names[] = {
      {" Cl ", "cl"},
      {"Ärger", "Ärger"},
      {"", std::unexpected("`` can't be an alias")},
      {"a'b", std::unexpected("`a'b` can't be an alias")},
      {"a{", std::unexpected("`a{` can't be an alias")},
      {"a\xC2\xA0" "b", std::unexpected("`a\xC2\xA0" "b` can't be an alias")},
      {"Zoom", std::unexpected("Zoom is a command name; it stays the command")},
  };
  for (const NameCase& n : names) EXPECT_EQ(check_alias_name(n.name), n.want) << n.name;
  // The longest name allowed, then one character more.
  EXPECT_TRUE(check_alias_name(std::string(64, 'q')).has_value());
  EXPECT_FALSE(check_alias_name(std::string(65, 'q')).has_value());
}

TEST(AliasFile, LimitsOfALoad) {
  CleanAliases clean;
  std::string many;
  // The loop includes 10000 and so writes 10001 lines, one more than the table takes; only a10000
  // is left out.
  for (int i = 0; i <= 10000; ++i) many += "a" + std::to_string(i) + ", *line\n";
  AliasLoad load = load_alias_text(many, std::nullopt);
  EXPECT_EQ(load.count, kMaxAliases);
  EXPECT_EQ(load.warnings, std::vector<std::string>{"line 10001: more than 10000 aliases; the rest are skipped"});
  EXPECT_FALSE(lookup_user_alias("a10000").has_value());
  // A full table stops at a redefinition too: a0 keeps its first command.
  std::string full;
  // Exactly 10000 aliases here: the table is full without a warning until the line appended below.
  for (int i = 0; i < 10000; ++i) full += "a" + std::to_string(i) + ", *line\n";
  load = load_alias_text(full + "a0, *circle\n", std::nullopt);
  EXPECT_EQ(load.warnings, std::vector<std::string>{"line 10001: more than 10000 aliases; the rest are skipped"});
  EXPECT_EQ(lookup_user_alias("a0"), "line");

  std::string bad;
  // Together with the overlong line below, 151 lines are bad, yet 100 warnings are kept.
  for (int i = 0; i < 150; ++i) bad += "nocomma\n";
  bad += std::string(5000, 'x') + ",*line\n";
  EXPECT_EQ(load_alias_text(bad, std::nullopt).warnings.size(), 100u);
  // The overlong line alone, since in the text above its warning falls beyond the limit.
  EXPECT_EQ(load_alias_text(std::string(5000, 'x') + ",*line", std::nullopt).warnings,
            std::vector<std::string>{"line 1: line too long; skipped"});
}

TEST(AliasFile, AliaseditAndReinit) {
  CleanAliases clean;
  TempDir dir;
  const std::string path = (dir.path / "my.pgp").string();
  // The temporary stream is closed at the end of the statement, so the contents are on disk before
  // a command reads the file.
  std::ofstream(path) << "CC, *circle\n";
  Session s = new_session();

  struct Case { Json args; std::string error; };
  // The cases share one session and fail on different checks; the expected text includes the
  // prefix that names the command.
  const Case failing[] = {
      {{{"clear", true}, {"set", {{"q", "*nothing"}}}}, "invalid parameters for `aliasedit`: q: unknown command *nothing"},
      {{{"set", {{"line", "*circle"}}}}, "invalid parameters for `aliasedit`: line is a command name; it stays the command"},
      {{{"set", {{"q", 5}}}}, "invalid parameters for `aliasedit`: q: the command must be a name"},
      {{{"set", {1, 2}}}, "invalid parameters for `aliasedit`: `set` is an object {alias: command}"},
      {{{"remove", "cl"}}, "invalid parameters for `aliasedit`: `remove` is a list of aliases"},
  };
  for (const Case& c : failing) {
    auto r = run_command_handler(s, "aliasedit", c.args);
    // Must stop the test here, as error() may be read only when the result holds no value.
    ASSERT_FALSE(r.has_value()) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.error);
  }

  auto set = run_command_handler(s, "aliasedit", {{"set", {{"CL", "*circle"}}}});
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->at("aliases"), (Json{{"cl", "circle"}}));
  EXPECT_EQ(set->at("loaded"), 1);
  EXPECT_EQ(resolve_command_alias(command_catalog(), "Cl"), "circle");
  // The name is trimmed and lower-cased before it is removed, and the number 7 is passed over
  // without an error.
  ASSERT_TRUE(run_command_handler(s, "aliasedit", {{"remove", {" CL ", 7}}}).has_value());
  EXPECT_FALSE(lookup_user_alias("cl").has_value());

  // A text given with a file loads the text and remembers no file.
  auto both = run_command_handler(s, "aliasedit", {{"text", "T, *line"}, {"file", path}});
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->at("file"), nullptr);
  // Arguments that are no object count as empty, so this asks for the remembered file, of which
  // there is none.
  auto none = run_command_handler(s, "reinit", Json(nullptr));
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(s.history.back(), "No command alias file is loaded; ALIASEDIT {file} loads one.");
  EXPECT_EQ(none->at("loaded"), 0);
  // Without a file to read, reinit leaves the table as it was and "t" survives.
  EXPECT_EQ(none->at("aliases"), (Json{{"t", "line"}}));

  // A file is remembered; reinit reads it again and drops the edits made since.
  ASSERT_TRUE(run_command_handler(s, "aliasedit", {{"file", path}}).has_value());
  ASSERT_TRUE(run_command_handler(s, "aliasedit", {{"set", {{"x1", "*line"}}}}).has_value());
  auto again = run_command_handler(s, "reinit", Json::object());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(s.history.back(), "1 command alias(es) loaded from " + path + ".");
  // "x1" was set after the file was loaded and is gone; only the file's own alias remains.
  EXPECT_EQ(again->at("aliases"), (Json{{"cc", "circle"}}));
  EXPECT_EQ(again->at("file"), path);
}

}  // namespace
}  // namespace quodra::engine
