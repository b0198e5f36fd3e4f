// The calculator: values and messages of expressions, number texts, units, picks, and
// the commands CAL and RAZIVODUZ.
#include "engine/cmd/inquiry/calculator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Checks the calculator from the inside out: first the bare functions for expressions, number
// texts, units and picks, then the same features through structured calls and typed commands on a
// session fixture. Expression cases go through eval_text, which folds a value or a failure into
// one string, so results and messages can share a table. The command tests compare returned
// objects, refusal texts and the last echoed line.
std::string eval_text(std::string_view expr, const Json& vars = Json::object()) {
  auto v = evaluate_expression(expr, vars);
  return v ? calc_value_text(*v) : "error: " + v.error();
}

// The first rows pin precedence and grouping: -2^2 is -(2^2) = -4, and 2^3^2 is 2^9 = 512 because
// powers group from the right. Between points, * is the dot product (1*3 + 2*4 = 11) and & the
// cross product (1*1 - 0*0 = 1).
TEST(Calculator, ExpressionsAndTheirTexts) {
  struct Case {
    const char* expr;
    const char* want;
  };
  // Some rows fix less obvious behaviour. [2<90] leaves 1.2246967991473532e-16 as x because the
  // cosine of 90 degrees is not exactly zero in doubles, and [1,2,3] drops its third coordinate. f
  // with nine arguments complains of the count although f is no known function, so that limit is
  // tested before the name. Function messages keep the typed spelling (`SIN`), but an unknown name
  // is reported in lower case (`xyz`). A form feed, unlike tab or newline, is not skipped as a
  // blank.
  const Case cases[] = {
      {"(3+4)*2^2", "28"},
      {"-2^2", "-4"},
      {"2^3^2", "512"},
      {"2^-1", "0.5"},
      {"2*-3", "-6"},
      {"--2", "2"},
      {"(-2)^2", "4"},
      {"0.1 + 0.2", "0.3"},
      {"1/3", "0.3333333333"},
      {"sin(30)", "0.5"},
      {"SIN(30)", "0.5"},
      {"dist([0,0],[3,4])", "5"},
      {"ang([0,0],[0,-1])", "270"},
      {"ang([0,0],[1,0],[0,1])", "90"},
      {"ang([0,0],[0,1],[1,0])", "270"},
      {"[1,2]*[3,4]", "11"},
      {"[1,0]&[0,1]", "1"},
      {"2*[1,2]", "2,4"},
      {"[4,2]/2", "2,1"},
      {"[2<90]", "1.2246467991473532e-16,2"},
      {"[1,2,3]", "1,2"},
      {"PI*2", "6.2831853072"},
      {"1e3", "1000"},
      {"atan(1,1)", "45"},
      {"round(-2.5)", "-3"},
      {"max(1, 7, 3)", "7"},
      {"max(1,2 \t\r\n)", "2"},
      {"atan(1,2)+0*(1  )", "26.5650511771"},
      {"abs([3,4])", "5"},
      {"ill([0,0],[2,2],[0,2],[2,0])", "1,1"},
      {"rot([2,1],[1,1],90)", "1,2"},
      {"pld([0,0],[10,0],4)", "4,0"},
      {"plt([0,0],[10,0],0.25)", "2.5,0"},
      {"vec1([0,0],[0,5])", "0,1"},
      {"[1,2]+3", "error: can't add or subtract a number and a point"},
      {"2&[1,2]", "error: & needs a point, not a number"},
      {"[1,2]^2", "error: ^ needs a number, not a point"},
      {"[1,2]/[1,2]", "error: / needs a number, not a point"},
      {"1/0", "error: division by zero"},
      {"1/-0", "error: division by zero"},
      {"sqrt(-1)", "error: result is not a finite number"},
      {"ln(0)", "error: result is not a finite number"},
      {"max(1, 2, [3,4])", "error: max needs a number, not a point"},
      {"pow(2, [1,1])", "error: pow needs a number, not a point"},
      {"atan(1, [1,1])", "error: atan needs a number, not a point"},
      {"sin()", "error: `sin` takes 1 argument(s)"},
      {"dist(1,[0,0])", "error: dist needs a point, not a number"},
      {"sin(30", "error: missing ,"},
      {"(1+2", "error: missing )"},
      {"[1 2]", "error: missing ,"},
      {"[1,2", "error: missing ]"},
      {"[[1,2],3]", "error: a point coordinate needs a number, not a point"},
      {"[1<[1,2]]", "error: a polar angle needs a number, not a point"},
      {"f(1,2,3,4,5,6,7,8,9)", "error: too many arguments to `f`"},
      {"foo(1)", "error: unknown function `foo`"},
      {"sin()", "error: `sin` takes 1 argument(s)"},
      {"atan(1,2,3)", "error: `atan` takes 1\u20132 argument(s)"},
      {"pow(2)", "error: `pow` takes 2 argument(s)"},
      {"sqrt([1,2])", "error: sqrt needs a number, not a point"},
      {"SIN(1,2)", "error: `SIN` takes 1 argument(s)"},
      {"Sqrt([1,2])", "error: Sqrt needs a number, not a point"},
      {"sin( \t30\r\n)", "0.5"},
      {"sin(30\f)", "error: missing ,"},
      {"1e", "error: unexpected `e`"},
      {"1.2.3", "error: bad number `1.2.3`"},
      {".", "error: bad number `.`"},
      {"2ft", "error: unexpected `ft`"},
      {"2pi", "error: unexpected `pi`"},
      {"2(3)", "error: unexpected `(3)`"},
      {"", "error: expected a number"},
      {"1+", "error: expected a number"},
      {")", "error: expected a number"},
      {"Xyz", "error: unknown name `xyz`"},
      {"vec1([1,1],[1,1])", "error: vec1 of two equal points"},
      {"pld([1,1],[1,1],2)", "error: pld of two equal points"},
      {"ill([0,0],[1,0],[0,1],[1,1])", "error: the lines are parallel"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval_text(c.expr), c.want) << c.expr;
}

TEST(Calculator, VariablesAndLimits) {
  // Variable names match without regard to case: the key X serves x.
  EXPECT_EQ(eval_text("x*3", {{"X", 2}}), "6");
  EXPECT_EQ(eval_text("p*2", {{"p", {1, 2}}}), "2,4");
  // The built-in constant wins over a variable of the same name.
  EXPECT_EQ(eval_text("pi", {{"pi", 5}}), "3.1415926536");
  // A variable holding text is reported as if it did not exist.
  EXPECT_EQ(eval_text("q", {{"q", "text"}}), "error: unknown name `q`");

  // Blanks alone would otherwise give "expected a number", so this shows that length is judged
  // before parsing.
  EXPECT_EQ(eval_text(std::string(10001, ' ')), "error: expression too long");
  const auto nested = [](int n) { return std::string(n, '(') + "1" + std::string(n, ')'); };
  // These two rows mark the edge of the depth limit: 199 brackets pass and 200 fail. The row of
  // minus signs after them shows that unary operators use up depth too.
  EXPECT_EQ(eval_text(nested(199)), "1");
  EXPECT_EQ(eval_text(nested(200)), "error: expression too deeply nested");
  EXPECT_EQ(eval_text(std::string(201, '-') + "1"), "error: expression too deeply nested");
  // This text breaks both limits, and the length message must win, before any descent into the
  // brackets.
  EXPECT_EQ(eval_text(std::string(100000, '(')), "error: expression too long");
}

TEST(Calculator, NumberTexts) {
  struct Case {
    double x;
    const char* want;
  };
  // Pairs of values sit on either side of the switch to exponent form: 999999999999999 stays fixed
  // while 1e15 does not, and 0.000001 stays fixed while 0.0000009 becomes 9e-7. Negative zero
  // loses its sign, and 100 must keep its zeros.
  const Case cases[] = {{-0.0, "0"},
                        {1e15, "1e15"},
                        {999999999999999, "999999999999999"},
                        {0.000001, "0.000001"},
                        {0.0000009, "9e-7"},
                        {1.5e-7, "1.5e-7"},
                        {-2.5e20, "-2.5e20"},
                        {100, "100"}};
  for (const Case& c : cases) EXPECT_EQ(format_calc_number(c.x), c.want) << c.x;
}

TEST(Calculator, UnitsAndPicks) {
  const Json units = unit_lists_json();
  EXPECT_EQ(units["length"].size(), 11u);
  EXPECT_EQ(units["area"].size(), 10u);
  EXPECT_EQ(units["volume"].size(), 10u);
  EXPECT_EQ(units["angle"].size(), 4u);
  EXPECT_EQ(units["length"][0], (Json{{"id", "um"}, {"symbol", "\u00b5m"}}));
  // Exact comparison is possible because the result is rounded to 14 significant digits, which
  // removes the small error a quotient of factors may carry.
  EXPECT_EQ(*convert_units(std::nullopt, "ft", "in", 1), 12);
  EXPECT_EQ(*convert_units(std::nullopt, "ml", "CM3", 7), 7);
  // The type name ignores case, and a unit may be given by its symbol with blanks around it.
  EXPECT_EQ(*convert_units("Area", " m\u00b2 ", "ha", 20000), 2);
  EXPECT_EQ(convert_units("mass", "kg", "g", 1).error(), "unit type must be length, area, volume or angle, got `mass`");
  EXPECT_EQ(convert_units(std::nullopt, "m", "m2", 1).error(), "can't convert `m` to `m2`");
  // 1e300 km is 1e309 um, beyond the largest double of about 1.8e308.
  EXPECT_EQ(convert_units(std::nullopt, "km", "um", 1e300).error(), "result is not a finite number");
  // The result is the double nearest its 14-digit decimal in every range.
  struct Rounded {
    const char* from;
    const char* to;
    double value, want;
  };
  // The rows reach from 1e-6 to 1e299, so rounding has to hold for very large, small and negative
  // results. One mm is 0.03937007874015748 in, cut to 14 significant digits as 0.039370078740157.
  for (const Rounded& c : {Rounded{"km", "mm", 1e12, 1e18}, Rounded{"mm", "in", 25.4, 1}, Rounded{"mm", "km", 1, 1e-6},
                           Rounded{"in", "mm", -1e15, -2.54e16}, Rounded{"mm", "in", 1, 0.039370078740157},
                           Rounded{"km", "um", 1e290, 1e299}})
    EXPECT_EQ(*convert_units("length", c.from, c.to, c.value), c.want) << c.value << c.from << "->" << c.to;

  // Straight down is 270, not -90.
  EXPECT_EQ(calc_value_text(*compute_pick(PickMode::Angle, std::vector<geom::Vec2>{{0, 0}, {0, -1}})), "270");
  EXPECT_EQ(compute_pick(PickMode::Distance, std::vector<geom::Vec2>{{0, 0}}).error(), "2 point(s) are needed");
  // Modes may be shortened, padded with blanks or given in capitals.
  EXPECT_EQ(*parse_pick_mode(" D "), PickMode::Distance);
  EXPECT_EQ(*parse_pick_mode("coordinates"), PickMode::Point);
  EXPECT_FALSE(parse_pick_mode("area"));
}

struct CalCommands : testing::SessionFixture {
  // An unexpected success becomes the text "accepted", so the comparison fails readably and
  // error() is not called on a result that holds a value.
  std::string refusal(std::string_view id, const Json& args) {
    auto r = call(id, args);
    return r ? std::string("accepted") : r.error().text();
  }
};

TEST_F(CalCommands, StructuredCalls) {
  // Whole objects are compared, so an extra or missing key fails the test as well as a wrong
  // number.
  EXPECT_EQ(*call("cal", {{"expr", "(3+4)*2^2"}}), (Json{{"message", "28"}, {"value", 28.0}}));
  EXPECT_EQ(*call("cal", {{"expr", "p*2"}, {"vars", {{"p", {1, 2}}}}}), (Json{{"message", "2,4"}, {"point", {2.0, 4.0}}}));
  EXPECT_EQ((*call("cal", {{"units", false}, {"expr", "1"}}))["value"], 1.0);
  // The bad expression is never evaluated, because the units branch answers first.
  EXPECT_TRUE(call("cal", {{"units", true}, {"expr", "bad"}})->contains("units"));
  EXPECT_EQ(*call("cal", {{"convert", {{"value", 1}, {"from", "ft"}, {"to", "in"}}}}),
            (Json{{"message", "1 ft = 12 in"}, {"value", 12.0}}));
  // The message shows the evaluated amount, 6, not the expression 2*3.
  EXPECT_EQ((*call("cal", {{"convert", {{"value", "2*3"}, {"from", "m"}, {"to", "mm"}}}}))["message"], "6 m = 6000 mm");
  // The lines y = x and y = 2 - x cross at 1,1.
  EXPECT_EQ(*call("cal", {{"pick", "intersection"}, {"points", {{0, 0}, {2, 2}, {0, 2}, {2, 0}}}}),
            (Json{{"message", "1,1"}, {"point", {1.0, 1.0}}}));
  EXPECT_EQ(*call("razivoduz.pick", {{"points", {{1, 2}}}}), (Json{{"message", "1,2"}, {"point", {1.0, 2.0}}}));

  const std::string p = "invalid parameters for `cal`: ";
  struct Case {
    Json args;
    std::string want;
  };
  // The row with only `from` lacks `to` as well, and so pins that the value is checked first. The
  // last row shows that surplus points are refused, not ignored.
  const Case cases[] = {
      {Json::object(), "`expr` is required"},
      {{{"expr", 5}}, "`expr` is required"},
      {{{"expr", "1/0"}}, "division by zero"},
      {{{"convert", {{"value", "[1,2]"}, {"from", "m"}, {"to", "mm"}}}}, "the result is a point, not a number"},
      {{{"convert", {{"value", true}, {"from", "m"}, {"to", "mm"}}}}, "`convert.value` must be a number or an expression"},
      {{{"convert", {{"value", 1}, {"to", "mm"}}}}, "`convert.from` is required"},
      {{{"convert", {{"from", "m"}}}}, "`convert.value` is required"},
      {{{"pick", "area"}, {"points", Json::array()}}, "`pick` must be point, distance, angle or intersection"},
      {{{"pick", "point"}}, "`points` must be a list of [x, y] points"},
      {{{"pick", "d"}, {"points", {{0, 0}, {1, 0}, {2, 0}}}}, "2 point(s) are needed"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal("cal", c.args), p + c.want) << c.args;
  // The prefix still names `cal`, since this handler forwards its request there.
  EXPECT_EQ(refusal("razivoduz.pick", {{"mode", "angle"}}), p + "`points` must be a list of [x, y] points");
}

TEST_F(CalCommands, TypedCalAndRazivOduz) {
  type("cal");
  type("2+3");
  EXPECT_EQ(last_echo(), "5");
  EXPECT_FALSE(s.running);
  type("cal");
  type("1/0");
  EXPECT_EQ(last_echo(), "CAL: division by zero");

  type("razivoduz.pick");
  // No mode was chosen, so this single click counts as a point pick and completes the command.
  click(3, 4);
  EXPECT_EQ(last_echo(), "RazivOduz: 3,4");
  EXPECT_FALSE(s.running);
  type("razivoduz.pick");
  type("distance");
  click(0, 0);
  click(3, 4);
  EXPECT_EQ(last_echo(), "RazivOduz: 5");
  type("razivoduz.pick");
  type("i");
  // Three of four points leave the command waiting, which lets the prompt for the last one be
  // examined.
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}}) click(x, y);
  EXPECT_NE(prompt_line(s).find("Specify second point of second line"), std::string::npos);
  // The second line is y = 1 and the first y = 0, so there is no crossing, and the failure is
  // echoed in place of a result.
  click(1, 1);
  EXPECT_EQ(last_echo(), "RazivOduz: the lines are parallel");
  // Counted before the command is typed, so that Enter after one of two points can be shown to end
  // it without echoing a result.
  const std::size_t echoes = s.history.size();
  type("razivoduz.pick");
  type("d");
  click(0, 0);
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.history.size(), echoes + 1);  // only the typed command line
}

}  // namespace
}  // namespace quodra::engine
