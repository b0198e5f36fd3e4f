// Hatch settings: the name parsers, the defaults taken from the HP* variables and the
// typed changes of the interactive command.
#include <gtest/gtest.h>

#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/cmd/hatch/hatch_test_support.h"

namespace quodra::engine {
namespace {

using hatch_test::HatchFixture;
using nlohmann::json;

// Pins down how a hatch's settings come about from three kinds of input. The parsers are called on
// bare text and need no session. The fixture tests work on the session `s` and its drawing:
// variables set with `set_var` stay there, so each later `hatch_settings_from_args` call in a test
// starts from what the steps above it left behind. Typed changes go through `set_hatch_option`,
// which updates the settings struct and also the variables that later commands start from. The
// order of the steps within a test therefore matters.
TEST(HatchNames, OriginModesStylesAndGradients) {
  struct Mode {
    const char* text;
    std::optional<std::uint8_t> mode;
  };
  // Case, outer white space and the way the words are joined make no difference: "BOTTOM_RIGHT",
  // "topRight" and "Top-Left" all read. An unknown word gives no value rather than 0, because 0 is
  // itself a mode.
  for (Mode m : {Mode{"current", 0}, Mode{"Use Current", 0}, Mode{"bottom-left", 1}, Mode{"BOTTOM_RIGHT", 2},
                 Mode{"topRight", 3}, Mode{"Top-Left", 4}, Mode{"centre", 5}, Mode{" center\n", 5},
                 Mode{"middle", std::nullopt}})
    EXPECT_EQ(parse_hatch_origin_mode(m.text), m.mode) << m.text;
  // A style reads from its digit, its first letter or its word, so "1" and "Outer" both give 1.
  for (Mode m : {Mode{" N ", 0}, Mode{"normal", 0}, Mode{"1", 1}, Mode{"Outer", 1}, Mode{"i", 2}, Mode{"ignore", 2},
                 Mode{"holes", std::nullopt}})
    EXPECT_EQ(parse_hatch_style(m.text), m.mode) << m.text;
  EXPECT_EQ(parse_gradient_name(" invHemispherical "), "INVHEMISPHERICAL");
  EXPECT_EQ(parse_gradient_name("radial"), std::nullopt);
}

struct SettingsFixture : HatchFixture {};

TEST_F(SettingsFixture, DefaultsFromVariablesAndArguments) {
  // With no arguments and no variable set by the test, this shows the built-in defaults. The last
  // argument decides whether a gradient is filled in at all.
  HatchSettings plain = hatch_settings_from_args(s, json::object(), false);
  EXPECT_EQ(plain.pattern, "ANSI31");
  EXPECT_TRUE(plain.associative);
  EXPECT_FALSE(plain.separate);
  EXPECT_FALSE(plain.gradient);

  set_var("HPNAME", std::string("solid"));  // taken as stored
  // Text that does not read as a number leaves the scale at its default of 1.
  set_var("HPSCALE", std::string("abc"));
  set_var("HPANG", 0.5);
  set_var("HPASSOC", std::int64_t{0});
  // A value of 2 still counts as on, so the flag is not tied to 1.
  set_var("HPSEPARATE", std::int64_t{2});
  set_var("HPORIGIN", geom::Vec3{1, 2, 0});
  // Out-of-range numbers do not all end alike: origin mode 9 drops back to 0, while island
  // detection 7 comes out as 2, the highest style.
  set_var("HPORIGINMODE", std::int64_t{9});
  set_var("HPISLANDDETECTION", std::int64_t{7});
  HatchSettings st = hatch_settings_from_args(s, json::object(), false);
  EXPECT_EQ(st.pattern, "solid");
  EXPECT_EQ(st.scale, 1);
  EXPECT_EQ(st.angle, 0.5);
  EXPECT_FALSE(st.associative);
  EXPECT_TRUE(st.separate);
  EXPECT_EQ(st.origin, (geom::Vec2{1, 2}));
  EXPECT_EQ(st.origin_mode, 0);
  EXPECT_EQ(st.style, 2);

  // Arguments win over the variables set above. The `angle` argument is in degrees, whereas HPANG
  // holds radians: 90 becomes pi/2, but the stored 0.5 was taken unchanged.
  st = hatch_settings_from_args(s, {{"pattern", "net"}, {"scale", 1e-12}, {"angle", 90}, {"associative", true},
                                    {"originMode", "topLeft"}, {"style", "outer"}},
                                false);
  EXPECT_EQ(st.pattern, "NET");
  // A tiny positive scale is raised to the floor of 1e-9 instead of falling back to 1.
  EXPECT_EQ(st.scale, 1e-9);
  EXPECT_NEAR(st.angle, geom::kPi / 2, 1e-15);
  EXPECT_TRUE(st.associative);
  EXPECT_EQ(st.origin_mode, 4);
  EXPECT_EQ(st.style, 1);

  st = hatch_settings_from_args(s, {{"angle", 30}, {"color2", "#00ff00"}, {"centered", false}}, true);
  ASSERT_TRUE(st.gradient);
  // Name and first colour were not given, so they show the gradient's own defaults.
  EXPECT_EQ(st.gradient->name, "LINEAR");
  EXPECT_EQ(st.gradient->color1, doc::Color::index(5));
  EXPECT_EQ(st.gradient->color2, doc::Color::rgb(0, 255, 0));
  EXPECT_NEAR(st.gradient->angle, geom::kPi / 6, 1e-15);
  EXPECT_FALSE(st.gradient->centered);
  // Without an `angle` only the pattern turns by HPANG; the gradient stays level.
  st = hatch_settings_from_args(s, json::object(), true);
  ASSERT_TRUE(st.gradient);
  EXPECT_EQ(st.gradient->angle, 0);
  EXPECT_EQ(st.angle, 0.5);

  // The flag and mode variables read as integers whatever kind they were stored as: a
  // real is rounded, a text parsed; only what does not read falls back.
  set_var("HPASSOC", 0.2);
  set_var("HPSEPARATE", std::string(" 1 "));
  // 4.6 rounds to 5, the last valid mode; cutting it off would give 4.
  set_var("HPORIGINMODE", 4.6);
  st = hatch_settings_from_args(s, json::object(), false);
  EXPECT_FALSE(st.associative);
  EXPECT_TRUE(st.separate);
  EXPECT_EQ(st.origin_mode, 5);
  // Unreadable flags return to the built-in defaults, on for associative and off for separate, and
  // not to a common false.
  set_var("HPASSOC", std::string("x"));
  set_var("HPSEPARATE", std::string("x"));
  set_var("HPORIGINMODE", std::string(" 3"));
  st = hatch_settings_from_args(s, json::object(), false);
  EXPECT_TRUE(st.associative);
  EXPECT_FALSE(st.separate);
  EXPECT_EQ(st.origin_mode, 3);
}

TEST_F(SettingsFixture, TypedChanges) {
  HatchSettings st = hatch_settings_from_args(s, json::object(), false);
  struct Case {
    HatchSetting setting;
    const char* text;
    // The value inside a successful result. A refusal is `false`, not an error; the error channel
    // is kept for a change that could not be stored.
    bool accepted;
    const char* told = nullptr;  // the start of the refusal echoed
  };
  // The rows share one `st`, so a refused row must leave the value accepted before it: the scale
  // is still 2.5 after "0", "-1" and "abc".
  const Case cases[] = {
      {HatchSetting::Pattern, " ansi32 ", true},
      {HatchSetting::Pattern, "nope", false, "Unknown pattern NOPE. Available: "},
      {HatchSetting::Scale, "2.5", true},
      {HatchSetting::Scale, "0", false, "Requires a positive number."},
      {HatchSetting::Scale, "-1", false, "Requires a positive number."},
      {HatchSetting::Scale, "abc", false, "Requires a positive number."},
      {HatchSetting::Angle, "90", true},
      {HatchSetting::Angle, "north", false, "Requires a valid angle."},
      {HatchSetting::OriginMode, "Top right", true},
      {HatchSetting::OriginMode, "top riGht", true},
  };
  for (const Case& c : cases) {
    // The history grows over all rows, so each row compares with its length just before the call.
    const std::size_t echoed = s.history.size();
    auto r = set_hatch_option(st, s, c.setting, c.text);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, c.accepted) << c.text;
    if (c.told) {
      ASSERT_EQ(s.history.size(), echoed + 1) << c.text;
      EXPECT_TRUE(s.history.back().starts_with(c.told)) << s.history.back();
    } else {
      EXPECT_EQ(s.history.size(), echoed) << c.text;
    }
  }
  EXPECT_EQ(st.pattern, "ANSI32");
  EXPECT_EQ(st.scale, 2.5);
  EXPECT_NEAR(st.angle, geom::kPi / 2, 1e-12);
  EXPECT_EQ(st.origin_mode, 3);
  // An accepted change also lands in the drawing's variable, with the pattern name already in
  // upper case.
  EXPECT_EQ(*doc::header_var(drawing().header, "HPNAME"), doc::HeaderValue(std::string("ANSI32")));
  EXPECT_EQ(*doc::header_var(drawing().header, "HPSCALE"), doc::HeaderValue(2.5));
  EXPECT_EQ(*doc::header_var(drawing().header, "HPORIGINMODE"), doc::HeaderValue(std::int64_t{3}));

  // The typed angle takes the drawing's unit but not its zero direction; a clockwise
  // sense flips its sign once.
  struct Turn {
    std::int64_t angdir;
    double angbase;
    std::int64_t aunits;
    const char* text;
    double stored;
  };
  // In the second row the zero direction is pi/2, yet "30" still stores pi/6, so the base is not
  // added. In the last row the unit is grads: 100 grads are pi/2, and the clockwise sense makes
  // that -pi/2.
  for (Turn t : {Turn{1, 0, 0, "30", -geom::kPi / 6}, Turn{0, geom::kPi / 2, 0, "30", geom::kPi / 6},
                 Turn{0, 0, 0, "30", geom::kPi / 6}, Turn{1, geom::kPi / 2, 2, "100", -geom::kPi / 2}}) {
    set_var("ANGDIR", t.angdir);
    set_var("ANGBASE", t.angbase);
    set_var("AUNITS", t.aunits);
    ASSERT_TRUE(*set_hatch_option(st, s, HatchSetting::Angle, t.text)) << t.text;
    EXPECT_NEAR(st.angle, t.stored, 1e-12) << t.angdir << " " << t.angbase;
    EXPECT_NEAR(std::get<double>(*doc::header_var(drawing().header, "HPANG")), t.stored, 1e-12);
  }

  // Without a drawing a refused value is still refused, and an accepted one is kept by
  // the command although no variable can remember it.
  s.current = 5;
  s.history.clear();
  auto unknown = set_hatch_option(st, s, HatchSetting::Pattern, "bogus");
  ASSERT_TRUE(unknown.has_value());
  EXPECT_FALSE(*unknown);
  ASSERT_EQ(s.history.size(), 1u);
  EXPECT_TRUE(s.history[0].starts_with("Unknown pattern BOGUS. Available: SOLID, ANSI31")) << s.history[0];
  // The text is judged before the drawing is looked for, so this is a plain refusal and not the
  // "no active document" error.
  EXPECT_EQ(set_hatch_option(st, s, HatchSetting::Scale, "abc"), false);
  EXPECT_EQ(set_hatch_option(st, s, HatchSetting::Scale, "2").error().text(), "no active document");
  // The settings are changed although the call returned an error.
  EXPECT_EQ(st.scale, 2);
  EXPECT_EQ(set_hatch_option(st, s, HatchSetting::Angle, "45").error().text(), "no active document");
  // 45 reads as counter-clockwise degrees here, although the drawing was last left on clockwise
  // grads: without a current drawing its units do not apply.
  EXPECT_NEAR(st.angle, geom::kPi / 4, 1e-12);
}

}  // namespace
}  // namespace quodra::engine
