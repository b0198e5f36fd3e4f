#include "engine/session/session_preview.h"

#include <gtest/gtest.h>

#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/current_properties.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

struct SessionPreviewTest : testing::SessionFixture {};

TEST_F(SessionPreviewTest, CommandPreviewAndTheTrackingLine) {
  EXPECT_TRUE(session_preview(s, {5, 5}).empty()) << "no command, no request";

  // A tracking point on top of the point modifiers draws its line to the cursor, in the
  // properties new objects get.
  PointModifier tracking;
  tracking.kind = PointModifier::Kind::Tracking;
  tracking.stored = geom::Vec2{1, 2};
  s.point_modifiers.push_back(tracking);
  const std::vector<doc::Entity> band = session_preview(s, {5, 5});
  ASSERT_EQ(band.size(), 1u);
  const doc::Line* l = band[0].kind.get_if<doc::Line>();
  ASSERT_TRUE(l);
  EXPECT_EQ(l->a, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(l->b, (geom::Vec3{5, 5, 0}));
  EXPECT_EQ(band[0].common.color, current_properties(s).color);
  s.point_modifiers.clear();

  type("line");
  type("0,0");
  EXPECT_FALSE(session_preview(s, {5, 5}).empty()) << "the running command's preview";
}

// A point prompt with a base point and no preview of its own, as MLEDIT's second pick.
class BasePointPrompt : public InteractiveCommand {
 public:
  explicit BasePointPrompt(bool draws_band, bool rectangle = false) : draws_band_(draws_band), rectangle_(rectangle) {}
  std::string_view name() const override { return "BASEPOINT"; }
  Prompt prompt(Session&) override {
    Prompt p = new_prompt("Select second point", true, false, false, false, true);
    p.base_point = geom::Vec2{20, 2.5};
    p.rectangle = rectangle_;
    return p;
  }
  StepResult input(Session&, const CommandInput&) override { return Step::Continue; }
  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 at) override {
    if (!draws_band_) return {};
    return {doc::Line{{20, 2.5, 0}, {at.x, at.y, 0}}};
  }

 private:
  bool draws_band_, rectangle_;
};

// The prompt's base point draws a band to the cursor, once even where the command's own
// preview draws the same line; a rectangle prompt leaves its band to the command.
TEST_F(SessionPreviewTest, BasePointBand) {
  struct Case { const char* name; bool draws_band, rectangle; std::size_t lines; };
  for (const Case& c : {Case{"band from the prompt", false, false, 1}, Case{"command's own band", true, false, 1},
                        Case{"rectangle", false, true, 0}}) {
    s.running = RunningCommand{"basepoint", {}, std::make_unique<BasePointPrompt>(c.draws_band, c.rectangle), nullptr};
    const std::vector<doc::Entity> out = session_preview(s, {7, 9});
    ASSERT_EQ(out.size(), c.lines) << c.name;
    if (c.lines == 0) continue;
    const doc::Line* l = out[0].kind.get_if<doc::Line>();
    ASSERT_TRUE(l) << c.name;
    EXPECT_EQ(l->a, (geom::Vec3{20, 2.5, 0})) << c.name;
    EXPECT_EQ(l->b, (geom::Vec3{7, 9, 0})) << c.name;
  }
}

// A command that drags a block's own copy along with a rubber band, as grip and hatch
// drags do.
class BandAndCopy : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BANDANDCOPY"; }
  Prompt prompt(Session&) override { return {}; }
  StepResult input(Session&, const CommandInput&) override { return Step::Continue; }
  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 at) override {
    return {doc::Line{{0, 0, 0}, {at.x, at.y, 0}}};
  }
  std::vector<doc::Entity> preview_entities(Session&, geom::Vec2) override {
    doc::Entity copy;
    copy.common.color = doc::Color{doc::Color::Index{5}};
    copy.kind = doc::Circle{{0, 0, 0}, 1};
    return {copy};
  }
};

// The extra geometry shows in the properties new objects get; next to the command's own
// entities, in a colour that tells it apart.
TEST_F(SessionPreviewTest, ExtraGeometryTakesTheCurrentProperties) {
  doc::Common common;
  common.layer = "CUR";
  std::vector<doc::Entity> out;
  preview_entities_from_geometries({}, common, out);
  EXPECT_TRUE(out.empty());
  preview_entities_from_geometries({doc::Line{{0, 0, 0}, {1, 0, 0}}, doc::Circle{{0, 0, 0}, 2}, doc::Point{}}, common,
                                   out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].kind.is<doc::Line>());
  EXPECT_TRUE(out[1].kind.is<doc::Circle>());
  EXPECT_TRUE(out[2].kind.is<doc::Point>());
  for (const doc::Entity& e : out) {
    EXPECT_EQ(e.handle, doc::Handle{});
    EXPECT_EQ(e.common.layer, "CUR");
  }

  s.running = RunningCommand{"bandandcopy", {}, std::make_unique<BandAndCopy>(), nullptr};
  const std::vector<doc::Entity> drag = session_preview(s, {3, 4});
  ASSERT_EQ(drag.size(), 2u);
  EXPECT_TRUE(drag[0].kind.is<doc::Circle>()) << "the command's own entities first";
  EXPECT_EQ(drag[0].common.color, (doc::Color{doc::Color::Index{5}}));
  ASSERT_TRUE(drag[1].kind.is<doc::Line>());
  // Next to the command's own entities the band keeps the current properties but for its
  // colour, a blue of its own.
  doc::Common band = current_properties(s);
  band.color = doc::Color{doc::Color::True{{0x2F, 0x6B, 0xFF}}};
  EXPECT_EQ(drag[1].common, band);
}

// A command that drags its own list of objects with a rubber band.
class DragsTwo : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DRAGSTWO"; }
  Prompt prompt(Session&) override { return {}; }
  StepResult input(Session&, const CommandInput&) override { return Step::Continue; }
  std::optional<DragTransform> drag_transform(Session&) override {
    return DragTransform{geom::Affine2::translation(1, 0), {doc::Line{{0, 0, 0}, {1, 0, 0}}}, handles_, nullptr, 0};
  }
  std::vector<doc::Handle> handles_{doc::Handle{7}, doc::Handle{9}};
};

// The drag keeps the command's objects and transform; its band becomes an entity in the
// current properties, followed by the tracking line.
TEST_F(SessionPreviewTest, DragPreviewTurnsTheBandIntoEntities) {
  EXPECT_FALSE(drag_preview(s, {5, 5})) << "no command drags nothing";
  s.running = RunningCommand{"dragstwo", {}, std::make_unique<DragsTwo>(), nullptr};
  PointModifier tracking;
  tracking.kind = PointModifier::Kind::Tracking;
  tracking.stored = geom::Vec2{1, 2};
  s.point_modifiers.push_back(tracking);
  const std::optional<DragPreview> drag = drag_preview(s, {5, 5});
  ASSERT_TRUE(drag);
  EXPECT_EQ(std::vector(drag->drag.handles.begin(), drag->drag.handles.end()),
            (std::vector{doc::Handle{7}, doc::Handle{9}}));
  EXPECT_EQ(drag->drag.transform.apply({0, 0}), (geom::Vec2{1, 0}));
  EXPECT_TRUE(drag->drag.extra.empty()) << "moved into the entities";
  ASSERT_EQ(drag->extra.size(), 2u);
  EXPECT_EQ(*drag->extra[0].kind.get_if<doc::Line>(), (doc::Line{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(*drag->extra[1].kind.get_if<doc::Line>(), (doc::Line{{1, 2, 0}, {5, 5, 0}}));
  for (const doc::Entity& e : drag->extra) EXPECT_EQ(e.common, current_properties(s));
}

}  // namespace
}  // namespace quodra::engine
