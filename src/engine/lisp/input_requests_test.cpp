// The answers of the GET* requests to typed text, points and Enter, with INITGET's
// bits and keywords.
#include "engine/lisp/input_requests.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "doc/entity/curve_kinds.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/lisp/printer.h"
#include "engine/session/command.h"

namespace quodra::lisp {
namespace {

using K = LispInputKind;

// shown() folds the three alternatives of an outcome into one string, so a table row can hold the
// expected answer as plain text. A LISP string is printed with its quotes, which keeps the value
// "abc" apart from a refusal that starts with "message: ".
struct InputRequests : engine::testing::SessionFixture {
  static std::string shown(const LispInputOutcome& a) {
    if (auto* v = std::get_if<LispValue>(&a)) return lisp_value_to_text(*v, true);
    if (auto* m = std::get_if<LispAnswerMessage>(&a)) return "message: " + m->text;
    const LispPoint& p = std::get<FirstPoint>(a).point;
    return "first point: " + std::to_string(p.x) + "," + std::to_string(p.y);
  }
  // Fields not passed here keep their defaults, so a request has no base point and no spaces flag
  // until the test sets them.
  static LispInputRequest request(K kind, std::uint32_t bits = 0, std::vector<std::string> keywords = {}) {
    LispInputRequest r;
    r.kind = kind;
    r.bits = bits;
    r.keywords = std::move(keywords);
    return r;
  }
};

TEST_F(InputRequests, TypedTextIsReadAsTheRequestedKind) {
  // Without this flag a string answer ends at the first blank: "two words" gives "two" from the
  // plain request and the full text from this one.
  LispInputRequest spaced = request(K::String);
  spaced.spaces = true;
  // The integer rows pin down which check answers first. -2147483648 still fits 32 bits and so
  // reaches the 16-bit range message, while 2147483648 does not fit and is reported as no integer
  // at all. Bit 128 lets "abc" through as text, but 40000 was read as a number and stays out of
  // range.
  struct Case {
    LispInputRequest r;
    const char* text;
    const char* want;
  } cases[] = {
      {request(K::Int), " 7 ", "7"},
      {request(K::Int), "+7", "7"},
      {request(K::Int), "7.0", "message: Requires an integer value."},
      {request(K::Int), "40000", "message: Value must be between -32768 and 32767."},
      {request(K::Int, 128), "40000", "message: Value must be between -32768 and 32767."},
      {request(K::Int), "99999999999", "message: Requires an integer value."},
      {request(K::Int), "-2147483648", "message: Value must be between -32768 and 32767."},
      {request(K::Int), "2147483648", "message: Requires an integer value."},
      {request(K::Int), "+", "message: Requires an integer value."},
      {request(K::Int, 2), "0", "message: Value must be nonzero."},
      {request(K::Int, 4), "-3", "message: Value must be positive."},
      {request(K::Int, 6), "0", "message: Value must be nonzero."},
      {request(K::Real), "1e3", "1000.0"},
      {request(K::Real), "inf", "message: Requires numeric value."},
      {request(K::Real, 128), "abc", "\"abc\""},
      {request(K::Distance), "5'6\"", "66.0"},
      {request(K::Distance), "far", "message: Requires numeric distance or two points."},
      {request(K::String), "two words", "\"two\""},
      {spaced, "two words", "\"two words\""},
      {request(K::Keyword, 0, {"Yes", "No"}), "y", "\"Yes\""},
      {request(K::Keyword, 0, {"Yes", "No"}), "_no", "\"No\""},
      {request(K::Keyword, 0, {"Yes", "No"}), "maybe", "message: Invalid option keyword."},
      {request(K::Int, 0, {"All"}), "a", "\"All\""},
      {request(K::Point), "here", "message: Invalid point."},
  };
  for (Case& c : cases) EXPECT_EQ(shown(lisp_answer_text(s, c.r, c.text)), c.want) << c.text;
}

TEST_F(InputRequests, PointsAndEnter) {
  LispInputRequest dist = request(K::Distance);
  // With the base at the origin, (3,4,12) lies sqrt(9+16+144) = 13 away. Bit 64 leaves Z out, so
  // the same point then gives sqrt(9+16) = 5.
  dist.base = LispPoint{0, 0, 0, true};
  EXPECT_EQ(shown(deliver_point_to_lisp_request(dist, s, {3, 4, 12, true})), "13.0");
  dist.bits = 64;
  EXPECT_EQ(shown(deliver_point_to_lisp_request(dist, s, {3, 4, 12, true})), "5.0");
  // A distance request without a base cannot be completed by one point, so the point comes back as
  // the first of two.
  EXPECT_EQ(shown(deliver_point_to_lisp_request(request(K::Distance), s, {1, 2, 0, true})), "first point: 1.000000,2.000000");

  // The direction to (5,0) is 0. The angle request measures it from ANGBASE, 0 - pi/2, and wraps
  // it to 3*pi/2; the orientation request ignores ANGBASE and stays at 0.
  set_var("ANGBASE", doc::HeaderValue{std::numbers::pi / 2});
  LispInputRequest angle = request(K::Angle), orient = request(K::Orient);
  angle.base = orient.base = LispPoint{0, 0, 0, true};
  auto a = std::get<LispValue>(deliver_point_to_lisp_request(angle, s, {5, 0, 0, true}));
  EXPECT_NEAR(a.as_real(), 3 * std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(shown(deliver_point_to_lisp_request(orient, s, {5, 0, 0, true})), "0.0");

  // Enter gives a string request the empty string and other kinds nil, unless bit 1 forbids an
  // empty answer.
  EXPECT_EQ(shown(lisp_answer_enter(request(K::String))), "\"\"");
  EXPECT_EQ(shown(lisp_answer_enter(request(K::Point, 1))), "message: Invalid point.");
  EXPECT_EQ(shown(lisp_answer_enter(request(K::Point))), "nil");
  EXPECT_EQ(shown(lisp_answer_enter(request(K::Real, 1))), "message: Requires numeric value.");

  // The drawing needs an entity that the pick at (50,50) can miss.
  line(0, 0, 10, 0);
  EXPECT_EQ(shown(deliver_point_to_lisp_request(request(K::Entsel), s, {50, 50, 0, true})), "message: Missed, try again.");
  EXPECT_EQ(shown(deliver_point_to_lisp_request(request(K::Real), s, {1, 1, 0, true})), "message: Requires numeric value.");
}

// The integer answer saturates rather than wrapping; a keyword answers every kind as
// its text, and objects picked for anything but ENTSEL are refused.
TEST_F(InputRequests, NumberRulesAndInputKinds) {
  EXPECT_EQ(shown(check_lisp_number(6, 0, true)), "message: Value must be nonzero.");
  EXPECT_EQ(shown(check_lisp_number(4, -1, false)), "message: Value must be positive.");
  // 1e12 is outside the 32-bit range and NaN has no integer value, so both need handling before
  // the conversion, which C++ leaves undefined for them.
  EXPECT_EQ(std::get<LispValue>(check_lisp_number(0, 1e12, true)).as_int(), INT32_MAX);
  EXPECT_EQ(std::get<LispValue>(check_lisp_number(0, -1e12, true)).as_int(), INT32_MIN);
  EXPECT_EQ(std::get<LispValue>(check_lisp_number(0, std::nan(""), true)).as_int(), 0);

  using CI = engine::CommandInput;
  // The request lists no keywords, yet the keyword input is accepted: it is not matched against
  // the list again.
  EXPECT_EQ(shown(deliver_input_to_lisp_request(request(K::Real), s, CI{CI::Keyword{"Exit"}})), "\"Exit\"");
  EXPECT_EQ(shown(deliver_input_to_lisp_request(request(K::Point), s, CI{CI::Handles{{doc::Handle{5}}}})),
            "message: Invalid point.");
  EXPECT_EQ(shown(deliver_input_to_lisp_request(request(K::Point), s, CI{CI::Enter{}})), "nil");
}

}  // namespace
}  // namespace quodra::lisp
