// The units call and the -UNITS dialogue.
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

constexpr double kPi = std::numbers::pi;

struct Units : testing::SessionFixture {
  void SetUp() override {
    testing::SessionFixture::SetUp();
    for (const char* v : {"LUNITS", "LUPREC", "AUNITS", "AUPREC", "INSUNITS", "ANGBASE", "ANGDIR"})
      doc::remove_header_var(edit().header, v);
  }
  std::int64_t var(std::string_view name) { return doc::header_int_or(drawing().header, name, -99); }
  double angbase() { return doc::header_real_or(drawing().header, "ANGBASE", -99); }
  std::string prompt_line() { return prompt_line_text(s.running->command->prompt(s)); }
  // Starts -UNITS and answers until the given step; each answer a typed line or "" for Enter.
  void answer(std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) l.empty() ? enter() : type(l);
  }
};

TEST_F(Units, CallClampsIntegersAndSkipsEverythingElse) {
  Json r = *call("units", Json::object());
  EXPECT_EQ(r, (Json{{"aunits", 0}, {"auprec", 0}, {"insunits", 1}, {"lunits", 2}, {"luprec", 4}}));
  EXPECT_EQ(var("LUNITS"), -99);

  struct Case {
    Json args;
    std::string_view key;
    std::int64_t stored;
  };
  const Case cases[] = {{{{"luprec", 12}}, "luprec", 8},
                        {{{"lunits", 0}}, "lunits", 1},
                        {{{"aunits", -3}}, "aunits", 0},
                        {{{"insunits", 4}}, "insunits", 4},
                        {{{"insunits", 2.0}}, "insunits", 4},
                        {{{"auprec", "3"}}, "auprec", 0},
                        {{{"luprec", std::uint64_t(1) << 63}}, "luprec", 8}};
  for (const Case& c : cases) {
    r = *call("units", c.args);
    EXPECT_EQ(r[std::string(c.key)], c.stored) << c.args.dump();
  }
  EXPECT_EQ(var("INSUNITS"), 4);
}

TEST_F(Units, PromptArchitecturalDenominators) {
  type("-units");
  EXPECT_EQ(last_echo(), "as decimal English units.");
  EXPECT_NE(prompt_line().find("<2>"), std::string::npos) << prompt_line();
  type("4");
  EXPECT_EQ(var("LUNITS"), 4);
  EXPECT_EQ(var("LUPREC"), 4);
  EXPECT_EQ(last_echo(), "Enter denominator of smallest fraction to display");
  EXPECT_NE(prompt_line().find("<16>"), std::string::npos) << prompt_line();
  for (std::string_view bad : {"3", "512", "0", "-4", "x", "+"}) {
    type(bad);
    EXPECT_EQ(last_echo(), "Enter denominator of smallest fraction to display") << bad;
    EXPECT_EQ(var("LUPREC"), 4) << bad;
  }
  type("+64");
  EXPECT_EQ(var("LUPREC"), 6);
  EXPECT_EQ(last_echo(), "  5.  Surveyor's units          N 45d0'0\" E");
}

TEST_F(Units, PromptDecimalPrecisionErrorsKeepTheStep) {
  set_var("LUPREC", doc::HeaderValue{std::int64_t(3)});
  type("-units");
  type("2");
  EXPECT_EQ(var("LUPREC"), 3);  // the same format keeps its precision
  type("9");
  EXPECT_EQ(last_echo(), "Requires an integer between 0 and 8.");
  type("3.5");
  EXPECT_EQ(last_echo(), "Requires an integer value.");
  enter();
  EXPECT_EQ(var("LUPREC"), 3);
  EXPECT_EQ(prompt_line().rfind("Enter choice, 1 to 5", 0), 0u);
  // Any signed 64-bit value is a number, however it is written; one past it is not.
  type("-9223372036854775808");
  EXPECT_EQ(last_echo(), "Requires an integer between 1 and 5.");
  type("9223372036854775808");
  EXPECT_EQ(last_echo(), "Requires an integer value.");
  type("00000000000000000002");
  EXPECT_EQ(prompt_line().rfind("Enter choice, 1 to 5", 0), std::string::npos) << "taken as 2";
}

TEST_F(Units, PromptAnglesDirectionAndSense) {
  struct Case {
    std::int64_t angdir;
    std::string_view aunits_choice, direction;
    double angbase;  // -1: refused
  };
  const Case cases[] = {{0, "5", "n", kPi / 2},      {0, "1", "n", -1},         {1, "1", "90", 3 * kPi / 2},
                        {0, "1", "-90", 3 * kPi / 2}, {0, "3", "100g", kPi / 2}, {0, "1", "", 0}};
  for (const Case& c : cases) {
    set_var("ANGDIR", doc::HeaderValue{c.angdir});
    set_var("ANGBASE", doc::HeaderValue{0.0});
    set_var("AUNITS", doc::HeaderValue{std::int64_t(0)});
    type("-units");
    answer({"", "", c.aunits_choice});
    if (c.aunits_choice == "5") {
      EXPECT_EQ(var("AUNITS"), 4);
      EXPECT_EQ(var("AUPREC"), 4);
    }
    answer({"2", c.direction});
    if (c.angbase < 0) {
      EXPECT_EQ(last_echo(), "Requires valid numeric angle or two points.");
      type("0");
    } else {
      EXPECT_NEAR(angbase(), c.angbase, 1e-12) << c.direction;
    }
    input(CommandInput::cancel());
  }
}

TEST_F(Units, PromptCompassLinesAndClockwise) {
  set_var("ANGDIR", doc::HeaderValue{std::int64_t(1)});
  type("-units");
  answer({"", "", "", "0"});
  EXPECT_EQ(last_echo(), "   South   6 o'clock  =  90");
  EXPECT_EQ(prompt_line(), "Enter direction for angle 0 <0>:");
  enter();
  EXPECT_NE(prompt_line().find("<Y>"), std::string::npos) << prompt_line();
  // Only y, yes, n and no answer: "ye" is no abbreviation of Yes here.
  for (const char* typed : {"maybe", "ye"}) {
    type(typed);
    EXPECT_EQ(last_echo(), "Invalid option keyword.") << typed;
  }
  type("_No");
  EXPECT_EQ(var("ANGDIR"), 0);
  EXPECT_FALSE(s.running);
  EXPECT_EQ(var("AUPREC"), 0);
}

}  // namespace
}  // namespace quodra::engine
