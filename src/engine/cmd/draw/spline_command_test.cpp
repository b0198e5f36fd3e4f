// SPLINE through fit points: the `spline` call's forms and errors, the typed command
// with its option sub-steps, and both roads giving the same curve.
#include <gtest/gtest.h>

#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_test_support.h"
#include "geom/spline_fit.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Drives the spline call and the typed command through the shared test session and compares the
// splines left in the model, along with prompts, messages and errors. The call tests cover
// argument forms and defaults; the typed tests walk through option steps, the switch to control
// vertices and early endings. One table runs both roads on the same input and expects equal
// records. The last test covers polylines converted under their own handles. handle_of gives an
// empty string for a failed call, which callers check before using the handle.
std::string handle_of(const HandlerResult& r) { return r ? (*r)["handle"].get<std::string>() : std::string(); }

TEST(SplineCall, FitArgumentsAndErrors) {
  const std::string bad = "invalid parameters for `spline`: ";
  struct Case {
    const char* args;
    std::string error;  // empty: a spline is added
    std::size_t fit = 0;
    bool closed = false;
    geom::KnotSpacing knots = geom::KnotSpacing::Chord;
  };
  // The repeated point in the first case stays in the stored list, hence a count of 3. Knot names
  // are accepted with odd case and spacing, and the number 2 works where 1.0 does not. The case
  // with both a bad knot name and a negative tolerance pins down that knots are reported first.
  const Case cases[] = {
      {R"({"fit": [[0,0],[1,0],[1,0]]})", "", 3},
      {R"({"fit": [[0,0],[2,1],[3,3],[0,4]], "closed": true, "knots": " Square Root"})", "", 4, true,
       geom::KnotSpacing::SqrtChord},
      {R"({"fit": [[0,0],[2,1],[3,3]], "closed": 1, "knots": 2, "tolerance": -0.0})", "", 3, false,
       geom::KnotSpacing::Uniform},
      {R"({"fit": [[0,0],[0,0],[0,0]]})", bad + "need 2+ different fit points"},
      {R"({"fit": [[0,0],[1,1]], "knots": "chords", "tolerance": -1})",
       bad + "`knots` must be \"chord\", \"sqrt\" or \"uniform\""},
      {R"({"fit": [[0,0],[1,1]], "knots": 1.0})", bad + "`knots` must be \"chord\", \"sqrt\" or \"uniform\""},
      {R"({"fit": [[0,0],[1,1]], "tolerance": -0.001})", bad + "`tolerance` must be zero or positive"},
      {R"({"fit": [[0,0],[1,1]], "startTangent": [0,0]})",
       bad + "`startTangent` must be a non-zero direction [dx, dy]"},
      {R"({"fit": [[0,0],[1,1]], "endTangent": "abc"})", bad + "`endTangent` must be a non-zero direction [dx, dy]"},
      {R"({"fit": [[0,0], "x"]})", bad + "`fit` or `control` points are required"},
      {R"({"points": [[0,0],[1,1]]})", bad + "`fit` or `control` points are required"},
      {R"({"control": [[0,0]]})", bad + "need 2+ control points"},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    EXPECT_EQ(call_error(s, "spline", c.args), c.error.empty() ? "ok" : c.error) << c.args;
    std::vector<geom::Spline> got = model_of<geom::Spline>(s);
    // A failed call must leave the model empty, so errors are found before anything is added.
    ASSERT_EQ(got.size(), c.error.empty() ? 1u : 0u) << c.args;
    if (!c.error.empty()) continue;
    EXPECT_EQ(got[0].fit.size(), c.fit) << c.args;
    EXPECT_EQ(got[0].closed, c.closed) << c.args;
    EXPECT_EQ(got[0].fit_opts.knots, c.knots) << c.args;
    // A tolerance of -0.0 passes as zero, but has to be stored without its sign.
    EXPECT_FALSE(std::signbit(got[0].fit_opts.tolerance)) << c.args;
  }

  // Tangents are stored as unit directions; control points with `closed` stay open.
  Session s = drawing_session();
  // The vector (3,4) has length 5, so the stored direction is (0.6, 0.8).
  ASSERT_TRUE(call(s, "spline", R"({"fit": [[0,0],[4,1],[6,0]], "startTangent": [3,4], "tolerance": 0.5})"));
  // Three control points carry at most degree 2, so the requested 7 is lowered to that.
  ASSERT_TRUE(call(s, "spline", R"({"control": [[0,0],[1,1],[2,0]], "degree": 7, "closed": true})"));
  std::vector<geom::Spline> got = model_of<geom::Spline>(s);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].fit_opts.start_tangent, (geom::Vec2{0.6, 0.8}));
  EXPECT_EQ(got[0].fit_opts.tolerance, 0.5);
  EXPECT_EQ(got[1].degree, 2u);
  EXPECT_FALSE(got[1].closed);
}

TEST(SplineCall, KnotsDefaultToTheDrawingsSetting) {
  struct Case { doc::HeaderValue value; geom::KnotSpacing want; };
  // Shows how the header value is read: an integer outside the known range falls back to chord,
  // and a string holding a number counts as that number.
  const Case cases[] = {{std::int64_t{2}, geom::KnotSpacing::Uniform},
                        {std::int64_t{7}, geom::KnotSpacing::Chord},
                        {std::string("1"), geom::KnotSpacing::SqrtChord}};
  for (const Case& c : cases) {
    Session s = drawing_session();
    // The header has to be changed through drawing_make_mut, which gives a writable drawing. It is
    // set before the call because the default is looked up while the call runs.
    doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "SPLKNOTS", c.value);
    ASSERT_TRUE(call(s, "spline", R"({"fit": [[0,0],[1,1],[2,0]]})"));
    EXPECT_EQ(model_of<geom::Spline>(s).at(0).fit_opts.knots, c.want);
  }
  Session s = drawing_session();
  // The typed command reads the same variable on start and names it in its echo.
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "SPLKNOTS", std::int64_t{2});
  type(s, {"spline"});
  EXPECT_EQ(s.history.back(), "Current settings: Method=Fit   Knots=Uniform");
}

// The typed command and the structured call make the same record for the same input.
TEST(SplineCommand, TypedAndCalledGiveEqualSplines) {
  struct Case {
    std::vector<std::string> typed;
    const char* args;
  };
  // The typed tangent point (0,5), taken from the fit point (0,0), matches the direction [0,1] in
  // the call. In the end-tangent row, (4,3) seen from (3,3) gives [1,0] and finishes the spline,
  // so no empty line follows. Likewise `c` both closes and ends the curve.
  const Case cases[] = {
      {{"spline", "0,0", "2,1", "3,3", ""}, R"({"fit": [[0,0],[2,1],[3,3]]})"},
      {{"spline", "0,0", "2,1", "3,3", "0,4", "c"}, R"({"fit": [[0,0],[2,1],[3,3],[0,4]], "closed": true})"},
      {{"spline", "k", "s", "0,0", "2,1", "3,3", ""}, R"({"fit": [[0,0],[2,1],[3,3]], "knots": "sqrt"})"},
      {{"spline", "0,0", "t", "0,5", "2,1", "3,3", "5,1", ""},
       R"({"fit": [[0,0],[2,1],[3,3],[5,1]], "startTangent": [0,1]})"},
      {{"spline", "0,0", "2,1", "3,3", "t", "4,3"}, R"({"fit": [[0,0],[2,1],[3,3]], "endTangent": [1,0]})"},
      {{"spline", "0,0", "l", "0.25", "2,1", "3,3", "5,1", "6,4", "8,4", ""},
       R"({"fit": [[0,0],[2,1],[3,3],[5,1],[6,4],[8,4]], "tolerance": 0.25})"},
      {{"spline", "0,0", "2,1", "3,3", "9,9", "u", ""}, R"({"fit": [[0,0],[2,1],[3,3]]})"},
  };
  for (const Case& c : cases) {
    // Two separate sessions keep the records apart, and whole splines are compared, so a
    // difference in any option shows up too.
    Session typed = drawing_session();
    type(typed, c.typed);
    EXPECT_FALSE(typed.running.has_value()) << c.args;
    Session called = drawing_session();
    ASSERT_TRUE(call(called, "spline", c.args)) << c.args;
    EXPECT_EQ(model_of<geom::Spline>(typed), model_of<geom::Spline>(called)) << c.args;
  }
}

TEST(SplineCommand, PromptsOptionStepsAndMessages) {
  Session s = drawing_session();
  type(s, {"spline"});
  EXPECT_EQ(prompt_text(s), "Specify first point or [Method/Knots/Object]:");
  // Text that is neither a point nor a keyword leaves the command running at the same prompt.
  type(s, {"abc"});
  EXPECT_EQ(s.history.back(), "Point or option keyword required.");
  type(s, {"k"});
  EXPECT_EQ(prompt_text(s), "Enter knot parameterization or [Chord/Square root/Uniform] <Chord>:");
  type(s, {"diagonal"});
  EXPECT_EQ(s.history.back(), "Invalid option keyword.");
  // Choosing a knot spacing also writes it to the drawing's header, where later splines find it.
  type(s, {"u"});
  EXPECT_EQ(doc::header_int_or(s.current_document()->drawing->header, "SPLKNOTS", -1), 2);
  // With only one point entered, `t` means the start tangent.
  type(s, {"1,1", "t"});
  EXPECT_EQ(prompt_text(s), "Specify start tangent:");
  // The same place as the fit point gives no direction, so the step stays open and asks again.
  type(s, {"1,1"});
  EXPECT_EQ(s.history.back(), "The tangent point must differ from the fit point.");
  type(s, {"zz"});
  EXPECT_EQ(s.history.back(), "Requires a point or an angle.");
  // The empty line leaves the tangent step without setting one, which the missing start tangent
  // confirms at the end. The negative tolerance is refused and its step stays open for the next
  // entry.
  type(s, {"", "l", "-1"});
  EXPECT_EQ(s.history.back(), "Requires a non-negative number.");
  type(s, {"0.25", "l"});
  EXPECT_EQ(prompt_text(s), "Specify a fit tolerance <0.2500>:");
  // An empty line keeps the tolerance at 0.25 and returns to the points. With the second point in,
  // the prompt now offers the end tangent.
  type(s, {"", "3,0"});
  EXPECT_EQ(prompt_text(s), "Enter next point or [end Tangency/toLerance/Undo]:");
  // Two points plus the cursor are enough for a curve to show.
  EXPECT_FALSE(s.running->command->preview(s, {4, 4}).empty());
  type(s, {"t", "90"});  // the end tangent finishes the spline at once
  EXPECT_FALSE(s.running.has_value());
  std::vector<geom::Spline> got = model_of<geom::Spline>(s);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].fit_opts.knots, geom::KnotSpacing::Uniform);
  EXPECT_EQ(got[0].fit_opts.tolerance, 0.25);
  EXPECT_FALSE(got[0].fit_opts.start_tangent);
  ASSERT_TRUE(got[0].fit_opts.end_tangent);
  // The 90 was typed as an angle in degrees, so its direction is compared within a small margin
  // instead of exactly.
  EXPECT_NEAR(got[0].fit_opts.end_tangent->y, 1, 1e-12);

  // Fewer than two points, or only coincident ones, end the command with nothing drawn.
  for (std::vector<std::string> lines : {std::vector<std::string>{"spline", "1,1", ""},
                                         std::vector<std::string>{"spline", "1,1", "1,1", "1,1", ""},
                                         std::vector<std::string>{"spline", "1,1", "t", "0", ""}}) {
    // The third input leaves one point with a start tangent set; a tangent does not make up for
    // the missing second point.
    Session e = drawing_session();
    type(e, lines);
    EXPECT_FALSE(e.running.has_value());
    EXPECT_TRUE(model_of<geom::Spline>(e).empty());
  }
}

TEST(SplineCommand, MethodSwitchRunsControlVertices) {
  Session s = drawing_session();
  type(s, {"spline", "m"});
  EXPECT_EQ(prompt_text(s), "Enter spline creation method or [Fit/CV] <Fit>:");
  // Enter takes the default, Fit, and returns to the first-point prompt.
  type(s, {""});
  EXPECT_EQ(prompt_text(s), "Specify first point or [Method/Knots/Object]:");
  // The CV echo shows that the nested command was really started. From here on the typed points go
  // to it.
  type(s, {"m", "cv"});
  EXPECT_EQ(s.history.back(), "Current settings: Method=CV   Degree=3");
  type(s, {"0,0", "1,1", "2,0", "3,1", ""});
  // When the nested command finishes, the outer one finishes with it.
  EXPECT_FALSE(s.running.has_value());
  std::vector<geom::Spline> got = model_of<geom::Spline>(s);
  ASSERT_EQ(got.size(), 1u);
  // A control-vertex spline carries no fit points, which tells it apart from a fitted one.
  EXPECT_TRUE(got[0].fit.empty());
  EXPECT_EQ(got[0].control.size(), 4u);
}

TEST(SplineConvert, PolylinesBecomeSplinesInPlace) {
  Session s = drawing_session();
  const std::string rect = handle_of(call(s, "pline", R"({"vertices": [[0,0],[4,0],[4,2],[0,2]], "closed": true})"));
  // A bulge of 1 on the first vertex makes that segment a half circle.
  const std::string arc =
      handle_of(call(s, "pline", R"({"vertices": [{"p": [0,0], "bulge": 1}, [4,0], [6,3]]})"));
  const std::string circle = handle_of(call(s, "circle", R"({"center": [0,0], "radius": 1})"));
  // Each handle goes into a JSON string below, so an empty one would test the wrong error.
  ASSERT_FALSE(rect.empty() || arc.empty() || circle.empty());
  EXPECT_EQ(call_error(s, "spline", (R"({"object": ")" + circle + R"("})").c_str()),
            "Object " + circle + " not converted: it is not a polyline.");
  EXPECT_EQ(call_error(s, "spline", (R"({"object": ")" + arc + R"("})").c_str()),
            "Object " + arc + " not converted: it has arc segments.");
  EXPECT_EQ(call_error(s, "spline", R"({"object": false})"),
            "invalid parameters for `spline`: `object` must be a handle or true");
  // With true, the objects come from `handles` or the selection, and here both are empty.
  EXPECT_EQ(call_error(s, "spline", R"({"object": true})"),
            "invalid parameters for `spline`: no polyline to convert: give `object` a handle or select polylines");
  HandlerResult r = call(s, "spline", (R"({"object": ")" + rect + R"(", "knots": "uniform"})").c_str());
  ASSERT_TRUE(r);
  // The returned handle is the rectangle's own, since its geometry is replaced and no new object
  // is made.
  EXPECT_EQ((*r)["handles"], Json::array({rect}));
  std::vector<geom::Spline> got = model_of<geom::Spline>(s);
  // Exactly one spline also shows that the refused circle and arc polyline were left as they were.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].closed);
  EXPECT_EQ(got[0].fit, (std::vector<geom::Vec2>{{0, 0}, {4, 0}, {4, 2}, {0, 2}}));
  EXPECT_EQ(got[0].fit_opts.knots, geom::KnotSpacing::Uniform);

  // The typed Object option converts what is selected and reports what it skipped.
  Session t = drawing_session();
  const std::string open = handle_of(call(t, "pline", R"({"vertices": [[0,0],[4,0],[4,2]]})"));
  const std::string round = handle_of(call(t, "circle", R"({"center": [9,9], "radius": 1})"));
  type(t, {"spline", "o"});
  EXPECT_EQ(prompt_text(t), "Select spline-fit polylines to convert:");
  // Both objects go in as one selection; the circle is refused only once the empty line confirms
  // it.
  ASSERT_TRUE(submit_input(t, CommandInput::handles({*doc::parse_hex_handle(open), *doc::parse_hex_handle(round)})));
  type(t, {""});
  EXPECT_FALSE(t.running.has_value());
  ASSERT_GE(t.history.size(), 2u);
  // The skipped object is reported before the closing count, so it is the last line but one.
  EXPECT_EQ(t.history[t.history.size() - 2], "Object not converted: it is not a polyline.");
  EXPECT_EQ(t.history.back(), "1 object(s) converted to splines");
  // The refused circle did not keep the polyline from being converted.
  EXPECT_EQ(model_of<geom::Spline>(t).size(), 1u);
}

}  // namespace
}  // namespace quodra::engine
