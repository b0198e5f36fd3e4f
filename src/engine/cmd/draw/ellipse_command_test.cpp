// ELLIPSE typed at the command line, and the ellipse calls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/cmd/draw/draw_test_support.h"
#include "engine/cmd/draw/ellipse_command.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

struct El { double cx, cy, mx, my, ratio, start, end; };

// Checks for exactly one ellipse, or none when want is empty. The fatal assertion keeps got[0]
// from being read on an empty list, but it leaves this helper only, so the calling test goes on
// with its next case. Parameters are compared as plain numbers: an end of 0 does not pass for a
// full turn.
void expect_ellipse(const Session& s, const std::optional<El>& want, const std::string& what) {
  std::vector<doc::Ellipse> got = model_of<doc::Ellipse>(s);
  ASSERT_EQ(got.size(), want ? 1u : 0u) << what;
  if (!want) return;
  const doc::Ellipse& e = got[0];
  EXPECT_NEAR(e.center.x, want->cx, 1e-6) << what;
  EXPECT_NEAR(e.center.y, want->cy, 1e-6) << what;
  EXPECT_NEAR(e.major.x, want->mx, 1e-6) << what;
  EXPECT_NEAR(e.major.y, want->my, 1e-6) << what;
  EXPECT_NEAR(e.ratio, want->ratio, 1e-9) << what;
  EXPECT_NEAR(e.start, want->start, 1e-9) << what;
  EXPECT_NEAR(e.end, want->end, 1e-9) << what;
}

// Each row is a whole dialogue in a new drawing. In the second row the pick (2,5) lies 5 from the
// center (2,0), farther than the half axis of 2, so the axes swap to major (0,-5) and ratio 0.4.
// In the fourth, 89.5 degrees is too near 90 to be drawn, so the drawing stays empty.
TEST(EllipseCommand, TypedEllipses) {
  const double tau = 2 * kPi;
  struct Case { std::vector<std::string> input; std::optional<El> ellipse; bool isodraft = false; };
  const Case cases[] = {
      {{"ellipse", "0,0", "10,0", "5,3"}, El{5, 0, -5, 0, 0.6, 0, tau}},
      {{"ellipse", "0,0", "4,0", "2,5"}, El{2, 0, 0, -5, 0.4, 0, tau}},
      {{"ellipse", "0,0", "10,0", "r", "60"}, El{5, 0, -5, 0, 0.5, 0, tau}},
      {{"ellipse", "0,0", "10,0", "r", "89.5"}, std::nullopt},
      {{"ellipse", "c", "1,1", "4,1", "2"}, El{1, 1, 3, 0, 2.0 / 3, 0, tau}},
      {{"ellipse", ""}, std::nullopt},
      // An arc: start and end angles from the major axis.
      {{"ellipse", "a", "-10,0", "10,0", "5", "0", "90"}, El{0, 0, -10, 0, 0.5, 0, kPi / 2}},
      {{"ellipse.arc", "-10,0", "10,0", "5", "0", "i", ""}, El{0, 0, -10, 0, 0.5, 0, kPi}},
      // The isocircle passes through the picked point in the top plane.
      {{"ellipse", "i", "0,0", "5,0"}, El{0, 0, -5, 0, 0.5773502691896258, 0, tau}, true},
  };
  for (const Case& c : cases) {
    // Settings go in before typing, because the first prompt offers Isocircle only with isodraft
    // on. The top plane is set for every row but matters just for the isocircle one.
    Session s = drawing_session();
    s.settings.isodraft = c.isodraft;
    s.settings.isoplane = IsoPlane::Top;
    type(s, c.input);
    // The label joins the second typed line and the number of lines, so every row needs at least
    // two.
    std::string what = c.input[1] + " " + std::to_string(c.input.size());
    expect_ellipse(s, c.ellipse, what);
  }
}

// The Isocircle step: a pick 2 units along the left plane's 90-degree axis is radius 2,
// after "Diameter" radius 1; text that reads as no length is refused.
TEST(EllipseCommand, IsocircleRadiusStep) {
  // Calls the step directly, with no command running. The step object keeps its center and
  // diameter flag from call to call, so the order of the lines below is part of the test.
  Session s = drawing_session();
  s.settings.isoplane = IsoPlane::Left;
  IsocircleStep step;
  auto nothing = [](const std::expected<std::optional<EllipseValue>, CommandError>& r) { return r && !*r; };
  EXPECT_TRUE(nothing(isocircle_radius_step(step, s, CommandInput::text("3"))));  // no centre yet: ignored
  EXPECT_TRUE(nothing(isocircle_radius_step(step, s, CommandInput::point(1, 1))));
  ASSERT_EQ(step.center, (geom::Vec2{1, 1}));
  // Divides the length of the major half axis by its factor for radius 1, which gives back the
  // radius the step worked out.
  auto radius = [](const EllipseValue& e) { return std::hypot(e.major.x, e.major.y) / 1.224744871391589; };
  // From center (1,1) the pick (1,3) is (0,2), wholly along the 90-degree axis. The same pick
  // after "Diameter" counts as 2 across, hence radius 1 below.
  EXPECT_NEAR(radius(**isocircle_radius_step(step, s, CommandInput::point(1, 3))), 2, 1e-12);
  EXPECT_TRUE(nothing(isocircle_radius_step(step, s, CommandInput::keyword("Diameter"))));
  EXPECT_NEAR(radius(**isocircle_radius_step(step, s, CommandInput::point(1, 3))), 1, 1e-12);
  EXPECT_EQ(isocircle_radius_step(step, s, CommandInput::text("far")).error().text(), "Requires a distance.");
  EXPECT_TRUE(nothing(isocircle_radius_step(step, s, CommandInput::point(1, 1))));  // radius 0
}

// One session runs through the whole test, so the entity counts carry over from the first command
// to the second.
TEST(EllipseCommand, PromptsAndMessages) {
  Session s = drawing_session();
  type(s, {"ellipse"});
  EXPECT_EQ(prompt_line(s), "ELLIPSE Specify axis endpoint of ellipse or [Arc/Center]:");
  type(s, {"0,0", "10,0"});
  EXPECT_EQ(prompt_line(s), "ELLIPSE Specify distance to other axis or [Rotation]:");
  type(s, {"wide"});
  EXPECT_EQ(s.history.back(), "Requires a distance.");
  // The refused "wide" left the command at the same question, so Rotation can still be chosen. An
  // angle of 95 is accepted, as its cosine of about -0.087 counts without the sign, and this
  // completes the one ellipse.
  type(s, {"r", "95"});
  EXPECT_EQ(model_of<doc::Ellipse>(s).size(), 1u);

  type(s, {"ellipse.arc", "0,0", "10,0", "2"});
  EXPECT_EQ(prompt_text(s), "Specify start angle or [Parameter]:");
  type(s, {"steep"});
  EXPECT_EQ(s.history.back(), "Requires an angle.");
  // The axes of the second ellipse are complete here, yet the count stays at 1: an arc adds
  // nothing until its end angle is given.
  handle_escape(s);
  EXPECT_EQ(model_of<doc::Ellipse>(s).size(), 1u);
}

// The rows pair a call with either an ellipse or an error text. At ratio 0.5 and half axes 2 and
// 1, 45 degrees becomes atan2(0.707 / 1, 0.707 / 2), about 1.107, while 90 stays pi / 2. A start
// of 450 with an end of 30 keeps its order and is not swapped, so the arc runs on past the major
// axis.
TEST(EllipseCalls, FormsAndMessages) {
  const double tau = 2 * kPi;
  // A null error means the call must succeed. Rows with an error leave the ellipse empty, which
  // also checks that a refused call adds nothing.
  struct Case { const char* id; const char* args; const char* error; std::optional<El> ellipse; };
  const Case cases[] = {
      {"ellipse", R"({"center": [0,0], "major": [10,0], "ratio": 0.5, "start": 0, "end": 90})", nullptr,
       El{0, 0, 10, 0, 0.5, 0, kPi / 2}},
      // Angles from the major axis become the parameters of those directions, in [0, 2π).
      {"ellipse", R"({"center": [0,0], "major": [2,0], "ratio": 0.5, "start": 30, "end": 45})", nullptr,
       El{0, 0, 2, 0, 0.5, 0.8570719478501309, 1.1071487177940904}},
      {"ellipse", R"({"center": [0,0], "major": [2,0], "ratio": 0.5, "start": 90, "end": -90})", nullptr,
       El{0, 0, 2, 0, 0.5, kPi / 2, 1.5 * kPi}},
      {"ellipse", R"({"center": [0,0], "major": [2,0], "ratio": 0.5, "start": 450, "end": 30})", nullptr,
       El{0, 0, 2, 0, 0.5, kPi / 2, 0.8570719478501309}},
      // Measured from a turned major axis, not from the x axis.
      {"ellipse", R"({"center": [1,1], "major": [0,2], "ratio": 0.5, "start": 30})", nullptr,
       El{1, 1, 0, 2, 0.5, 0.8570719478501309, tau}},
      {"ellipse", R"({"center": [0,0], "major": [10,0], "ratio": 0.5})", nullptr, El{0, 0, 10, 0, 0.5, 0, tau}},
      {"ellipse", R"({"center": [0,0], "major": [10,0], "ratio": 1.5})",
       "invalid parameters for `ellipse`: ratio must be in (0, 1] and major non-zero", std::nullopt},
      {"ellipse", R"({"center": [0,0], "major": [10,0]})", "invalid parameters for `ellipse`: `ratio` (number) is required",
       std::nullopt},
      {"ellipse", R"({"isocircle": {"center": [0,0], "radius": 2, "plane": "L"}})", nullptr,
       El{0, 0, 2 * 1.224744871391589 * std::cos(2 * kPi / 3), 2 * 1.224744871391589 * std::sin(2 * kPi / 3),
          0.5773502691896258, 0, tau}},
      {"ellipse", R"({"isocircle": {"center": [0,0], "radius": 2, "plane": "front"}})",
       "invalid parameters for `ellipse`: `plane` is left, top, right or orthographic", std::nullopt},
      {"ellipse", R"({"isocircle": {"center": [0,0], "radius": 2, "plane": "o"}})",
       "invalid parameters for `ellipse`: an isocircle's `plane` is left, top or right", std::nullopt},
      // A diameter wins over a radius; planes are named as ISOPLANE takes them.
      {"ellipse", R"({"isocircle": {"center": [0,0], "radius": 9, "diameter": 4, "plane": " TO "}})", nullptr,
       El{0, 0, -2 * 1.224744871391589, 0, 0.5773502691896258, 0, tau}},
      {"ellipse", R"({"isocircle": {"center": [0,0], "radius": 0}})",
       "invalid parameters for `ellipse`: the isocircle needs a finite center and a positive radius", std::nullopt},
      // The centre is asked for first, then the size, then the plane.
      {"ellipse", R"({"isocircle": {"radius": 2, "plane": "front"}})",
       "invalid parameters for `ellipse`: `center` ([x, y]) is required", std::nullopt},
      {"ellipse", R"({"isocircle": {"center": [0,0], "radius": "2", "plane": "front"}})",
       "invalid parameters for `ellipse`: `radius` (number) is required", std::nullopt},
      {"ellipse", R"({"isocircle": {"center": [0,0], "diameter": null}})",
       "invalid parameters for `ellipse`: `diameter` (number) is required", std::nullopt},
      {"ellipse.axis", R"({"p1": [0,0], "p2": [10,0], "distance": 3})", nullptr, El{5, 0, -5, 0, 0.6, 0, tau}},
      {"ellipse.axis", R"({"p1": [0,0], "p2": [0,0], "distance": 3})",
       "invalid parameters for `ellipse.axis`: degenerate ellipse", std::nullopt},
      {"ellipse.axis", R"({"p1": [0,0], "p2": [4,0], "p3": "bad"})",
       "invalid parameters for `ellipse.axis`: `distance` (number) is required", std::nullopt},
      {"ellipse.arc", R"({"center": [0,0], "major": [10,0], "ratio": 0.5, "start": 45, "end": 90})", nullptr,
       El{0, 0, 10, 0, 0.5, std::atan2(std::sin(kPi / 4) / 0.5, std::cos(kPi / 4)), kPi / 2}},
      {"ellipse.arc", R"({"center": [0,0], "major": [2,0], "ratio": 0.5, "start": 450, "end": 30})", nullptr,
       El{0, 0, 2, 0, 0.5, kPi / 2, 0.8570719478501309}},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    // The whole message is compared, including the command name in backquotes, so a change of
    // wording or of the order in which arguments are checked shows up here.
    EXPECT_EQ(call_error(s, c.id, c.args), c.error ? c.error : "ok") << c.args;
    expect_ellipse(s, c.ellipse, c.args);
  }
}

}  // namespace
}  // namespace quodra::engine
