/*
 * Checks the survey commands' shared helpers, from reading to drawing. The input tests build small
 * drawings in a session and load surfaces from them, test objects against the current space, cut
 * arcs into chords and parse arguments. The output tests send items through the adder and look at
 * the layers, colours and markers that result. Tests that need a drawing derive from the session
 * fixture, whose `s` is the session passed to the helpers, while pure functions use plain tests.
 * Failures are compared by their whole text, so rewording a message breaks a test here.
 */
#include "engine/cmd/survey/survey_inputs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/layer.h"
#include "engine/args/drawing_scale_arg.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct SurveyInputs : testing::SessionFixture {
  // Takes four corners, as a 3D face stores them; a triangle is written by repeating its third
  // corner as the fourth.
  doc::Handle face(std::array<doc::Vec3, 4> corners, std::string layer = "SURVEY-TIN") {
    return add(doc::Face3d{corners}, std::move(layer));
  }
};

TEST_F(SurveyInputs, GroundSurfaceFromFaces) {
  auto none = load_ground_surface(s, "SURVEY-TIN");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "No ground surface on layer SURVEY-TIN: run Create Ground Surface (TINCREATE) first");

  // A true quadrilateral gives two triangles over the diagonal from its first corner.
  face({{{0, 0, 1}, {10, 0, 1}, {10, 10, 3}, {0, 10, 3}}}, "survey-tin");
  // The dotted capital İ lies outside ASCII, so case folding leaves it different from I. Were it
  // matched, this triangle would raise the count below from 2 to 3.
  face({{{20, 0, 0}, {30, 0, 0}, {20, 10, 0}, {20, 10, 0}}}, "SURVEY-TİN");  // not the same name
  auto s1 = load_ground_surface(s, "SURVEY-TIN");
  ASSERT_TRUE(s1) << s1.error().text();
  EXPECT_EQ(s1->triangles.size(), 2u);
  // The four corners lie on the plane z = 1 + 0.2y, so y = 5 gives level 2. The point sits on the
  // shared diagonal, where both triangles agree.
  EXPECT_NEAR(*survey::surface_level_at(*s1, 5, 5), 2, 1e-12);

  // Three corners on one line enclose no area in plan, so faces are found but no triangle
  // survives. The message repeats the caller's spelling, flat, not the layer's own FLAT.
  face({{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {2, 2, 0}}}, "FLAT");
  EXPECT_EQ(load_ground_surface(s, "flat").error().text(), "the ground surface on layer flat: the surface has no usable triangles");
}

TEST_F(SurveyInputs, FacesOnALayerInDrawOrder) {
  const doc::Handle a = face({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}}, "Ground");
  // Shares the layer but is no 3D face, so it must not appear in the list.
  add(doc::Line{{0, 0, 0}, {1, 1, 0}}, "Ground");
  face({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}}, "Other");
  const doc::Handle b = face({{{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 1, 0}}}, "GROUND");
  EXPECT_EQ(faces_on_layer(drawing().model, "GROUND"), (std::vector<doc::Handle>{a, b}));
  EXPECT_TRUE(faces_on_layer(drawing().model, "Missing").empty());
}

TEST_F(SurveyInputs, SpaceOfTheCommand) {
  const doc::Handle h = face({{{0, 0, 1}, {10, 0, 1}, {10, 10, 3}, {10, 10, 3}}});
  edit().layouts.push_back(doc::DrawingLayout{.name = "Sheet"});
  doc().current_layout = "Sheet";
  // With Sheet current and no active viewport the command works in paper space, so the face in
  // model space no longer counts.
  EXPECT_FALSE(load_ground_surface(s, "SURVEY-TIN"));
  EXPECT_EQ(check_in_current_space(s, "longsection", h).error().text(),
            "invalid parameters for `longsection`: object " + hex(h) + " is not in the current space");
  // No object has this handle. The check lets it through, so passing it does not prove that the
  // object exists.
  EXPECT_TRUE(check_in_current_space(s, "longsection", doc::Handle{0xFFFFF}));
  doc().active_viewport_handle = doc::Handle{1};  // work through a floating viewport reaches model space
  EXPECT_TRUE(load_ground_surface(s, "SURVEY-TIN"));
  EXPECT_TRUE(check_in_current_space(s, "longsection", h));
}

TEST_F(SurveyInputs, CommandsRefuseAnObjectOfAnotherSpaceAlike) {
  // Gives model space a valid surface, so `surfacearea` cannot fail for want of one and the
  // refusal must come from its boundary. Sheet is added below without being made current, which
  // leaves the ring in the other space.
  face({{{0, 0, 1}, {10, 0, 1}, {10, 10, 3}, {0, 10, 3}}});
  edit().layouts.push_back(doc::DrawingLayout{.name = "Sheet"});
  doc::LwPolyline ring;
  for (geom::Vec2 p : {geom::Vec2{1, 1}, {9, 1}, {9, 9}, {1, 9}}) ring.vertices.push_back({p});
  ring.closed = true;
  const doc::Handle paper = *doc::add_entity(edit(), doc::Space::paper("Sheet"), doc::default_common(), ring);
  const std::string h = hex(paper);
  for (const auto& [id, args] : std::initializer_list<std::pair<std::string, Json>>{
           {"lotarea", {{"handles", {h}}}},
           {"surfacearea", {{"boundary", h}}},
           {"surveyexport", {{"handles", {h}}}},
       }) {
    auto r = call(id, args);
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().text(), "invalid parameters for `" + id + "`: object " + h + " is not in the current space");
  }
}

TEST(CurveFollowing, ArcsInChords) {
  // A half circle of radius 10: chords of 2 degrees, 90 of them.
  auto half = follow_polyline_curves({{{0, 0}, 1.0}, {{20, 0}}}, false);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->points.size(), 91u);
  // 90 chords need 91 points, so the second vertex lies at index 90.
  EXPECT_EQ(half->vertex_points, (std::vector<std::uint32_t>{0, 90}));
  // Point 45 is halfway along the arc, straight above or below the centre (10, 0). Taking the
  // absolute value leaves open to which side the arc bulges.
  EXPECT_NEAR(half->points[45].x, 10, 1e-9);
  EXPECT_NEAR(std::abs(half->points[45].y), 10, 1e-9);

  // The last vertex repeats the first: one closing point, dropped again for a ring.
  const std::vector<geom::PolyVertex> square = {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 0}}};
  EXPECT_EQ(follow_polyline_curves(square, true)->points.size(), 4u);
  EXPECT_EQ(closed_ring_points(square)->size(), 3u);

  // The radius is 5,000,000 here. Steps of 2 degrees would again need only 91 points, so reaching
  // the limit shows that large arcs are divided more finely than that.
  auto huge = follow_polyline_curves({{{0, 0}, 1.0}, {{1e7, 0}}}, false);
  ASSERT_FALSE(huge);
  EXPECT_EQ(curve_following_error(doc::Handle{0x2A}, huge.error()),
            "object 2A would need more than 10000 points to follow its curves");
}

TEST(SurveyArgs, ScaleAndNumbers) {
  // A scale may be text with or without the leading 1:, with blanks around it, or a plain number;
  // each of these reads as 500.
  for (const Json& v : {Json("1:500"), Json(" 1:500 "), Json("500"), Json(500)})
    EXPECT_EQ(drawing_scale_arg(Json{{"hscale", v}}, "hscale", "longsection", 1000), 500) << v.dump();
  EXPECT_EQ(drawing_scale_arg(Json::object(), "hscale", "longsection", 1000), 1000);
  // Refused in turn: n below 1, a left side other than 1, a missing n and a value that is neither
  // text nor number.
  for (const Json& v : {Json("1:0.5"), Json("2:500"), Json("1:"), Json(true)})
    EXPECT_EQ(drawing_scale_arg(Json{{"hscale", v}}, "hscale", "longsection").error().text(),
              "invalid parameters for `longsection`: `hscale` must be a scale 1:n with n from 1 to 1000000")
        << v.dump();
  EXPECT_EQ(optional_number_arg(Json{{"start", 10}}, "longsection", "start").value(), 10);
  EXPECT_EQ(optional_number_arg(Json{{"start", nullptr}}, "longsection", "start").value(), std::nullopt);
  // Unlike a scale, a plain number is not accepted as text, so "10" fails although 10 passes; 2e9
  // is a number but out of range.
  for (const Json& v : {Json("10"), Json(2e9)})
    EXPECT_EQ(optional_number_arg(Json{{"start", v}}, "longsection", "start").error().text(),
              "invalid parameters for `longsection`: `start` must be a number within ±1e9");
}

struct SurveyOutput : testing::SessionFixture {};

TEST_F(SurveyOutput, ItemsGoOnTheirLayersAllOrNothing) {
  doc::Layer existing = doc::new_layer("section-ground");
  existing.color = doc::Color::index(1);
  edit().layers.push_back(existing);
  // 255 * 65536 is 0xFF0000, red in the third byte from the right, hence rgb(255, 0, 0) below.
  set_var("CECOLOR_RGB", doc::HeaderValue{std::int64_t{255 * 65536}});
  // Counted after the existing layer was appended, so that layer sits at index `layers - 1` and a
  // new one would follow it.
  const std::size_t layers = drawing().layers.size();
  std::vector<SurveyItem> items = {
      {SurveyLine{{0, 0}, {1, 0}}, SurveyLayer::SectionGround},
      {SurveyText{{5, 5}, 2.5, 0, "CH 0+000"}, SurveyLayer::SectionText, 1},
      {SurveyText{{6, 6}, 2.5, 0, "left"}, SurveyLayer::SectionText},
  };
  auto handles = add_survey_drawing(s, items);
  ASSERT_TRUE(handles) << handles.error().text();
  EXPECT_EQ(drawing().layers.size(), layers + 1);  // SECTION-TEXT only
  const doc::Entity* line = entity((*handles)[0]);
  // The existing layer is reused unchanged, yet the item carries the survey layer's own spelling.
  EXPECT_EQ(line->common.layer, "SECTION-GROUND");
  EXPECT_EQ(line->common.color, doc::Color::rgb(255, 0, 0));
  EXPECT_EQ(drawing().layers[layers - 1].name, "section-ground");
  EXPECT_EQ(drawing().layers[layers - 1].color, doc::Color::index(1));
  const doc::Entity* centred = entity((*handles)[1]);
  EXPECT_TRUE(is_survey_output(centred->common));
  EXPECT_EQ(centred->kind.get_if<doc::Text>()->align_pt, (doc::Vec3{5, 5, 0}));
  EXPECT_EQ(entity((*handles)[2])->kind.get_if<doc::Text>()->align_pt, std::nullopt);
  EXPECT_FALSE(is_survey_output(line->common));

  const std::size_t before = model_count();
  // One item above the limit. The call must be refused with the object count unchanged.
  std::vector<SurveyItem> many(kMaxSurveyObjects + 1, SurveyItem{SurveyLine{{0, 0}, {1, 1}}, SurveyLayer::SurveyArea});
  EXPECT_EQ(add_survey_drawing(s, many).error().text(), "that would add 200001 objects; a survey command adds at most 200000");
  EXPECT_EQ(model_count(), before);
  // A negative value is no packed colour, so the current colour stays in force, here by layer.
  set_var("CECOLOR_RGB", doc::HeaderValue{std::int64_t{-5}});
  EXPECT_EQ(survey_entity_properties(s)->color, doc::Color::by_layer());
}

TEST(SurveyWarnings, AddWarningJoinsLines) {
  Json r = Json::object();
  add_result_warning(r, "b");
  EXPECT_EQ(r["warning"], "b");
  Json a{{"warning", "a"}};
  add_result_warning(a, "b");
  EXPECT_EQ(a["warning"], "a\nb");
  // A result that is not a JSON object has nowhere to hold a warning and must stay as it was.
  Json n = 3;
  add_result_warning(n, "b");
  EXPECT_EQ(n, 3);
}

}  // namespace
}  // namespace quodra::engine
