// Typed answers at point prompts: the coordinate forms, point modifiers and their
// prompts, direct distances, and selection modes at object-selection prompts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// POINT: takes points until Enter and keeps every point it receives. Its prompt has
// a base point once a point is in, and the option "Close".
class PointCommand : public InteractiveCommand {
 public:
  explicit PointCommand(std::string text) : text_(std::move(text)) {}
  std::string_view name() const override { return "POINT"; }
  Prompt prompt(Session&) override {
    Prompt p = new_prompt(text_, true, false, false, false, true);
    if (!points.empty()) p.base_point = points.back();
    p.keywords = {"Close"};
    return p;
  }
  StepResult input(Session&, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Enter>(in.v) || std::holds_alternative<CommandInput::Cancel>(in.v))
      return Step::Done;
    if (auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      points.push_back({p->x, p->y});
      return Step::Continue;
    }
    if (auto* t = std::get_if<CommandInput::Text>(&in.v)) texts.push_back(t->text);
    if (auto* k = std::get_if<CommandInput::Keyword>(&in.v)) texts.push_back("kw:" + k->text);
    return Step::Continue;
  }
  static inline std::vector<geom::Vec2> points;
  static inline std::vector<std::string> texts;

 private:
  std::string text_;
};

// SELECT: keeps the handles of each selection it receives.
class PickCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SELECT"; }
  Prompt prompt(Session&) override { return new_prompt("Select objects", true, false, false, true, true); }
  StepResult input(Session&, const CommandInput& in) override {
    if (auto* h = std::get_if<CommandInput::Handles>(&in.v)) {
      picked.push_back(h->handles);
      return Step::Continue;
    }
    return Step::Done;
  }
  static inline std::vector<std::vector<Handle>> picked;
};

template <class C>
CommandFactory factory_of() {
  return [](Session&) -> std::expected<CommandPtr, CommandError> { return std::make_unique<C>(); };
}

const Catalog& point_catalog() {
  static const Catalog c = make_catalog({
      CommandSpec{.id = "point", .title = "Point",
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> {
                    return std::make_unique<PointCommand>("Specify a point");
                  },
                  .precondition = require_document},
      CommandSpec{.id = "pickpoint", .title = "Pick Point",
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> {
                    return std::make_unique<PointCommand>("Select a point");
                  },
                  .precondition = require_document},
      CommandSpec{.id = "select", .title = "Select", .factory = factory_of<PickCommand>(), .precondition = require_document},
  });
  return c;
}

// A session over a drawing with a line from (0,0) to (10,0) and one from (20,0) to
// (30,0), viewed 40 units high.
Session point_session() {
  Session s = new_session();
  s.catalog = &point_catalog();
  new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{20, 0, 0}, {30, 0, 0}});
  store_layout_view(*s.current_document(), {15, 0}, 40);
  PointCommand::points.clear();
  PointCommand::texts.clear();
  PickCommand::picked.clear();
  return s;
}

std::vector<Handle> model_handles(const Session& s) {
  std::vector<Handle> out;
  s.current_document()->drawing->model.for_each([&](const doc::Entity& e) { out.push_back(e.handle); });
  return out;
}

constexpr double kTight = 1e-9;  // exact arithmetic on small numbers

TEST(TypedPoint, CoordinateForms) {
  const geom::Vec3 last{1, 2, 3};
  const AngleSettings degrees{};
  const AngleSettings turned{0, std::numbers::pi / 2, false};  // zero direction north
  using F = TypedPoint::Form;
  struct Case { const char* text; AngleSettings angles; std::optional<TypedPoint> want; };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"3,4", degrees, TypedPoint{3, 4, 3, F::Absolute, false}},
      {" 3 , 4 , 5 ", degrees, TypedPoint{3, 4, 5, F::Absolute, true}},
      {"*3,4", degrees, TypedPoint{3, 4, 3, F::Absolute, false}},
      {"#3,4,0", degrees, TypedPoint{3, 4, 0, F::Absolute, true}},
      {"@2,0", degrees, TypedPoint{3, 2, 3, F::Relative, true}},
      {"@ 1,1,1", degrees, TypedPoint{2, 3, 4, F::Relative, true}},
      {"@", degrees, TypedPoint{1, 2, 3, F::Relative, true}},
      {"@*2,0", degrees, TypedPoint{3, 2, 3, F::Relative, true}},
      {"1'6\",0", degrees, TypedPoint{18, 0, 3, F::Absolute, false}},
      {"2<90", degrees, TypedPoint{0, 2, 3, F::Polar, false}},
      {"@2<180", degrees, TypedPoint{-1, 2, 3, F::RelativePolar, true}},
      {"2<0", turned, TypedPoint{0, 2, 3, F::Polar, false}},
      {"2<<0", turned, TypedPoint{2, 0, 3, F::Polar, false}},
      {"1e999,0", degrees, TypedPoint{inf, 0, 3, F::Absolute, false}},
      {"5", degrees, std::nullopt},
      {"1,2,3,4", degrees, std::nullopt},
      {"1,,2", degrees, std::nullopt},
      {"end", degrees, std::nullopt},
      {"2<north-ish", degrees, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<TypedPoint> got = parse_point_text(c.text, last, c.angles);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->form, c.want->form) << c.text;
    EXPECT_EQ(got->z_typed, c.want->z_typed) << c.text;
    for (auto [g, w] : {std::pair{got->x, c.want->x}, {got->y, c.want->y}, {got->z, c.want->z}}) {
      if (std::isinf(w)) {
        EXPECT_EQ(g, w) << c.text;
      } else {
        EXPECT_NEAR(g, w, kTight) << c.text;
      }
    }
  }
}

TEST(TypedPoints, PolarPointsAtWholeAnglesAreExact) {
  // Directions of 30 and 45 degree multiples come out as the nearest doubles of their
  // exact sines and cosines, so a typed @10<30 lands on y + 5, not y + 4.999999999999999.
  const geom::Vec3 last{1.1, 2.2, 0};
  const AngleSettings turned{0, std::numbers::pi / 2, false};
  struct Case { const char* text; AngleSettings angles; double x, y; } cases[] = {
      {"@10<30", {}, 1.1 + 10 * (std::sqrt(3.0) / 2), 7.2},
      {"2<90", {}, 0, 2},
      {"@2<180", {}, 1.1 - 2, 2.2},
      {"@4<-60", {}, 3.1, 2.2 - 4 * (std::sqrt(3.0) / 2)},
      {"@2<405", {}, 1.1 + 2 * std::sqrt(0.5), 2.2 + 2 * std::sqrt(0.5)},
      {"2<0", turned, 0, 2},
      {"@3<100g", {}, 1.1, 5.2},
  };
  for (const Case& c : cases) {
    std::optional<TypedPoint> got = parse_point_text(c.text, last, c.angles);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(got->x, c.x) << c.text;
    EXPECT_EQ(got->y, c.y) << c.text;
  }
}

TEST(TypedPoints, PolarOffsetsTakePlainNumbersAndTheAngleAsTyped) {
  const AngleSettings turned{0, std::numbers::pi / 2, true};  // neither turns the angle
  const AngleSettings radians{3, 0, false};
  const double deg = std::numbers::pi / 180;
  struct Case { const char* text; AngleSettings angles; std::optional<PolarOffset> want; } cases[] = {
      {" @ 10 < 30 ", {}, PolarOffset{10, 30 * deg}},
      {"@2.5<90", turned, PolarOffset{2.5, 90 * deg}},
      {"@1<1.5r", {}, PolarOffset{1, 1.5}},
      {"@1<2", radians, PolarOffset{1, 2}},
      {"@-3<100g", {}, PolarOffset{-3, 90 * deg}},
      {"10<30", {}, std::nullopt},       // no "@"
      {"@10,30", {}, std::nullopt},      // no "<"
      {"@1'6\"<30", {}, std::nullopt},  // a distance with units is no plain number
      {"@1e999<30", {}, std::nullopt},
      {"@inf<30", {}, std::nullopt},
      {"@<30", {}, std::nullopt},
      {"@5<", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<PolarOffset> got = parse_polar_offset(c.text, c.angles);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (!got) continue;
    EXPECT_NEAR(got->distance, c.want->distance, kTight) << c.text;
    EXPECT_NEAR(got->angle, c.want->angle, kTight) << c.text;
  }
}

// Each case types its lines at POINT's first prompt; the prompts are read after each
// line, and the points POINT received at the end.
TEST(PointModifiers, TypedModifiersAndTheirPrompts) {
  struct Case {
    std::vector<const char*> lines;
    std::vector<const char*> prompts;  // the prompt text after each line
    std::vector<geom::Vec2> points;
    const char* echo = nullptr;  // the last history line, when the case checks it
  };
  const double r = std::sqrt(0.5) * 10;
  const Case cases[] = {
      {{"m2p", "0,0", "10,4"}, {"First point of mid", "Second point of mid", "Specify a point"}, {{5, 2}}},
      {{"mtp", "0,0", "10,4"}, {"First point of mid", "Second point of mid", "Specify a point"}, {{5, 2}}},
      {{".x", "3,9", "7,1"}, {".X of", "(need YZ)", "Specify a point"}, {{3, 1}}},
      {{"_.XY", "3,9,2", "7,1,5"}, {".XY of", "(need Z)", "Specify a point"}, {{3, 9}}},
      {{"from", "10,10", "@2,0"}, {"Base point", "<Offset>", "Specify a point"}, {{12, 10}}},
      {{"tk", "0,0", "5,1", ""}, {"First tracking point", "Next point (Press ENTER to end tracking)",
                                  "Next point (Press ENTER to end tracking)", "Specify a point"}, {{5, 0}}},
      {{"tra", "0,0", "1,7", ""}, {"First tracking point", "Next point (Press ENTER to end tracking)",
                                   "Next point (Press ENTER to end tracking)", "Specify a point"}, {{0, 7}}},
      // An angle override leaves the prompt alone; a distance runs along it from the last point.
      {{"<45", "10"}, {"Specify a point", "Specify a point"}, {{r, r}}, nullptr},
      {{"<45", "3,4"}, {"Specify a point", "Specify a point"}, {{3, 4}}},
      {{"end", "9.9,0.1"}, {"Endpoint of", "Specify a point"}, {{10, 0}}},
      {{"end", "mid", "4.9,0.1"}, {"Endpoint of", "Midpoint of", "Specify a point"}, {{5, 0}}},
      {{"end", "15,15"}, {"Endpoint of", "Specify a point"}, {}, "No Endpoint found for specified point."},
      {{"'_End", "9.9,0.1"}, {"Endpoint of", "Specify a point"}, {{10, 0}}},
      // A blank after the prefix belongs to the word, which then names no snap mode.
      {{"_ end", "9.9,0.1"}, {"Specify a point", "Specify a point"}, {{9.9, 0.1}}},
      {{"int", "40,40"}, {"Intersection of", "Specify a point"}, {}, "No Intersection found for specified point."},
      {{"from", "_from", "1,1", "2,2", "@1,0"}, {"Base point", "Base point", "<Offset>", "<Offset>", "Specify a point"},
       {{3, 2}}},
      // A word of the prompt's own options is never a modifier, and a modifier word
      // that is not a point stays out of reach of the command.
      {{"from", "close", "1,1", "@0,1"}, {"Base point", "Base point", "<Offset>", "Specify a point"}, {{1, 2}},
       "Invalid point."},
  };
  for (const Case& c : cases) {
    Session s = point_session();
    ASSERT_TRUE(start_command(s, "point").has_value());
    std::string trace;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      trace += std::string(c.lines[i]) + " ";
      ASSERT_TRUE(submit_text_input(s, c.lines[i], false).has_value()) << trace;
      ASSERT_TRUE(active_prompt(s).has_value()) << trace;
      EXPECT_EQ(active_prompt(s)->text, c.prompts.at(i)) << trace;
    }
    ASSERT_EQ(PointCommand::points.size(), c.points.size()) << trace;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(PointCommand::points[i].x, c.points[i].x, kTight) << trace;
      EXPECT_NEAR(PointCommand::points[i].y, c.points[i].y, kTight) << trace;
    }
    if (c.echo) {
      EXPECT_EQ(s.history.back(), c.echo) << trace;
    }
    EXPECT_TRUE(s.point_modifiers.empty()) << trace;
  }
}

// An intersection override keeps its first pick only on what can cross another object:
// a line, an arc, a circle or an infinite line; a pick on an ellipse alone finds none.
TEST(PointModifiers, IntersectionKeepsAFirstPickOnlyOnAReferenceCurve) {
  Session s = point_session();
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Ellipse{{15, 10, 0}, {3, 0, 0}, 0.5});
  ASSERT_TRUE(start_command(s, "point").has_value());
  for (const char* mode : {"int", "app"}) {
    ASSERT_TRUE(submit_text_input(s, mode, false).has_value());
    ASSERT_TRUE(submit_text_input(s, "18,10", false).has_value());  // on the ellipse only
    EXPECT_EQ(active_prompt(s)->text, "Specify a point") << mode;
    EXPECT_TRUE(s.history.back().starts_with("No ")) << mode << ": " << s.history.back();
    EXPECT_TRUE(s.point_modifiers.empty()) << mode;
  }
  ASSERT_TRUE(submit_text_input(s, "int", false).has_value());
  ASSERT_TRUE(submit_text_input(s, "5,0", false).has_value());  // on a line
  EXPECT_EQ(active_prompt(s)->text, "and");
  EXPECT_TRUE(PointCommand::points.empty());
}

TEST(PointModifiers, StackLimitsAndWhereModifiersApply) {
  Session s = point_session();
  ASSERT_TRUE(start_command(s, "point").has_value());
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(submit_text_input(s, i % 2 ? "from" : ".x", false).has_value());
  ASSERT_EQ(s.point_modifiers.size(), 32u);
  ASSERT_TRUE(submit_text_input(s, "m2p", false).has_value());
  EXPECT_EQ(s.history.back(), "Too many point modifiers.");
  EXPECT_EQ(s.point_modifiers.size(), 32u);
  // Esc empties the stack with the command.
  handle_escape(s);
  EXPECT_TRUE(s.point_modifiers.empty());

  // "<" and an angle echoes the override; a keyword drops it and reaches the command.
  ASSERT_TRUE(start_command(s, "point").has_value());
  ASSERT_TRUE(submit_text_input(s, "<45", false).has_value());
  EXPECT_EQ(s.history.back(), "Angle Override: 45");
  ASSERT_TRUE(submit_text_input(s, "c", false).has_value());
  EXPECT_TRUE(s.point_modifiers.empty());
  EXPECT_EQ(PointCommand::texts, (std::vector<std::string>{"kw:Close"}));

  // Finishing the command leaves nothing stacked for the next one.
  ASSERT_TRUE(submit_text_input(s, "from", false).has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::cancel()).has_value());
  EXPECT_FALSE(s.running.has_value());
  EXPECT_TRUE(s.point_modifiers.empty());

  // At a point prompt that begins with "Select", modifier words are text.
  ASSERT_TRUE(start_command(s, "pickpoint").has_value());
  ASSERT_TRUE(submit_text_input(s, "from", false).has_value());
  EXPECT_TRUE(s.point_modifiers.empty());
  EXPECT_EQ(PointCommand::texts.back(), "from");
}

TEST(PointModifiers, DirectDistances) {
  struct Case { bool ortho; geom::Vec2 cursor; geom::Vec2 want; };
  const Case cases[] = {
      {false, {4, 4}, {1 + 5 * std::sqrt(0.5), 1 + 5 * std::sqrt(0.5)}},
      {true, {4, 3}, {6, 1}},   // ortho keeps the axis the cursor lies farther along
      {true, {1, 1}, {6, 1}},   // the cursor on the base point: along the snap angle
      {false, {1, 1}, {1, 1}},  // without ortho there is no direction
  };
  for (const Case& c : cases) {
    Session s = point_session();
    s.settings.orthomode = c.ortho;
    ASSERT_TRUE(start_command(s, "point").has_value());
    ASSERT_TRUE(submit_text_input(s, "1,1", false).has_value());
    s.cursor_point = c.cursor;
    ASSERT_TRUE(submit_text_input(s, "5", false).has_value());
    ASSERT_EQ(PointCommand::points.size(), 2u);
    EXPECT_NEAR(PointCommand::points[1].x, c.want.x, kTight) << c.cursor.x << "," << c.cursor.y;
    EXPECT_NEAR(PointCommand::points[1].y, c.want.y, kTight) << c.cursor.x << "," << c.cursor.y;
  }
  // A typed three-dimensional point keeps its z as the last point.
  Session s = point_session();
  ASSERT_TRUE(start_command(s, "point").has_value());
  ASSERT_TRUE(submit_text_input(s, "1,2,3", false).has_value());
  EXPECT_EQ(s.last_point, (geom::Vec3{1, 2, 3}));
  ASSERT_TRUE(submit_input(s, CommandInput::point(4, 5)).has_value());
  EXPECT_EQ(s.last_point, (geom::Vec3{4, 5, 0}));
}

// Each case types a mode word at SELECT's prompt, then answers; the line of
// (0,0)-(10,0) is "a", the line of (20,0)-(30,0) is "b".
TEST(SelectionModes, ModesCollectTheirShapes) {
  struct Case {
    std::vector<const char*> lines;
    std::vector<const char*> prompts;
    std::vector<std::string> picked;  // "a", "b", "ab" or "" per delivered selection
    const char* echo = nullptr;
  };
  const Case cases[] = {
      {{"w", "-1,-1", "15,1"}, {"Specify first corner", "Specify opposite corner", "Select objects"}, {"a"}},
      {{"window", "-1,-1", "25,1"}, {"Specify first corner", "Specify opposite corner", "Select objects"}, {"a"}},
      {{"c", "5,-1", "25,1"}, {"Specify first corner", "Specify opposite corner", "Select objects"}, {"ab"}},
      {{"box", "25,1", "5,-1"}, {"Specify first corner", "Specify opposite corner", "Select objects"}, {"ab"}},
      {{"BOX", "5,-1", "35,1"}, {"Specify first corner", "Specify opposite corner", "Select objects"}, {"b"}},
      // A mode's corner is a point like any other: a typed object snap takes it.
      {{"w", "end", "9.999,0.001", "-1,-1"},
       {"Specify first corner", "Specify first corner", "Specify opposite corner", "Select objects"},
       {"a"}},
      {{"f", "5,-1", "5,1", "25,1", ""},
       {"Specify first fence point", "Specify next fence point", "Specify next fence point", "Specify next fence point",
        "Select objects"},
       {"a"}},
      {{"f", "5,-1", "5,1", "25,1", "u", "x", ""},
       {"Specify first fence point", "Specify next fence point", "Specify next fence point", "Specify next fence point",
        "Specify next fence point", "Specify next fence point", "Select objects"},
       {"a"}, nullptr},
      {{"wp", "-1,-1", "15,-1", "15,1", "-1,1", ""},
       {"Specify first polygon point", "Specify endpoint of line", "Specify endpoint of line",
        "Specify endpoint of line", "Specify endpoint of line", "Select objects"},
       {"a"}},
      {{"cp", "5,-1", "25,-1", "25,1", "5,1", ""},
       {"Specify first polygon point", "Specify endpoint of line", "Specify endpoint of line",
        "Specify endpoint of line", "Specify endpoint of line", "Select objects"},
       {"ab"}},
      {{"wp", "0,0", "1,1", ""}, {"Specify first polygon point", "Specify endpoint of line", "Specify endpoint of line",
                                  "Select objects"}, {}},
      {{"g", "doors"}, {"Enter group name", "Select objects"}, {"b"}},
      {{"_group", "Windows"}, {"Enter group name", "Select objects"}, {}, "No group named \"Windows\"."},
      {{"g", ""}, {"Enter group name", "Select objects"}, {}},
  };
  for (const Case& c : cases) {
    Session s = point_session();
    const std::vector<Handle> h = model_handles(s);
    doc::drawing_make_mut(s.current_document()->drawing).groups.push_back(doc::DrawingGroup{"Doors", "", {h[1]}});
    ASSERT_TRUE(start_command(s, "select").has_value());
    std::string trace;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      trace += std::string(c.lines[i]) + " ";
      ASSERT_TRUE(submit_text_input(s, c.lines[i], false).has_value()) << trace;
      EXPECT_EQ(active_prompt(s)->text, c.prompts.at(i)) << trace;
    }
    std::vector<std::string> got;
    for (const std::vector<Handle>& sel : PickCommand::picked) {
      std::string names;
      for (Handle x : sel) names += x == h[0] ? "a" : x == h[1] ? "b" : "?";
      got.push_back(names);
    }
    EXPECT_EQ(got, c.picked) << trace;
    if (c.echo) {
      EXPECT_EQ(s.history.back(), c.echo) << trace;
    }
    EXPECT_FALSE(s.selection_mode.has_value()) << trace;
  }
}

TEST(SelectionModes, OnlyFencesAndPolygonsOfferUndo) {
  struct Case { const char* word; const char* first; const char* next; };
  const Case cases[] = {
      {"w", "SELECT Specify first corner:", "SELECT Specify opposite corner:"},
      {"f", "SELECT Specify first fence point:", "SELECT Specify next fence point or [Undo]:"},
      {"cp", "SELECT Specify first polygon point:", "SELECT Specify endpoint of line or [Undo]:"},
  };
  for (const Case& c : cases) {
    Session s = point_session();
    ASSERT_TRUE(start_command(s, "select").has_value());
    ASSERT_TRUE(submit_text_input(s, c.word, false).has_value());
    EXPECT_EQ(prompt_line(s), c.first);
    ASSERT_TRUE(submit_input(s, CommandInput::point(40, 40)).has_value());
    EXPECT_EQ(prompt_line(s), c.next);
  }
}

TEST(SelectionModes, WrongAnswersAndTheEndOfTheCommand) {
  Session s = point_session();
  ASSERT_TRUE(start_command(s, "select").has_value());
  ASSERT_TRUE(submit_text_input(s, "f", false).has_value());
  EXPECT_EQ(prompt_line(s), "SELECT Specify first fence point:");
  ASSERT_TRUE(submit_text_input(s, "nonsense", false).has_value());
  EXPECT_EQ(s.history.back(), "Invalid point.");
  EXPECT_TRUE(s.selection_mode.has_value());
  ASSERT_TRUE(submit_text_input(s, "g", false).has_value());
  EXPECT_EQ(s.history.back(), "Invalid point.");
  // Nor is a deferred tangent snap a fence point.
  ASSERT_TRUE(submit_input(s, CommandInput::deferred(DeferredSnap{DeferredCircle{{0, 0}, 1}, 256, {1, 0}})).has_value());
  EXPECT_EQ(s.history.back(), "Invalid point.");
  EXPECT_TRUE(s.selection_mode.has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::cancel()).has_value());
  EXPECT_FALSE(s.running.has_value());
  EXPECT_FALSE(s.selection_mode.has_value());

  // A started implied window gives way to a mode word; the group mode refuses points.
  ASSERT_TRUE(start_command(s, "select").has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(40, 40)).has_value());
  ASSERT_TRUE(s.window_corner.has_value());
  ASSERT_TRUE(submit_text_input(s, "g", false).has_value());
  EXPECT_FALSE(s.window_corner.has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(1, 1)).has_value());
  EXPECT_EQ(s.history.back(), "Invalid group name.");
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  EXPECT_FALSE(s.selection_mode.has_value());
  EXPECT_TRUE(PickCommand::picked.empty());

  // Points beyond the bound are not collected.
  SelectionModeRecord fence = *parse_selection_mode("Fence");
  for (std::size_t i = 0; i < kMaxSelectionModePoints + 5; ++i) EXPECT_FALSE(add_selection_mode_point(fence, {1, 2}));
  EXPECT_EQ(fence.points.size(), kMaxSelectionModePoints);
  SelectionModeRecord w = *parse_selection_mode("W");
  EXPECT_FALSE(add_selection_mode_point(w, {std::nan(""), 0}));
  EXPECT_FALSE(add_selection_mode_point(w, {0, 0}));
  EXPECT_TRUE(add_selection_mode_point(w, {1, 1}));
  EXPECT_FALSE(parse_selection_mode("windows").has_value());
  EXPECT_FALSE(parse_selection_mode("w p").has_value());
  EXPECT_FALSE(parse_selection_mode("b").has_value());
  const std::optional<SelectionModeRecord> cp = parse_selection_mode("\u00a0CP\t");
  ASSERT_TRUE(cp.has_value());
  EXPECT_EQ(cp->mode, SelectionModeRecord::Mode::CPolygon);
}

// A pick of one member of a selectable group brings the shown other members along, in
// the group's order, while PICKSTYLE has group selection on.
TEST(SelectionModes, PicksTakeWholeGroups) {
  struct Case { std::uint8_t pickstyle; bool selectable; std::vector<std::string> picked; };
  const Case cases[] = {{1, true, {"ba"}}, {3, true, {"ba"}}, {0, true, {"b"}}, {1, false, {"b"}}};
  for (const Case& c : cases) {
    Session s = point_session();
    s.settings.pickstyle = c.pickstyle;
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    doc::Layer frozen;
    frozen.name = "Frozen";
    frozen.frozen = true;
    d.layers.push_back(frozen);
    doc::Common on_frozen = doc::default_common();
    on_frozen.layer = "frozen";
    const Handle hidden = *doc::add_entity(d, doc::Space::model(), on_frozen, doc::Line{{40, 0, 0}, {50, 0, 0}});
    const std::vector<Handle> h = model_handles(s);
    doc::drawing_make_mut(s.current_document()->drawing)
        .groups.push_back(doc::DrawingGroup{"G", "", {h[1], hidden, h[0]}, c.selectable});
    ASSERT_TRUE(start_command(s, "select").has_value());
    ASSERT_TRUE(submit_input(s, CommandInput::point(25, 0)).has_value());
    std::vector<std::string> got;
    for (const std::vector<Handle>& sel : PickCommand::picked) {
      std::string names;
      for (Handle x : sel) names += x == h[0] ? "a" : x == h[1] ? "b" : "?";
      got.push_back(names);
    }
    EXPECT_EQ(got, c.picked) << int(c.pickstyle) << c.selectable;
  }
}

}  // namespace
}  // namespace quodra::engine
