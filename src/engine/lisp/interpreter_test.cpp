// The language without a drawing: reading, printing, evaluating, the built-ins that need
// no session, and the bounds that keep bad routines from hurting the program.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "base/utf8.h"
#include "engine/lisp/interpreter.h"
#include "engine/lisp/printer.h"
#include "engine/lisp/reader.h"
#include "engine/session/session.h"

namespace quodra::lisp {
namespace {

// Reads, runs and prints source text against one interpreter, so a symbol or function set by one
// call is still there for the next call on the same object. Each call makes a new run and a
// context without a session. Errors from reading and from evaluating come back in the same "error:
// " form, so one expected text can stand for either.
struct Evaluator {
  std::unique_ptr<LispInterpreter> interp = lisp_new_interpreter();
  std::string lisp_folder;

  // The PRIN1 text of the last value, or "error: " and the message.
  std::string operator()(std::string_view source) {
    // The whole source is read before any of it runs, so a reading error in the last expression
    // means that none was evaluated. When all goes well only the last value is returned: '(1 2)(+
    // 1 2) gives 3.
    auto exprs = lisp_read_all(source);
    if (!exprs) return "error: " + exprs.error().message;
    LispRun run = lisp_new_run(std::move(*exprs));
    LispContext ctx{nullptr, *interp};
    ctx.lisp_folder = lisp_folder;
    // The cap is 1000 slices of kLispSliceSteps, which is 400 million steps, so a source that
    // never ends gives "unfinished" instead of hanging the test program.
    for (int slice = 0; slice < 1000; ++slice) {
      std::uint64_t steps = 0;
      // The context outlives the loop body, so its tally has to be cleared by hand or the work of
      // earlier slices would count against this one.
      ctx.work_tally = 0;
      LispStepResult r = lisp_eval_step(run, ctx, kLispSliceSteps, steps);
      switch (r.kind) {
        case LispStepResult::Kind::Finished: return lisp_value_to_text(r.value, true);
        case LispStepResult::Kind::Failed: return "error: " + r.error.message;
        // There is no user here, so every request is answered at once with an empty value, which
        // is nil, and the loop goes on with the next slice.
        case LispStepResult::Kind::Suspended: lisp_resume(run, {}); break;
        // The run keeps its frames between slices, so going round the loop continues the
        // evaluation where it stopped.
        case LispStepResult::Kind::OutOfSteps: break;
      }
    }
    return "unfinished";
  }
};

// The expected text must match whole, with the "error: " prefix that Evaluator adds and with
// symbols in the upper case in which they print.
struct Case {
  const char* source;
  const char* printed;
};

class Printed : public ::testing::TestWithParam<Case> {};

TEST_P(Printed, ExpressionGivesItsPrintedValue) {
  // A new Evaluator for each case keeps them apart: a case that sets a, or even if, cannot change
  // what another one sees.
  Evaluator eval;
  // The source is added to the message because the test library would otherwise show a Case only
  // as raw bytes.
  EXPECT_EQ(eval(GetParam().source), GetParam().printed) << GetParam().source;
}

// These texts pass through C++ escapes first and LISP escapes second: "\\777" reaches the reader
// as \777, octal for 7*64 + 7*8 + 7 = 511. 2147483648 is one past the largest 32-bit integer and
// so reads as a real. A stray closing parenthesis is skipped and an unclosed block comment ends
// quietly, but an unclosed list, string or quote is an error.
INSTANTIATE_TEST_SUITE_P(
    Reader, Printed,
    ::testing::Values(Case{"()", "nil"}, Case{"'(1 2 . 3)", "(1 2 . 3)"}, Case{"'(a . (b c))", "(A B C)"},
                      Case{"'( . 1)", "(. 1)"}, Case{"''a", "'A"}, Case{"'(quote a b)", "(QUOTE A B)"},
                      Case{")1", "1"}, Case{"'a;comment", "A"}, Case{";|x|;'b", "B"}, Case{"-0", "0"},
                      Case{"+5", "5"}, Case{"007", "7"}, Case{"2147483648", "2.14748e+009"}, Case{"1E3", "1000.0"},
                      Case{"'NiL", "nil"}, Case{"'nil2", "NIL2"}, Case{"\"a\\x\"", "\"ax\""},
                      Case{"(ascii \"\\777\")", "511"}, Case{"(strlen \"\\101\")", "1"},
                      Case{"'(1 . 2 3)", "error: misplaced dot on input"}, Case{"'(1 .)", "error: misplaced dot on input"},
                      Case{"'(a . . b)", "error: misplaced dot on input"}, Case{"'", "error: malformed quote on input"},
                      Case{"(a ')", "error: malformed quote on input"}, Case{"'(a", "error: malformed list on input"},
                      Case{"\"ab\\", "error: malformed string on input"},
                      Case{"(list 'a\xC2\xA0'b)", "(A B)"}, Case{";|x", "nil"}, Case{"'(1 2)(+ 1 2)", "3"}));

// Reals print with six significant digits, so -123456.7 becomes -123457.0 and 999999.5 rounds up
// into 1.0e+006. Small values stay in plain decimals down to 0.00001, while 9.99999e-6 already
// takes an exponent, which has three digits. Evaluator prints as PRIN1 does, so the outer quotes
// in the VL-PRINC-TO-STRING case come from it and not from the function.
INSTANTIATE_TEST_SUITE_P(
    Printer, Printed,
    ::testing::Values(Case{"pi", "3.14159"}, Case{"1.0", "1.0"}, Case{"-0.0", "0.0"}, Case{"(/ 1.0 3)", "0.333333"},
                      Case{"1e-5", "0.00001"}, Case{"9.99999e-6", "9.99999e-006"}, Case{"1234567.0", "1.23457e+006"},
                      Case{"1e300", "1.0e+300"}, Case{"-2.5e-7", "-2.5e-007"}, Case{"-123456.7", "-123457.0"},
                      Case{"999999.5", "1.0e+006"}, Case{"car", "#<SUBR @0 CAR>"}, Case{"(lambda (x) x)", "#<USUBR -lambda->"},
                      Case{"pause", "\"\\\\\""}, Case{"\"a\\\"b\\t\"", "\"a\\\"b\\t\""}, Case{"'(nil)", "(nil)"},
                      Case{"(vl-princ-to-string \"a\\\"b\")", "\"a\\\"b\""}));

// Variables are bound dynamically: g called from h sees h's x as 2, and x is 1 again once h
// returns, also when a call ends in a caught error. SETQ assigns pair by pair, so (setq a 1 b)
// fails after a is already 1. Sorting calls the function with the later element first: for (2 1)
// it asks about (1 2), and only a true answer moves that element ahead, so equal elements keep
// their order. EXIT passes through the catcher.
INSTANTIATE_TEST_SUITE_P(
    Evaluation, Printed,
    ::testing::Values(Case{"(quote)", "nil"}, Case{"(quote a b)", "A"}, Case{"(function car)", "CAR"},
                      Case{"(setq a 1 b)", "error: too few arguments"}, Case{"(setq 1 2)", "error: bad argument type: symbolp: 1"},
                      Case{"(if t)", "error: too few arguments"}, Case{"(if nil 1 2 3)", "error: too many arguments"},
                      Case{"(if nil 1)", "nil"}, Case{"(cond (nil 1) (5))", "5"}, Case{"(cond (7 8 9))", "9"},
                      Case{"(cond x (t 1))", "1"}, Case{"(and 1 2)", "T"}, Case{"(or nil 3)", "T"}, Case{"(and)", "T"},
                      Case{"(or)", "nil"}, Case{"(repeat 3.0 1)", "error: bad argument type: fixnump: 3.0"},
                      Case{"(repeat -1 (x))", "nil"}, Case{"(repeat 2)", "nil"}, Case{"(while nil)", "nil"},
                      Case{"(foreach x '(1 2 . 3) x)", "error: bad argument type: listp: (1 2 . 3)"},
                      Case{"(foo)", "error: no function definition: FOO"}, Case{"((lambda (x) x) 3)", "3"},
                      Case{"(\"abc\" 1)", "error: bad function: \"abc\""}, Case{"(nil)", "error: bad function: nil"},
                      Case{"(t)", "error: bad function: T"}, Case{"((car (list +)) 1 2)", "3"},
                      Case{"((quote +) 1 2)", "error: bad function: +"}, Case{"(setq if 3) (if t 1 2)", "error: bad function: 3"},
                      Case{"(defun f (a 1) a)", "error: bad argument type: symbolp: 1"},
                      Case{"(defun f x)", "error: bad argument type: listp: X"}, Case{"((lambda ()))", "nil"},
                      Case{"((lambda (x) x))", "error: too few arguments"}, Case{"(apply 'if '(t 1 2))", "error: bad function: IF"},
                      Case{"(setq a 1) (+ a 1)", "2"}, Case{"", "nil"},
                      Case{"(defun f (a b) (list a b)) (setq a 7) (list (vl-catch-all-error-message (vl-catch-all-apply 'f '(1))) a)",
                           "(\"too few arguments\" 7)"},
                      Case{"(setq x 1) (defun g () x) (defun h (x) (g)) (list (h 2) x)", "(2 1)"},
                      Case{"(setq y 7) (defun k (/ y) (setq y 5)) (list (k) y)", "(5 7)"},
                      Case{"(defun k (/ y) (setq y 5)) (k) (boundp 'y)", "nil"},
                      Case{"(setq a 9) (defun d (a a) a) (list (d 1 2) a)", "(2 9)"},
                      Case{"(setq x 5) (list (foreach x '(1 2) x) x)", "(2 5)"},
                      Case{"(vl-catch-all-apply 'car '(5))", "(*VL-CATCH-ALL-APPLY-ERROR* . \"bad argument type: consp: 5\")"},
                      Case{"(mapcar '+ '(1 2 3) '(10 20))", "(11 22)"}, Case{"(mapcar '+ '(1 2 3) nil)", "nil"},
                      Case{"(mapcar '1+ '(1 2 . 3))", "error: bad argument type: listp: (1 2 . 3)"},
                      Case{"(apply '+ 5)", "error: bad argument type: listp: 5"},
                      Case{"(apply 'undefined-name nil)", "error: no function definition: UNDEFINED-NAME"},
                      Case{"(apply '(lambda (a / b) b) '(1))", "nil"}, Case{"(eval '(+ 1 2))", "3"},
                      Case{"(vl-member-if 'numberp '(a 2 b))", "(2 B)"}, Case{"(vl-member-if 'numberp 5)", "nil"},
                      Case{"(vl-remove-if 'minusp '(1 -2 3))", "(1 3)"}, Case{"(vl-remove-if-not 'minusp '(1 -2 3))", "(-2)"},
                      Case{"(vl-some '= '(1 2) '(3 2 1))", "T"}, Case{"(vl-every '= nil)", "T"},
                      Case{"(vl-sort '(3 1 2) '<)", "(1 2 3)"},
                      Case{"(vl-sort '((1 . a) (0 . b) (1 . c)) '(lambda (x y) (< (car x) (car y))))",
                           "((0 . B) (1 . A) (1 . C))"},
                      Case{"(vl-sort '(x y z) '(lambda (a b) nil))", "(X Y Z)"}, Case{"(vl-sort 5 6)", "error: bad function: 6"},
                      Case{"(vl-catch-all-error-p (vl-catch-all-apply 'vl-sort (list '(2 1) '(lambda (a b) (car a)))))", "T"},
                      Case{"(vl-catch-all-apply 'exit nil)", "error: quit / exit abort"},
                      Case{"(defun f (x) x) (f 1 . 2)", "1"},
                      Case{"(setq a 0) (vl-catch-all-apply '(lambda () (setq a 1 b)) nil) a", "1"},
                      Case{"(apply 'setq '(a 1))", "error: bad function: SETQ"}, Case{"(apply 5 nil)", "error: bad function: 5"},
                      Case{"(mapcar '+ '(1 2) 5)", "error: bad argument type: listp: 5"}, Case{"(mapcar '+)", "error: too few arguments"},
                      Case{"(setq a 7) (defun f (a) (car a)) (list (vl-catch-all-error-p (vl-catch-all-apply 'f '(1))) a)", "(T 7)"},
                      Case{"(setq n 0) (list (vl-member-if '(lambda (x) (setq n (1+ n)) nil) '(1 2 . 5)) n)", "(nil 2)"},
                      Case{"(list (vl-some '(lambda (a b) (setq c (cons (list a b) c)) nil) '(1 2) '(3 4 5)) c)",
                           "(nil ((2 4) (1 3)))"},
                      Case{"(list (vl-sort '(2 1) '(lambda (a b) (setq c (cons (list a b) c)) (< a b))) c)", "((1 2) ((1 2)))"},
                      Case{"(list (vl-sort nil 'exit) (vl-sort '(1) 'exit) (vl-remove-if 'exit nil) (vl-some 'exit nil))",
                           "(nil (1) nil nil)"},
                      Case{"(vl-sort '((3 . a) (1 . b) (2 . c) (1 . d) (3 . e) (2 . f) (1 . g)) '(lambda (x y) (< (car x) (car y))))",
                           "((1 . B) (1 . D) (1 . G) (2 . C) (2 . F) (3 . A) (3 . E))"},
                      Case{"(set 'x 5) x", "5"}, Case{"(setq x nil) (boundp 'x)", "nil"}, Case{"(strlen (ver))", "21"}));

// Integers are 32-bit and wrap: 65536 * 65536 is 2^32, which leaves 0, but one real operand makes
// the result real. Division truncates toward zero, so -7 / 2 is -3. LSH shifts in zeros: -8 is
// FFFFFFF8 in hexadecimal, and one place right gives 7FFFFFFC, or 2147483644. Comparisons stop at
// the first pair that fails, so (< 2 1 "x") is nil and never reaches the string.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Printed,
    ::testing::Values(Case{"(+)", "0"}, Case{"(*)", "1"}, Case{"(/)", "error: too few arguments"}, Case{"(- 5)", "-5"},
                      Case{"(/ 5)", "5"}, Case{"(+ 2147483647 1)", "-2147483648"}, Case{"(+ 2147483647 1.0)", "2.14748e+009"},
                      Case{"(* 65536 65536)", "0"}, Case{"(- -2147483648)", "-2147483648"}, Case{"(/ 7 2)", "3"},
                      Case{"(/ -7 2)", "-3"}, Case{"(/ 7 2.0)", "3.5"}, Case{"(/ 1 0)", "error: divide by zero"},
                      Case{"(/ 1 0.0)", "error: divide by zero"}, Case{"(rem -7 2)", "-1"}, Case{"(rem -2147483648 -1)", "0"},
                      Case{"(/ -2147483648 -1)", "-2147483648"}, Case{"(+ 1 \"a\")", "error: bad argument type: numberp: \"a\""},
                      Case{"(1+ nil)", "error: bad argument type: numberp: nil"}, Case{"(abs -2147483648)", "-2147483648"},
                      Case{"(sqrt)", "error: bad argument type: numberp: nil"},
                      Case{"(sqrt -4 9)", "error: function undefined for argument"}, Case{"(sqrt 4 9)", "error: too many arguments"},
                      Case{"(exp 710)", "error: function undefined for argument"}, Case{"(fix -2.9)", "-2"},
                      Case{"(fix 3000000000.5)", "3.0e+009"}, Case{"(max 1 2 3)", "3"}, Case{"(min 1 2.0)", "1.0"},
                      Case{"(gcd 0 0)", "error: bad argument value: 0"}, Case{"(gcd -2147483648 0)", "2147483647"},
                      Case{"(lsh 1 32)", "0"}, Case{"(lsh -8 -1)", "2147483644"}, Case{"(lsh 1 31)", "-2147483648"},
                      Case{"(logand 12 10)", "8"}, Case{"(~ 0)", "-1"}, Case{"(< \"x\")", "T"},
                      Case{"(< \"a\" 1)", "error: bad argument type: numberp: \"a\""}, Case{"(< 2 1 \"x\")", "nil"},
                      Case{"(= 1 1.0)", "T"}, Case{"(= \"1\" 1)", "nil"}, Case{"(/= 1 2 1)", "T"}, Case{"(minusp -0.0)", "nil"},
                      Case{"(expt 2 31)", "-2147483648"}, Case{"(expt 2 -1)", "0.5"},
                      Case{"(expt -8 0.5)", "error: function undefined for argument"}, Case{"(atan 0 -1)", "3.14159"}));

// String positions and lengths count characters, not bytes. SUBST looks only at the elements of
// the outer list, so the inner (1) stays. DISTANCE drops the heights when either point is flat: (0
// 0) to (3 4 12) is 5. The squares of 3e154 and 3e200 are too large for a double, so simply
// summing squares would give infinity there. INTERS takes the height from the first line, and a
// final nil treats both lines as endless.
INSTANTIATE_TEST_SUITE_P(
    ListsAndStrings, Printed,
    ::testing::Values(Case{"(car \"x\")", "error: bad argument type: consp: \"x\""},
                      Case{"(cadr '(1 . 2))", "error: bad argument type: consp: 2"}, Case{"(cddddr '(1 2 3 4))", "nil"},
                      Case{"(append '(1) 2)", "error: bad argument type: listp: 2"}, Case{"(append nil nil)", "nil"},
                      Case{"(length '(1 . 2))", "error: bad argument type: listp: (1 . 2)"}, Case{"(vl-list-length '(1 . 2))", "nil"},
                      Case{"(nth 1.0 '(1 2))", "error: bad argument type: fixnump: 1.0"}, Case{"(nth 1 '(1 . 2))", "nil"},
                      Case{"(member 2.0 '(1 2 3))", "(2 3)"}, Case{"(assoc 2 '(1 (2 . \"b\") (2 . \"c\")))", "(2 . \"b\")"},
                      Case{"(subst 9 1 '(1 (1) 1))", "(9 (1) 9)"}, Case{"(subst 9 1 1)", "9"}, Case{"(subst 9 1 '(1 . 1))", "(1 . 1)"},
                      Case{"(acad_strlsort '(\"b\" \"A\" \"a\"))", "(\"A\" \"a\" \"b\")"},
                      Case{"(equal 1 2 5)", "nil"}, Case{"(equal 1 1.5 0.5)", "T"}, Case{"(equal 1.0 1.0 -1)", "nil"},
                      Case{"(equal '(1 (2 . 3)) '(1 (2 . 3)))", "T"}, Case{"(eq '(1) '(1))", "nil"}, Case{"(eq \"ab\" \"ab\")", "T"},
                      Case{"(type nil)", "nil"}, Case{"(type 1.0)", "REAL"}, Case{"(vl-symbol-name 'abc)", "\"ABC\""},
                      Case{"(strlen 12)", "error: bad argument type: stringp: 12"}, Case{"(strlen \"h\xC3\xA9\")", "2"},
                      Case{"(substr \"h\xC3\xA9llo\" 2 2)", "\"\xC3\xA9l\""}, Case{"(substr \"abc\" 0)", "error: bad argument value: positive 0"},
                      Case{"(strcase \"stra\xC3\x9F\")", "\"STRASS\""}, Case{"(atoi \"4294967297\")", "1"}, Case{"(atoi \" -5x\")", "-5"},
                      Case{"(atof \"1e\")", "1.0"}, Case{"(atof \".5\")", "0.5"}, Case{"(chr 55296)", "\"\""},
                      Case{"(wcmatch \"Name\" \"N*\")", "T"}, Case{"(wcmatch \"ab\" \"~a*\")", "nil"},
                      Case{"(wcmatch \"a1\" \"@#\")", "T"}, Case{"(wcmatch \"x\" \"[a-c],x\")", "T"},
                      Case{"(wcmatch \"b\" \"[~a-c]\")", "nil"}, Case{"(wcmatch \"*\" \"`*\")", "T"},
                      Case{"(wcmatch \"a,b\" \"a`,b\")", "T"}, Case{"(wcmatch \"~\" \"~\")", "T"},
                      Case{"(wcmatch \"-\" \"[a-]\")", "T"}, Case{"(wcmatch \"a\" \"[]\")", "nil"},
                      Case{"(wcmatch \"abc\" (progn (setq p \"\") (repeat 300 (setq p (strcat p \"*\"))) p))",
                           "error: wcmatch: pattern too complex"},
                      Case{"(vl-string-search \"lo\" \"hello\")", "3"}, Case{"(vl-string-subst \"x\" \"l\" \"hello\")", "\"hexlo\""},
                      Case{"(vl-string-trim \" \" \"  a  \")", "\"a\""}, Case{"(vl-string-trim \"\xC3\xA9\" \"\xC3\xA9" "a\xC3\xA8\")", "\"a\xC3\xA8\""},
                      Case{"(subst 9 2 '(1 2 (2) 2))", "(1 9 (2) 9)"}, Case{"(subst 9 2 nil)", "nil"}, Case{"(vl-string-translate \"abc\" \"x\" \"abcd\")", "\"xxxd\""},
                      Case{"(vl-filename-base \"C:\\\\dir\\\\file.tar.gz\")", "\"file.tar\""},
                      Case{"(vl-filename-base \"//server/share\")", "\"\""},
                      Case{"(vl-filename-base \"\\\\\\\\srv\\\\share\\\\f.txt\")", "\"f\""},
                      Case{"(vl-filename-extension \"file.\")", "\".\""}, Case{"(vl-filename-directory \"C:\\\\dir\\\\f.txt\")", "\"C:\\\\dir\""},
                      Case{"(read \"(a\")", "error: malformed list on input"}, Case{"(read \"\")", "nil"},
                      Case{"(angle '(0 0) '(0 -1))", "4.71239"}, Case{"(angle '(0 0) '(1 -1e-300))", "0.0"}, Case{"(distance '(0 0) '(3 4 12))", "5.0"},
                      Case{"(list (= (distance '(0 0) '(3e154 4e154)) 5e154) (= (distance '(0 0 0) '(3e200 4e200 12e200)) 13e200))",
                           "(T T)"},
                      Case{"(distance '(0 0) '(1 2 3 4))", "error: bad argument type: 2D/3D point: (1 2 3 4)"},
                      Case{"(polar '(1 1 5) 0 2)", "(3.0 1.0 5.0)"}, Case{"(inters '(0 0) '(2 2) '(0 2) '(2 0))", "(1.0 1.0)"},
                      Case{"(inters '(0 0) '(0.5 0.5) '(0 2) '(2 0))", "nil"},
                      Case{"(inters '(0 0) '(0.5 0.5) '(0 2) '(2 0) nil)", "(1.0 1.0)"},
                      Case{"(inters '(0 0 0) '(2 2 4) '(0 2 9) '(2 0 9))", "(1.0 1.0 2.0)"}));

TEST(Strings, CaseMappingIgnoresTheUsersLocale) {
  // Under a Turkish locale the locale's own mapping would give dotted and dotless i.
  const icu::Locale before = icu::Locale::getDefault();
  // ICU functions do nothing when the status they receive already holds a failure, so it has to
  // start as U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  Evaluator eval;
  EXPECT_EQ(eval("(strcase \"i\")"), "\"I\"");
  EXPECT_EQ(eval("(strcase \"I\" t)"), "\"i\"");
  EXPECT_EQ(eval("(acad_strlsort '(\"j\" \"I\" \"h\"))"), "(\"h\" \"I\" \"j\")");
  icu::Locale::setDefault(before, status);
}

TEST(Reader, NestingIsBoundedWithoutRecursion) {
  // The bound is checked from both sides: 2000 open lists are read, and one more is refused with
  // an error.
  std::string ok = std::string(2000, '(') + std::string(2000, ')');
  EXPECT_TRUE(lisp_read_all(ok).has_value());
  auto deep = lisp_read_all(std::string(2001, '(') + std::string(2001, ')'));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().message, "too deeply nested input");
  // Printing a chain deeper than the printer's bound shortens it.
  Evaluator eval;
  // The chain is built by evaluation because the reader would refuse a literal this deep. REPEAT
  // wraps the 1 in 2001 lists; all their parentheses are printed, and only the innermost 1 gives
  // way to the dots.
  EXPECT_EQ(eval("(setq d 1) (repeat 2001 (setq d (list d))) d"),
            std::string(2001, '(') + "..." + std::string(2001, ')'));
}

// A literal too large for its type reads as the nearest value, not as an error.
TEST(Reader, HugeLiteralsReadAsTheNearestValue) {
  // The literal is a std::string because two of the rows are built at run time from 100,001
  // digits.
  const struct {
    std::string literal;
    const char* printed;
  } numbers[] = {{"1e400", "1.#INF"}, {"-1e400", "-1.#INF"}, {std::string(100001, '1'), "1.#INF"},
                 {"-" + std::string(100001, '1'), "-1.#INF"}, {"1e-999", "0.0"}};
  for (const auto& [literal, printed] : numbers) {
    auto r = lisp_read_all("(setq a " + literal + ")");
    // Only the first ten characters go into the message, since a failing row could otherwise print
    // 100,001 digits.
    ASSERT_TRUE(r.has_value()) << literal.substr(0, 10) << ": " << r.error().message;
    // Nothing is evaluated here. The first expression read is the list (setq a literal), so the
    // car after two cdrs is the literal as the reader made it.
    EXPECT_EQ(lisp_value_to_text(lisp_car(lisp_cdr(lisp_cdr(r->front()))), true), printed) << literal.substr(0, 10);
  }
  // A string literal is kept whole, however long, escapes included.
  auto text = lisp_read_one('"' + std::string(kLispMaxText, 'x') + "\\101\"");
  ASSERT_TRUE(text.has_value()) << text.error().message;
  // The text is kLispMaxText letters and then \101, which is octal 65 and becomes the single
  // character A. The result is therefore one byte longer than the bound that holds for texts made
  // by evaluation.
  EXPECT_EQ(text->text().size(), kLispMaxText + 1);
  EXPECT_EQ(text->text().back(), 'A');
}

TEST(Printer, ListsPastTheElementBoundEndInDots) {
  auto printed = [](std::size_t n) {
    return lisp_value_to_text(lisp_list_from_values(std::vector<LispValue>(n, LispValue::integer(1))), true);
  };
  const std::string whole = printed(1000000);
  // A list of n ones takes n digits, n - 1 blanks and two parentheses, 2n + 1 bytes in all:
  // 2,000,001 for a million elements.
  EXPECT_EQ(whole.size(), 2000001u);
  EXPECT_TRUE(whole.ends_with(" 1 1)"));
  // The mark follows the 1,000,001st element even when nothing is left out.
  const std::string cut = printed(1000001);
  // The 1,000,001 elements take 2,000,003 bytes, and the blank with three dots adds four.
  EXPECT_EQ(cut.size(), 2000007u);
  EXPECT_TRUE(cut.ends_with(" 1 ...)"));
  // Four more elements change nothing, so the length of the printed text stays bounded however
  // long the list is.
  EXPECT_EQ(printed(1000005), cut);
}

TEST(Values, OnlySymbolsAndListsAreQuotedAsCallArguments) {
  // Numbers, strings and nil evaluate to themselves and can stand in a call as they are. A symbol
  // would be replaced by its value and a list would be run as a call, so these two need the quote.
  const std::vector<LispValue> quoted = quote_lisp_arguments(
      {LispValue::integer(1), lisp_string_value("s"), lisp_symbol("x"),
       lisp_list_from_values({LispValue::integer(1), LispValue::integer(2)}), LispValue()});
  std::vector<std::string> texts;
  for (const LispValue& v : quoted) texts.push_back(lisp_value_to_text(v, true));
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "\"s\"", "'X", "'(1 2)", "nil"}));
}

TEST(Values, LongAndDeepListsAreReleasedWithoutRecursion) {
  // The count covers the live cells of everything, not just of this test, so it is taken first and
  // compared with itself afterwards.
  const std::uint64_t before = live_cell_count();
  {
    // The inner block destroys the interpreter, and with it the last references to both lists,
    // before the cells are counted again.
    Evaluator eval;
    EXPECT_EQ(eval("(setq l nil) (repeat 1000000 (setq l (cons 1 l))) (length l)"), "1000000");
    // The first list is long through its cdrs, while this one is 200,000 levels deep through its
    // cars. Both directions matter, because a release that called itself for each cell could
    // exhaust the C++ stack on either.
    EXPECT_EQ(eval("(setq d nil) (repeat 200000 (setq d (list d))) (length d)"), "1");
  }
  EXPECT_LE(live_cell_count(), before);
}

TEST(Bounds, ArgumentErrorOfAHugeValueIsCutAtACharacter) {
  // Three 3 MiB texts of two-byte characters print as about 9 MiB; an odd-length
  // prefix puts the 8 MiB mark inside a character.
  const std::string big(3u << 20, 'x');
  std::string wide;
  // 3 << 19 characters of two bytes each make 3,145,728 bytes, the same size as the text of 3 <<
  // 20 single-byte letters.
  for (std::size_t i = 0; i < (3u << 19); ++i) wide += "\xC3\xA9";
  const LispValue v = lisp_list_from_values({lisp_string_value(big), lisp_string_value(wide), lisp_string_value(wide)});
  const LispError e = lisp_bad_argument_error("listp", v);
  const std::string_view prefix = "bad argument type: listp: ";
  ASSERT_TRUE(e.message.starts_with(std::string(prefix) + "(\"xxx"));
  // The printed value is what is cut, not the words before it.
  EXPECT_LE(e.message.size() - prefix.size(), kLispMaxText);
  // One byte of slack is allowed because a cut that falls inside a two-byte character must also
  // drop that character's first byte to leave valid UTF-8.
  EXPECT_GE(e.message.size() - prefix.size(), kLispMaxText - 1);
  EXPECT_TRUE(base::is_valid_utf8(e.message));
}

TEST(Bounds, RunawayRoutinesFailInsteadOfCrashing) {
  Evaluator eval;
  // Deep recursion is bounded by the frame stack, and the error can be caught.
  EXPECT_EQ(eval("(defun f (n) (f (1+ n))) (f 0)"), "error: internal stack limit reached");
  // f is still defined from the call before, as the interpreter outlives a failed run. The limit
  // is reached inside the catcher this time, which turns it into a value whose message can be
  // read.
  EXPECT_EQ(eval("(vl-catch-all-error-message (vl-catch-all-apply 'f '(0)))"), "\"internal stack limit reached\"");
  // A new text longer than 8 MiB fails even inside the catcher.
  EXPECT_EQ(eval("(setq s \"xxxxxxxxxxxxxxxx\") (repeat 20 (setq s (strcat s s))) (strlen s)"),
            "error: out of memory: string longer than 8388608 bytes");
  // The failed loop left s at its nineteenth doubling: 16 * 2^19 is 8,388,608 bytes, exactly the
  // limit, and only the twentieth went past it. Cutting s to one letter shows that the interpreter
  // goes on working after such an error.
  EXPECT_EQ(eval("(setq s (substr s 1 1)) (vl-catch-all-apply 'strcat (list s s))"), "\"xx\"");

  // An endless loop only ever spends its slice.
  auto exprs = lisp_read_all("(while t)");
  // The run is driven by hand here, because Evaluator would hide the single slices and try again
  // up to 1000 times.
  LispRun run = lisp_new_run(std::move(*exprs));
  LispContext ctx{nullptr, *eval.interp};
  for (int i = 0; i < 3; ++i) {
    std::uint64_t steps = 0;
    ctx.work_tally = 0;
    // Even a loop with an empty body has to use up steps; if its test and its round cost nothing,
    // this call would never return.
    EXPECT_EQ(lisp_eval_step(run, ctx, 1000, steps).kind, LispStepResult::Kind::OutOfSteps);
  }
  // A budget of 0 steps nothing; a later slice continues the same run.
  LispRun later = lisp_new_run(*lisp_read_all("(+ 1 2)"));
  std::uint64_t steps = 0;
  EXPECT_EQ(lisp_eval_step(later, ctx, 0, steps).kind, LispStepResult::Kind::OutOfSteps);
  steps = 0;
  LispStepResult done = lisp_eval_step(later, ctx, 1000, steps);
  // An ASSERT, because the value below means something only when the run has finished.
  ASSERT_EQ(done.kind, LispStepResult::Kind::Finished);
  EXPECT_EQ(lisp_value_to_text(done.value, true), "3");

  // Made text counts once: a text handed back unchanged is not counted again.
  LispMeters before_text = lisp_meters();
  lisp_meters().text_used = 0;
  // The first STRCAT makes 8 bytes, which fits in 12. If the text that VL-STRING-SUBST hands back
  // were counted too, the total would be 16 and the first check would fail.
  lisp_meters().text_limit = 12;
  EXPECT_EQ(eval("(setq s (strcat \"12345\" \"678\")) (vl-string-subst \"x\" \"z\" s)"), "\"12345678\"");
  // Joining s to itself needs 16 new bytes, which is over the limit even without the 8 counted
  // before.
  EXPECT_EQ(eval("(strcat s s)"), "error: out of memory: the routine made too much text");
  // The meters are shared by all evaluations, so a limit left in place would make unrelated later
  // ones fail.
  lisp_meters() = before_text;

  // Too many live cells end the run and cannot be caught.
  LispMeters saved = lisp_meters();
  // The limit is set relative to the cells alive now, because this interpreter already holds some.
  // That leaves room for 1000 more, and the loop asks for 5000.
  lisp_meters().cell_limit = live_cell_count() + 1000;
  EXPECT_EQ(eval("(vl-catch-all-apply '(lambda () (setq l nil) (repeat 5000 (setq l (cons 1 l)))) nil)"),
            "error: out of memory: too many list cells");
  lisp_meters() = saved;
}

TEST(Equality, NestingBoundAndTolerance) {
  Evaluator eval;
  // Gives source that wraps a and b separately in n lists each, so EQUAL has to compare them level
  // by level. The nesting is made by evaluation because the reader accepts no more than 2000
  // levels.
  auto chains = [](int n) {
    std::string r = "(repeat " + std::to_string(n) + " (setq a (list a) b (list b)))";
    return "(setq a 1 b 1) " + r + " (equal a b)";
  };
  EXPECT_EQ(eval(chains(2000)), "T");
  // Past the bound the comparison gives up and answers nil, not an error, although the two values
  // have the same structure.
  EXPECT_EQ(eval(chains(2001)), "nil");
  // The values differ by about 1e-7, which is within the given tolerance of 1e-6.
  EXPECT_EQ(eval("(equal 1 1.0000001 1e-6)"), "T");
}

TEST(Assistant, MayNotDefineCommandsHandlersOrTouchFiles) {
  Evaluator eval;
  {
    // The restriction lasts as long as this object. It is not passed to the evaluator, which was
    // made before it, so it acts on whatever is evaluated inside the block.
    engine::AssistantScope assistant(true);
    // Each source sets a symbol in a different way, through DEFUN, SETQ and SET, so the rule has
    // to hold in all three.
    for (const char* source : {"(defun c:draw () 1)", "(setq *error* 5)", "(set 's::startup 1)"})
      EXPECT_EQ(eval(source), "error: Scrivel can't do that; ask the user.") << source;
    EXPECT_EQ(eval("(open \"/tmp/x.txt\" \"w\")"), "error: Scrivel can't open or save files; ask the user.");
    EXPECT_EQ(eval("(load \"/etc/hostname\")"), "error: Scrivel can't open or save files; ask the user.");
  }
  // With the scope gone, the same interpreter accepts the definition it has just refused.
  EXPECT_EQ(eval("(defun c:draw () 1)"), "C:DRAW");
}

TEST(Output, PrintingGoesToThePendingOutput) {
  Evaluator eval;
  // PRINC without arguments returns a value that prints as nothing, not as nil, so a routine can
  // end with it and show no result.
  EXPECT_EQ(eval("(princ)"), "");
  EXPECT_EQ(eval("(list (princ \"a\\\"b\" nil) (prin1 \"c\") (print 5) (terpri) (prompt \"p\"))"),
            "(\"a\\\"b\" \"c\" 5 nil nil)");
  // PRINC writes the bare text and PRIN1 adds the quotes. PRINT puts a line break before the 5 and
  // a blank after it, then TERPRI gives the second line break and PROMPT the p.
  EXPECT_EQ(eval.interp->pending_output, "a\"b\"c\"\n5 \np");
  EXPECT_EQ(eval("(princ 1 2 3)"), "error: too many arguments");
  EXPECT_EQ(eval("(princ 1 \"f\")"), "error: bad argument type: streamp: \"f\"");
  EXPECT_EQ(eval("(prompt 1)"), "error: bad argument type: stringp: 1");
}

TEST(Files, WrittenAtCloseReadByLinesAndLoaded) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test programs that run at the same time out of each other's
  // folder. The removal that follows clears what an earlier run with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("lisp_files_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  const std::string d = dir.string() + "/";
  Evaluator eval;
  auto run = [&](const std::string& source) { return eval(source); };
  // Reads the bytes as they are, so that line ends are compared exactly as they were written.
  auto contents = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  // The mode letter may be a capital. The file is closed before its contents are checked, because
  // written text waits in the interpreter until CLOSE.
  EXPECT_EQ(run("(setq f (open \"" + d + "out.txt\" \"W\")) (write-line \"one\" f) (close f)"), "nil");
  EXPECT_EQ(contents(dir / "out.txt"), "one\n");
  run("(setq f (open \"" + d + "out.txt\" \"a\")) (write-line \"two\" f) (write-line \"three\" f) (close f)");
  EXPECT_EQ(contents(dir / "out.txt"), "one\ntwo\nthree\n");
  run("(setq f (open \"" + d + "out.txt\" \"w\")) (princ \"only\" f) (close f)");
  EXPECT_EQ(contents(dir / "out.txt"), "only");
  // The symbol f still holds the closed file's value, which now counts as no stream. Its number is
  // 3 because each of the three opens above took a new one.
  EXPECT_EQ(run("(close f)"), "error: bad argument type: streamp: #<FILE 3>");
  EXPECT_EQ(run("(open \"x\" \"rw\")"), "error: bad argument value: file mode rw");
  EXPECT_EQ(run("(open \"x\")"), "error: too few arguments");
  // A name with no file of its own to write is no file to open.
  for (const std::string& name : {d + "missing/x.txt", d + "folder", d + "to-nothing/", std::string("."),
                                  std::string(""), d + ".."})
    EXPECT_EQ(run("(open \"" + name + "\" \"w\")"), "nil") << name;
  // Text that does not reach its file fails CLOSE with the reason: a full disk, or a FIFO
  // that nobody reads (the program does not wait for a reader).
  EXPECT_EQ(run("(setq p (open \"/dev/full\" \"w\")) (write-line \"x\" p) (close p)"),
            "error: CLOSE failed: \"/dev/full\": No space left on device");
  // An ASSERT, since without the FIFO the next OPEN would make an ordinary file and test something
  // else.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(run("(setq p (open \"" + d + "fifo\" \"w\")) (write-line \"x\" p) (close p)"),
            "error: CLOSE failed: \"" + d + "fifo\": No such device or address");
  EXPECT_EQ(run("(open \"" + d + "missing.txt\" \"r\")"), "nil");

  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // OPEN reads it.
  std::ofstream(dir / "crlf.txt", std::ios::binary) << "a\r\nb\r\n";
  EXPECT_EQ(run("(setq f (open \"" + d + "crlf.txt\" \"r\")) (list (read-line f) (read-line f) (read-line f))"),
            "(\"a\" \"b\" nil)");
  // A file opened for reading is no stream to write to. Its number shows that only successful
  // opens are counted: three for out.txt, then /dev/full, the FIFO and this one; those that
  // returned nil took none.
  EXPECT_EQ(run("(write-line \"x\" f)"), "error: bad argument type: streamp: #<FILE 6>");
  EXPECT_EQ(run("(read-line)"), "nil");

  EXPECT_EQ(run("(findfile \"" + d + "crlf.txt\")"), "\"" + d + "crlf.txt\"");
  // FINDFILE refuses a folder, also when it is reached through a link, but still returns the name
  // of a link whose target is gone.
  fs::create_directory_symlink(dir / "folder", dir / "to-folder");
  fs::create_symlink(dir / "gone", dir / "dangling");
  EXPECT_EQ(run("(mapcar 'findfile (list \"" + d + "folder\" \"" + d + "to-folder\" \"" + d + "nothing\" \"" + d +
                "dangling\"))"),
            "(nil nil nil \"" + d + "dangling\")");

  // A name without an extension finds the .lsp file first.
  std::ofstream(dir / "tools.lsp") << "(setq from 'lsp) 1 2";
  std::ofstream(dir / "tools") << "(setq from 'plain)";
  // LOAD returns the value of the file's last expression, here 2. LIST evaluates its arguments
  // from left to right, so from is looked up after the load has set it.
  EXPECT_EQ(run("(list (load \"" + d + "tools\") from)"), "(2 LSP)");
  EXPECT_EQ(run("(load \"" + d + "none\" 'fallback)"), "FALLBACK");
  EXPECT_EQ(run("(load \"" + d + "none\")"), "error: LOAD failed: \"" + d + "none\"");
  std::ofstream(dir / "broken.lsp") << "(setq";
  // The fallback value stands in only for a file that was not found; one that is found but cannot
  // be read as LISP still fails.
  EXPECT_EQ(run("(load \"" + d + "broken\" 'fallback)"), "error: malformed list on input");

  // Both names as given are tried before the LISP folder: the plain file beside us wins
  // over the folder's .lsp file.
  std::ofstream(dir / "folder" / "kit.lsp") << "(setq from 'folder)";
  std::ofstream(dir / "kit") << "(setq from 'here)";
  const fs::path was = fs::current_path();
  // The bare name "kit" is looked up from the current folder, so this has to be the test's own.
  // The current folder belongs to the whole process and is put back before the test folder is
  // removed.
  fs::current_path(dir);
  eval.lisp_folder = (dir / "folder").string();
  EXPECT_EQ(run("(load \"kit\") from"), "HERE");
  fs::remove(dir / "kit");
  // With the plain file gone, the same call goes on to the LISP folder and finds kit.lsp there.
  EXPECT_EQ(run("(load \"kit\") from"), "FOLDER");
  eval.lisp_folder.clear();
  fs::current_path(was);

  fs::remove_all(dir);
}

TEST(Files, AutoloadDefinesCommandsThatLoadTheirFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("lisp_autoload_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string d = dir.string() + "/";
  // The file counts its own loads, which is how the test can tell that two calls of the command
  // loaded it only once.
  std::ofstream(dir / "hello.lsp") << "(setq loads (1+ (if loads loads 0))) (defun c:hello () 'hi)";
  Evaluator eval;
  // The names before a bad one stay defined.
  EXPECT_EQ(eval("(autoload \"" + d + "hello\" '(\"hello\" \"bad name\" \"more\"))"),
            "error: bad argument type: command name: \"bad name\"");
  // hello came before the bad name and has its stub, which is a user function like any other. more
  // came after it and was never reached.
  EXPECT_EQ(eval("(list (type c:hello) (boundp 'c:more))"), "(USUBR nil)");
  EXPECT_EQ(eval("(autoload \"f\" '(\"\"))"), "error: bad argument type: command name: \"\"");
  EXPECT_EQ(eval("(autoload \"f\" '(\"a) (x\"))"), "error: bad argument type: command name: \"a) (x\"");
  EXPECT_EQ(eval("(autoload \"f\" '(5))"), "error: bad argument type: stringp: 5");
  EXPECT_EQ(eval("(autoload \"f\" 5)"), "error: bad argument type: listp: 5");
  // The first call loads the file and runs the command it defines (the stub itself ends
  // quietly); later calls run the loaded command directly.
  EXPECT_EQ(eval("(list (c:hello) (c:hello) loads)"), "( HI 1)");
  // A file that does not define the command says so instead of calling itself again.
  eval("(autoload \"" + d + "hello\" '(\"other\"))");
  // hello.lsp loads without trouble but defines only c:hello. The call therefore ends with the
  // silent value, and the message goes to the pending output instead of failing the run.
  EXPECT_EQ(eval("(c:other)"), "");
  EXPECT_EQ(eval.interp->pending_output, "\n; error: " + d + "hello did not define OTHER");
  // The stub's own symbol is unbound afterwards, so a later call reports an unknown function and
  // does not load the file once more.
  EXPECT_EQ(eval("(boundp 'c:other)"), "nil");
  fs::remove_all(dir);
}

TEST(Callbacks, NestingIsBounded) {
  Evaluator eval;
  // Each comparison starts another sort: 32 levels work, the 33rd is refused.
  std::string nest = "(defun s (n) (if (> n 0) (vl-sort '(2 1) '(lambda (a b) (s (1- n)) (< a b))) t))";
  // Sorting two elements takes one comparison, so each level starts exactly one inner sort: s with
  // 32 runs sorts for n = 32 down to 1, and s with 0 just returns T.
  EXPECT_EQ(eval(nest + " (s 32)"), "(1 2)");
  // The message is the same as for deep recursion, but 33 nested sorts are nowhere near
  // kLispMaxFrames; it is the separate bound on nested callbacks that stops them.
  EXPECT_EQ(eval(nest + " (s 33)"), "error: internal stack limit reached");
  // Sorts abandoned by an error give their depth back.
  EXPECT_EQ(eval(nest + " (repeat 40 (vl-catch-all-apply 'vl-sort (list '(2 1) '(lambda (a b) (car a))))) (s 32)"), "(1 2)");
}

}  // namespace
}  // namespace quodra::lisp
