// The multiline style table by call: list, create, change, rename and delete.
#include <nlohmann/json.hpp>

#include "doc/entity/mline_geometry.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

struct MLStyles : testing::SessionFixture {
  const doc::MLineStyle* style(std::string_view name) { return doc::find_mline_style(drawing(), name); }
  std::string current() { return doc::header_text_or(drawing().header, "CMLSTYLE", "-"); }
  Json ok(const Json& args) {
    auto r = call("mlstyle", args);
    EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error().text());
    return r ? *r : Json();
  }
  void expect_refused(const Json& args, std::string_view text) {
    const doc::SharedDrawing before = doc().drawing;
    auto r = call("mlstyle", args);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
  }
  // A multiline of the style in model space makes it in use.
  void use(std::string_view name) {
    add(doc::new_mline(*style(name), {{0, 0}, {10, 0}}, false, doc::MLineJustification::Zero, 1));
  }
};

TEST_F(MLStyles, ListsWithTheCurrentName) {
  Json list = ok(Json::object());
  EXPECT_EQ(list["current"], "STANDARD");
  ASSERT_EQ(list["styles"].size(), 1u);
  EXPECT_EQ(list["styles"][0]["name"], "STANDARD");
  EXPECT_EQ(list["styles"][0]["elements"].size(), 2u);
  set_var("CMLSTYLE", doc::HeaderValue{std::int64_t(3)});
  EXPECT_EQ(ok({{"name", "  "}})["current"], "STANDARD");
}

TEST_F(MLStyles, CreateNormalisesAndMakesCurrent) {
  Json list = ok({{"name", "Wall"},
                  {"elements", {{{"offset", 0.5}}, {{"offset", -0.5}, {"color", "red"}}, {{"offset", 0}, {"linetype", " "}}}},
                  {"fill", true},
                  {"startCaps", {{"angle", 170}, {"outerArc", true}}}});
  const doc::MLineStyle* w = style("wall");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->elements.size(), 3u);
  EXPECT_EQ(w->elements[1].offset, 0);
  EXPECT_EQ(w->elements[1].linetype, "ByLayer");
  EXPECT_EQ(w->elements[2].color, doc::Color::index(1));
  EXPECT_EQ(w->fill, doc::Color::by_layer());
  EXPECT_TRUE(w->start_caps.outer_arc);
  EXPECT_NEAR(list["styles"][1]["startCaps"]["angle"].get<double>(), 2.96706, 1e-5);
  EXPECT_EQ(list["current"], "Wall");
  // Another letter case names the same style; the stored name stays.
  ok({{"name", "wall"}, {"description", "x"}});
  EXPECT_EQ(drawing().mline_styles.size(), 2u);
  EXPECT_EQ(style("wall")->name, "Wall");
  EXPECT_EQ(style("wall")->description, "x");
  EXPECT_EQ(current(), "wall");
  ok({{"name", "Copy"}, {"copyFrom", "WALL"}, {"current", false}});
  EXPECT_EQ(style("Copy")->elements, style("Wall")->elements);
  EXPECT_EQ(current(), "wall");
}

TEST_F(MLStyles, InUseStylesKeepTheirGeometry) {
  ok({{"name", "Wall"}});
  use("Wall");
  ok({{"name", "Wall"}, {"description", "only words"}});
  expect_refused({{"name", "Wall"}, {"joints", true}},
                 "Multiline style Wall is in use: its elements and properties can't be changed.");
  expect_refused({{"name", "Wall"}, {"rename", "W2"}}, "Multiline style Wall is in use and can't be renamed.");
  ok({{"name", "STANDARD"}});
  expect_refused({{"delete", "wall"}}, "Multiline style Wall is in use and can't be deleted.");
}

TEST_F(MLStyles, RenameAndDelete) {
  ok({{"name", "Old"}});
  ok({{"name", "Other"}, {"current", false}});
  expect_refused({{"name", "Old"}, {"rename", "OTHER"}}, "A multiline style named OTHER already exists.");
  ok({{"name", "Old"}, {"rename", "old"}});
  EXPECT_EQ(style("old")->name, "old");
  ok({{"name", "old"}, {"rename", "a<b"}});  // the new name is not checked for characters
  EXPECT_EQ(current(), "a<b");
  expect_refused({{"name", "standard"}, {"rename", "S"}}, "The STANDARD multiline style can't be renamed.");
  expect_refused({{"delete", "standard"}}, "The STANDARD and the current multiline style can't be deleted (STANDARD).");
  expect_refused({{"delete", "A<B"}}, "The STANDARD and the current multiline style can't be deleted (a<b).");
  expect_refused({{"delete", "nosuch"}}, "Cannot find multiline style \"nosuch\".");
  EXPECT_EQ(ok({{"delete", " other "}})["styles"].size(), 2u);
}

TEST_F(MLStyles, BadArgumentsChangeNothing) {
  const std::string bad = "invalid parameters for `mlstyle`: ";
  const std::string names = bad + "style names have up to 31 characters and none of <>/\\\":;?*|,=`";
  expect_refused({{"name", std::string(32, 'a')}}, names);
  expect_refused({{"name", "a;b"}}, names);
  ok({{"name", std::string(31, 'a')}});
  expect_refused({{"name", "A"}, {"rename", " "}}, bad + "`rename` needs a name of up to 31 characters");
  expect_refused({{"name", "A"}, {"elements", 3}}, bad + "`elements` must be an array");
  expect_refused({{"name", "A"}, {"elements", Json::array()}}, bad + "a style has 1 to 16 elements");
  expect_refused({{"name", "A"}, {"elements", {{{"color", "red"}}}}}, bad + "each element needs a finite `offset`");
  expect_refused({{"name", "A"}, {"elements", {{{"offset", 1e12}}}}}, bad + "each element needs a finite `offset`");
  expect_refused({{"name", "A"}, {"elements", {{{"offset", 0}, {"color", "mauve"}}}}}, bad + "unknown colour \"mauve\"");
  expect_refused({{"name", "A"}, {"fill", "mauve"}}, bad + "unknown fill colour \"mauve\"");
  expect_refused({{"name", "A"}, {"startCaps", {{"angle", 5}}}}, bad + "cap angles must be 10..170 degrees");
  expect_refused({{"name", "A"}, {"endCaps", true}}, bad + "`endCaps` must be an object");
  expect_refused({{"name", "A"}, {"copyFrom", "nosuch"}}, "Cannot find multiline style \"nosuch\".");
}

}  // namespace
}  // namespace quodra::engine
