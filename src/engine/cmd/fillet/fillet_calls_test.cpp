// The arguments of the structured fillet and chamfer, and the settings the typed command
// reads.
#include "engine/cmd/fillet/fillet_calls.h"
#include "engine/cmd/fillet/fillet_test_support.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Runs the structured fillet and chamfer through the command call and checks how arguments are
// refused, defaulted and read, using simple right-angled corners whose results can be worked out
// by hand. Header variables are set on the fixture's drawing first, so that an expected length
// shows which source a value came from. The last test calls the two settings readers directly.
struct Calls : testing::FilletFixture {};

TEST_F(Calls, ArgumentsAreCheckedBeforeAnythingChanges) {
  Handle a = line(-10, 0, 0, 0), b = line(0, 0, 0, 10);
  struct Case {
    const char* command;
    Json args;
    std::string message;
  };
  // Both handles are valid, so a case that uses them fails for the one argument it gets wrong.
  const std::string h1 = hex(a), h2 = hex(b);
  const Case cases[] = {
      {"fillet", Json::object(), "invalid parameters for `fillet`: `h1` is required"},
      {"fillet", Json::array({1}), "invalid parameters for `fillet`: `h1` is required"},
      {"fillet", {{"h1", -1}, {"h2", h2}}, "invalid parameters for `fillet`: `h1` is required"},
      {"fillet", {{"h1", h1}, {"h2", "zz"}}, "invalid parameters for `fillet`: `h2` is required"},
      {"fillet", {{"polyline", true}, {"handle", "zz"}}, "invalid parameters for `fillet`: `handle` (polyline) is required"},
      {"chamfer", {{"h1", h1}, {"h2", h2}, {"length", 5}},
       "invalid parameters for `chamfer`: `length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
      {"chamfer", {{"h1", h1}, {"h2", h2}, {"length", 5}, {"angle", 180}},
       "invalid parameters for `chamfer`: `length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
      {"chamfer", {{"h1", h1}, {"h2", h2}, {"d1", -1}}, "invalid parameters for `chamfer`: `d1` and `d2` must be >= 0"},
      {"chamfer", {{"h2", h2}}, "invalid parameters for `chamfer`: `h1` is required"},
  };
  const DrawingPtr before = doc().drawing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = call(c.command, c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.message);
    // Every case must leave the very same drawing in place, so the pointer is compared with the
    // one taken before the loop.
    EXPECT_EQ(doc().drawing, before);
  }
  // A negative CHAMFERA is refused when no distance is given.
  set_var("CHAMFERA", -2.0);
  // The handles are good and no distance is given, so the stored -2 becomes `d1`, and `d2` copies
  // it.
  auto r = call("chamfer", {{"h1", h1}, {"h2", h2}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "invalid parameters for `chamfer`: `d1` and `d2` must be >= 0");
}

TEST_F(Calls, DefaultsComeFromTheDrawing) {
  // FILLETRAD as text; the radius given as text is ignored; the handle as an integer
  // and as padded lower-case text with a plus sign name the same objects.
  set_var("FILLETRAD", std::string("2.5"));
  // The lines meet at a right angle at the origin, where a fillet cuts each line back by exactly
  // its radius. A radius of 2.5 therefore ends the first line at x = -2.5; had the text "7" been
  // used, it would end at -7.
  Handle a = line(-10, 0, 0, 0), b = line(0, 0, 0, 10);
  std::string padded = " +" + hex(b);
  for (char& ch : padded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The two picks also differ in form: one is text with a comma, the other an object with x and y.
  auto r = call("fillet", {{"h1", a.value}, {"p1", "-5,0"}, {"h2", padded}, {"p2", {{"x", 0}, {"y", 5}}},
                           {"radius", "7"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_NEAR(kind_of<doc::Arc>(handle_of((*r)["arc"])).radius, 2.5, 1e-12);
  EXPECT_NEAR(kind_of<doc::Line>(a).b.x, -2.5, 1e-12);
  // d2 defaults to d1 whatever CHAMFERB holds; without either, both are CHAMFERA.
  set_var("CHAMFERA", 1.0);
  // Different from CHAMFERA on purpose: a second distance of 4 would show that CHAMFERB had been
  // used.
  set_var("CHAMFERB", 4.0);
  for (const Json& extra : {Json{{"d1", 2}}, Json::object()}) {
    // Each round draws a fresh corner at (0, 20), since the chamfer of the round before has cut
    // its own lines.
    Handle c = line(-10, 20, 0, 20), d = line(0, 20, 0, 30);
    Json args = extra;
    args.update(Json{{"h1", hex(c)}, {"p1", {-5, 20}}, {"h2", hex(d)}, {"p2", {0, 25}}});
    auto made = call("chamfer", args);
    ASSERT_TRUE(made) << made.error().text();
    const double want = extra.empty() ? 1 : 2;
    EXPECT_NEAR(kind_of<doc::Line>(c).b.x, -want, 1e-12);
    // This line was drawn away from the corner, yet its cut end is expected in b: the trimmed line
    // runs from its far end to the cut. With a distance of 2 that is y = 22.
    EXPECT_NEAR(kind_of<doc::Line>(d).b.y, 20 + want, 1e-12);
  }
  // `polyline` as text means the two-object mode.
  Handle pl = polyline({{0, 50}, {10, 50}, {10, 60}}, false);
  // The valid `handle` does not help, because two-object mode looks only for `h1` and `h2`.
  auto two = call("fillet", {{"polyline", "true"}, {"handle", hex(pl)}});
  ASSERT_FALSE(two);
  EXPECT_EQ(two.error().text(), "invalid parameters for `fillet`: `h1` is required");
  // An invalid `handle` falls back to `h1` in polyline mode.
  auto poly = call("fillet", {{"polyline", true}, {"handle", "zz"}, {"h1", hex(pl)}, {"radius", 1}});
  ASSERT_TRUE(poly) << poly.error().text();
  // An open polyline of three points has a single inner corner, hence a count of 1.
  EXPECT_EQ((*poly)["filleted"], 1);
}

TEST_F(Calls, SettingsReaders) {
  struct Case {
    doc::HeaderValue chammode;
    std::uint8_t mode;
  };
  // The two first values differ, so the one returned tells which pair of variables was read.
  set_var("CHAMFERC", 3.0);
  set_var("CHAMFERA", 1.0);
  // The mode is recognised from text, an integer and a real number; the integer 2 falls back to
  // distances.
  for (const Case& c : {Case{std::string("1"), 1}, Case{std::int64_t{2}, 0}, Case{1.0, 1}}) {
    set_var("CHAMMODE", c.chammode);
    auto got = chamfer_settings(s);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->mode, c.mode);
    EXPECT_EQ(got->first, c.mode == 1 ? 3.0 : 1.0);
  }
  struct Trim {
    std::optional<doc::HeaderValue> value;
    bool on;
  };
  // Only the integer 0 turns trimming off; no value means that the variable is removed before
  // reading.
  for (const Trim& t : {Trim{std::int64_t{0}, false}, Trim{std::int64_t{2}, true}, Trim{std::string("x"), true},
                        Trim{std::nullopt, true}}) {
    doc::HeaderMap& h = doc::drawing_make_mut(doc().drawing).header;
    if (t.value) doc::set_header_var(h, "TRIMMODE", *t.value);
    else doc::remove_header_var(h, "TRIMMODE");
    EXPECT_EQ(trim_mode(s), t.on);
  }
}

}  // namespace
}  // namespace quodra::engine
