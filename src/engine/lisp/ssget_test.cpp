// SSGET over a small drawing: its modes, filter lists and their errors, and the
// selection it asks the user for.
#include "doc/entity/curve_kinds.h"
#include "doc/entity/text_kinds.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/lisp/interpreter.h"
#include "engine/lisp/printer.h"
#include "engine/lisp/reader.h"
#include "engine/session/session.h"

namespace quodra::lisp {
namespace {

using engine::testing::SessionFixture;

struct Ssget : SessionFixture {
  doc::Handle wall_line, plain_line, small_circle, big_circle, label, closed_pline, open_pline;

  void SetUp() override {
    SessionFixture::SetUp();
    wall_line = line(0, 0, 10, 0, "WALL");
    edit().model.edit(wall_line)->common.color = doc::Color::index(1);
    plain_line = line(20, 20, 30, 20);
    small_circle = add(doc::Circle{{5, 5, 0}, 1.0}, "WALL");
    big_circle = add(doc::Circle{{50, 50, 0}, 3.0}, "DOOR");
    doc::Text t;
    t.insert = {100, 100, 0};
    t.height = 2.5;
    t.value = "NOTE";
    label = add(t);
    doc::LwPolyline closed;
    for (geom::Vec2 p : {geom::Vec2{40, 1}, {45, 1}, {45, 6}, {40, 6}}) closed.vertices.push_back({p});
    closed.closed = true;
    closed.plinegen = true;
    closed_pline = add(closed);
    doc::LwPolyline open;
    open.vertices = {{{60, 0}}, {{70, 0}}};
    open_pline = add(open);
  }

  // The number of objects an expression's set holds ("nil" for none), or its error.
  std::string count(const std::string& expr) {
    auto r = call("lisp", engine::Json{{"code", "(setq ss " + expr + ") (if ss (sslength ss) ss)"}});
    if (!r) return "call failed: " + r.error().text();
    if (r->contains("value")) return (*r)["value"].get<std::string>();
    return "error: " + r->value("error", std::string("?"));
  }
};

TEST_F(Ssget, ModesTakeTheirObjects) {
  struct Case {
    const char* expr;
    const char* want;
  } cases[] = {
      {"(ssget \"X\")", "7"},
      {"(ssget \"_x\")", "7"},
      {"(ssget \".:X\")", "7"},
      {"(ssget \"L\")", "1"},
      {"(ssget \"W\" '(-1 -1) '(12 12))", "2"},  // the wall line and the small circle
      {"(ssget \"W\" '(12 12 0) '(-1 -1))", "2"},
      {"(ssget \"C\" '(8 -1) '(25 21))", "2"},  // crosses both lines
      {"(ssget \"W\" '(8 -1) '(25 21))", "nil"},
      {"(ssget \"F\" '((-1 5) (80 5)))", "2"},  // the small circle and the closed polyline
      {"(ssget \"F\" '((-1 5) \"skip\" (80 5)))", "2"},
      // Too few points select nothing.
      {"(cond ((ssget \"F\")) ((ssget \"F\" 5)) ((ssget \"WP\" '((0 0)))) ((ssget \"CP\" '((0 0) (1 1)))))", "nil"},
      {"(ssget \"WP\" '((-1 -1) (12 -1) (12 12) (-1 12)))", "2"},
      {"(ssget \"CP\" '((8 -1) (25 -1) (25 21) (8 21)))", "2"},
      {"(ssget \"P\")", "nil"},
      {"(ssget \"I\")", "nil"},
      {"(ssget '(10 0))", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(count(c.expr), c.want) << c.expr;

  // The pick finds the object nearest the point.
  EXPECT_EQ(count("(ssget '(10 0))"), "1");
  auto r = call("lisp", engine::Json{{"code", "(cdr (assoc 8 (entget (ssname (ssget '(10 0.01)) 0))))"}});
  ASSERT_TRUE(r && r->contains("value")) << (r ? r->dump() : "");
  EXPECT_EQ((*r)["value"], "\"WALL\"");
  // "L" is the entity ENTLAST gives.
  r = call("lisp", engine::Json{{"code", "(eq (ssname (ssget \"L\") 0) (entlast))"}});
  EXPECT_EQ((*r)["value"], "T");

  // A selection wins over the point; "I" and "P" read the document's selections.
  engine::set_selection(s, {big_circle, label});
  doc().previous_selection = {plain_line};
  EXPECT_EQ(count("(ssget '(10 0))"), "2");
  EXPECT_EQ(count("(ssget \":S\")"), "2") << "single selection is SSGET without a mode";
  EXPECT_EQ(count("(ssget \"I\")"), "2");
  EXPECT_EQ(count("(ssget \"P\")"), "1");
  EXPECT_EQ(count("(ssget \"P\" '((0 . \"CIRCLE\")))"), "nil");
}

TEST_F(Ssget, FiltersKeepWhatPasses) {
  struct Case {
    const char* filter;
    const char* want;
  } cases[] = {
      {"((0 . \"line\"))", "2"},
      {"((8 . \"W*,D*\"))", "3"},
      {"((-4 . \"<>\") (8 . \"0\"))", "3"},
      {"((62 . 256))", "6"},  // no colour group counts as by layer
      {"((-4 . \"=\") (62 . 256))", "6"},
      {"((-4 . \"*\") (62 . 256))", "1"},  // only the one with a colour group
      {"((62 . 1))", "1"},
      {"((-4 . \">\") (40 . 2.5))", "1"},
      {"((-4 . \">=\") (40 . 2.5) (0 . \"TEXT\"))", "1"},
      {"((-4 . \"&\") (70 . 1))", "1"},
      {"((-4 . \"&=\") (70 . 129))", "1"},  // closed and generated linetype
      {"((-4 . \"&=\") (70 . 3))", "nil"},
      {"((-4 . \">,>,*\") (10 0.0 0.0 0.0))", "5"},
      {"((-4 . \"> ,>\") (10 20 19 0))", "1"},  // \"> \" is no operator: x must equal 20
      {"((1 . 5))", "nil"},                       // a number never equals a text
      {"((410 . \"Model\"))", "nil"},
      {"((-4 . \"<OR\") (-4 . \"<AND\") (0 . \"LINE\") (8 . \"WALL\") (-4 . \"AND>\") (-4 . \"<AND\") "
       "(0 . \"CIRCLE\") (-4 . \">\") (40 . 2.0) (-4 . \"AND>\") (-4 . \"OR>\"))",
       "2"},
      {"((-4 . \"<XOR\") (8 . \"WALL\") (0 . \"CIRCLE\") (-4 . \"XOR>\"))", "2"},
      {"((-4 . \"<NOT\") (0 . \"LINE\") (0 . \"ARC\") (-4 . \"NOT>\"))", "7"},
      {"((-4 . \"<NOT\") (-4 . \"<NOT\") (0 . \"LINE\") (-4 . \"NOT>\") (-4 . \"NOT>\"))", "2"},
      {"((-4 . \"<or\") (0 . \"LINE\") (0 . \"CIRCLE\") (-4 . \"or>\"))", "4"},
      {"((-4 . \"<OR\") (-4 . \"OR>\"))", "nil"},
      {"((-4 . \"<AND\") (-4 . \"AND>\"))", "7"},
      {"((-4 . \"<NOT\") (-4 . \"<AND\") (-4 . \"AND>\") (-4 . \"NOT>\"))", "nil"},
      // A closer of an outer group inside an inner one is the operator of the next group
      // (a text of three characters, so an equality test).
      {"((-4 . \"<OR\") (-4 . \"<AND\") (-4 . \"OR>\") (8 . \"WALL\") (-4 . \"AND>\") (-4 . \"OR>\"))", "2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(count(std::string("(ssget \"X\" '") + c.filter + ")"), c.want) << c.filter;
}

TEST_F(Ssget, BadArgumentsAndFiltersGiveTheirMessages) {
  std::string deep, deeper;
  for (int i = 0; i < 64; ++i) deep += "(-4 . \"<AND\") ";
  deeper = deep + "(-4 . \"<AND\") ";
  auto nest = [](const std::string& open, int n) {
    std::string s = "'(" + open + "(0 . \"LINE\")";
    for (int i = 0; i < n; ++i) s += " (-4 . \"AND>\")";
    return s + ")";
  };
  struct Case {
    std::string expr;
    std::string want;
  } cases[] = {
      {"(ssget \"Q\")", "error: bad argument value: ssget mode Q"},
      {"(ssget \"\")", "error: bad argument value: ssget mode "},
      {"(ssget \"W\" '(0 0))", "error: too few arguments"},
      {"(ssget \"W\" '(0 0) \"x\")", "error: bad argument type: 2D/3D point: \"x\""},
      {"(ssget 'here)", "error: bad argument type: 2D/3D point: HERE"},
      {"(ssget \"X\" '((-4 . \"<OR\") (0 . \"LINE\") (0 . \"ARC\")))", "error: bad ssget filter: no OR>"},
      {"(ssget \"X\" '((0 . \"LINE\") (-4 . \">\")))", "error: bad ssget filter"},
      {"(ssget \"X\" '((-4 . 5) (0 . \"LINE\")))", "error: bad argument type: stringp: 5"},
      {"(ssget \"X\" '((0 . \"LINE\") (\"a\" . 1)))", "error: bad argument type: ssget filter: (\"a\" . 1)"},
      {"(ssget \"X\" '((-4 . \">\") (\"a\" . 1)))", "error: bad argument type: ssget filter: (\"a\" . 1)"},
      {"(ssget \"X\" " + nest(deep, 64) + ")", "2"},
      {"(ssget \"X\" " + nest(deeper, 65) + ")", "error: bad ssget filter: nested too deeply"},
      // A filter whose first group is a point is read as a point list.
      {"(ssget \"X\" '((10 0.0 0.0) (0 . \"LINE\")))", "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(count(c.expr), c.want) << c.expr;
  // A bad filter is found even when nothing was selected.
  EXPECT_EQ(count("(ssget \"W\" '(1000 1000) '(1001 1001) '((-4 . \"<OR\")))"), "error: bad ssget filter: no OR>");
}

TEST_F(Ssget, SetsAreSharedAndIndexed) {
  struct Case {
    const char* expr;
    const char* want;
  } cases[] = {
      {"(sslength (ssadd))", "0"},
      {"(setq a (ssget \"X\") b a) (ssdel (ssname a 0) b) (sslength a)", "6"},
      {"(setq a (ssadd (entlast))) (eq (ssadd (entlast) a) a)", "T"},
      {"(setq a (ssadd (entlast))) (ssadd (entlast) a) (sslength a)", "1"},
      {"(setq a (ssadd (entlast))) (ssdel (ssname (ssget \"X\") 0) a)", "nil"},
      {"(setq a (ssget \"X\")) (eq (ssname a 1.9) (ssname a 1))", "T"},
      {"(setq a (ssget \"X\")) (list (ssname a -1) (ssname a 7))", "(nil nil)"},
      {"(ssname (ssget \"X\") 'one)", "error: bad argument type: numberp: ONE"},
      {"(ssname 'one 'two)", "error: bad argument type: lselsetp: ONE"},
  };
  for (const Case& c : cases) {
    auto r = call("lisp", engine::Json{{"code", c.expr}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->contains("value") ? (*r)["value"].get<std::string>() : "error: " + (*r)["error"].get<std::string>(),
              c.want)
        << c.expr;
  }
}

TEST_F(Ssget, WithNothingSelectedAsksForObjects) {
  type("(setq picked (ssget '((0 . \"LINE\"))))");
  ASSERT_TRUE(s.running.has_value());
  EXPECT_EQ(s.running->name, "select");
  pick(wall_line, {5, 0});
  pick(small_circle, {5, 4});
  EXPECT_TRUE(s.running.has_value()) << "the routine waits until the selection ends";
  enter();
  EXPECT_FALSE(s.running.has_value());
  type("(sslength picked)");
  EXPECT_EQ(last_echo(), "1");

  // Inside a command there is nobody to ask.
  engine::set_selection(s, {});
  type("line");
  EXPECT_EQ(count("(ssget)"), "nil");
  input(engine::CommandInput::cancel());
  // A run that cannot wait ends the selection it started and gives nil; Esc while the
  // user selects ends the run. Either way the previous selection stays what it was.
  const std::vector<doc::Handle> before = doc().previous_selection;
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(count("(ssget)"), "nil");
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(doc().previous_selection, before);
  type("(ssget)");
  pick(wall_line, {5, 0});
  input(engine::CommandInput::cancel());
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(last_echo(), "; error: Function cancelled");
  EXPECT_EQ(doc().previous_selection, before);
}

// With no drawing open the built-ins answer nil, or an empty set, instead of reaching
// for one; a filter is the one thing that needs a drawing to be read against.
TEST(NoDrawing, DrawingBuiltinsGiveNothing) {
  engine::Session session = engine::new_session();
  ASSERT_EQ(session.current_document(), nullptr);
  std::unique_ptr<LispInterpreter> interp = lisp_new_interpreter();
  auto run = [&](std::string_view source) -> std::string {
    auto exprs = lisp_read_all(source);
    if (!exprs) return "read error";
    LispRun r = lisp_new_run(std::move(*exprs));
    LispContext ctx{&session, *interp};
    std::uint64_t steps = 0;
    LispStepResult out = lisp_eval_step(r, ctx, kLispSliceSteps, steps);
    if (out.kind == LispStepResult::Kind::Finished) return lisp_value_to_text(out.value, true);
    if (out.kind == LispStepResult::Kind::Failed) return "error: " + out.error.message;
    return "suspended";
  };
  struct Case {
    const char* code;
    const char* want;
  } cases[] = {
      {"(ssget \"X\")", "nil"},
      {"(ssget \"X\" '((0 . \"LINE\")))", "error: no active document"},
      {"(ssget \"W\" '(0 0) '(1 1) '((-4 . \"<OR\")))", "nil"},  // nil before the filter is read
      {"(list (ssget \"C\" '(0 0) '(1 1)) (ssget \"F\" '((0 0) (1 1))) (ssget \"CP\" '((0 0) (1 0) (1 1))))",
       "(nil nil nil)"},
      {"(list (ssget '(1 1)) (ssget \"I\") (ssget \"P\") (ssget \"L\"))", "(nil nil nil nil)"},
      {"(list (entlast) (entnext) (handent \"1\"))", "(nil nil nil)"},
      {"(entmake '((0 . \"LINE\") (10 0 0) (11 1 1)))", "nil"},
      // A block is collected without a drawing, and dropped when it closes without one.
      {"(list (car (entmake '((0 . \"BLOCK\") (2 . \"B\") (10 0 0 0)))) (car (entmake '((0 . \"POINT\") (10 0 0))))"
       " (entmake '((0 . \"ENDBLK\"))))",
       "((0 . \"BLOCK\") (0 . \"POINT\") nil)"},
      {"(sslength (ssadd))", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.code), c.want) << c.code;
}

}  // namespace
}  // namespace quodra::lisp
