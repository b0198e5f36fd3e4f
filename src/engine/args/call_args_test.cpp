// Structured-call argument readers and their fixed wording; the command guard and the
// split of a typed command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/args/call_args.h"
#include "engine/session/guarded_command.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using nlohmann::json;

TEST(CallArgs, Readers) {
  json a = json::parse(R"({"flag": "true", "one": [1], "three": [1, 2, 3], "half": {"x": 1}, "text": "3,4",
                           "num": "5", "zero": 0, "neg": -1, "null": null, "r": 2.5})");
  // flag is text, not a boolean, so the true here is the fallback.
  EXPECT_TRUE(arg_bool(a, "flag", true));
  EXPECT_FALSE(arg_point(a, "one"));
  EXPECT_EQ(arg_point(a, "three"), (geom::Vec2{1, 2}));
  EXPECT_FALSE(arg_point(a, "half"));
  EXPECT_EQ(arg_point(a, "text"), (geom::Vec2{3, 4}));
  EXPECT_EQ(arg_str(a, "text"), "3,4");
  EXPECT_FALSE(arg_str(a, "zero"));
  // num is the text "5": numbers in quotes are not converted.
  EXPECT_EQ(require_number_arg(a, "num", "circle").error().text(),
            "invalid parameters for `circle`: `num` (number) is required");
  EXPECT_EQ(require_point_arg(a, "one", "line").error().text(),
            "invalid parameters for `line`: `one` ([x, y]) is required");
  EXPECT_EQ(require_positive_number_arg(a, "zero", "circle", false).error().text(),
            "invalid parameters for `circle`: `zero` must be positive");
  // The star opens the expected; what is compared is the optional inside it, so 0.0 and nothing
  // given stay distinct.
  EXPECT_EQ(*require_positive_number_arg(a, "zero", "circle", true), std::optional<double>(0.0));
  EXPECT_EQ(require_positive_number_arg(a, "neg", "circle", true).error().text(),
            "invalid parameters for `circle`: `neg` must be zero or positive");
  EXPECT_EQ(*require_positive_number_arg(a, "null", "circle", false), std::optional<double>());
  EXPECT_EQ(*require_positive_number_arg(a, "r", "circle", false), std::optional<double>(2.5));
  // An empty array is a list of no points, whereas one bad element below voids the whole list.
  EXPECT_EQ(arg_points(json{{"p", json::array()}}, "p")->size(), 0u);
  EXPECT_FALSE(arg_points(json{{"p", json::array({json::array({1, 2}), 5})}}, "p"));
}

// The dimension variables a dimoverride call sets are what its free arguments leave;
// keys are matched exactly, so a capitalised "Handles" is a variable name (and ignored later).
TEST(CallArgs, FreeArgumentsLeaveOutExactKeys) {
  using nlohmann::json;
  const json call{{"handles", json::array()}, {"DIMSCALE", 2}, {"clear", true}, {"Handles", 1}};
  EXPECT_EQ(free_arguments(call, {"clear", "handle", "handles"}), (json{{"DIMSCALE", 2}, {"Handles", 1}}));
  EXPECT_EQ(free_arguments(call, {}), call);
  EXPECT_EQ(free_arguments(json::array({1}), {"reset"}), json::object());
}

TEST(CallArgs, CollectPoints) {
  auto pts = collect_json_points(base::JsonValue(json::parse("[[0,0],[1,2]]")));
  ASSERT_TRUE(pts);
  EXPECT_EQ(pts->size(), 2u);
  EXPECT_FALSE(collect_json_points(base::JsonValue(json::parse(R"([[0,0],"a"])"))));
  EXPECT_TRUE(collect_json_points(base::JsonValue(json::array()))->empty());
  EXPECT_EQ(collect_json_points(base::JsonValue(json::parse("[[1,2,3]]")))->at(0), (geom::Vec2{1, 2}));
}

TEST(CallArgs, Handles) {
  Session s = new_session();
  // Before a document exists the selection is empty, and arguments that are not an object lead to
  // that selection.
  EXPECT_EQ(args_handles(s, json(nullptr))->size(), 0u);
  new_drawing_document(s, false);
  // From here on a result of handle 5 shows that the selection was used.
  set_selection(s, {doc::Handle{5}});
  EXPECT_EQ(*args_handles(s, json::object()), std::vector<doc::Handle>{doc::Handle{5}});
  // An empty array means no objects; falling back to the selection would give one.
  EXPECT_EQ(args_handles(s, json{{"handles", json::array()}})->size(), 0u);
  // The null handles is passed over and handle is read as hexadecimal: 1 * 16 + 10 = 26.
  EXPECT_EQ(*args_handles(s, json{{"handles", nullptr}, {"handle", "1A"}}), std::vector<doc::Handle>{doc::Handle{26}});
  EXPECT_EQ(*args_handles(s, json{{"handles", json::array({26})}}), std::vector<doc::Handle>{doc::Handle{26}});
  EXPECT_EQ(args_handles(s, json{{"handles", "1A"}}).error().text(),
            "`handles` must be an array of object handles, got \"1A\"");
  // 1A is fine alone, but the bad second element refuses the whole list and is the one quoted.
  EXPECT_EQ(args_handles(s, json{{"handles", json::array({"1A", "zz"})}}).error().text(),
            "`handles`: \"zz\" is not an object handle (a hex string such as \"1A2\")");
  EXPECT_EQ(args_handles(s, json{{"handles", json::array({26.0})}}).error().text(),
            "`handles`: 26.0 is not an object handle (a hex string such as \"1A2\")");
  EXPECT_EQ(args_handles(s, json{{"handle", -1}}).error().text(),
            "`handle`: -1 is not an object handle (a hex string such as \"1A2\")");
}

// A command that throws at one chosen place: where 0 is preview, 1 is prompt and 2 is input. The
// other two calls then behave normally, so a test can tell which fault the guard recorded.
class Faulty : public InteractiveCommand {
 public:
  explicit Faulty(int where) : where_(where) {}
  std::string_view name() const override { return "FAULTY"; }
  Prompt prompt(Session&) override {
    ++prompts;
    if (where_ == 1) throw std::runtime_error("bad prompt");
    return new_prompt("Go", true, false, false, false, true);
  }
  StepResult input(Session&, const CommandInput&) override {
    // An int is thrown here, which covers exceptions that do not derive from std::exception.
    if (where_ == 2) throw 42;
    return Step::Continue;
  }
  std::vector<doc::EntityKind> preview(Session&, geom::Vec2) override {
    ++previews;
    if (where_ == 0) throw std::runtime_error("bad preview");
    return {};
  }
  int prompts = 0, previews = 0;

 private:
  int where_;
};

TEST(GuardedCommand, FaultsAreContained) {
  Session s = new_session();
  auto inner = std::make_unique<Faulty>(0);
  // Taken before ownership moves into the guard; it lets the test read the counters of the wrapped
  // command while g lives.
  Faulty* raw = inner.get();
  CommandPtr g = guard_command(std::move(inner));
  EXPECT_TRUE(g->preview(s, {}).empty());
  EXPECT_TRUE(g->preview(s, {}).empty());
  EXPECT_EQ(raw->previews, 1);  // not called again after the fault
  EXPECT_FALSE(g->drag_transform(s));
  EXPECT_EQ(g->prompt(s).text, "Internal error; press Enter to end the command");
  EXPECT_EQ(raw->prompts, 0);
  // The fault is reported at the next input, with the place it came from and the command name in
  // lower case.
  EXPECT_EQ(g->input(s, CommandInput::enter()).error(), CommandError::internal("faulty", "panic in preview"));

  CommandPtr p = guard_command(std::make_unique<Faulty>(1));
  Prompt fallback = p->prompt(s);
  // The fallback prompt takes Enter, which is how the user ends the command, and offers no point.
  EXPECT_TRUE(fallback.text_input && fallback.enter && !fallback.point);
  EXPECT_EQ(p->input(s, CommandInput::enter()).error(), CommandError::internal("faulty", "panic in prompt"));

  CommandPtr i = guard_command(std::make_unique<Faulty>(2));
  // A throw from input is returned by that same call, and its text names no place.
  EXPECT_EQ(i->input(s, CommandInput::enter()).error(), CommandError::internal("faulty", "panic"));
  EXPECT_EQ(i->prompt(s).text, "Go");  // an input failure records no fault
}

// After a fault the command only asks to be ended: a point modifier typed before keeps
// its prompt until then, not after.
TEST(GuardedCommand, FallbackPromptOverPointModifiers) {
  Session s = new_session();
  new_drawing_document(s, true);
  ASSERT_TRUE(activate_command(s, "faulty", guard_command(std::make_unique<Faulty>(0)), false));
  PointModifier from;
  from.kind = PointModifier::Kind::From;
  s.point_modifiers.push_back(from);
  EXPECT_EQ(prompt_line(s), "FAULTY Base point:");
  EXPECT_TRUE(s.running->command->preview(s, {}).empty());
  EXPECT_EQ(prompt_line(s), "FAULTY Internal error; press Enter to end the command:");
}

TEST(GuardedCommand, SplitCommandWord) {
  // A word ends at the first blank, or, when it starts with a parenthesis or !(, at the matching
  // close. Parentheses inside quotes do not count and \" does not end a quote, so (princ ")")
  // stays whole. With no matching close the whole line is the word.
  struct Case {
    const char* line;
    const char* word;
    // None when nothing follows the word.
    std::optional<std::string_view> rest;
  } cases[] = {
      {"circle 0,0 5", "circle", "0,0 5"},
      {"(setq a 1) line", "(setq a 1)", "line"},
      {"!(car x)", "!(car x)", std::nullopt},
      {"(princ \")\") x", "(princ \")\")", "x"},
      {"(princ \"\\\")\") x", "(princ \"\\\")\")", "x"},
      {"(+ 1 2", "(+ 1 2", std::nullopt},
      {"line", "line", std::nullopt},
      {"(a)b", "(a)", "b"},
      {" x", "", "x"},
  };
  for (const Case& c : cases) {
    CommandWord w = split_command_word(c.line);
    EXPECT_EQ(w.word, c.word) << c.line;
    EXPECT_EQ(w.rest, c.rest) << c.line;
  }
  // Without an exception to describe, the text is the bare "panic", the same as for the int thrown
  // by Faulty above.
  EXPECT_EQ(panic_message(nullptr), "panic");
  EXPECT_EQ(text_input_default().error(), CommandError::message("This command takes no text."));
}

}  // namespace
}  // namespace quodra::engine
