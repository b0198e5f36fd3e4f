// The command-line readers and the whole-line rules of the parser.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <set>

#include "cli_args.h"
#include "engine/session/catalog.h"

namespace quodra::cli {
namespace {

// The map is copied into the lambda, so the reader stays valid after the argument is gone. A name
// absent from the map gives none, while a name mapped to "" gives an engaged empty string; the
// settings test relies on that difference.
EnvReader env_of(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional(it->second);
  };
}

// Digits with an optional plus sign are a count, held within 1..20000000: "0" becomes 1 and
// "30000000" becomes 20000000. Twenty nines exceed what 64 bits can hold, so that text is a path
// instead of being clamped.
TEST(PerfTarget, CountsAreClampedAndEverythingElseIsAPath) {
  struct Case {
    std::string text;
    bool count;
    std::uint64_t n;
  };
  // Only the first element spells out Case, because the list's element type is deduced from it.
  // The lone byte 0xff is not valid UTF-8 and must still come back unchanged as the path.
  for (const Case& c : {Case{"0", true, 1}, {"+500", true, 500}, {"007", true, 7}, {"30000000", true, 20000000},
                        {"99999999999999999999", false, 0}, {"10k", false, 0}, {"-5", false, 0}, {"", false, 0},
                        {"+", false, 0}, {"\xff", false, 0}}) {
    PerfTarget t = parse_perf_target(c.text);
    EXPECT_EQ(t.is_count, c.count) << c.text;
    if (c.count) EXPECT_EQ(t.count, c.n) << c.text;
    else EXPECT_EQ(t.path, c.text);
  }
}

TEST(WindowValue, ReadsFourOrderedFiniteNumbers) {
  auto ok = parse_window_value("0,0,100,50");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->x1, 100);
  EXPECT_EQ(ok->y1, 50);
  struct Case {
    const char* text;
    const char* error;
  };
  // The cases cover field count, number syntax, corner order and range. A trailing comma counts as
  // a further field, a space before a number is not trimmed, and 2e12 is finite and correctly
  // ordered, so only the coordinate limit refuses it.
  for (const Case& c : {Case{"1,2,3", "expected four numbers x0,y0,x1,y1"},
                        {"1,2,3,4,", "expected four numbers x0,y0,x1,y1"},
                        {"0,0,inf,1", "x1 must be a finite number, got `inf`"},
                        {"0, 0,1,1", "y0 must be a finite number, got ` 0`"},
                        {"5,0,1,1", "need x0 < x1 and y0 < y1 (lower-left corner first)"},
                        {"0,0,2e12,1", "export window: coordinates must lie within ±1e12"}}) {
    auto r = parse_window_value(c.text);
    ASSERT_FALSE(r) << c.text;
    // Only the beginning is compared, so a message may carry further detail after the listed text.
    EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
  }
}

TEST(ConnectValue, AcceptsHostAndPortOnly) {
  for (const char* good : {"127.0.0.1:7979", "[::1]:7979", "localhost:+80", "h:007"})
    EXPECT_TRUE(parse_connect_value(good)) << good;
  EXPECT_EQ(*parse_connect_value(" 127.0.0.1:7979 "), "127.0.0.1:7979");
  // A host and a port are both required, and 70000 is above 65535, the largest port number.
  // Leading zeros and a plus sign pass in the accepted list, but a plus sign without digits does
  // not.
  for (const char* bad : {"127.0.0.1", ":7979", "[]:7979", "host:", "host:+", "host:70000", "host:-1", "-h:1"})
    EXPECT_FALSE(parse_connect_value(bad)) << bad;
}

TEST(CmdValue, SplitsIdAndJson) {
  auto zoom = parse_cmd_value("zoom");
  ASSERT_TRUE(zoom);
  EXPECT_EQ(zoom->first, "zoom");
  // Without parameters the value is an empty object, not a JSON null.
  EXPECT_EQ(zoom->second.get(), nlohmann::json::object());
  auto line = parse_cmd_value(R"(line {"a": [1, 2]})");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->second.get()["a"][1], 2);
  EXPECT_EQ(parse_cmd_value(" zoom").error(), "expected a command id, then optionally its JSON parameters");
  auto bad = parse_cmd_value("line {\n \"a\":");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find(" at line 2 column"), std::string::npos) << bad.error();
}

// Files and flags share one list, and so do commands and scripts. Sorting either by kind would
// break this: --metric has to stay at index 1, between the two files.
TEST(ParseCli, RunKeepsCommandLineOrder) {
  auto cli = parse_cli({"run", "a.dxf", "--metric", "b.dxf", "--cmd", "zoom", "--script", "regen", "--sample"}, env_of({}));
  ASSERT_TRUE(cli);
  const RunArgs& r = std::get<RunArgs>(*cli);
  ASSERT_EQ(r.opens.size(), 4u);
  EXPECT_EQ(r.opens[0].path, "a.dxf");
  EXPECT_EQ(r.opens[1].kind, RunOpen::Kind::Metric);
  EXPECT_EQ(r.opens[2].path, "b.dxf");
  EXPECT_EQ(r.opens[3].kind, RunOpen::Kind::Sample);
  ASSERT_EQ(r.steps.size(), 2u);
  EXPECT_EQ(r.steps[0].kind, RunStep::Kind::Cmd);
  EXPECT_EQ(r.steps[1].text, "regen");
}

// A value with a single hyphen is accepted after --cmd and --script, since command ids may begin
// with one. The script's newlines must also survive unchanged.
TEST(ParseCli, TypedCommandsMayStartWithAHyphen) {
  auto cli = parse_cli({"run", "--metric", "--cmd", "-dimstyle {}", "--script", "-layer\nm\nA\n"}, env_of({}));
  ASSERT_TRUE(cli) << cli.error().text;
  const RunArgs& r = std::get<RunArgs>(*cli);
  ASSERT_EQ(r.steps.size(), 2u);
  EXPECT_EQ(r.steps[1].text, "-layer\nm\nA\n");
  // A long option right after still means the value is missing, as for any other option.
  EXPECT_FALSE(parse_cli({"run", "--cmd", "--metric"}, env_of({})));
  EXPECT_FALSE(parse_cli({"run", "--save", "-x.dxf"}, env_of({})));
}

TEST(ParseCli, BlankFallbacksCountAsUnsetExceptTheSettingsFolder) {
  auto cli = parse_cli({"convert", "a.dxf", "b.dxf"},
                       env_of({{"VANTEL_FONTALT", "   "}, {"VANTEL_CONFIG_DIR", ""}, {"VANTEL_FONTFALLBACK", "A;B"}}));
  ASSERT_TRUE(cli);
  const Settings& s = std::get<ConvertArgs>(*cli).settings;
  EXPECT_FALSE(s.fontalt);
  // An absent optional never equals "", so this also proves that the empty variable was kept as a
  // given value.
  EXPECT_EQ(s.config_dir, "");
  EXPECT_EQ(s.fontfallback, "A;B");
  // The option wins over the variable when both are given.
  auto given = parse_cli({"convert", "a.dxf", "b.dxf", "--fontalt=X"}, env_of({{"VANTEL_FONTALT", "Y"}}));
  EXPECT_EQ(std::get<ConvertArgs>(*given).settings.fontalt, "X");
}

TEST(ParseCli, ErrorsAreClassedForTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    ArgError::Kind kind;
  };
  // Help wins even over a surplus file, but not over an unknown subcommand. An empty command line
  // has its own kind, apart from requested help, and --version is refused after a subcommand.
  for (const Case& c : {Case{{}, ArgError::Kind::EmptyHelp},
                        {{"--version"}, ArgError::Kind::Version},
                        {{"info", "a", "b", "-h"}, ArgError::Kind::Help},
                        {{"run", "--version"}, ArgError::Kind::Refusal},
                        {{"frobnicate", "-h"}, ArgError::Kind::Refusal},
                        {{"sample", "Bracket", "x.dxf"}, ArgError::Kind::Refusal},
                        {{"mcp", "--launch"}, ArgError::Kind::Refusal},
                        {{"run", "--sample", "--sample"}, ArgError::Kind::Refusal}}) {
    auto r = parse_cli(c.args, env_of({}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind) << (c.args.empty() ? "" : c.args[0]) << "\n" << r.error().text;
  }
  auto sample = parse_cli({"sample", "floor", "x.dxf"}, env_of({}));
  ASSERT_TRUE(sample);
  EXPECT_EQ(std::get<SampleArgs>(*sample).name, SampleName::Floorplan);
  // The view name is matched without regard to case, unlike the sample name, where "Bracket" is
  // refused above.
  auto view = parse_cli({"convert", "a.dxf", "b.png", "--view", "CURRENT"}, env_of({}));
  ASSERT_TRUE(view);
  EXPECT_EQ(std::get<ConvertArgs>(*view).framing.view, FramingView::Current);
}

// The help texts name commands in their --cmd examples and in lists such as "(zoom, pan,
// view.set…)": each named command is one the catalog has.
TEST(Help, NamesOnlyCommandsOfTheCatalog) {
  std::string text;
  for (const char* sub : {"info", "convert", "run", "commands", "mcp", "perf", "sample", "assistant"})
    for (const char* help : {"-h", "--help"}) {
      auto r = parse_cli({sub, help}, env_of({}));
      ASSERT_FALSE(r);
      text += r.error().text + "\n";
    }
  text += parse_cli({"--help"}, env_of({})).error().text;
  std::set<std::string> examples, dotted;
  // The first pattern captures the id after an opening quote and stops at the first character an
  // id can't hold. The second takes any lowercase dotted word, so a file name such as a.dxf in a
  // help text would be looked up as a command and fail.
  const std::regex cmd(R"(--cmd '([a-z][a-z0-9._-]*))"), id(R"(\b[a-z]+(\.[a-z0-9]+)+\b)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), cmd); it != std::sregex_iterator(); ++it)
    examples.insert((*it)[1]);
  // "e.g." is found as "e.g", because a dot only matches with a letter or digit after it; the
  // exclusions are therefore written without the last dot.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
    if (it->str() != "e.g" && it->str() != "i.e") dotted.insert(it->str());
  // If the help changed its quoting, the set would be empty and the lookups below would pass
  // without checking an example.
  EXPECT_GE(examples.size(), 2u) << "the run help's examples were not found";
  const engine::Catalog& catalog = engine::command_catalog();
  for (const std::set<std::string>* names : {&examples, &dotted})
    for (const std::string& name : *names) EXPECT_NE(engine::find_command(catalog, name), nullptr) << name;
}

}  // namespace
}  // namespace quodra::cli
