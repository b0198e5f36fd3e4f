// LISP against a drawing: typed lines and scripts, command functions, COMMAND, entity
// data lists, selection sets, system variables and the structured calls.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "base/ascii.h"

#include "doc/entity/curve_kinds.h"
#include "doc/entity/insert_kind.h"
#include "doc/entity/text_kinds.h"
#include "engine/canvas_input/selection_preview.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/lisp/builtins.h"
#include "engine/lisp/session_lisp.h"
#include "engine/session/session_preview.h"

namespace quodra::lisp {
namespace {

using engine::testing::SessionFixture;

struct Lisp : SessionFixture {
  // Runs a line as if typed and gives the last line it echoed.
  std::string typed(std::string_view line) {
    type(line);
    return last_echo();
  }
  engine::Json lisp(std::string code, engine::Json inputs = nullptr) {
    engine::Json args{{"code", std::move(code)}};
    if (!inputs.is_null()) args["inputs"] = std::move(inputs);
    auto r = call("lisp", args);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().text());
    return r ? *r : engine::Json();
  }
  // The printed value of a structured call, or "error: " and its message.
  std::string value(std::string code) {
    engine::Json r = lisp(std::move(code));
    if (r.contains("value")) return r["value"].get<std::string>();
    return "error: " + r.value("error", std::string("?"));
  }
  std::vector<const doc::Line*> lines() {
    std::vector<const doc::Line*> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (auto* l = e.kind.get_if<doc::Line>()) out.push_back(l);
    });
    return out;
  }
};

TEST_F(Lisp, TypedLinesPrintTheirValueAndKeepBindings) {
  EXPECT_EQ(typed("(+ 1 2)"), "3");
  EXPECT_EQ(typed("(setq a 5)"), "5");
  EXPECT_EQ(typed("!a"), "5");
  EXPECT_EQ(typed("(car 5)"), "; error: bad argument type: consp: 5");
  EXPECT_EQ(typed("(+ 1"), "\t; error: malformed list on input");
  EXPECT_EQ(typed("(progn (princ \"hello\") (princ))"), "hello");
  // A line feed that starts printed text leaves no blank line; two in a row leave one.
  type("(+ 1 2)");
  const std::size_t mark = s.history.size();
  type("(progn (princ \"\\na\\n\\nb\\r\\r\\nc\") (princ))");
  EXPECT_EQ(std::vector<std::string>(s.history.begin() + static_cast<std::ptrdiff_t>(mark), s.history.end()),
            (std::vector<std::string>{"a", "", "b", "c"}));
  // Each drawing has its own interpreter.
  engine::new_drawing_document(s, false);
  EXPECT_EQ(typed("!a"), "nil");
}

TEST_F(Lisp, CommandFunctionsRunLikeCommands) {
  type("(defun c:twolines () (command \"line\" '(0 0) '(10 0) \"\") (command \"line\" '(0 5) '(10 5) \"\") (princ))");
  const std::size_t steps = undo_steps();
  type("twolines");
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_EQ(undo_steps(), steps + 1) << "the whole routine is one undo step";
  EXPECT_FALSE(s.running.has_value());
  // A command function's value is not shown: it is a command, not an expression.
  type("(defun c:answer () 42)");
  const std::size_t shown = s.history.size();
  type("answer");
  EXPECT_EQ(std::count(s.history.begin() + static_cast<std::ptrdiff_t>(shown), s.history.end(), "42"), 0);
  // Started as a command is: echoed as one, and Enter at the idle line starts it again.
  type("");
  EXPECT_EQ(std::count(s.history.begin() + static_cast<std::ptrdiff_t>(shown), s.history.end(), "Command: ANSWER"), 2);

  // *ERROR* is called once with the message, and the edits so far stay.
  type("(defun *error* (msg) (princ (strcat \"caught: \" msg)) (princ))");
  type("(defun c:bad () (command \"line\" '(0 9) '(1 9) \"\") (car 1))");
  type("bad");
  EXPECT_EQ(last_echo(), "caught: bad argument type: consp: 1");
  EXPECT_EQ(lines().size(), 3u);
  // The handler's own value does not hide the error it took.
  EXPECT_EQ(value("(car 2)"), "error: bad argument type: consp: 2");
  EXPECT_EQ(last_echo(), "caught: bad argument type: consp: 2");
  // A handler that fails itself is not called again; its own error ends the run.
  type("(defun *error* (m) (car 7))");
  const std::string failed = value("(car 5)");
  EXPECT_NE(failed.find("consp: 7"), std::string::npos) << failed;
  EXPECT_EQ(last_echo(), "; error: bad argument type: consp: 7");
}

TEST_F(Lisp, AutoloadedCommandLoadsItsFileWhenTyped) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lisp_autoload_cmd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "rule.lsp") << "(defun c:rule () (command \"line\" '(0 0) '(10 0) \"\") (princ))";
  type("(autoload \"" + (dir / "rule").string() + "\" '(\"rule\" \"missing\"))");
  type("rule");
  EXPECT_EQ(lines().size(), 1u);
  type("rule");
  EXPECT_EQ(lines().size(), 2u);
  type("missing");
  EXPECT_EQ(last_echo(), "; error: " + (dir / "rule").string() + " did not define MISSING");
  EXPECT_FALSE(s.running.has_value());
  std::filesystem::remove_all(dir);
}

TEST_F(Lisp, ExpressionsTypedAtAPromptAnswerItInFull) {
  type("circle");
  type("0,0");
  type("(/ 10.0 3)");
  const doc::Circle* c = nullptr;
  drawing().model.for_each([&](const doc::Entity& e) { c = c ? c : e.kind.get_if<doc::Circle>(); });
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->radius, 10.0 / 3) << "not the six digits the value prints with";
  type("line");
  EXPECT_EQ(typed("(list 1)"), "Invalid input: (1)");
  EXPECT_EQ(typed("(list \"a\" 2)"), "Invalid input: (\"a\" 2)");
  EXPECT_TRUE(s.running);
  engine::handle_escape(s);
}

TEST_F(Lisp, CommandArguments) {
  type("(command \"circle\" '(0 0) 2.5)");
  const doc::Circle* c = nullptr;
  drawing().model.for_each([&](const doc::Entity& e) { c = c ? c : e.kind.get_if<doc::Circle>(); });
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c->radius, 2.5);
  // Bad arguments fail after what came before reached the session; the failed run ends
  // the command it left running.
  EXPECT_EQ(typed("(command \"line\" '(0 0) 'x)"), "; error: bad argument type: command argument: X");
  EXPECT_FALSE(s.running.has_value());
  type("(progn (command \"line\" '(0 0) '(1 1)) (car 1))");
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(model_count(), 2u) << "the segment drawn before the error stays";

  // LISP typed at a command's prompt answers it at once: its own requests get nil.
  type("line");
  type("(list 5 5)");
  type("(setq asked (getpoint \"Nested: \"))");
  EXPECT_FALSE(lisp_host().is_waiting(s));
  EXPECT_EQ(engine::prompt_line(s).find("Nested"), std::string::npos);
  type("(list 6 5)");
  EXPECT_EQ(model_count(), 3u) << "the prompt still takes the next point";
  engine::handle_escape(s);
  EXPECT_EQ(typed("!asked"), "nil");
}

// The canvas previews a waiting request's rubber band from its base point.
TEST_F(Lisp, WaitingRequestsPreviewTheirRubberBand) {
  auto segments = [&](double x, double y) {
    std::vector<std::array<double, 4>> out;
    for (const doc::Entity& e : engine::session_preview(s, {x, y}))
      if (const doc::Line* l = e.kind.get_if<doc::Line>()) out.push_back({l->a.x, l->a.y, l->b.x, l->b.y});
    return out;
  };
  EXPECT_TRUE(segments(2, 1).empty()) << "nothing waits";
  type("(setq c (getcorner '(0 0)))");
  ASSERT_TRUE(lisp_host().is_waiting(s));
  using Q = std::array<double, 4>;
  EXPECT_EQ(segments(2, 1), (std::vector<Q>{{0, 0, 2, 0}, {2, 0, 2, 1}, {2, 1, 0, 1}, {0, 1, 0, 0}}));
  type("2,1");
  type("(setq p (getpoint '(1 1)))");
  EXPECT_EQ(segments(3, 4), (std::vector<Q>{{1, 1, 3, 4}}));
  type("3,4");
  type("(setq k (getkword))");
  EXPECT_TRUE(segments(3, 4).empty()) << "no band for a keyword";
  engine::handle_escape(s);
}

TEST_F(Lisp, SelectionPreviewAtRequestsForAnObjectOnly) {
  s.settings.selectionpreview = 2;
  type("(setq p (getpoint \"Select a point: \"))");
  ASSERT_TRUE(lisp_host().is_waiting(s));
  EXPECT_FALSE(engine::selection_preview_active(s)) << "a point request, whatever its text";
  type("1,1");
  type("(setq e (entsel))");
  ASSERT_TRUE(lisp_host().is_waiting(s));
  EXPECT_TRUE(engine::selection_preview_active(s));
  engine::handle_escape(s);
}

TEST_F(Lisp, EntityListsReadChangeAndMakeEntities) {
  doc::Handle h = line(1, 2, 3, 4);
  engine::Json r = lisp("(setq e (entlast)) (list (cdr (assoc 0 (entget e))) (cdr (assoc 10 (entget e))) "
                        "(cdr (assoc 410 (entget e))) (cdr (assoc 8 (entget e))))");
  EXPECT_EQ(r["value"], "(\"LINE\" (1.0 2.0 0.0) \"Model\" \"0\")");
  EXPECT_EQ(lisp("(= (entlast) (handent \"" + hex(h) + "\"))")["value"], "T");

  // entmod moves the start point and changes the layer; a colour group appended at the end
  // reaches the entity's common part.
  r = lisp("(setq d (entget e)) (entmod (append (subst '(8 . \"WALLS\") (assoc 8 d) (subst '(10 7.0 8.0 0.0) (assoc 10 d) d)) "
           "'((62 . 3))))");
  EXPECT_NE(r["value"], "nil");
  const doc::Entity* changed = entity(h);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->kind.get_if<doc::Line>()->a.x, 7.0);
  EXPECT_EQ(changed->common.layer, "WALLS");
  EXPECT_EQ(changed->common.color, doc::Color::index(3));

  // Invalid lists change nothing.
  engine::DrawingPtr before = doc().drawing;
  EXPECT_EQ(lisp("(entmod '((-1 . 5)))")["error"], "bad argument type: lentityp: nil");
  EXPECT_EQ(lisp("(entmod (list (cons -1 e) '(0 . \"CIRCLE\") '(10 0 0) '(40 . 1.0)))")["value"], "nil");
  EXPECT_EQ(lisp("(entmod (list (cons -1 e) '(0 . \"LINE\") '(10 . sym)))")["value"], "nil");
  EXPECT_EQ(lisp("(entmake '((10 0 0)))")["value"], "nil");
  EXPECT_EQ(doc().drawing, before);

  // entmake adds entities with new handles; entdel takes one out and brings it back.
  r = lisp("(setq n (entmakex '((0 . \"CIRCLE\") (10 5.0 5.0 0.0) (40 . 2.0) (62 . 1)))) (cdr (assoc 40 (entget n)))");
  EXPECT_EQ(r["value"], "2.0");
  EXPECT_EQ(model_count(), 2u);
  EXPECT_EQ(lisp("(entdel n) (list (entget n) (entnext e))")["value"], "(nil nil)");
  EXPECT_EQ(model_count(), 1u);
  EXPECT_NE(lisp("(entdel n) (entget n)")["value"], "nil");
  EXPECT_EQ(model_count(), 2u);
}

TEST_F(Lisp, CommandGivesEachKindOfArgument) {
  // With no command running only a command name does something.
  EXPECT_EQ(value("(command 5 2.5 '(1 2) \"  \" pause (ssadd))"), "nil");
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(model_count(), 0u);

  // Whether a command runs is asked again for every argument: the empty text ends LINE
  // and CIRCLE starts anew; a whole REAL is typed without its ".0".
  EXPECT_EQ(value("(command \"line\" '(0 0) '(1 1) \"\" \"circle\" '(5 5) 3.0)"), "nil");
  ASSERT_EQ(model_count(), 2u);
  EXPECT_EQ(lines().size(), 1u);
  EXPECT_EQ(value("(cdr (assoc 40 (entget (entlast))))"), "3.0");

  // Objects go as one selection: a set in its order, or a list headed by an entity name.
  line(20, 0, 21, 0);
  EXPECT_EQ(value("(command \"erase\" (ssget \"X\" '((0 . \"LINE\"))) \"\")"), "nil");
  EXPECT_EQ(model_count(), 1u);
  EXPECT_EQ(value("(command \"erase\" (list (entlast) 7) \"\")"), "nil");
  EXPECT_EQ(model_count(), 0u);

  EXPECT_EQ(value("(command '(7 8 9 10))"), "error: bad argument type: command argument: (7 8 9 10)");
  EXPECT_EQ(value("(command 'line)"), "error: bad argument type: command argument: LINE");
}

TEST_F(Lisp, AnEntityGivenWithAPointIsPickedThereAtObjectSelection) {
  // Two lines crossing at (1, 1): the pick takes the one named, not the one on top.
  const doc::Handle first = line(0, 0, 2, 2), second = line(0, 2, 2, 0);
  const auto named = [&](doc::Handle h, std::string_view at) {
    return "(list (handent \"" + hex(h) + "\") '" + std::string(at) + ")";
  };
  EXPECT_EQ(value("(command \"erase\" (list (setq gone (handent \"" + hex(first) + "\")) '(1 1)) \"\")"), "nil");
  EXPECT_EQ(entity(first), nullptr);
  EXPECT_NE(entity(second), nullptr);

  // Off the object the named one is still the one picked.
  EXPECT_EQ(value("(command \"erase\" " + named(second, "(9 9)") + " \"\")"), "nil");
  EXPECT_EQ(entity(second), nullptr);
  // A name no longer in the drawing picks nothing, and the point is no window's corner.
  EXPECT_EQ(value("(command \"erase\" (list gone '(7 7)))"), "nil");
  EXPECT_FALSE(s.window_corner.has_value());
  input(engine::CommandInput::cancel());
  // SELECT adds the named object, not the one lying at the point.
  const doc::Handle third = line(5, 0, 6, 0);
  line(0, 1, 2, 1);
  EXPECT_EQ(value("(command \"select\" " + named(third, "(1 1)") + " \"\")"), "nil");
  EXPECT_EQ(doc().previous_selection, std::vector<doc::Handle>{third});
}

TEST_F(Lisp, EntityNamesFollowHandleOrder) {
  doc::Handle first = line(0, 0, 1, 0);
  line(0, 1, 1, 1);
  doc::Drawing& d = edit();
  d.layouts.push_back(doc::new_layout("Sheet", 1));
  doc::Handle paper = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::default_common(),
                                       doc::Circle{{0, 0, 0}, 1.0});
  const std::string p = hex(paper), f = hex(first);
  struct Case {
    std::string code, want;
  } cases[] = {
      {"(= (entlast) (handent \"" + p + "\"))", "T"},
      {"(= (entnext) (handent \"" + f + "\"))", "T"},
      {"(entnext (entlast))", "nil"},
      {"(cdr (assoc 410 (entget (entlast))))", "\"Sheet\""},
      {"(= (handent \" +" + f + " \") (handent \"" + base::ascii_to_lower(f) + "\"))", "T"},
      {"(list (handent \"G1\") (handent \"\"))", "(nil nil)"},
  };
  for (const Case& c : cases) EXPECT_EQ(value(c.code), c.want) << c.code;

  // The sorted order is built once while the drawing stays as it is, at two steps a handle.
  LispInterpreter& interp = lisp_host().interpreter(doc().id);
  LispContext ctx{&s, interp};
  auto entlast = std::ranges::find_if(lisp_builtin_table(), [](const LispBuiltin& b) {
    return std::string_view(b.name) == "ENTLAST";
  });
  ASSERT_NE(entlast, lisp_builtin_table().end());
  ++doc().change_counter;
  Args none;
  lisp_meters().work = 0;
  ASSERT_TRUE(entlast->fn(ctx, none));
  EXPECT_EQ(lisp_meters().work, 3u * 2 * 16);
  ASSERT_TRUE(entlast->fn(ctx, none));
  EXPECT_EQ(lisp_meters().work, 3u * 2 * 16);
  lisp_meters().work = 0;
}

TEST_F(Lisp, EntityListsAtTheirEdges) {
  line(1, 2, 3, 4);
  edit();
  doc::ensure_layer(edit(), "CUT");
  set_var("CLAYER", doc::HeaderValue{std::string("CUT")});
  struct Case {
    const char* code;
    const char* want;
  } cases[] = {
      // An infinite or undefined number is refused, not made 0: nothing is made or changed.
      {"(setq big (* 1e308 10) n (entlast))"
       " (list (entmake (list '(0 . \"CIRCLE\") '(10 0.0 0.0 0.0) (cons 40 big)))"
       " (entmake (list '(0 . \"POINT\") (list 10 0.0 (- big big) 0.0)))"
       " (entmod (subst (list 10 big 0.0 0.0) (assoc 10 (entget n)) (entget n)))"
       " (equal (entlast) n) (cdr (assoc 10 (entget n))))",
       "(nil nil nil T (1.0 2.0 0.0))"},
      // A copy of an ENTGET list is a new entity: the name, handle and space groups are left out.
      {"(setq e (entlast)) (entmake (entget e)) (list (equal (entlast) e) (cdr (assoc 10 (entget (entlast)))))",
       "(nil (1.0 2.0 0.0))"},
      {"(equal (entget (entlast)) (entget (entlast) '(\"APP\")))", "T"},
      // Without a layer group the current layer is taken; z is 0 when not given.
      {"(entmake '((0 . \"LINE\") (10 0 0) (11 1 1))) (list (cdr (assoc 8 (entget (entlast)))) (cdr (assoc 11 (entget (entlast)))))",
       "(\"CUT\" (1.0 1.0 0.0))"},
      {"(entmake '((0 . \"LINE\") (10 . x) (11 1 1)))", "nil"},
      {"(entmake 5)", "nil"},
      {"(entmod 5)", "error: bad argument type: lentityp: nil"},
      {"(setq f (entnext)) (entmod (vl-remove-if '(lambda (i) (= (car i) 8)) (entget f))) (list (cdr (assoc 8 (entget f))) (= f (entnext)))",
       "(\"CUT\" T)"},
      // Anonymous blocks take the next free number; entities of an open block come back as given.
      {"(entmake '((0 . \"BLOCK\") (2 . \"*U\") (70 . 1) (10 0 0 0))) (setq got (entmakex '((0 . \"POINT\") (10 0 0 0))))"
       " (list got (entmake '((0 . \"ENDBLK\"))))",
       "(((0 . \"POINT\") (10 0 0 0)) \"*U1\")"},
      {"(entmake '((0 . \"BLOCK\") (2 . \"Door\") (10 0 0 0))) (entmake '((0 . \"POINT\") (10 0 0 0))) (entmake '((0 . \"ENDBLK\")))"
       " (entmake '((0 . \"BLOCK\") (2 . \"DOOR\") (10 0 0 0))) (entmake '((0 . \"POINT\") (10 0 0 0))) (entmake '((0 . \"ENDBLK\")))",
       "\"Door\""},
      {"(list (entmake '((0 . \"BLOCK\") (2 . \"X\") (70 . 4))) (entmake '((0 . \"ENDBLK\"))))", "(nil nil)"},
      // Flags given as text are read as a number; a two-character base counts characters.
      {"(list (entmake '((0 . \"BLOCK\") (2 . \"XS\") (70 . \" 4 \"))) (entmake '((0 . \"ENDBLK\"))))", "(nil nil)"},
      {"(entmake '((0 . \"BLOCK\") (2 . \"*\u00e9\") (70 . 1) (10 0 0 0))) (entmake '((0 . \"POINT\") (10 0 0 0)))"
       " (entmake '((0 . \"ENDBLK\")))",
       "\"*\u00e91\""},
  };
  for (const Case& c : cases) EXPECT_EQ(value(c.code), c.want) << c.code;
}

// A caret in a single-line text is the caret itself, in an entity list as in the drawing,
// not the file's caret notation.
TEST_F(Lisp, SingleLineTextsKeepTheirCarets) {
  doc::Text t;
  t.value = "A^B";
  add(t);
  EXPECT_EQ(value("(cdr (assoc 1 (entget (entlast))))"), "\"A^B\"");
  EXPECT_EQ(value("(entmake '((0 . \"ATTDEF\") (10 0 0) (40 . 1.0) (1 . \"d\") (2 . \"T\") (3 . \"P^Q\")))"
                  " (cdr (assoc 3 (entget (entlast))))"),
            "\"P^Q\"");
  const doc::AttDef* made = nullptr;
  drawing().model.for_each([&](const doc::Entity& e) { made = made ? made : e.kind.get_if<doc::AttDef>(); });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->prompt, "P^Q");
}

// A polyline's vertices and an insert's attributes are records of their own in a file;
// the entity's list goes on with them, each from its own group 0.
TEST_F(Lisp, EntityListsGoOnWithTheRecordsWrittenAfterTheEntity) {
  add(doc::Polyline3d{.points = {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}}});
  const std::string types = "(mapcar 'cdr (vl-remove-if-not '(lambda (i) (= (car i) 0)) d))";
  EXPECT_EQ(value("(setq d (entget (entlast))) " + types), "(\"POLYLINE\" \"VERTEX\" \"VERTEX\" \"VERTEX\" \"SEQEND\")");
  EXPECT_EQ(value("(list (length (vl-remove-if-not '(lambda (i) (= (car i) 410)) d)) (car (member '(10 1.0 1.0 1.0) d)))"),
            "(1 (10 1.0 1.0 1.0))");
  // Read back, the last group 0 names the type: neither call makes or changes anything.
  EXPECT_EQ(value("(list (entmake d) (entmod d))"), "(nil nil)");
  EXPECT_EQ(model_count(), 1u);

  doc::Drawing& dr = edit();
  dr.blocks["B1"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("B1"));
  doc::Insert ins{.block = "B1", .insert = {5, 5, 0}};
  doc::Attrib a;
  a.tag = "T";
  a.text.value = "A^B";
  a.text.height = 1;
  ins.attribs.push_back(a);
  const doc::Handle h = add(ins);
  EXPECT_EQ(value("(setq d (entget (handent \"" + hex(h) + "\"))) " + types), "(\"INSERT\" \"ATTRIB\" \"SEQEND\")");
  // The attribute's value is its own text, not the file's caret notation.
  EXPECT_EQ(value("(list (cdr (assoc 1 d)) (entmake d))"), "(\"A^B\" nil)");
  EXPECT_EQ(model_count(), 2u);
}

TEST_F(Lisp, MtextWithColumnsGoesBackAsItCame) {
  doc::MText m;
  m.rotation = 0.5;
  m.width = 10;
  m.contents = "A";
  m.columns = doc::MTextColumns{.count = 2, .height = 5.0};
  add(m);
  EXPECT_EQ(value("(setq d (entget (entlast))) (rtos (cdr (assoc 50 d)) 2 6)"), "\"0.500000\"");
  // A routine reads the columns as column-data pairs, not as an embedded object.
  EXPECT_EQ(value("(list (cdr (assoc 75 d)) (cdr (assoc 76 d)) (assoc 101 d))"), "(1 2 nil)");
  // The list goes back through ENTMOD: the rotation from radians, the column data as it stands.
  EXPECT_NE(value("(entmod d)"), "nil");
  const doc::MText* back = nullptr;
  drawing().model.for_each([&](const doc::Entity& e) { back = e.kind.get_if<doc::MText>(); });
  ASSERT_NE(back, nullptr);
  EXPECT_NEAR(back->rotation, 0.5, 1e-12);
  ASSERT_TRUE(back->columns);
  EXPECT_EQ(back->columns->count, 2);
  EXPECT_EQ(back->columns->height, 5.0);
}

TEST_F(Lisp, EntmakeDefinesBlocks) {
  EXPECT_EQ(value("(entmake '((0 . \"BLOCK\") (2 . \"PEG\") (70 . 0) (10 1.0 0.0 0.0)))"
                  "(entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 1.0)))"
                  "(entmake '((0 . \"LINE\") (10 -1.0 0.0 0.0) (11 1.0 0.0 0.0)))"
                  "(entmake '((0 . \"ENDBLK\")))"),
            "\"PEG\"");
  doc::SharedBlock peg = doc::block_by_name(drawing(), "PEG");
  ASSERT_TRUE(peg);
  EXPECT_EQ(peg->entities.count(), 2u);
  EXPECT_EQ(peg->base_point.x, 1.0);
  EXPECT_EQ(model_count(), 0u) << "entities of an open block stay out of the drawing";
  EXPECT_EQ(value("(entmake '((0 . \"INSERT\") (2 . \"PEG\") (10 5.0 5.0 0.0)))"), "((0 . \"INSERT\") (2 . \"PEG\") (10 5.0 5.0 0.0))");
  EXPECT_EQ(model_count(), 1u);
  // A block that would hold itself, and a bad name, are refused.
  EXPECT_EQ(value("(entmake '((0 . \"BLOCK\") (2 . \"PEG\"))) (entmake '((0 . \"INSERT\") (2 . \"PEG\") (10 0 0 0)))"
                  "(entmake '((0 . \"ENDBLK\")))"),
            "nil");
  EXPECT_EQ(value("(entmake '((0 . \"BLOCK\") (2 . \"a<b\")))"), "nil");
  EXPECT_EQ(doc::block_by_name(drawing(), "PEG")->entities.count(), 2u);

  // The block a reference edit works on is not replaced, whatever the case of its name;
  // other blocks still are.
  edit().reference_edit = doc::ReferenceEdit{.block_name = "PEG"};
  const std::string one_circle =
      "(entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 1.0))) (entmake '((0 . \"ENDBLK\")))";
  EXPECT_EQ(value("(entmake '((0 . \"BLOCK\") (2 . \"peg\")))" + one_circle), "nil");
  EXPECT_EQ(doc::block_by_name(drawing(), "PEG")->entities.count(), 2u);
  EXPECT_EQ(value("(entmake '((0 . \"BLOCK\") (2 . \"BOLT\")))" + one_circle), "\"BOLT\"");
  // A run that fails inside a block leaves no block open for the next run.
  EXPECT_EQ(value("(entmake '((0 . \"BLOCK\") (2 . \"HALF\") (10 0 0 0) (70 . 0))) (car 1)"),
            "error: bad argument type: consp: 1");
  EXPECT_NE(value("(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 1.0 0.0)))"), "nil");
  EXPECT_EQ(model_count(), 2u) << "the line is the drawing's, not the unfinished block's";
}

// While the Block Editor is open on a block, a routine may define any other block; only
// the edited one is left alone, and what it defined stays when the editor closes.
TEST_F(Lisp, EndblkInTheBlockEditorRefusesOnlyTheEditedBlock) {
  const std::string one_line = "(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0))) (entmake '((0 . \"ENDBLK\")))";
  ASSERT_EQ(value("(entmake '((0 . \"BLOCK\") (2 . \"Win\")))" + one_line), "\"Win\"");
  ASSERT_TRUE(call("bedit", {{"name", "Win"}}));
  EXPECT_EQ(value("(entmake '((0 . \"BLOCK\") (2 . \"Other\") (70 . 0) (10 0 0 0)))" + one_line), "\"Other\"");
  EXPECT_EQ(value("(entmake '((0 . \"BLOCK\") (2 . \"WIN\")))" + one_line), "nil");
  ASSERT_TRUE(call("bclose", {{"save", true}}));
  ASSERT_TRUE(doc::block_by_name(drawing(), "Other"));
  EXPECT_EQ(doc::block_by_name(drawing(), "Win")->entities.count(), 1u);
}

TEST_F(Lisp, SelectionSetsAndFilters) {
  line(0, 0, 1, 0, "A");
  line(0, 1, 1, 1, "B");
  line(0, 2, 1, 2, "B");
  add(doc::Circle{{0, 0, 0}, 1.0}, "B");
  EXPECT_EQ(value("(sslength (ssget \"X\"))"), "4");
  EXPECT_EQ(value("(sslength (ssget \"X\" '((0 . \"LINE\") (8 . \"B\"))))"), "2");
  EXPECT_EQ(value("(sslength (ssget \"X\" '((8 . \"a,b\") (-4 . \"<NOT\") (0 . \"CIRCLE\") (-4 . \"NOT>\"))))"), "3");
  EXPECT_EQ(value("(sslength (ssget \"X\" '((0 . \"CIRCLE\") (-4 . \">=\") (40 . 1.0))))"), "1");
  EXPECT_EQ(value("(ssget \"X\" '((0 . \"ARC\")))"), "nil");
  EXPECT_EQ(value("(setq ss (ssget \"X\" '((0 . \"LINE\"))) gone (ssname ss 0)) (ssdel gone ss) (sslength ss)"), "2");
  EXPECT_EQ(value("(list (ssmemb gone ss) (ssname ss 5) (eq (ssmemb (ssname ss 1) ss) (ssname ss 1)))"), "(nil nil T)");
  // COMMAND takes a selection set as one selection.
  lisp("(command \"erase\" ss \"\")");
  EXPECT_EQ(model_count(), 2u);
}

TEST_F(Lisp, TableEntriesOfLayersAndBlocks) {
  doc::Drawing& d = edit();
  doc::ensure_layer(d, "HIDDEN");
  doc::ensure_layer(d, "TRUE");
  for (doc::Layer& l : d.layers) {
    if (l.name == "HIDDEN") {
      l.frozen = l.locked = true;
      l.on = false;
      l.color = doc::Color::index(3);
    }
    if (l.name == "TRUE") {
      l.on = false;
      l.color = doc::Color::rgb(10, 20, 30);
    }
  }
  EXPECT_EQ(value("(tblsearch \"LAYER\" \"hidden\")"),
            "((0 . \"LAYER\") (2 . \"HIDDEN\") (70 . 5) (62 . -3) (6 . \"Continuous\"))");
  EXPECT_EQ(value("(cdr (assoc 62 (tblsearch \"LAYER\" \"TRUE\")))"), "-7");
  value("(entmake '((0 . \"BLOCK\") (2 . \"PEG\") (70 . 0) (10 1.0 2.0 0.0))) "
        "(entmake '((0 . \"POINT\") (10 0.0 0.0 0.0))) (entmake '((0 . \"ENDBLK\")))");
  EXPECT_EQ(value("(tblsearch \"BLOCK\" \"PEG\")"), "((0 . \"BLOCK\") (2 . \"PEG\") (70 . 0) (10 1.0 2.0 0.0))");
}

TEST_F(Lisp, SystemVariablesTablesAndUnits) {
  EXPECT_EQ(value("(setvar \"ANGBASE\" (/ pi 2)) (getvar \"angbase\")"), "1.5708");
  EXPECT_EQ(value("(getvar \"NOSUCHVARIABLE\")"), "nil");
  EXPECT_EQ(value("(setvar \"LTSCALE\" \"big\")").rfind("error: variable setting rejected: \"LTSCALE\" \"big\"", 0), 0u);
  EXPECT_EQ(value("(cdr (assoc 2 (tblsearch \"layer\" \"0\")))"), "\"0\"");
  EXPECT_EQ(value("(tblnext \"APPID\" t)"), "((0 . \"APPID\") (2 . \"ACAD\") (70 . 0))");
  EXPECT_EQ(value("(rtos 2.5 2 2)"), "\"2.50\"");
  EXPECT_EQ(value("(distof \"1'6\\\"\")"), "18.0");
  // A refused value is cut on its own: the words before it are kept in full.
  const std::string huge =
      value("(setq s \"abcdefghij\") (repeat 19 (setq s (strcat s s))) (setvar \"LTSCALE\" (list s s))");
  const std::string head = "error: variable setting rejected: \"LTSCALE\" ";
  EXPECT_EQ(huge.rfind(head + "(\"abcdefghij", 0), 0u);
  EXPECT_EQ(huge.size(), head.size() + 8388608u);
}

TEST_F(Lisp, AngleVariablesAndTypedAnglesFollowTheDrawing) {
  // The name is trimmed before it is recognised as an angle, as the service trims it.
  EXPECT_EQ(value("(setvar \"SNAPANG\" (/ pi 2)) (getvar \"\tsnapang \")"), "1.5708");
  EXPECT_EQ(value("(setq l 1) (repeat 300 (setq l (list l))) (setvar \"USERR1\" l)"),
            "error: variable setting rejected: \"USERR1\" value too large");
  // ANGTOF reads like a typed angle: the zero direction applies unless "<<" bypasses it.
  value("(setvar \"ANGBASE\" (/ pi 2))");
  const char* cases[][2] = {
      {"(angtof \"0\")", "1.5708"},     {"(angtof \"<<0\")", "0.0"},      {"(angtof \"100\" 2)", "3.14159"},
      {"(angtof \"0\" nil)", "1.5708"}, {"(angtof \"90\" 7)", "nil"},     {"(angtof \"90\" 1.0)", "nil"},
      {"(angtof \"abc\")", "nil"},
  };
  for (auto& [code, printed] : cases) EXPECT_EQ(value(code), printed) << code;
}

TEST_F(Lisp, DecimalTextsAndTableWalks) {
  const char* cases[][2] = {
      {"(setvar \"DIMZIN\" 0) (rtos 2.5 2 3)", "\"2.500\""}, {"(setvar \"DIMZIN\" 8) (rtos 3.0 2 3)", "\"3\""},
      {"(setvar \"DIMZIN\" 4) (rtos -0.5 2 2)", "\"-.50\""}, {"(setvar \"DIMZIN\" 0) (rtos -0.0001 2 2)", "\"0.00\""},
      {"(rtos 1.0 -1)", "error: bad argument value: rtos mode -1"},
      // TBLNEXT continues after the record TBLSEARCH found and stays at the end until a rewind.
      {"(tblsearch \"layer\" \"0\" t) (cdr (assoc 2 (tblnext \"LAYER\")))", "\"Defpoints\""},
      {"(list (tblnext \"layer\") (tblnext \"layer\") (cdr (assoc 2 (tblnext \"layer\" t))))", "(nil nil \"0\")"},
  };
  for (auto& [code, printed] : cases) EXPECT_EQ(value(code), printed) << code;
}

TEST_F(Lisp, StructuredCallsAnswerRequestsFromTheirInputs) {
  EXPECT_EQ(lisp("(setq a (getint))", {5})["value"], "5");
  EXPECT_EQ(lisp("(setq a (getint))")["value"], "nil");
  EXPECT_EQ(lisp("(getpoint)", {{1, 2}})["value"], "(1.0 2.0)");
  engine::Json r = lisp("(princ \"a\\nb\") (car 1)");
  EXPECT_EQ(r["output"], (engine::Json{"a", "b", "; error: bad argument type: consp: 1"}));
  EXPECT_EQ(r["error"], "bad argument type: consp: 1");
  EXPECT_FALSE(r.contains("value"));
  // Output shown at a request keeps no empty line.
  r = lisp("(princ \"ab\\ncd\\n\\n\\r\\nef\") (getint)", {1});
  EXPECT_EQ(r["output"], (engine::Json{"ab", "cd", "ef"}));
  EXPECT_EQ(r["value"], "1");
  // ALERT shows what was printed before it, then its own lines.
  r = lisp("(princ \"before\") (alert \"one\\r\\ntwo\\n\") (princ \"after\") (princ)");
  EXPECT_EQ(r["output"], (engine::Json{"before", "one", "two", "after"}));
  auto bad = call("lisp", {{"code", "("}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text(), "invalid parameters for `lisp`: \t; error: malformed list on input");
  auto unread = call("appload", {{"name", "open.lsp"}, {"text", "("}});
  ASSERT_FALSE(unread.has_value());
  EXPECT_EQ(unread.error().text(), "\t; error: malformed list on input");
  EXPECT_EQ(call("lisp", engine::Json::object()).error().text(), "invalid parameters for `lisp`: `code` is required");
}

TEST_F(Lisp, ApploadLoadsAndReportsNewCommands) {
  auto r = call("appload", {{"name", "tools.lsp"}, {"text", "(defun c:hello () (princ \"hi\") (princ)) 42"}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ((*r)["value"], "42");
  EXPECT_EQ((*r)["commands"], engine::Json{"HELLO"});
  EXPECT_EQ(typed("hello"), "hi");
  // LOAD finds a loaded text by its name.
  EXPECT_EQ(lisp("(load \"TOOLS\")")["value"], "42");
  // Loaded texts are this session's own: another session's LOAD does not find them.
  engine::Session other = engine::new_session();
  engine::new_drawing_document(other, false);
  auto elsewhere = engine::run_command_handler(other, "lisp", {{"code", "(load \"TOOLS\")"}});
  ASSERT_TRUE(elsewhere.has_value()) << elsewhere.error().text();
  EXPECT_EQ((*elsewhere)["error"], "LOAD failed: \"TOOLS\"");

  EXPECT_EQ(call("appload", {{"path", "x.lsp.bak"}}).error().text(),
            "invalid parameters for `appload`: x.lsp.bak: not a LISP file (APPLOAD loads .lsp files)");
  EXPECT_EQ(call("appload", {{"path", "   "}}).error().text(),
            "invalid parameters for `appload`: `path`, or `name` with `data` (base64) or `text`, is required");
  EXPECT_EQ(call("appload", {{"path", "/nonexistent/a.lsp"}}).error().text(),
            "invalid parameters for `appload`: /nonexistent/a.lsp: can't read the file");
  r = call("appload", {{"data", "KCsgMSAyKQ=="}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ((*r)["value"], "3");
  // Data is the standard alphabet only: line breaks and blanks are no part of it either.
  for (const char* data : {"not base64!", "KCsgMSAy\nKQ==", "KCsg\r\nMSAyKQ==", "KCsg MSAyKQ==", "KCsgMS=AyKQ=="}) {
    r = call("appload", {{"data", data}});
    ASSERT_FALSE(r.has_value()) << data;
    EXPECT_EQ(r.error().text(), "invalid parameters for `appload`: invalid base64") << data;
  }
}

TEST_F(Lisp, ScriptsMixCommandsAndLisp) {
  ASSERT_TRUE(engine::run_script(s, "(setq p '(3 4))\nline\n0,0\n!p\n\n(command \"line\" p '(9 9) \"\")\n").has_value());
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0]->b.x, 3.0);
  EXPECT_EQ(lines()[1]->a.y, 4.0);
  // A parenthesis in a string does not end the expression.
  ASSERT_TRUE(engine::run_script(s, "(defun c:diag (/ q) (setq q \")(\") (command \"line\" '(0 0) '(5 5) \"\"))\n"
                                    "diag\n")
                  .has_value());
  EXPECT_EQ(lines().size(), 3u);
}

TEST_F(Lisp, ARequestsPromptLineDropsTheLineBreaksItEndsWith) {
  const struct {
    const char* line;
    const char* prompt;
  } cases[] = {
      {"(getstring \"Name:\\n\")", "Name:"},
      {"(getreal \"Size\\n\\n\")", "Size"},
      {"(getreal \"Size\\r\\n\")", "Size"},
      {"(getpoint \"\\nPick point: \")", "\nPick point: "},  // only the closing breaks go
  };
  for (const auto& c : cases) {
    type(c.line);
    ASSERT_TRUE(lisp_host().is_waiting(s)) << c.line;
    EXPECT_EQ(engine::prompt_line(s), c.prompt) << c.line;
    input(engine::CommandInput::cancel());
    EXPECT_FALSE(lisp_host().is_waiting(s)) << c.line;
  }
}

TEST_F(Lisp, TypedRequestsWaitForTheUsersCheckedAnswer) {
  type("(progn (initget 7 \"Yes No\") (setq n (getint \"How many: \")))");
  EXPECT_TRUE(lisp_host().is_waiting(s));
  EXPECT_FALSE(s.lisp_running) << "the program hands the user's input on while a routine waits";
  EXPECT_EQ(engine::prompt_line(s), "How many: ");
  type("0");
  EXPECT_EQ(last_echo(), "Value must be nonzero.");
  type("-3");
  EXPECT_EQ(last_echo(), "Value must be positive.");
  enter();
  EXPECT_EQ(last_echo(), "Requires an integer value.");
  type("12");
  EXPECT_FALSE(lisp_host().is_waiting(s));
  EXPECT_EQ(last_echo(), "12");

  // A distance from two points asks for the second; the run then draws with the answer.
  type("(progn (setq d (getdist)) (setq at (getpoint)) (command \"circle\" '(0 0) d))");
  click(1, 1);
  EXPECT_EQ(engine::prompt_line(s), "Specify second point: ");
  click(4, 5);
  type("@1,1");  // from the second point of the distance
  EXPECT_EQ(typed("!d"), "5.0");
  EXPECT_EQ(typed("!at"), "(5.0 6.0 0.0)");
  EXPECT_EQ(model_count(), 1u);
  // The second point of an angle is the last point, as a point answer is.
  type("(setq g (getangle))");
  click(1, 1);
  click(2, 3);
  EXPECT_EQ(s.last_point.x, 2.0);
  EXPECT_EQ(s.last_point.y, 3.0);

  // Esc ends a waiting run, puts its bindings back and calls *ERROR*.
  type("(setq x 1)");
  type("(defun f (x) (getstring))");
  type("(defun *error* (m) (princ m) (princ))");
  type("(f 2)");
  EXPECT_EQ(typed("!x"), "\"!x\"") << "the waiting run takes the line as its answer";
  type("(f 2)");
  engine::handle_escape(s);
  EXPECT_EQ(last_echo(), "Function cancelled");
  EXPECT_FALSE(lisp_host().is_waiting(s));
  EXPECT_EQ(typed("!x"), "1");
}

TEST_F(Lisp, ALineAtARequestAnswersWithItsFirstTokenAndRunsTheRest) {
  // The request takes one token, as a command's prompt does. The rest of a script line runs
  // after the routine; the rest of a typed line only answers the routine's next requests.
  // GETSTRING T takes the whole line.
  struct Case {
    bool script;
    std::string request;
    std::string line;
    std::string value;
    std::size_t lines_drawn;
  };
  const Case cases[] = {
      {true, "(getpoint)", "1,1 LINE 0,0 5,5\n", "(1.0 1.0 0.0)", 1},
      {true, "(getint)", "3 LINE 0,0 5,5\n", "3", 1},
      {true, "(getstring)", "abc LINE 0,0 5,5\n", "\"abc\"", 1},
      {false, "(getpoint)", "1,1 LINE 0,0 5,5 ", "(1.0 1.0 0.0)", 0},
      {false, "(getstring T)", "John Smith", "\"John Smith\"", 0},
      {false, "(list (getpoint) (getpoint))", "1,1 2,2", "((1.0 1.0 0.0) (2.0 2.0 0.0))", 0},
      {false, "(getpoint)", "from 1,1 @2,0", "(3.0 1.0 0.0)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request + " " + c.line);
    const std::size_t before = lines().size();
    if (c.script) {
      ASSERT_TRUE(engine::run_script(s, "(setq p " + c.request + ")\n" + c.line + "\n").has_value());
    } else {
      type("(setq p " + c.request + ")");
      type(c.line);
    }
    EXPECT_FALSE(lisp_host().is_waiting(s));
    EXPECT_FALSE(s.running.has_value());
    EXPECT_EQ(lines().size() - before, c.lines_drawn);
    EXPECT_EQ(typed("!p"), c.value);
  }
}

TEST_F(Lisp, PointModifiersTypedAtAPointRequestAnswerIt) {
  line(0, 0, 10, 0);
  // Each step is a typed answer and the prompt it leaves (empty: the request is answered).
  struct Case {
    std::string request;
    std::vector<std::pair<std::string, std::string>> steps;
    std::string value;
  };
  const Case cases[] = {
      {"(getpoint \"W: \")", {{"from", "Base point:"}, {"1,1", "<Offset>:"}, {"@2,0", ""}}, "(3.0 1.0 0.0)"},
      {"(getpoint \"W: \")", {{"end", "Endpoint of:"}, {"9.98,0.02", ""}}, "(10.0 0.0 0.0)"},
      {"(getpoint \"W: \")",
       {{"m2p", "First point of mid:"}, {"0,0", "Second point of mid:"}, {"10,4", ""}},
       "(5.0 2.0 0.0)"},
      {"(getdist '(0 0))", {{"_endp", "Endpoint of:"}, {"9.98,0.02", ""}}, "10.0"},
      {"(getcorner '(0 0) \"C: \")", {{"mid", "Midpoint of:"}, {"5.02,0.02", ""}}, "(5.0 0.0 0.0)"},
      // A plain point, and a keyword of the request that is also a snap word, answer as before.
      {"(getpoint \"W: \")", {{"4,5", ""}}, "(4.0 5.0 0.0)"},
      {"(progn (initget \"Mid\") (getpoint))", {{"mid", ""}}, "\"Mid\""},
      // A filter takes its coordinates, z too, from the first point and the rest from the second.
      {"(getpoint)", {{".z", ".Z of:"}, {"5,6,7", "(need XY):"}, {"1,2,3", ""}}, "(1.0 2.0 7.0)"},
      {"(getpoint)", {{".xz", ".XZ of:"}, {"5,6,7", "(need Y):"}, {"1,2,3", ""}}, "(5.0 2.0 7.0)"},
      {"(getpoint)", {{".xy", ".XY of:"}, {"5,6,7", "(need Z):"}, {"1,2,3", ""}}, "(5.0 6.0 3.0)"},
      {"(getpoint)", {{".y", ".Y of:"}, {"5,6,7", "(need XZ):"}, {"1,2,3", ""}}, "(1.0 6.0 3.0)"},
      {"(getpoint)", {{"m2p", "First point of mid:"}, {"0,0,2", "Second point of mid:"}, {"4,2,6", ""}},
       "(2.0 1.0 4.0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request + " " + c.steps.front().first);
    type("(setq p " + c.request + ")");
    for (const auto& [typed_text, prompt] : c.steps) {
      type(typed_text);
      EXPECT_EQ(lisp_host().is_waiting(s), !prompt.empty()) << typed_text;
      if (!prompt.empty()) {
        EXPECT_EQ(engine::prompt_line(s), prompt) << typed_text;
      }
    }
    EXPECT_EQ(typed("!p"), c.value);
    EXPECT_TRUE(s.point_modifiers.empty());
  }

  // Esc at a modifier's prompt ends the routine as at its own prompt, and the modifier
  // does not reach the next prompt.
  type("(setq p (getpoint \"W: \"))");
  type("from");
  engine::handle_escape(s);
  EXPECT_FALSE(lisp_host().is_waiting(s));
  EXPECT_EQ(last_echo(), "; error: Function cancelled");
  EXPECT_TRUE(s.point_modifiers.empty());
}

TEST_F(Lisp, InitgetKeywordsAndHowLongTheyWait) {
  // Words split at any Unicode space; what follows a comma is the word's short form.
  type("(progn (initget \"Width,W\u2003Height\") (getkword))");
  std::optional<engine::Prompt> p = engine::active_prompt(s);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->keywords, (std::vector<std::string>{"Width", "Height"}));
  engine::handle_escape(s);

  // A later INITGET replaces the pending one; a request whose arguments fail takes none.
  EXPECT_EQ(typed("(initget 1)"), "nil");
  EXPECT_EQ(typed("(initget \"Up Down\")"), "nil");
  EXPECT_EQ(typed("(getpoint 5)"), "; error: bad argument type: stringp: 5");
  type("(setq k (getpoint))");
  ASSERT_TRUE(engine::active_prompt(s));
  EXPECT_EQ(engine::active_prompt(s)->keywords, (std::vector<std::string>{"Up", "Down"}));
  enter();
  EXPECT_FALSE(lisp_host().is_waiting(s)) << "Enter is allowed: the INITGET 1 was replaced";
  EXPECT_EQ(typed("!k"), "nil");
}

TEST_F(Lisp, ARequestLeftInAnotherDrawingIsCancelledByTheNextInput) {
  type("(setq p (getpoint \"Where: \"))");
  ASSERT_TRUE(lisp_host().is_waiting(s));
  const std::size_t first = s.current;
  engine::new_drawing_document(s, false);
  click(1, 1);
  EXPECT_FALSE(lisp_host().is_waiting(s));
  EXPECT_EQ(last_echo(), "; error: Function cancelled");
  s.current = first;
  EXPECT_EQ(typed("!p"), "nil") << "the point of the other drawing never reached the run";

  // Work queued for a drawing that is no longer current ends the run that waits with it.
  type("(setq p (getpoint \"Where: \"))");
  engine::queue_pending_input(s, engine::PendingInput::Line{"(setq q 1)", true, true});
  engine::new_drawing_document(s, false);
  const std::size_t mark = s.history.size();
  engine::run_pending_inputs(s);
  EXPECT_FALSE(lisp_host().is_waiting(s));
  EXPECT_EQ(std::vector<std::string>(s.history.begin() + static_cast<std::ptrdiff_t>(mark), s.history.end()),
            (std::vector<std::string>{"*Cancel*", "; error: Function cancelled"}));
  s.current = first;
  EXPECT_EQ(typed("!q"), "nil");
}

TEST_F(Lisp, PauseGivesTheUsersNextInputToTheCommand) {
  type("(defun c:ring () (command \"circle\" pause 3) (command \"circle\" '(9 9) pause) (setq done t) (princ))");
  const std::size_t steps = undo_steps();
  type("ring");
  EXPECT_TRUE(lisp_host().is_waiting(s));
  EXPECT_FALSE(s.lisp_running);
  EXPECT_TRUE(engine::prompt_line(s).starts_with("CIRCLE")) << "the command asks with its own prompt";
  EXPECT_EQ(model_count(), 0u);
  click(5, 6);
  EXPECT_TRUE(lisp_host().is_waiting(s)) << "waits again in the second circle";
  type("2");
  EXPECT_FALSE(lisp_host().is_waiting(s));
  std::vector<const doc::Circle*> circles;
  drawing().model.for_each([&](const doc::Entity& e) {
    if (auto* c = e.kind.get_if<doc::Circle>()) circles.push_back(c);
  });
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0]->center.x, 5.0);
  EXPECT_EQ(circles[0]->center.y, 6.0);
  EXPECT_EQ(circles[0]->radius, 3.0) << "the arguments after the pause follow the user's input";
  EXPECT_EQ(circles[1]->center.x, 9.0);
  EXPECT_EQ(circles[1]->radius, 2.0);
  EXPECT_EQ(undo_steps(), steps + 1) << "the user's input inside the routine is part of its one undo step";
  EXPECT_EQ(typed("!done"), "T");

  // A script's next line is the input the pause waits for.
  ASSERT_TRUE(engine::run_script(s, "(command \"line\" pause '(3 3) \"\")\n1,1\n").has_value());
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0]->a.x, 1.0);
  EXPECT_EQ(lines()[0]->b.x, 3.0);

  // Structured calls never wait: the command a pause would wait in is ended, and the run
  // goes on without it.
  EXPECT_EQ(value("(command \"line\" '(0 0) pause '(0 5) \"\") (setq went t)"), "T");
  EXPECT_EQ(lines().size(), 1u);
  EXPECT_FALSE(s.running.has_value());

  // Esc at a pause ends the command and the routine.
  type("(progn (command \"line\" pause) (setq after t))");
  engine::handle_escape(s);
  EXPECT_FALSE(s.running.has_value());
  EXPECT_FALSE(lisp_host().is_waiting(s));
  EXPECT_EQ(last_echo(), "; error: Function cancelled");
  EXPECT_EQ(typed("!after"), "nil");
}

TEST_F(Lisp, EndlessRoutinesAreCancelled) {
  s.lisp_step_limit = 2000000;
  engine::Json r = lisp("(while t)");
  EXPECT_EQ(r["error"], "routine stopped after 2000000 steps");
  EXPECT_FALSE(s.lisp_running);

  // The steps before a wait for the user do not count against the steps after it.
  s.lisp_step_limit = 6000;
  type("(progn (repeat 800 (setq i 1)) (setq p (getpoint)) (repeat 800 (setq i 1)) 'done)");
  click(1, 1);
  const std::string after_wait = last_echo();
  type("(progn (repeat 1600 (setq i 1)) 'done)");
  const std::string without_wait = last_echo();
  EXPECT_EQ(after_wait, "DONE");
  EXPECT_EQ(without_wait, "; error: routine stopped after 6000 steps") << "the loops together pass the limit";
}

TEST_F(Lisp, SsSetFirstSelectsASetAndClearsOnAnythingElse) {
  const doc::Handle a = line(0, 0, 1, 0), b = line(0, 1, 1, 1);
  line(0, 2, 1, 2);
  EXPECT_EQ(value("(setq ss (ssadd (handent \"" + hex(a) + "\"))) (ssadd (handent \"" + hex(b) +
                  "\") ss) (length (sssetfirst nil ss))"),
            "2");
  EXPECT_EQ(doc().selection, (std::vector<doc::Handle>{a, b}));
  EXPECT_EQ(value("(sssetfirst nil)"), "(nil)");
  EXPECT_TRUE(doc().selection.empty());
  engine::set_selection(s, {a});
  EXPECT_EQ(value("(sssetfirst nil 5)"), "(nil 5)");
  EXPECT_TRUE(doc().selection.empty()) << "a second argument that is no selection set clears it";
  // With no drawing open the arguments still come back as given.
  ASSERT_TRUE(engine::run_command_handler(s, "close", engine::Json{{"discard", true}}));
  ASSERT_EQ(s.current_document(), nullptr);
  EXPECT_EQ(typed("(sssetfirst nil)"), "(nil)");
  EXPECT_EQ(typed("(sssetfirst 1 2)"), "(1 2)");
}

}  // namespace
}  // namespace quodra::lisp

