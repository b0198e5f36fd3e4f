// Kept routines through their catalog entries: keeping, listing, reading, running with
// values, renaming and deleting, against a routines folder of the test's own.
#include "engine/lisp/routine_commands.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "doc/entity/curve_kinds.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::lisp {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// Draws a line from `at` to a point 10 further along x and returns a text made from `tag`, so one
// run shows both its effect and its value: at (1 2) with tag "A" it draws (1,2) to (11,2) and
// returns "made A".
constexpr std::string_view kMark = "(defun mark (at tag) (entmake (list '(0 . \"LINE\") (cons 10 at) "
                                   "(cons 11 (list (+ (car at) 10) (cadr at))))) (strcat \"made \" tag))";

// The process id and the test's name make the folder path, so tests running side by side never
// share routine files.
struct Routines : engine::testing::SessionFixture {
  fs::path folder;
  void SetUp() override {
    SessionFixture::SetUp();
    folder = fs::temp_directory_path() / ("quodra_routines_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left. The folder is not created
    // here, so the first `routine.keep` has to make it.
    fs::remove_all(folder);
    s.routines_folder = folder;
  }
  void TearDown() override { fs::remove_all(folder); }
  // Only the `name` field follows the argument; the code still defines `mark`. A caller wanting
  // another name must replace `code` or pass `as`. The asks stand in the order of the function's
  // parameters, point then text.
  Json keep_mark(std::string name = "mark") {
    return Json{{"name", std::move(name)},
                {"does", "draws a line"},
                {"asks", {{{"label", "Start"}, {"kind", "point"}}, {{"label", "Tag"}, {"kind", "text"}}}},
                {"code", kMark}};
  }
  // Success comes back as "ok: " and the result's JSON, so one string comparison covers both
  // outcomes and a call that wrongly succeeds shows what it returned.
  std::string error_of(std::string_view id, const Json& args) {
    auto r = call(id, args);
    return r ? "ok: " + r->dump() : r.error().text();
  }
  std::size_t line_count() {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity& e) { n += e.kind.get_if<doc::Line>() != nullptr; });
    return n;
  }
};

TEST_F(Routines, KeptRoutineIsListedReadAndRunWithItsValues) {
  auto kept = call("routine.keep", keep_mark());
  ASSERT_TRUE(kept) << kept.error().text();
  // Names are kept in capitals whatever case was given, and the file takes that spelling.
  EXPECT_EQ((*kept)["name"], "MARK");
  ASSERT_TRUE(fs::exists(folder / "MARK.lsp"));
  EXPECT_FALSE(fs::exists(folder / "MARK.lsp.tmp"));

  auto list = call("routine.list", Json::object());
  ASSERT_TRUE(list);
  ASSERT_EQ((*list)["routines"].size(), 1u);
  EXPECT_EQ((*list)["routines"][0]["does"], "draws a line");
  EXPECT_EQ((*list)["routines"][0]["kept"].get<std::string>().size(), 10u);

  // The mixed-case name still finds MARK. With `read` the entry returns the code instead of
  // running it.
  auto read = call("routine", {{"name", "Mark"}, {"read", true}});
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["code"], kMark);
  EXPECT_EQ(line_count(), 0u) << "reading runs nothing";

  // The drawing gets a variable with the same name as the routine's second parameter, so the check
  // at the end would notice a run that overwrote it.
  type("(setq tag 7)");
  // Counted after the `setq`, so the difference of one belongs to the run alone.
  const std::size_t steps = undo_steps();
  auto ran = call("routine", {{"name", "mark"}, {"values", {{1, 2}, "A"}}});
  ASSERT_TRUE(ran) << ran.error().text();
  // The value is in LISP's printed form, which is why the text carries its own quotes.
  EXPECT_EQ((*ran)["value"], "\"made A\"");
  EXPECT_FALSE(ran->contains("error"));
  EXPECT_EQ(line_count(), 1u);
  EXPECT_EQ(undo_steps(), steps + 1);
  // The stamp is filed under the capital name although the call said "mark".
  EXPECT_EQ(s.routine_use_stamps.count("MARK"), 1u);
  // The routine's function does not stay in the drawing's LISP, and its bindings are kept.
  type("(type mark)");
  EXPECT_EQ(last_echo(), "nil");
  type("!tag");
  EXPECT_EQ(last_echo(), "7");
}

TEST_F(Routines, RunsAreNamedUndoStepsAndPutTheirLispWorldBack) {
  ASSERT_TRUE(call("routine.keep", keep_mark()));
  ASSERT_TRUE(call("routine", {{"name", "mark"}, {"values", {{1, 2}, "A"}}}));
  // The undo label is the routine's kept name, not the word used in the call.
  EXPECT_EQ(doc().undo.steps.back().label, "MARK");
  type("(defun c:box () (entmake '((0 . \"LINE\") (10 0 0) (11 1 1))))");
  type("box");
  EXPECT_EQ(doc().undo.steps.back().label, "BOX");

  // A command a routine leaves running ends with it, when none ran as it started.
  const Json leave{{"name", "leave"}, {"code", "(defun leave () (command \"line\" '(0 0)) 1)"}};
  // Inline code, never kept. It gives LINE one point and returns while LINE still waits for the
  // next, so something has to end that command.
  ASSERT_TRUE(call("routine", leave));
  EXPECT_FALSE(s.running.has_value());

  // During the assistant's turn, which puts the drawing's LISP back itself, a routine runs
  // in the drawing's own world: its functions stay until the turn ends, but the drawing's
  // *ERROR* comes back at once.
  type("(defun *error* (m) (setq caught m))");
  ASSERT_TRUE(call("assistant.begin", Json::object()));
  // `helper` is defined as the code loads, `*error*` only when `defines` runs. The first must
  // outlive the run, the second must not.
  const Json defines{{"name", "defines"},
                     {"code", "(defun helper () 2) (defun defines () (defun *error* (m) 0) 1)"}};
  auto ran = call("routine", defines);
  ASSERT_TRUE(ran) << ran.error().text();
  type("(helper)");
  EXPECT_EQ(last_echo(), "2");
  // Calling the handler by hand tells the two apart: the drawing's own sets `caught` to "kept",
  // while the routine's would return 0 and leave `caught` nil.
  type("(progn (*error* \"kept\") caught)");
  EXPECT_EQ(last_echo(), "\"kept\"");
  ASSERT_TRUE(call("assistant.end", Json::object()));
  // `helper` came from the routine during the turn, so it goes when the turn ends.
  type("(type helper)");
  EXPECT_EQ(last_echo(), "nil");
}

// A refusal meant for the assistant is worded for the routine when the routine ran in a
// world of its own, both in the history and in the call's result; in the drawing's own
// world, during the assistant's turn, both keep the assistant's wording.
TEST_F(Routines, RefusalsAreWordedForTheRoutineOnlyInAWorldOfItsOwn) {
  // The outer `defun` loads without trouble; the refused one is in the body and is met only when
  // the function is called. So the call itself succeeds and the refusal is in the report's
  // `error`.
  const Json refuses{{"name", "refuses"}, {"code", "(defun refuses () (defun c:draw () 1))"}};
  for (const bool in_turn : {false, true}) {
    SCOPED_TRACE(in_turn);
    if (in_turn) {
      ASSERT_TRUE(call("assistant.begin", Json::object()));
    }
    const std::string refusal = in_turn ? "Scrivel can't do that; ask the user." : "A kept routine can't do that.";
    auto ran = call("routine", refuses);
    ASSERT_TRUE(ran) << ran.error().text();
    EXPECT_EQ((*ran)["error"], refusal);
    // The history line has the "; error: " prefix, the report's field does not.
    EXPECT_EQ(last_echo(), "; error: " + refusal);
    if (in_turn) {
      ASSERT_TRUE(call("assistant.end", Json::object()));
    }
  }
}

TEST_F(Routines, ValuesAreCheckedByKind) {
  // An empty `does` is accepted. The function returns its two arguments as a list, so the printed
  // result shows how each value was converted.
  ASSERT_TRUE(call("routine.keep", Json{{"name", "kinds"},
                                        {"does", ""},
                                        {"asks", {{{"label", "n"}, {"kind", "integer"}}, {{"label", "p"}, {"kind", "point"}}}},
                                        {"code", "(defun kinds (n p) (list n p))"}}));
  struct Case {
    Json values;
    std::string result;
  };
  // A whole 3.0 passes as the integer 3, but 2147483648 is one past the largest 32-bit signed
  // integer and is refused. A point may have two or three coordinates and comes out as reals.
  // Values are numbered from 1; a missing one is reported as the wrong kind, and a surplus one is
  // refused, not dropped.
  for (const Case& c : std::vector<Case>{
           {{3, {1, 2}}, "(3 (1.0 2.0))"},
           {{3.0, {1, 2, 3}}, "(3 (1.0 2.0 3.0))"},
           {{3.5, {1, 2}}, "routine KINDS: value 1 is not an integer"},
           {{2147483648LL, {1, 2}}, "routine KINDS: value 1 is not an integer"},
           {Json::array({"3", {1, 2}}), "routine KINDS: value 1 is not an integer"},
           {Json::array({3, Json::array({1})}), "routine KINDS: value 2 is not a point"},
           {{3, {1, "2"}}, "routine KINDS: value 2 is not a point"},
           {Json::array({3}), "routine KINDS: value 2 is not a point"},
           {{3, {1, 2}, 4}, "routine KINDS: value 3 is not asked for"},
       }) {
    auto r = call("routine", {{"name", "kinds"}, {"values", c.values}});
    EXPECT_EQ(r ? (*r)["value"].get<std::string>() : r.error().text(), c.result) << c.values.dump();
  }
  // The nested braces build the object {"a": 1}, not a list, so the parameter check refuses it
  // before any value is matched to an ask.
  EXPECT_EQ(error_of("routine", {{"name", "kinds"}, {"values", {{"a", 1}}}}),
            "invalid parameters for `routine`: `values` must be a list");

  const Json objects{{"name", "count"},
                     {"asks", {{{"label", "what"}, {"kind", "objects"}}}},
                     {"code", "(defun count (ss) (sslength ss))"}};
  // Works on a copy, so `objects` stays without values and each call starts from the same base.
  auto with = [&](Json values) {
    Json args = objects;
    args["values"] = std::move(values);
    return args;
  };
  // The word "selection" stands for the objects selected now. None are, so the user is told to
  // select first.
  EXPECT_EQ(error_of("routine", with(Json::array({"selection"}))), "Select the objects first.");
  type("(entmake '((0 . \"LINE\") (10 0 0) (11 1 1)))");
  std::string h;
  drawing().model.for_each([&](const doc::Entity& e) { h = doc::handle_hex(e.handle); });
  // The same handle twice still makes a selection set of one object.
  auto twice = call("routine", with(Json::array({Json::array({h, h})})));
  ASSERT_TRUE(twice) << twice.error().text();
  EXPECT_EQ((*twice)["value"], "1");
  // A handle that no entity in the drawing has makes the whole value fail; it is not left out
  // quietly.
  EXPECT_EQ(error_of("routine", with(Json::array({Json::array({"FFFFFF"})}))),
            "routine COUNT: value 1 is not objects");

  // The bounds: 100,000 handles and 64 KiB of text.
  EXPECT_EQ(error_of("routine", with(Json::array({Json(std::vector<std::string>(100001, h))}))),
            "routine COUNT: value 1 has too many objects");
  // Exactly 100,000 handles pass, and as copies of one handle they count as 1 object. The refusal
  // of 100,001 copies shows that the bound applies to the list as given, before duplicates are
  // dropped.
  EXPECT_EQ(error_of("routine", with(Json::array({Json(std::vector<std::string>(100000, h))}))), "ok: {\"output\":[],\"value\":\"1\"}");
  const Json text{{"name", "size"},
                  {"asks", {{{"label", "t"}, {"kind", "text"}}}},
                  {"code", "(defun size (t1) (strlen t1))"}};
  auto with_text = [&](std::size_t n) {
    Json args = text;
    args["values"] = Json::array({std::string(n, 'x')});
    return args;
  };
  // 64 KiB is 64 × 1024 = 65,536 characters here, so this length is the last accepted and one more
  // is refused.
  EXPECT_EQ(error_of("routine", with_text(65536)), "ok: {\"output\":[],\"value\":\"65536\"}");
  EXPECT_EQ(error_of("routine", with_text(65537)), "routine SIZE: value 1 is over 64 KiB");
}

TEST_F(Routines, KeepRefusesTakenNamesAndKeepsUnderAnother) {
  ASSERT_TRUE(call("routine.keep", keep_mark()));
  // Keeping again under a taken name is refused; it does not replace the stored routine.
  EXPECT_EQ(error_of("routine.keep", keep_mark("MARK")), "A command or another routine already has the name MARK.");
  Json line = keep_mark();
  // `as` gives the name to keep under, and that name is the one checked. LINE is a command and
  // CLAYER a system variable, so both are taken.
  line["as"] = "Line";
  EXPECT_EQ(error_of("routine.keep", line), "A command or another routine already has the name LINE.");
  line["as"] = "clayer";
  EXPECT_EQ(error_of("routine.keep", line), "A command or another routine already has the name CLAYER.");
  Json other = keep_mark();
  other["as"] = "stamp";
  EXPECT_EQ(error_of("routine.keep", other), R"(ok: {"name":"STAMP"})");
  auto read = call("routine", {{"name", "stamp"}, {"read", true}});
  ASSERT_TRUE(read);
  // Keeping under another name also rewrites the `defun` in the stored code; otherwise the file
  // would define no function of its own name.
  EXPECT_TRUE((*read)["code"].get<std::string>().starts_with("(defun stamp (at tag)"));
  EXPECT_EQ(error_of("routine.keep", Json{{"name", "x"}, {"does", "d"}, {"code", "(setq a 1)"}}),
            "invalid parameters for `routine.keep`: routine X: the code must hold only defun forms, and one must be "
            "named X");

  // The code below is sound, so only the missing folder can refuse it. `TearDown` uses the
  // fixture's own `folder`, so it still cleans up after this reset.
  s.routines_folder.reset();
  EXPECT_EQ(error_of("routine.keep", {{"name", "other"}, {"does", ""}, {"code", "(defun other () 1)"}}),
            "Quodra has no routines folder.");
}

TEST_F(Routines, RenameAndDelete) {
  ASSERT_TRUE(call("routine.keep", keep_mark()));
  // One run gives MARK a use stamp, which the rename below must carry along.
  ASSERT_TRUE(call("routine", {{"name", "mark"}, {"values", {{0, 0}, "x"}}}));
  // A routine does not collide with itself: renaming to its present name succeeds.
  EXPECT_EQ(error_of("routine.rename", {{"name", "mark"}, {"to", "MARK"}}), R"(ok: {"name":"MARK"})");
  EXPECT_EQ(error_of("routine.rename", {{"name", "mark"}, {"to", "copy"}}),
            "A command or another routine already has the name COPY.");
  EXPECT_EQ(error_of("routine.rename", {{"name", "nope"}, {"to", "x"}}), "No kept routine is called NOPE.");
  EXPECT_EQ(error_of("routine.rename", {{"name", "mark"}}), "invalid parameters for `routine.rename`: `to` is required");
  EXPECT_EQ(error_of("routine.rename", {{"name", "mark"}, {"to", "tick"}}), R"(ok: {"name":"TICK"})");
  EXPECT_FALSE(fs::exists(folder / "MARK.lsp"));
  EXPECT_TRUE(fs::exists(folder / "TICK.lsp"));
  EXPECT_EQ(s.routine_use_stamps.count("TICK"), 1u) << "the use stamp moves with the name";

  EXPECT_EQ(error_of("routine.delete", {{"name", "tick"}}), "ok: {}");
  EXPECT_FALSE(fs::exists(folder / "TICK.lsp"));
  EXPECT_EQ(error_of("routine.delete", {{"name", "tick"}}), "No kept routine is called TICK.");
  // `routine.run` is the command that asks for values after a typed name, so a catalog call is
  // pointed to the other ways of running.
  EXPECT_EQ(error_of("routine.run", Json::object()),
            "invalid parameters for `routine.run`: type the kept routine's name at the command line, or run it "
            "with the `routine` command");
}

TEST_F(Routines, TypedNameAsksItsValuesThenRuns) {
  Json mark = keep_mark();
  mark["asks"][1]["default"] = "T1";
  ASSERT_TRUE(call("routine.keep", mark));
  const std::size_t steps = undo_steps();
  type("Mark");
  EXPECT_EQ(engine::prompt_line(s), "MARK Start:");
  click(1, 2);
  EXPECT_EQ(engine::prompt_line(s), "MARK Tag <T1>:");
  // An empty entry takes the default shown in angle brackets; as the last answer, it also starts
  // the run.
  type("");
  EXPECT_EQ(line_count(), 1u);
  EXPECT_EQ(last_echo(), "\"made T1\"") << "Enter takes the default";
  // Asking and running together make a single undo step.
  EXPECT_EQ(undo_steps(), steps + 1);
  EXPECT_EQ(s.routine_use_stamps.count("MARK"), 1u);

  // Esc at a question runs nothing.
  type("mark");
  engine::handle_escape(s);
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(line_count(), 1u);

  // A routine that asks nothing runs as it is typed.
  ASSERT_TRUE(call("routine.keep", Json{{"name", "hello"}, {"does", "greets"}, {"code", "(defun hello () \"hi\")"}}));
  type("hello");
  EXPECT_EQ(last_echo(), "\"hi\"");
  EXPECT_FALSE(s.running.has_value());
  // A command it starts and leaves ends with it.
  ASSERT_TRUE(call("routine.keep",
                   Json{{"name", "leave"}, {"does", "starts a line"}, {"code", "(defun leave () (command \"line\" '(0 0)) 1)"}}));
  type("leave");
  EXPECT_FALSE(s.running.has_value());

  // Numbers are checked as typed; a bad one leaves the question up.
  ASSERT_TRUE(call("routine.keep", Json{{"name", "times"},
                                        {"does", "multiplies"},
                                        {"asks", {{{"label", "Count"}, {"kind", "integer"}},
                                                  {{"label", "Scale"}, {"kind", "number"}}}},
                                        {"code", "(defun times (n x) (* n x))"}}));
  // 2.5 is no integer and "abc" no number, so each question stays until 3 and 1.5 answer it,
  // giving 3 × 1.5 = 4.5.
  type("times");
  type("2.5");
  EXPECT_EQ(last_echo(), "Requires an integer.");
  type("3");
  type("abc");
  EXPECT_EQ(last_echo(), "Requires a number.");
  EXPECT_TRUE(s.running.has_value());
  type("1.5");
  EXPECT_EQ(last_echo(), "4.5");
  EXPECT_FALSE(s.running.has_value());

  // A default is shown and taken only when it fits its ask's kind.
  ASSERT_TRUE(call("routine.keep", Json{{"name", "scaled"},
                                        {"does", "multiplies with defaults"},
                                        {"asks", {{{"label", "Count"}, {"kind", "integer"}, {"default", 3.0}},
                                                  {{"label", "Scale"}, {"kind", "number"}, {"default", "big"}}}},
                                        {"code", "(defun scaled (n x) (* n x))"}}));
  // The default 3.0 is whole, so it fits an integer ask and is shown as 3. "big" fits no number,
  // so the second prompt offers nothing and Enter there leaves the question up.
  type("scaled");
  EXPECT_EQ(engine::prompt_line(s), "SCALED Count <3>:");
  enter();
  EXPECT_EQ(engine::prompt_line(s), "SCALED Scale:") << "a text is no default of a number";
  enter();
  EXPECT_TRUE(s.running.has_value());
  type("2");
  // The typed 2 reaches the function as a real because the ask is a number: 3 × 2.0 prints as 6.0,
  // where two integers would print 6.
  EXPECT_EQ(last_echo(), "6.0");
}

TEST_F(Routines, TypedObjectsAsksAreAnsweredByPicking) {
  ASSERT_TRUE(call("routine.keep", Json{{"name", "both"},
                                        {"does", "counts two selections"},
                                        {"asks", {{{"label", "Walls"}, {"kind", "objects"}},
                                                  {{"label", "Doors"}, {"kind", "objects"}}}},
                                        {"code", "(defun both (a b) (list (sslength a) (sslength b)))"}}));
  doc::Handle a = line(0, 0, 10, 0), b = line(0, 5, 10, 5), c = line(0, 9, 10, 9);
  // The first ask takes the objects selected before; the second always asks.
  engine::set_selection(s, {a, b});
  // The two selected lines answer Walls at once, so the first prompt seen is Doors.
  type("both");
  ASSERT_TRUE(s.running.has_value());
  // The running command goes by its catalog id; the routine's own name appears only in the prompt.
  EXPECT_EQ(s.running->name, "routine.run");
  EXPECT_EQ(engine::prompt_line(s), "BOTH Doors:");
  pick(c, {5, 9});
  enter();
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(last_echo(), "(2 1)");

  // Nothing picked: the routine does not run.
  engine::set_selection(s, {});
  // The counter moves with each noted use, so an unchanged value shows that the cancelled run was
  // not counted.
  const std::size_t uses = s.routine_use_counter;
  type("both");
  EXPECT_EQ(engine::prompt_line(s), "BOTH Walls:");
  enter();
  EXPECT_EQ(last_echo(), "Nothing selected.");
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(s.routine_use_counter, uses);
}

TEST_F(Routines, TypedRoutineRefusals) {
  ASSERT_TRUE(call("routine.keep", keep_mark()));
  // Sets the turn's state directly, without `assistant.begin`, so only the check for a working
  // assistant is exercised.
  doc().assistant_turn.emplace();
  auto refused = engine::submit_typed_line(s, "mark");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Scrivel is working. Wait until it finishes.");
  EXPECT_FALSE(lisp_host().is_waiting(s));
  doc().assistant_turn.reset();
  // Nor from inside a LISP evaluation.
  type("(command \"mark\")");
  ASSERT_GE(s.history.size(), 2u);
  // The refusal is the last line but one, since the evaluation adds a line of its own after it.
  EXPECT_EQ(s.history[s.history.size() - 2], "A kept routine cannot run inside another routine.");
  EXPECT_FALSE(s.running.has_value());
  // Neither refusal leaves anything behind: the same word now starts the routine, which waits at
  // its first question.
  type("mark");
  EXPECT_TRUE(s.running.has_value());
}

TEST_F(Routines, RecentRoutinesPutTheLastUsedFirst) {
  for (const char* name : {"alpha", "beta", "gamma"}) {
    Json r = keep_mark(name);
    // The code must define a function of the routine's name, so the shared `mark` code cannot
    // serve here.
    r["code"] = std::string("(defun ") + name + " (at tag) tag)";
    ASSERT_TRUE(call("routine.keep", r));
  }
  reload_routines(s);
  auto names = [&](std::size_t limit) {
    std::vector<std::string> out;
    for (const Routine& r : recent_routines(s, limit)) out.push_back(r.name);
    return out;
  };
  EXPECT_EQ(names(10), (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
  note_routine_use(s, "beta");
  // Alpha is now the latest, then beta, and the unused gamma follows. This happens to equal the
  // stored order, so the use of gamma below is what proves the sorting.
  note_routine_use(s, "Alpha");
  EXPECT_EQ(names(10), (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
  note_routine_use(s, "gamma");
  // The limit cuts the list after it is ordered, so the latest two remain and BETA drops out.
  EXPECT_EQ(names(2), (std::vector<std::string>{"GAMMA", "ALPHA"}));
  // A name no kept routine has leaves the order as it was.
  note_routine_use(s, "nosuch");
  EXPECT_EQ(names(10), (std::vector<std::string>{"GAMMA", "ALPHA", "BETA"}));
}

TEST_F(Routines, BrokenFilesAreSkippedAndInlineCodeRuns) {
  fs::create_directories(folder);
  // The header stops before its closing ";; ---" line and any code, so the file is reported as
  // skipped. `notes.txt` is not reported, as it has no .lsp ending.
  std::ofstream(folder / "broken.lsp") << ";; Quodra routine 1\n;; name: broken\n";
  std::ofstream(folder / "notes.txt") << "not a routine";
  // A link is not followed, even to a sound routine file.
  std::ofstream(folder / "target.txt") << ";; Quodra routine 1\n;; name: linked\n;; does:\n;; ---\n(defun linked () 1)";
  // The target would be a sound routine, so the link itself is the reason for skipping
  // `linked.lsp`.
  fs::create_symlink(folder / "target.txt", folder / "linked.lsp");
  auto list = call("routine.list", Json::object());
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["routines"].size(), 0u);
  EXPECT_EQ((*list)["skipped"], Json::array({"broken.lsp", "linked.lsp"}));
  EXPECT_EQ((*list)["more"], 0);

  auto ran = call("routine", {{"name", "twice"},
                              {"asks", {{{"label", "n"}, {"kind", "number"}}}},
                              {"values", Json::array({2.5})},
                              {"code", "(defun twice (n) (princ \"doubling\") (* 2 n))"}});
  ASSERT_TRUE(ran) << ran.error().text();
  EXPECT_EQ((*ran)["value"], "5.0");
  // What `princ` writes is gathered in `output`, without quotes and apart from the function's
  // value, 2 × 2.5 = 5.0.
  EXPECT_EQ((*ran)["output"], Json::array({"doubling"}));
  EXPECT_TRUE(s.routine_use_stamps.empty()) << "inline code is not a kept routine";
  // A `code` that is present but not text is refused; it is not ignored in favour of looking up a
  // kept routine.
  EXPECT_EQ(error_of("routine", {{"name", "twice"}, {"code", 5}}), "invalid parameters for `routine`: `code` must be text");
}

}  // namespace
}  // namespace quodra::lisp
