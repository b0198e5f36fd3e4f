/*
 * Pins down how routines are checked, renamed, and written to and read from their file and JSON
 * forms, without a session. Most tests compare whole messages or whole texts, so a change of
 * wording, field order or check order shows up as a failure. Larger tables start from a valid
 * routine or file head and spoil one thing per case, so that the expected message can come only
 * from that change.
 */
#include "engine/lisp/routine.h"

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

namespace quodra::lisp {
namespace {

// A valid routine that covers the awkward parts of both forms: an ask with a default and one
// without, a CR LF inside the code, and a second defun beside the one named after the routine. A
// default is held as JSON text, hence the inner quotes.
Routine sample() {
  Routine r;
  r.name = "MYR";
  r.does = "moves lines";
  r.asks = {{"Layer", RoutineInputKind::Text, "\"WALLS\""}, {"Corner", RoutineInputKind::Point, std::nullopt}};
  r.code = "(defun myr (layer corner) (princ layer))\r\n(defun helper () 1)";
  r.kept = "2026-01-05";
  return r;
}

// Accepted names come back in upper case. COM0, COM10 and CONX pass because only the exact device
// names are refused, in either case.
TEST(RoutineName, RulesAndMessages) {
  struct Case {
    std::string given, result;
  };
  // Shared tail of the refusals for a badly formed name. These quote the name as typed, cut to 25
  // characters and "..." when it is long, whereas the device refusals quote it in upper case.
  const std::string use = ": use 1 to 24 letters, digits and _, starting with a letter";
  for (const Case& c : std::vector<Case>{
           {"a", "A"},
           {"A1_", "A1_"},
           {"MyRoutine", "MYROUTINE"},
           {std::string(24, 'b'), std::string(24, 'B')},
           {"COM0", "COM0"},
           {"com10", "COM10"},
           {"CONX", "CONX"},
           {"", "!routine name \"\"" + use},
           {"1A", "!routine name \"1A\"" + use},
           {"_A", "!routine name \"_A\"" + use},
           {"a b", "!routine name \"a b\"" + use},
           {"\xC3\xA9t\xC3\xA9", "!routine name \"\xC3\xA9t\xC3\xA9\"" + use},
           {std::string(30, 'c'), "!routine name \"" + std::string(25, 'c') + "...\"" + use},
           {"con", "!routine name \"CON\": Windows keeps that name for a device"},
           {"Com3", "!routine name \"COM3\": Windows keeps that name for a device"},
           {"lpt9", "!routine name \"LPT9\": Windows keeps that name for a device"},
       }) {
    // The "!" marks a refusal, so one column can hold either the name or the message and neither
    // can pass for the other.
    auto r = validate_routine_name(c.given);
    EXPECT_EQ(r ? *r : "!" + r.error(), c.result) << c.given;
  }
}

TEST(RoutineChecks, ValidateRoutine) {
  // validate_routine returns the error text, or nothing when the routine passes.
  EXPECT_FALSE(validate_routine(sample()));
  struct Case {
    std::function<void(Routine&)> change;
    std::string error;  // empty: passes
  };
  const std::string g = "routine MYR: the code must hold only defun forms, and one must be named MYR";
  // Limits are tested on both sides: 120 and 121 characters, 8 and 9 asks. Month 13 and day 45
  // pass, so "kept" is checked for shape, not as a calendar day. Eight asks pass with a
  // two-parameter defun, so the counts are not compared. "(defun myr ())" is 14 characters, so the
  // padding brings the code to exactly 65536 bytes, which passes, and then to one more, which does
  // not.
  for (const Case& c : std::vector<Case>{
           {[](Routine& r) { r.name = "Myr"; }, "routine Myr: the name must be upper case"},
           {[](Routine& r) { r.does = std::string(120, 'd'); }, ""},
           {[](Routine& r) { r.does = std::string(121, 'd'); }, "routine MYR: does is over 120 characters"},
           {[](Routine& r) { r.does = "a\nb"; }, "routine MYR: does must be one line"},
           {[](Routine& r) { r.asks.resize(8); }, ""},
           {[](Routine& r) { r.asks.resize(9); }, "routine MYR: it asks for 9 values; the most is 8"},
           {[](Routine& r) { r.asks[1].label = std::string(61, 'x'); }, "routine MYR: ask 2 is over 60 characters"},
           {[](Routine& r) { r.kept = "2026-13-45"; }, ""},
           {[](Routine& r) { r.kept = "2026/01/05"; }, "routine MYR: \"kept\" must be a day as yyyy-mm-dd"},
           {[](Routine& r) { r.kept = "26-01-05"; }, "routine MYR: \"kept\" must be a day as yyyy-mm-dd"},
           {[](Routine& r) { r.name = "OTHER"; }, "routine OTHER: the code must hold only defun forms, and one must "
                                                   "be named OTHER"},
           {[](Routine& r) { r.code = "(setq a 1)"; }, g},
           {[](Routine& r) { r.code = "(defun c:myr () 1) (defun myr () 1)"; }, g},
           {[](Routine& r) { r.code = "(defun myr () 1) (defun car () 1)"; },
            "routine MYR: CAR is the name of a built-in function"},
           {[](Routine& r) { r.code = "(defun myr () 1) (defun pi () 1)"; },
            "routine MYR: PI is the name of a built-in function"},
           {[](Routine& r) { r.code = "(defun myr 1)"; }, g},
           {[](Routine& r) { r.code = "(defun myr ()"; }, g},
           {[](Routine& r) { r.code = ""; }, g},
           {[](Routine& r) { r.code = "(defun myr ())" + std::string(65536 - 14, ' '); }, ""},
           {[](Routine& r) { r.code = "(defun myr ())" + std::string(65537 - 14, ' '); },
            "routine MYR: the code is over 64 KiB"},
       }) {
    // A fresh sample each time keeps one case's damage out of the next.
    Routine r = sample();
    c.change(r);
    EXPECT_EQ(validate_routine(r).value_or(""), c.error) << c.error;
  }
}

TEST(RoutineRename, ReplacesWholeSymbolsOnly) {
  Routine r;
  r.name = "FOO";
  // Holds the name in each place that matters: as a symbol in four spellings, inside the longer
  // symbols c:foo and foo2, in a string, and in both kinds of comment. Only the bare symbols
  // change; the all-lower-case one stays lower case and the others become BAR.
  r.code = "(defun foo (x) (c:foo) (foo2) \"foo\" ; foo\n (FOO) (Foo) (fOO)) ;| foo |;";
  auto renamed = rename_routine(r, "bar");
  ASSERT_TRUE(renamed) << renamed.error();
  EXPECT_EQ(renamed->name, "BAR");
  EXPECT_EQ(renamed->code, "(defun bar (x) (c:foo) (foo2) \"foo\" ; foo\n (BAR) (BAR) (BAR)) ;| foo |;");
  EXPECT_EQ(r.code.substr(0, 10), "(defun foo");  // the given routine is left alone

  // A new name that the code already uses is refused, whatever its case, because the renamed
  // function and the variable would become one symbol.
  r.code = "(defun foo () (setq bar 1))";
  EXPECT_EQ(rename_routine(r, "BAR").error(), "routine BAR: its code already uses the name BAR");
  EXPECT_EQ(rename_routine(r, "1x").error(),
            "routine name \"1x\": use 1 to 24 letters, digits and _, starting with a letter");
}

TEST(RoutineFile, WritesAndReadsBack) {
  const Routine r = sample();
  const std::string text = write_routine_file(r);
  EXPECT_EQ(text,
            ";; Quodra routine 1\n;; name: MYR\n;; does: moves lines\n;; kept: 2026-01-05\n"
            ";; ask: text | Layer | \"WALLS\"\n;; ask: point | Corner |\n;; ---\n" +
                r.code);
  // Reading must restore every field, including the quotes of the default and the CR LF in the
  // code.
  auto back = read_routine_file(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);

  // The bar separates the fields of an ask line, so writing turns it into a blank: "a | b" becomes
  // "a", three blanks, "b". This text therefore does not come back as it was given.
  Routine piped = r;
  piped.does = "a | b";
  piped.kept.clear();
  const std::string piped_text = write_routine_file(piped);
  EXPECT_NE(piped_text.find(";; does: a   b\n;; kept:\n"), std::string::npos);
  EXPECT_EQ(read_routine_file(piped_text)->does, "a   b");

  // A byte-order mark and CR LF line ends are read; the code keeps its own line ends.
  auto crlf = read_routine_file("\xEF\xBB\xBF;; Quodra routine 1\r\n;; name: myr\r\n;; does:\r\n;; ---\r\n"
                                "(defun myr ()\r\n1)\r\n");
  ASSERT_TRUE(crlf) << crlf.error();
  // Only the header lines lose their CR. The name is raised to upper case while the code keeps its
  // spelling, and a header without a "kept" line is accepted.
  EXPECT_EQ(crlf->code, "(defun myr ()\r\n1)\r\n");
  EXPECT_EQ(crlf->name, "MYR");
}

TEST(RoutineFile, RefusesDamagedFiles) {
  // A head that is valid as far as it goes; cases add a bad line to it, or leave out what must
  // follow.
  const std::string head = ";; Quodra routine 1\n;; name: MYR\n;; does: x\n";
  const std::string code = ";; ---\n(defun myr () 1)";
  struct Case {
    std::string text, error;
  };
  const std::string not_file = "not a routine file: the first line must be \";; Quodra routine 1\"";
  // The case of 262145 blanks, one byte over 256 KiB, also lacks the first line, so its message
  // shows that the size is checked first. Once the name is known, messages carry it: a missing
  // "does" is reported for MYR, a missing "name" only for "a routine file". Kinds are
  // case-sensitive, so "Text" is refused.
  for (const Case& c : std::vector<Case>{
           {"", not_file},
           {"\xEF\xBB\xBF", not_file},
           {";; Quodra routine 1 \n", not_file},
           {std::string(262145, ' '), "a routine file is over 256 KiB"},
           {head, "a routine file needs the line \";; ---\" before its code"},
           {head + "\n" + code, "a routine file has the header line \"\""},
           {head + ";; kept:\n;; kept:\n" + code, "a routine file has two \"kept\" lines"},
           {head + ";; name: B\n" + code, "a routine file has two \"name\" lines"},
           {head + ";; colour: red\n" + code, "a routine file has the header key \"colour\""},
           {head + ";; ask: text | Layer\n" + code, "ask 1 in a routine file must read \"kind | label | default\""},
           {head + ";; ask: Text | Layer |\n" + code,
            "ask 1 in a routine file has the kind \"Text\"; use integer, number, text, point or objects"},
           {head + ";; ask: text | Layer | WALLS\n" + code, "ask 1 in a routine file has a default that is not JSON"},
           {";; Quodra routine 1\n;; does: x\n" + code, "a routine file needs a \"name\" line"},
           {";; Quodra routine 1\n;; name: myr\n" + code, "routine MYR: the file needs a \"does\" line"},
           {head + ";; ---\n", "routine MYR: the code must hold only defun forms, and one must be named MYR"},
       }) {
    auto r = read_routine_file(c.text);
    // Only the start of the text is printed on failure, since one case is over 256 KiB long.
    EXPECT_EQ(r ? std::string("read") : r.error(), c.error) << c.text.substr(0, 80);
  }
  // Eleven header lines pass the header step; a twelfth is refused.
  std::string eleven = head + ";; kept:\n";
  // The first line is not counted: name, does, kept and eight asks make eleven. The default holds
  // a bar to show that only the first two bars of an ask line separate fields.
  for (int i = 0; i < 8; ++i) eleven += ";; ask: text | a | \"x|y\"\n";
  auto ok = read_routine_file(eleven + ";; ---\n(defun myr (a b c d e f g h) 1)");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->asks[7].default_json, "\"x|y\"");
  // The twelfth line is also a ninth ask, yet the line count is what gets reported.
  EXPECT_EQ(read_routine_file(eleven + ";; ask: text | a |\n" + code).error(),
            "a routine file's header has over 11 lines");
}

TEST(RoutineJson, InputsAndWholeRoutines) {
  // A null default means none, and a bar in the label becomes a blank, as the file form needs.
  auto in = parse_routine_input("R", 0, nlohmann::json{{"label", "a|b"}, {"kind", "number"}, {"default", nullptr}});
  ASSERT_TRUE(in);
  EXPECT_EQ(in->label, "a b");
  EXPECT_FALSE(in->default_json);
  // The index passed in counts from 0 and the message from 1, so index 1 is reported as ask 2.
  EXPECT_EQ(parse_routine_input("R", 1, nlohmann::json::array()).error(), "routine R: ask 2 must be a JSON object");
  EXPECT_EQ(parse_routine_input("R", 0, nlohmann::json{{"label", "x"}, {"kind", "Text"}}).error(),
            "routine R: ask 1 has the kind \"Text\"; use integer, number, text, point or objects");

  auto r = parse_routine_json({{"name", "Foo"}, {"code", "(defun foo () 1)"}, {"asks", {{{"label", "n"}, {"kind", "integer"}, {"default", 3}}}}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->name, "FOO");
  // parse_routine_json lets "does" be missing and gives an empty text; routine_from_json, tested
  // below, refuses that.
  EXPECT_EQ(r->does, "");
  // The summary leaves out the code. Keys come out in alphabetical order because nlohmann::json
  // sorts them, not in the order they were set.
  EXPECT_EQ(routine_summary_json(*r).dump(),
            R"({"asks":[{"default":3,"kind":"integer","label":"n"}],"does":"","kept":"","name":"FOO"})");
  // The whole form carries all five fields and reads back to the same routine, less the
  // day, which only keeping stamps.
  EXPECT_EQ(routine_to_json(sample()).dump(),
            R"({"asks":[{"default":"WALLS","kind":"text","label":"Layer"},{"kind":"point","label":"Corner"}],)"
            R"j("code":"(defun myr (layer corner) (princ layer))\r\n(defun helper () 1)","does":"moves lines",)j"
            R"("kept":"2026-01-05","name":"MYR"})");
  Routine unkept = sample();
  unkept.kept.clear();
  EXPECT_EQ(parse_routine_json(routine_to_json(sample())), unkept);
  // With no usable name the message starts with a bare "routine:"; the next case has one, and it
  // is quoted in upper case.
  EXPECT_EQ(routine_from_json({{"name", 1}}).error(), "routine: \"name\" must be text");
  EXPECT_EQ(routine_from_json({{"name", "foo"}, {"does", 2}}).error(), "routine FOO: \"does\" must be text");
  // Kept, a routine says what it does, on one line; run inline it need not.
  EXPECT_EQ(routine_from_json({{"name", "foo"}, {"code", "(defun foo () 1)"}}).error(), "routine FOO: \"does\" must be text");
  // The ends are trimmed, and the line break and the bar each become a blank, which leaves three
  // blanks between b and c.
  EXPECT_EQ(routine_from_json({{"name", "foo"}, {"does", " a\nb | c "}, {"code", "(defun foo () 1)"}})->does, "a b   c");
  // The code is missing here as well, so this also fixes that "asks" is checked before "code".
  EXPECT_EQ(parse_routine_json({{"name", "foo"}, {"asks", 2}}).error(), "routine FOO: \"asks\" must be a list");
  EXPECT_EQ(parse_routine_json({{"name", "foo"}}).error(), "routine FOO: \"code\" must be text");
  // Each part stays within its own limit: the code is 65014 bytes, under 65536. With eight
  // defaults of 30000 characters the total passes 305000, over the 262144 allowed, so only the
  // check of the whole can refuse it.
  const std::string big = "(defun foo ())" + std::string(65000, ' ');
  nlohmann::json asks = nlohmann::json::array();
  for (int i = 0; i < 8; ++i) asks.push_back({{"label", "l"}, {"kind", "text"}, {"default", std::string(30000, 'x')}});
  EXPECT_EQ(parse_routine_json({{"name", "foo"}, {"code", big}, {"asks", asks}}).error(),
            "routine FOO: it is too big to keep (the most is 256 KiB)");
}

TEST(RoutineTexts, RefusalsAreReworded) {
  // The subject of the sentence is replaced and its closing advice dropped, while the text before
  // and after it stays.
  EXPECT_EQ(routine_refusal_text("Layer 0 is locked. Scrivel can't do that; ask the user."),
            "Layer 0 is locked. A kept routine can't do that.");
  EXPECT_EQ(routine_refusal_text("x Scrivel can't open or save files; ask the user. y"),
            "x A kept routine can't open or save files. y");
  // A text without such a sentence gives no value, which tells the caller that there was nothing
  // to reword.
  EXPECT_EQ(routine_refusal_text("nothing"), std::nullopt);
  EXPECT_TRUE(is_day_text(today_text()));
}

}  // namespace
}  // namespace quodra::lisp
