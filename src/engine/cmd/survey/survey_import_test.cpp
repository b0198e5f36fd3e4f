/*
 * Imports survey points through the `surveyimport` call and inspects the resulting entities,
 * layers, units and messages. The tests also cover the refusal of bad arguments, the note about
 * drawing units, files with ill-formed UTF-8, and the extended data that carries number and
 * description. Several expectations rest on the order in the model, where a label comes right
 * before its point.
 */
#include "engine/cmd/survey/survey_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "base/ascii.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct SurveyImport : testing::SessionFixture {
  // Lists the model in store order. The pointers refer to entities held by the drawing, so fetch
  // the list again after an import.
  std::vector<const doc::Entity*> model_entities() {
    std::vector<const doc::Entity*> out;
    drawing().model.for_each([&](const doc::Entity& e) { out.push_back(&e); });
    return out;
  }
};

TEST_F(SurveyImport, PointsCarryTheirDataAndLabelsPrecedeThem) {
  auto r = call("surveyimport", Json{{"data", "P,E,N,Z,D\n12,100,200,25.34,TREE oak\n\n,101,201,-0.5,\nx,1\n"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["count"], 2);
  EXPECT_EQ((*r)["skipped"], 1);
  EXPECT_EQ((*r)["first_skipped"], Json::parse(R"([{"line":5,"reason":"column 3 is missing"}])"));
  // Two points with a label each make four entities.
  EXPECT_EQ((*r)["handles_count"], 4);
  EXPECT_EQ((*r)["units_set"], false);
  EXPECT_EQ((*r)["message"], "Imported 2 survey points on layer SURVEY-POINTS; 1 line skipped (line 5: column 3 is missing)");
  // Points, labels and the new layer together form one undo step.
  EXPECT_EQ(undo_steps(), 1u);

  const auto es = model_entities();
  ASSERT_EQ(es.size(), 4u);
  const auto* label = es[0]->kind.get_if<doc::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->value, "12  25.340  TREE oak");
  EXPECT_EQ(label->insert, (doc::Vec3{100.25, 199.75, 25.34}));
  EXPECT_EQ(label->height, 0.5);
  const auto* point = es[1]->kind.get_if<doc::Point>();
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->p, (doc::Vec3{100, 200, 25.34}));
  EXPECT_EQ(es[1]->common.layer, "SURVEY-POINTS");
  EXPECT_EQ(survey_point_data(es[1]->common)->number, "12");
  EXPECT_EQ(survey_point_data(es[1]->common)->description, "TREE oak");
  // The second row has neither number nor description, so its label is the level alone.
  EXPECT_EQ(es[2]->kind.get_if<doc::Text>()->value, "-0.500");
  const auto data = survey_point_data(es[3]->common);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->number, "");
  // The application tag and two strings are stored although both strings are empty.
  EXPECT_EQ(es[3]->common.xdata().size(), 3u);
}

TEST_F(SurveyImport, ArgumentFaultsChangeNothing) {
  struct Case {
    Json args;
    std::string text;
  };
  // Taken before the calls, to show that a refused import doesn't leave a new layer behind.
  const std::size_t layers = drawing().layers.size();
  const std::string order = "invalid parameters for `surveyimport`: `order` must be one of PENZD, PNEZD, ENZ, NEZ, PENZ, PNEZ, ENZD, NEZD";
  const std::string layer_fault =
      "invalid parameters for `surveyimport`: `layer` must be a layer name: not empty, at most 255 characters, none of "
      "< > / \\ \" : ; ? * | , = `";
  std::string accented;
  for (int i = 0; i < 256; ++i) accented += "\u00e9";  // one character too many
  const std::string required =
      "invalid parameters for `surveyimport`: `path` (a survey file) or `data` (its text) is required";
  // The cases that name a faulty argument mostly carry importable data, so the refusal comes from
  // that argument and not from an empty import.
  for (const Case& c : {
           Case{{{"data", "1,2,3"}, {"order", "PEN"}}, order},
           Case{{{"data", "1,2,3"}, {"order", 3}}, order},
           Case{{{"data", "1,2,3"}, {"label", "yes"}}, "invalid parameters for `surveyimport`: `label` must be true or false"},
           Case{{{"data", "1,2,3"}, {"layer", "a:b"}},
                "invalid parameters for `surveyimport`: `layer` must be a layer name: not empty, at most 255 "
                "characters, none of < > / \\ \" : ; ? * | , = `"},
           Case{{{"data", 5}}, "invalid parameters for `surveyimport`: `data` must be the survey file's text, as text"},
           Case{{{"data", "1,2,3"}, {"path", "x.txt"}}, "invalid parameters for `surveyimport`: give `path` or `data`, not both"},
           Case{{{"data", nullptr}}, required},
           Case{{{"data", "# nothing\n"}}, "Nothing imported: the file has no survey points"},
           // `order` is read first, so its fault is named even with nothing to import.
           Case{{{"order", "XYZ"}}, order},
           Case{{{"data", "1,2,3"}, {"layer", ""}}, layer_fault},
           Case{{{"data", "1,2,3"}, {"layer", "a/b"}}, layer_fault},
           Case{{{"data", "1,2,3"}, {"layer", std::string(256, 'L')}}, layer_fault},
           Case{{{"data", "1,2,3"}, {"layer", accented}}, layer_fault},
           Case{{{"data", "1,2,3"}, {"layer", "   "}}, layer_fault},
           Case{{{"data", "1,2,3"}, {"layer", 5}}, layer_fault},
           Case{{{"data", "1,2,3"}, {"path", ""}}, "invalid parameters for `surveyimport`: give `path` or `data`, not both"},
           Case{Json(nullptr), required},
           Case{Json::array({"1,2,3"}), required},
           Case{{{"path", "/nonexistent/survey.txt"}}, ""},
       }) {
    auto r = call("surveyimport", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    // An empty text stands for a failure whose wording isn't compared, as with the missing file,
    // where only the refusal matters.
    if (!c.text.empty()) {
      EXPECT_EQ(r.error().text(), c.text) << c.args.dump();
    }
    EXPECT_EQ(model_count(), 0u);
    EXPECT_EQ(drawing().layers.size(), layers);
  }
  // One byte over the limit is refused for its size, while the same filler at the limit gets as
  // far as parsing.
  auto big = call("surveyimport", Json{{"data", std::string(survey::MAX_SURVEY_FILE_BYTES + 1, '#')}});
  EXPECT_EQ(big.error().text(),
            "invalid parameters for `surveyimport`: `data` is longer than the 67108864 bytes a survey file may have");
  // A text of exactly the limit reaches the import, which finds no points in it.
  auto full = call("surveyimport", Json{{"data", std::string(survey::MAX_SURVEY_FILE_BYTES, '#')}});
  EXPECT_EQ(full.error().text(), "Nothing imported: the file has no survey points");
  // An empty path counts as given and names itself in the reading error.
  auto empty_path = call("surveyimport", Json{{"path", ""}});
  EXPECT_TRUE(empty_path.error().text().starts_with("Can't read the survey file : ")) << empty_path.error().text();
  // Also for a drawing that has a folder: the empty name is not the folder.
  s.current_document()->path = (std::filesystem::temp_directory_path() / "plan.dxf").string();
  EXPECT_EQ(call("surveyimport", Json{{"path", ""}}).error().text(),
            "Can't read the survey file : No such file or directory");
  // Covers all the calls above: none of the refusals left an undo step.
  EXPECT_EQ(undo_steps(), 0u);
}

// The note names the drawing's unit as the unit table does, or the setting itself when
// it names no unit; unitless and metre drawings get none.
TEST_F(SurveyImport, UnitsNoteNamesTheUnit) {
  const std::string tail = "; the survey tools assume 1 unit = 1 m. Set the drawing units to Meters (UNITS command) if "
                           "this survey is in metres.";
  // An empty `inner` means that no note is expected. Otherwise it is the part between "This
  // drawing's " and the common tail.
  struct Case {
    doc::HeaderValue insunits;
    std::optional<std::string> inner;
  };
  const Case cases[] = {
      {std::int64_t{2}, "units are Feet"},
      {std::int64_t{4}, "units are Millimeters"},
      {std::string("4"), "units are Millimeters"},
      {std::int64_t{22}, "units are US Survey Inch"},
      {std::int64_t{30}, "units setting INSUNITS = 30"},
      {std::int64_t{-1}, "units setting INSUNITS = -1"},
      {std::int64_t{6}, std::nullopt},
      {std::int64_t{0}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The same drawing is used for all cases, so each one sets the variable afresh. The string "4"
    // shows that a setting stored as text is read like the number.
    set_var("INSUNITS", c.insunits);
    const std::optional<std::string> note = units_note(s);
    if (!c.inner) {
      EXPECT_FALSE(note) << *note;
      continue;
    }
    ASSERT_TRUE(note) << *c.inner;
    EXPECT_EQ(*note, "This drawing's " + *c.inner + tail);
  }
}

// A layer name is limited to 255 characters, however many bytes they take.
TEST_F(SurveyImport, LayerNamesCountCharacters) {
  std::string greek, accented;
  for (int i = 0; i < 200; ++i) greek += "\u03bb";     // 200 letters in 400 bytes
  for (int i = 0; i < 255; ++i) accented += "\u00e9";  // 255 letters in 510 bytes
  for (const std::string& name : {std::string(255, 'L'), greek, accented}) {
    auto r = call("surveyimport", Json{{"data", "1,2,3"}, {"order", "ENZ"}, {"label", false}, {"layer", name}});
    ASSERT_TRUE(r) << r.error().text();
    // Without labels each import adds one point at the end of the model, so the last entity
    // belongs to the name being tried.
    EXPECT_EQ(model_entities().back()->common.layer, name);
  }
}

TEST_F(SurveyImport, UnitsAndLayers) {
  // Starts in millimetres, so the first import warns. The second sets metres and must not warn,
  // and the third finds metres already set.
  set_var("INSUNITS", doc::HeaderValue{std::int64_t{4}});
  // The order is given in lower case and the layer name with blanks around it; both are accepted.
  auto r = call("surveyimport", Json{{"data", "1,2,3"}, {"order", "enz"}, {"label", false}, {"layer", " pts "}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["handles_count"], 1);
  EXPECT_EQ((*r)["warning"],
            "This drawing's units are Millimeters; the survey tools assume 1 unit = 1 m. Set the drawing units to "
            "Meters (UNITS command) if this survey is in metres.");
  r = call("surveyimport", Json{{"data", "1,2,3"}, {"order", "ENZ"}, {"metres", true}, {"layer", "PTS"}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["units_set"], true);
  // The note is worked out after the units have changed, so it no longer applies.
  EXPECT_FALSE(r->contains("warning"));
  EXPECT_TRUE((*r)["message"].get<std::string>().ends_with("; the drawing's units are now metres"));
  EXPECT_EQ(doc::header_int_or(drawing().header, "INSUNITS", 0), 6);
  int pts_layers = 0;
  // Compared without regard to case: importing to "PTS" after "pts" must reuse the layer and not
  // add a second one.
  for (const doc::Layer& l : drawing().layers) pts_layers += base::ascii_iequal(l.name, "pts");
  EXPECT_EQ(pts_layers, 1);
  r = call("surveyimport", Json{{"data", "1,2,3"}, {"order", "ENZ"}, {"metres", true}});
  // `metres` was asked for again, but INSUNITS was 6 before the call, so nothing was set.
  EXPECT_EQ((*r)["units_set"], false);
}

TEST_F(SurveyImport, OrderTrimmedAndAnyCaseNullsAsAbsentLayerTrimmed) {
  // A null `label` takes its default of true and a null `metres` its default of false. In PNEZD
  // order, 7,200,100,5 is northing 200 and easting 100, hence the point at 100, 200, 5.
  auto r = call("surveyimport",
                Json{{"data", "7,200,100,5"}, {"order", " pnezd "}, {"label", nullptr}, {"metres", nullptr}, {"layer", " Survey "}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["handles_count"], 2);  // the point and its label
  EXPECT_EQ((*r)["units_set"], false);
  const doc::Entity* point = nullptr;
  drawing().model.for_each([&](const doc::Entity& e) {
    if (e.kind.is<doc::Point>()) point = &e;
  });
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->kind.get_if<doc::Point>()->p, (doc::Vec3{100, 200, 5}));
  EXPECT_EQ(point->common.layer, "Survey");
}

TEST_F(SurveyImport, FileWithOtherCodePageReadsWithQuestionMarks) {
  const auto path = std::filesystem::temp_directory_path() / ("survey_import_" + std::to_string(::getpid()) + ".txt");
  {
    // Binary mode writes the bytes and the line ends exactly as spelled out here.
    std::ofstream f(path, std::ios::binary);
    // The literal is split before the B because B is a hex digit and would otherwise be read as
    // part of the \xE9 escape.
    f << "1,10,20,30,Caf\xE9\r\n2,11,21,31,A\xE9" "B\r\n";
  }
  auto r = call("surveyimport", Json{{"path", path.string()}});
  // Removed before the first assertion, so that a failed import doesn't leave the file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(r) << r.error().text();
  std::vector<std::string> descriptions;
  drawing().model.for_each([&](const doc::Entity& e) {
    // The labels are in the model as well but carry no extended data, so the loop must pick out
    // the POINTs before it reads descriptions.
    if (e.kind.is<doc::Point>()) descriptions.push_back(survey_point_data(e.common)->description);
  });
  // A lone lead byte is one "?"; the letter after it survives.
  EXPECT_EQ(descriptions, (std::vector<std::string>{"Caf?", "A?B"}));
}

TEST(SurveyPointData, XdataTextAndReadBack) {
  EXPECT_EQ(survey_xdata_text("  a\tb\nc  "), "a b c");
  // The é would take the text from 254 to 256 bytes, so it is dropped whole, and the cut also
  // drops the shorter "yz" after it.
  const std::string long_text = std::string(254, 'x') + "\xC3\xA9" + "yz";
  EXPECT_EQ(survey_xdata_text(long_text), std::string(254, 'x'));
  // 250 letters, four blanks and the control turned into a blank make exactly 255 bytes. The "abc"
  // no longer fits, and the final trim takes the blanks off again.
  EXPECT_EQ(survey_xdata_text(std::string(250, 'x') + "    \x01" + "abc"), std::string(250, 'x'));

  doc::Common c;
  // The stored application name differs in case and has blanks around it, and must still be
  // recognised.
  c.xdata_mut().push_back({1001, " quodra_survey "});
  c.xdata_mut().push_back({1000, "7"});
  c.xdata_mut().push_back({1000, "KERB"});
  EXPECT_EQ(survey_point_data(c)->description, "KERB");
  doc::Common d;
  d.xdata_mut().push_back({1001, "QUODRA_SURVEY"});
  // The second application tag closes the first section, so "x" belongs to OTHER. The point data
  // exists but is empty, unlike the last case, which has no section at all.
  d.xdata_mut().push_back({1001, "OTHER"});
  d.xdata_mut().push_back({1000, "x"});
  ASSERT_TRUE(survey_point_data(d));
  EXPECT_EQ(survey_point_data(d)->number, "");
  EXPECT_FALSE(survey_point_data(doc::Common{}));
}

}  // namespace
}  // namespace quodra::engine
