/*
 * Checks the command-line parser, the environment handed to a restarted program, and the placement
 * of the main window. The parser tests pass a map-backed lookup, so they do not depend on the
 * variables of the machine they run on; the restart test changes the real environment and restores
 * it. The placement tests use made-up work areas and frame sizes, so they need no display.
 */
#include "launch_args.h"

#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "desktop_app.h"
#include "ui/settings/env_settings.h"
#include "window_placement.h"

namespace quodra::app {
namespace {

EnvLookup env_of(std::map<std::string, std::string> vars) {
  // The map is captured by copy, because the returned lookup outlives the parameter.
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional(it->second);
  };
}

TEST(LaunchArgs, FilesPortAndSample) {
  // The "--" is not stored as a file itself, and it lets "-b.dwg" through, which would otherwise
  // be refused as an option.
  auto a = parse_launch_args({"a.dxf", "--sample", "--", "-b.dwg"}, env_of({}));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->files, (std::vector<std::string>{"a.dxf", "-b.dwg"}));
  EXPECT_TRUE(a->sample);
  // Tests that no port is present; a port of 0 would count as given.
  EXPECT_FALSE(a->control);

  auto none = parse_launch_args({}, env_of({}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->files.empty());
  EXPECT_FALSE(none->sample);

  EXPECT_EQ(parse_launch_args({"--control", "7979"}, env_of({}))->control, 7979);
  EXPECT_EQ(parse_launch_args({"--control=7979"}, env_of({}))->control, 7979);
  EXPECT_EQ(parse_launch_args({}, env_of({{"VANTEL_CONTROL_PORT", "7979"}}))->control, 7979);
  // With both sources set, the argument's 1 beats the variable's 2.
  EXPECT_EQ(parse_launch_args({"--control", "1"}, env_of({{"VANTEL_CONTROL_PORT", "2"}}))->control, 1);
  EXPECT_FALSE(parse_launch_args({}, env_of({{"VANTEL_CONTROL_PORT", "  "}}))->control);
}

TEST(LaunchArgs, Ports) {
  for (auto [text, port] : {std::pair{" 80 ", 80}, std::pair{"+443", 443}, std::pair{"0", 0}, std::pair{"65535", 65535}})
    EXPECT_EQ(parse_port(text), std::uint16_t(port)) << text;
  // Trimming reaches only the ends, so the space inside "1 2" is refused. The twenty nines are
  // there for overflow: they must fail on range, not wrap into a valid port.
  for (std::string_view bad : {"-1", "65536", "99999999999999999999", "http", "", "+", "-", "++1", "1 2"})
    EXPECT_EQ(parse_port(bad).error(), "expected a port, 0-65535") << bad;
}

TEST(LaunchArgs, RefusalsPrintTheUsageWithStatusTwo) {
  // Covers unknown options, alone and after a file, then the three ways --control fails: no value,
  // a bad value, and given twice.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"-x"}, {"--finish-update"}, {"a.dxf", "--finish-update"}, {"--control"}, {"--control", "x"},
           {"--control", "1", "--control", "2"}}) {
    auto r = parse_launch_args(args, env_of({}));
    // Must stop the test here, since error() may only be read when the result holds no value.
    ASSERT_FALSE(r) << args[0];
    EXPECT_EQ(r.error().status, 2);
    EXPECT_NE(r.error().text.find("Usage: quodra"), std::string::npos);
  }
  auto bad_port = parse_launch_args({"--control", "65536"}, env_of({}));
  EXPECT_NE(bad_port.error().text.find("expected a port, 0-65535"), std::string::npos);
  auto bad_env = parse_launch_args({}, env_of({{"VANTEL_CONTROL_PORT", "abc"}}));
  ASSERT_FALSE(bad_env);
  EXPECT_EQ(bad_env.error().status, 2);
}

TEST(LaunchArgs, HelpAndVersion) {
  auto help = parse_launch_args({"--help"}, env_of({}));
  ASSERT_FALSE(help);
  EXPECT_EQ(help.error().status, 0);
  // The leading line break pins the variable to the start of its own line, in the list that
  // env_var_help() adds.
  EXPECT_NE(help.error().text.find("\n  VANTEL_CONFIG_DIR         the settings folder"), std::string::npos);
  EXPECT_NE(help.error().text.find("--control <PORT>"), std::string::npos);
  auto version = parse_launch_args({"-V"}, env_of({}));
  EXPECT_EQ(version.error().status, 0);
  // Matches only up to the bracket, because the revision after it depends on the build.
  EXPECT_TRUE(version.error().text.starts_with("quodra 1.0.12 ("));
}

TEST(Restart, EnvironmentTurnsMultisamplingOff) {
  std::string a = "HOME=/h", b = "VANTEL_MSAA=4", c = "VANTEL_MSAAX=1";
  char* env[] = {a.data(), b.data(), c.data(), nullptr};
  // The old VANTEL_MSAA entry is dropped and the new one added at the end. VANTEL_MSAAX stays, so
  // the whole name has to match, not just its beginning.
  EXPECT_EQ(environment_without_msaa(env), (std::vector<std::string>{"HOME=/h", "VANTEL_MSAAX=1", "VANTEL_MSAA=0"}));
  // The restarted program reads it as off and never restarts again.
  setenv("VANTEL_MSAA", "0", 1);
  EXPECT_FALSE(ui::read_env_settings().msaa);
  // The variable belongs to the whole process, so leaving it set would reach tests that run later.
  unsetenv("VANTEL_MSAA");
}

TEST(WindowPlacement, CentredAtMostOfTheWorkArea) {
  Placement p = place_main_window({0, 0, 1920, 1040}, 16, 39, 1.0);
  // 0.85 of 1920 is 1632 outside the frame, less 16 for the frame gives 1616; likewise 0.85 of
  // 1040 is 884, less 39 gives 845.
  EXPECT_EQ(p.inner_width, 1616u);
  EXPECT_EQ(p.inner_height, 845u);
  EXPECT_EQ(p.outer_x, (1920 - 1632) / 2);
  EXPECT_EQ(p.outer_y, (1040 - 884) / 2);
  Placement small = place_main_window({0, 0, 700, 600}, 0, 0, 1.5);
  // Here 0.85 of the area would be 595 by 510, so the smallest size applies: 640 by 560, times the
  // scale of 1.5. It is still centred though wider than the area, hence x = (700 - 960) / 2 =
  // -130.
  EXPECT_EQ(small.inner_width, 960u);
  EXPECT_EQ(small.inner_height, 840u);
  EXPECT_EQ(small.outer_x, -130);
}

// Two monitors side by side, the primary on the left with a panel along its top; the
// system frame 8 wide with a 31 high title bar.
TEST(WindowPlacement, ARememberedWindowOpensWhereItWasOnAMonitorThatIsThere) {
  // Position, then size: the primary's work area ends at y = 1080, and the second one's right edge
  // is at x = 3200.
  const IntRect primary{0, 40, 1920, 1040}, second{1920, 0, 1280, 1024};
  const IntRect both[] = {primary, second};
  const FrameSize frame{8, 31, 8, 8};
  struct Case {
    const char* what;
    std::span<const IntRect> areas;
    std::optional<RememberedWindow> remembered;
    MainWindowPlace place;
  };
  // Expected positions are those of the area inside the frame, so 8 and 31 are added to the outer
  // corner. For the monitor that is gone, the outer size is 1016 by 740: x = (1920 - 1016) / 2 + 8
  // = 460 and y = 40 + (1040 - 740) / 2 + 31 = 221. The last field is set only for a maximized
  // window, to the work area it fills.
  const Case cases[] = {
      {"nothing remembered: the first placement", both, std::nullopt,
       {{(1920 - 1632) / 2 + 8, 40 + (1040 - 884) / 2 + 31, 1616, 845}, std::nullopt}},
      {"where it was", both, RememberedWindow{{100, 200, 1000, 700}, false}, {{100, 200, 1000, 700}, std::nullopt}},
      {"on the second monitor", both, RememberedWindow{{2000, 100, 1000, 700}, false},
       {{2000, 100, 1000, 700}, std::nullopt}},
      {"partly off the right edge, pulled in", both, RememberedWindow{{2500, 100, 1000, 700}, false},
       {{3200 - 8 - 1000, 100, 1000, 700}, std::nullopt}},
      {"its title bar under the top panel, pulled down", both, RememberedWindow{{100, 20, 1000, 700}, false},
       {{100, 40 + 31, 1000, 700}, std::nullopt}},
      {"centre off every monitor, kept on the one it overlaps", both, RememberedWindow{{-300, 500, 400, 700}, false},
       {{8, 1080 - 8 - 700, 640, 700}, std::nullopt}},
      {"larger than the monitor, shrunk to it", both, RememberedWindow{{-50, 0, 2400, 1300}, false},
       {{8, 40 + 31, 1920 - 16, 1040 - 39}, std::nullopt}},
      {"below the smallest size", both, RememberedWindow{{100, 200, 300, 200}, false},
       {{100, 200, kMinInnerWidth, kMinInnerHeight}, std::nullopt}},
      {"on the second monitor, now gone: centred on the primary", std::span(both, 1),
       RememberedWindow{{2000, 100, 1000, 701}, false}, {{460, 221, 1000, 701}, std::nullopt}},
      {"maximized on the second monitor", both, RememberedWindow{{2000, 100, 1000, 700}, true},
       {{2000, 100, 1000, 700}, second}},
      {"maximized on a monitor that is gone", std::span(both, 1), RememberedWindow{{2000, 100, 1000, 701}, true},
       {{460, 221, 1000, 701}, primary}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(main_window_placement(c.areas, c.remembered, frame, 1.0), std::optional(c.place)) << c.what;
  // With no work area there is nothing to place the window on, so the result is empty even for a
  // remembered one.
  EXPECT_FALSE(main_window_placement({}, RememberedWindow{{100, 200, 1000, 700}, true}, frame, 1.0));
  // A first start with the window made on the second monitor: 0.85 of that monitor's
  // work area (1088 by 870 outside the frame), centred in it. Made on no monitor: the primary.
  EXPECT_EQ(main_window_placement(both, std::nullopt, frame, 1.0, IntRect{2100, 50, 1600, 1000}),
            std::optional(MainWindowPlace{{1920 + 96 + 8, 77 + 31, 1072, 831}, std::nullopt}));
  EXPECT_EQ(main_window_placement(both, std::nullopt, frame, 1.0, IntRect{-5000, -5000, 100, 100}),
            main_window_placement(both, std::nullopt, frame, 1.0));
}

}  // namespace
}  // namespace quodra::app
