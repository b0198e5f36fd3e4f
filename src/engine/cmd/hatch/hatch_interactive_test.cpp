// HATCH, GRADIENT, BOUNDARY, REGION and HATCHPICK typed at the command line.
#include <gtest/gtest.h>

#include "engine/cmd/hatch/hatch_interactive.h"
#include "engine/cmd/hatch/hatch_patterns.h"
#include "engine/cmd/hatch/hatch_pick.h"
#include "engine/cmd/hatch/hatch_test_support.h"

namespace quodra::engine {
namespace {

using hatch_test::HatchFixture;

struct TypedFixture : HatchFixture {
  doc::Handle square, ring, ring2;
  void SetUp() override {
    HatchFixture::SetUp();
    square = rect(0, 0, 10, 10);
    ring = circle(30, 30, 5);
    ring2 = circle(50, 30, 5);
  }
  // Runs each line as typed; an empty line is Enter, "<esc>" is Esc, "<sel:..>" hands
  // the ring circles over as a selection.
  void run(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      if (l == "<esc>") handle_escape(s);
      else if (l == "<sel:ring>") (void)submit_input(s, CommandInput::handles({ring}));
      else if (l == "<sel:rings>") (void)submit_input(s, CommandInput::handles({ring, ring2, square}));
      else if (l.empty()) (void)submit_input(s, CommandInput::enter());
      else (void)typed(l);
    }
  }
  std::vector<const doc::Hatch*> hatches() {
    std::vector<const doc::Hatch*> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const auto* h = e.kind.get_if<doc::Hatch>()) out.push_back(h);
    });
    return out;
  }
  std::string var_text(std::string_view name) {
    const doc::HeaderValue* v = doc::header_var(drawing().header, name);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "";
  }
  std::int64_t var_int(std::string_view name) {
    const doc::HeaderValue* v = doc::header_var(drawing().header, name);
    return v && std::holds_alternative<std::int64_t>(*v) ? std::get<std::int64_t>(*v) : -1;
  }
};

TEST_F(TypedFixture, Scripts) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::size_t hatches;
    std::string pattern;  // of the last hatch
    std::size_t loops;    // of the last hatch
  };
  const Case cases[] = {
      {"pick and Enter", {"hatch", "5,5", ""}, 1, "ANSI31", 1},
      {"Esc leaves the drawing", {"hatch", "5,5", "30,30", "<esc>"}, 0, "", 0},
      {"two areas, one hatch", {"-hatch", "5,5", "30,30", ""}, 1, "ANSI31", 2},
      {"Undo drops every group", {"h", "5,5", "30,30", "50,30", "u", ""}, 0, "", 0},
      {"settings chain to Solid", {"hatch", "t", "s", "5,5", ""}, 1, "SOLID", 1},
      {"chain through scale and angle", {"hatch", "t", "net", "2", "30", "5,5", ""}, 1, "NET", 1},
      {"typed pattern name", {"hatch", "ansi37", "5,5", ""}, 1, "ANSI37", 1},
      {"unknown typed name keeps the pattern", {"hatch", "nope", "5,5", ""}, 1, "ANSI31", 1},
      {"selected objects", {"hatch", "s", "<sel:ring>", ""}, 1, "ANSI31", 1},
      {"separate per object", {"hatch", "s", "e", "<sel:rings>", ""}, 3, "ANSI31", 1},
      {"a miss is echoed and nothing made", {"hatch", "500,500", ""}, 0, "", 0},
      {"gradient", {"gradient", "5,5", "ansi31", "p", "", ""}, 1, "SOLID", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    s.current = s.documents.size() - 1;
    s.hatch_picks_objects = false;
    run(c.lines);
    EXPECT_FALSE(s.running.has_value());
    auto hs = hatches();
    ASSERT_EQ(hs.size(), c.hatches);
    if (c.hatches) {
      // Hatches go to the back: the first one drawn is the last made.
      EXPECT_EQ(hs.front()->pattern, c.pattern);
      EXPECT_EQ(hs.front()->loops.size(), c.loops);
    }
  }
}

TEST_F(TypedFixture, SettingsAndTheirVariables) {
  run({"hatch", "t", "net", "2", "30", "o", "c", "5,5", ""});
  auto hs = hatches();
  ASSERT_EQ(hs.size(), 1u);
  EXPECT_EQ(hs[0]->scale, 2);
  EXPECT_NEAR(hs[0]->angle, geom::kPi / 6, 1e-12);
  EXPECT_EQ(hs[0]->origin, (geom::Vec2{5, 5}));
  EXPECT_EQ(var_text("HPNAME"), "NET");
  EXPECT_EQ(var_int("HPORIGINMODE"), 5);

  run({"hatch", "o", "3,4", "<esc>"});
  const doc::HeaderValue* o = doc::header_var(drawing().header, "HPORIGIN");
  ASSERT_TRUE(o && std::holds_alternative<geom::Vec3>(*o));
  EXPECT_EQ(std::get<geom::Vec3>(*o), (geom::Vec3{3, 4, 0}));
  EXPECT_EQ(var_int("HPORIGINMODE"), 0);

  run({"hatch", "e", "e", "<esc>"});
  EXPECT_TRUE(echoed("Separate hatches: on"));
  EXPECT_EQ(s.history.back(), "*Cancel*");
  EXPECT_EQ(var_int("HPSEPARATE"), 0);

  // A bad scale inside the chain asks again; a name no list holds repeats the pattern prompt.
  run({"hatch", "t", "nope"});
  EXPECT_EQ(active_prompt(s)->text, "Enter a pattern name");
  EXPECT_TRUE(s.history.back().starts_with("Unknown pattern NOPE. Available: SOLID, ANSI31"));
  run({"line", "-1"});
  EXPECT_EQ(active_prompt(s)->text, "Specify a scale for the hatch pattern");
  run({"<esc>"});

  // Reached through its own option (no chain), a refused value goes back to the main
  // prompt like an accepted one, so the next answer is not taken as a scale.
  for (const char* option : {"c", "a"}) {
    run({"hatch", option, "abc"});
    EXPECT_EQ(active_prompt(s)->text, "Pick internal point") << option;
    run({"<esc>"});
  }
  run({"gradient", "p", "nope"});
  EXPECT_EQ(active_prompt(s)->text, "Pick internal point");
  run({"<esc>"});
  run({"hatch", "c", "abc", "c", "3", "5,5", ""});
  EXPECT_EQ(std::get<double>(*doc::header_var(drawing().header, "HPSCALE")), 3);
  ASSERT_FALSE(hatches().empty());
  EXPECT_EQ(hatches().front()->scale, 3);

  // An origin position counts only as listed or by its letter; any other spelling, even
  // of a listed one, is the current origin. A LISP call hands the text over whole.
  struct Origin {
    const char* text;
    std::int64_t mode;
  };
  for (Origin o : {Origin{"Top right", 0}, Origin{"top riGht", 3}, Origin{"g", 3}, Origin{"center", 0},
                   Origin{"Center", 5}, Origin{"TOP LEFT", 0}}) {
    set_var("HPORIGINMODE", std::int64_t{4});
    run({"hatch", "o"});
    (void)submit_text_input(s, o.text, false);
    EXPECT_EQ(var_int("HPORIGINMODE"), o.mode) << o.text;
    run({"<esc>"});
  }
}

TEST_F(TypedFixture, StartEchoAndGradientPrompts) {
  set_var("HPANG", geom::kPi / 4);
  run({"hatch"});
  EXPECT_TRUE(echoed("Current pattern: ANSI31  Scale: 1.0000  Angle: 45"));
  EXPECT_EQ(prompt_line_text(*active_prompt(s)), "Pick internal point or [Select objects/Undo/seTtings/Pattern/sCale/Angle/Origin/sEparate]:");
  EXPECT_EQ(active_prompt(s)->current_value, "ANSI31");
  run({"p"});
  EXPECT_EQ(prompt_line_text(*active_prompt(s)), "Enter a pattern name or [Solid] <ANSI31>:");
  EXPECT_EQ(active_prompt(s)->current_value, "ANSI31");
  run({"ansi37", "", "", "s"});  // the new pattern is the current value, in the objects mode too
  EXPECT_EQ(active_prompt(s)->text, "Select objects");
  EXPECT_EQ(active_prompt(s)->current_value, "ANSI37");
  run({"k", "<esc>", "gradient"});
  EXPECT_EQ(s.running->command->name(), "GRADIENT");
  EXPECT_EQ(active_prompt(s)->current_value, std::nullopt);
  run({"p"});
  EXPECT_EQ(prompt_line_text(*active_prompt(s)), "Enter a pattern name <ANSI37>:");
  EXPECT_EQ(active_prompt(s)->current_value, "ANSI37");
  run({"ansi38"});  // Pattern does not lead on to the scale in GRADIENT
  EXPECT_EQ(active_prompt(s)->text, "Pick internal point");
  EXPECT_EQ(active_prompt(s)->current_value, std::nullopt);
  run({"<esc>"});
}

TEST_F(TypedFixture, PreviewShowsWhatEnterMakes) {
  HatchCommand cmd(s, false);
  EXPECT_TRUE(cmd.preview(s, {0, 0}).empty());
  ASSERT_TRUE(cmd.input(s, CommandInput::point(5, 5)).has_value());
  ASSERT_TRUE(cmd.input(s, CommandInput::point(30, 30)).has_value());
  auto shown = cmd.preview(s, {0, 0});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].get_if<doc::Hatch>()->loops.size(), 2u);
  ASSERT_TRUE(cmd.input(s, CommandInput::keyword("Undo")).has_value());
  EXPECT_TRUE(cmd.preview(s, {0, 0}).empty());
}

TEST_F(TypedFixture, BoundaryAndRegionTyped) {
  std::size_t n = count();
  run({"bpoly", "5,5", "500,500", ""});
  EXPECT_TRUE(echoed("Valid hatch boundary not found."));
  EXPECT_TRUE(echoed("BOUNDARY created 1 polyline(s)"));
  EXPECT_EQ(count(), n + 1);
  // Each point answers at once; Enter ends without a summary of its own.
  const std::size_t lines = s.history.size();
  run({"bpoly", "500,500", ""});
  EXPECT_EQ(s.history.back(), "Valid hatch boundary not found.");
  for (std::size_t i = lines; i < s.history.size(); ++i) EXPECT_FALSE(s.history[i].starts_with("BOUNDARY created"));
  EXPECT_EQ(count(), n + 1);
  // REGION gathers picks until Enter, and only then makes the regions, so that the
  // Enter ending its selection does not start it again.
  run({"region", "<sel:ring>"});
  EXPECT_TRUE(s.running);
  EXPECT_FALSE(entity(ring)->kind.is<doc::Region>());
  run({"<sel:rings>", ""});
  EXPECT_EQ(s.history.back(), "3 Region(s) created.");
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(entity(ring)->kind.is<doc::Region>());
}

TEST_F(TypedFixture, HatchPickTyped) {
  run({"hatchpick", "rect"});
  EXPECT_EQ(active_prompt(s)->text, "Enter what to pick");
  run({"R", "3,4"});
  ASSERT_TRUE(s.hatch_dialog_pick.has_value());
  EXPECT_EQ(*s.hatch_dialog_pick, (HatchDialogPick{geom::Vec2{3, 4}, {}, {}, HatchDialogPick::Mode::Origin}));

  run({"hatchpick", "p", "u"});
  EXPECT_EQ(s.history.back(), "Nothing to undo.");
  run({"5,5", "500,500", "30,30", "u", ""});
  EXPECT_TRUE(echoed("Analyzing the selected data... 1 loop(s)"));
  EXPECT_EQ(s.hatch_dialog_pick->points, (std::vector<geom::Vec2>{{5, 5}}));
  EXPECT_EQ(s.hatch_dialog_pick->mode, HatchDialogPick::Mode::Points);
  // Picks in one area are one boundary, the first one's.
  run({"hatchpick", "p", "5,5", "6,6", "5,5", ""});
  EXPECT_EQ(s.hatch_dialog_pick->points, (std::vector<geom::Vec2>{{5, 5}}));

  doc::Handle open = line(0, 50, 9, 50);
  run({"hatchpick", "o"});
  (void)submit_input(s, CommandInput::handles({ring, open}));
  EXPECT_EQ(s.history.back(), "1 found, 1 not closed");
  run({""});
  EXPECT_EQ(s.hatch_dialog_pick->handles, (std::vector<doc::Handle>{ring}));

  run({"hatchpick", "h", "<sel:ring>"});
  EXPECT_EQ(s.history.back(), "No hatch selected.");
  run({"<esc>"});
}

TEST_F(TypedFixture, HatchPickLimit) {
  HatchPickCommand cmd;
  ASSERT_TRUE(cmd.input(s, CommandInput::keyword("Points")).has_value());
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(cmd.input(s, CommandInput::point(5, 5)).has_value());
  // The pick past the limit is refused, so a script stops there; the command goes on.
  auto refused = cmd.input(s, CommandInput::point(5, 5));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "At most 1000 picks.");
  ASSERT_TRUE(cmd.input(s, CommandInput::enter()).has_value());
  // Every pick counted towards the limit; all found one area, which is kept once.
  EXPECT_EQ(s.hatch_dialog_pick->points.size(), 1u);
}

// A room with a doorway left open: the failed pick marks the two ends at the opening,
// and a pick that then finds a boundary clears the marks and previews with the fill given.
TEST_F(HatchFixture, HatchPickMarksTheGapsOfAnOpenBoundary) {
  line(0, 0, 100, 0);
  line(100, 0, 100, 80);
  line(100, 80, 60, 80);
  line(40, 80, 0, 80);
  line(0, 80, 0, 0);
  line(200, 200, 210, 200);  // far away: not part of the room
  HatchPickCommand cmd(false, Json{{"pattern", "DOTS"}, {"scale", 2.0}});
  ASSERT_TRUE(cmd.input(s, CommandInput::keyword("Points")).has_value());
  ASSERT_TRUE(cmd.input(s, CommandInput::point(50, 40)).has_value());
  EXPECT_EQ(s.history.back(), "Valid hatch boundary not found.");
  std::vector<geom::Vec2> ends;
  std::vector<doc::Line> bridges;
  for (const doc::Entity& e : cmd.preview_entities(s, {0, 0})) {
    EXPECT_EQ(e.common.color, doc::Color::index(1));
    if (const doc::Circle* c = e.kind.get_if<doc::Circle>()) ends.push_back({c->center.x, c->center.y});
    else if (const doc::Line* l = e.kind.get_if<doc::Line>()) bridges.push_back(*l);
    else ADD_FAILURE() << "a mark is a ring or a line";
  }
  std::sort(ends.begin(), ends.end(), [](geom::Vec2 a, geom::Vec2 b) { return a.x < b.x; });
  EXPECT_EQ(ends, (std::vector<geom::Vec2>{{40, 80}, {60, 80}}));
  ASSERT_EQ(bridges.size(), 1u) << "one line across the doorway";
  EXPECT_EQ(std::abs(bridges[0].a.x - bridges[0].b.x), 20.0);

  line(40, 80, 60, 80);
  ASSERT_TRUE(cmd.input(s, CommandInput::point(50, 40)).has_value());
  EXPECT_TRUE(cmd.preview_entities(s, {0, 0}).empty());
  const std::vector<doc::EntityKind> preview = cmd.preview(s, {0, 0});
  ASSERT_EQ(preview.size(), 1u);
  const doc::Hatch* h = preview[0].get_if<doc::Hatch>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->pattern, "DOTS");
  EXPECT_EQ(h->scale, 2.0);
}

}  // namespace
}  // namespace quodra::engine
