// Table and multileader styles by call: create, change, current, and the list answer.
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Runs the two style calls against a fresh session and checks both the answer and the drawing
// behind it. `ok` makes a call that must succeed and hands back its answer, `var` reads a header
// variable, and `table_style` finds a style without regard to ASCII case, as the calls themselves
// do. Within a test the steps build on each other, since the styles and the current name stay in
// the drawing from call to call.
struct AnnotationStyles : testing::SessionFixture {
  Json ok(std::string_view id, const Json& args) {
    auto r = call(id, args);
    EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().text());
    return r ? *r : Json();
  }
  std::string var(std::string_view name) { return doc::header_text_or(drawing().header, name, "-"); }
  const doc::TableStyle* table_style(std::string_view name) {
    for (const doc::TableStyle& t : drawing().table_styles)
      if (base::ascii_iequal(t.name, name)) return &t;
    return nullptr;
  }
};

TEST_F(AnnotationStyles, TableStyleCreateChangeAndCurrent) {
  const doc::SharedDrawing before = doc().drawing;
  Json r = ok("tablestyle", Json::object());
  EXPECT_EQ(r["current"], "Standard");
  // Without a name the handler never asks for a mutable drawing, so listing leaves the shared one
  // as it was.
  EXPECT_EQ(doc().drawing, before);

  r = ok("tablestyle", {{"name", "  Report  "}});
  // This pointer is used only until the next style is made: appending can move the vector's
  // elements, so later checks look the style up again.
  const doc::TableStyle* report = table_style("Report");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->text_height, 0.18);
  EXPECT_EQ(report->margin, 0.06);
  EXPECT_TRUE(report->title && report->header);
  EXPECT_EQ(var("CTABLESTYLE"), "Report");
  EXPECT_EQ(r["styles"].back()["name"], "Report");

  ok("tablestyle", {{"name", "Other"}});
  // Zero is refused for the text height, which must be above zero, and -1 for the margin, which
  // may be zero. Both keep their old values, and `current` false leaves `Other` current.
  EXPECT_EQ(ok("tablestyle", {{"name", "report"}, {"current", false}, {"textHeight", 0}, {"margin", -1}})["ignored"],
            (Json{"textHeight", "margin"}));
  EXPECT_EQ(var("CTABLESTYLE"), "Other");
  EXPECT_EQ(table_style("Report")->text_height, 0.18);
  EXPECT_EQ(table_style("Report")->margin, 0.06);
  ok("tablestyle", {{"name", "report"}, {"margin", 0}, {"textHeight", 0.25}, {"title", false}});
  // The header takes the name as the caller spelled it, while the style found keeps its own
  // spelling, `Report`.
  EXPECT_EQ(var("CTABLESTYLE"), "report");
  EXPECT_EQ(table_style("Report")->name, "Report");
  EXPECT_EQ(table_style("Report")->margin, 0);
  EXPECT_EQ(table_style("Report")->text_height, 0.25);
  EXPECT_FALSE(table_style("Report")->title);
}

TEST_F(AnnotationStyles, TableStyleCellStyleGoesThroughTheCellStyleCall) {
  // The `style` given inside the cell style is overwritten with the table style's name, so `Notes`
  // lands in `Report` and not in `Elsewhere`.
  ok("tablestyle", {{"name", "Report"}, {"cellStyle", {{"name", "Notes"}, {"style", "Elsewhere"}}}});
  const doc::TableStyle* report = table_style("Report");
  ASSERT_TRUE(report);
  EXPECT_TRUE(std::any_of(report->cell_styles.begin(), report->cell_styles.end(),
                          [](const doc::CellStyle& c) { return c.name == "Notes"; }));
  // A refused cell style is the answer unchanged, and the table style made before it stays.
  struct Refused {
    const char* style;
    Json cell;
  };
  for (const Refused& c : {Refused{"Second", {{"name", 5}}}, Refused{"Rep2", {{"name", ""}}}}) {
    auto r = call("tablestyle", {{"name", c.style}, {"cellStyle", c.cell}});
    ASSERT_FALSE(r) << c.style;
    EXPECT_EQ(r.error().text(), "invalid parameters for `tablestyle.cellstyle`: `name` of the cell style is required");
    EXPECT_TRUE(table_style(c.style)) << c.style;
  }
  const Json listed = ok("tablestyle", Json::object())["styles"];
  EXPECT_EQ(listed.back()["name"], "Rep2");
}

TEST_F(AnnotationStyles, MultileaderStyleDefaultsRangesAndCurrent) {
  // An unknown text style is stored as given, and an arrow size of 0 is in range. The text height
  // of 0 and the dogleg given as text are skipped, so the new style keeps its defaults of 0.18 and
  // 0.36.
  Json r = ok("mleaderstyle", {{"name", "Callout"}, {"textStyle", "NoSuchStyle"}, {"arrowSize", 0}, {"textHeight", 0},
                               {"dogleg", "1"}, {"landingGap", 0.2}, {"annotative", true}});
  const Json& row = r["styles"].back();
  EXPECT_EQ(row["name"], "Callout");
  EXPECT_EQ(row["textStyle"], "NoSuchStyle");
  EXPECT_EQ(row["arrowSize"], 0.0);
  EXPECT_EQ(row["textHeight"], 0.18);
  EXPECT_EQ(row["dogleg"], 0.36);
  EXPECT_EQ(row["landingGap"], 0.2);
  EXPECT_EQ(row["annotative"], true);
  EXPECT_EQ(r["current"], "Callout");
  // Ignored keys come in the order the handler checks them, not the order of the call.
  EXPECT_EQ(r["ignored"], (Json{"textHeight", "dogleg"}));
  EXPECT_FALSE(ok("mleaderstyle", {{"name", "standard"}, {"current", false}}).contains("ignored"));
  EXPECT_EQ(ok("mleaderstyle", {{"name", "Callout"}, {"textStyle", 5}})["ignored"], Json{"textStyle"});
  EXPECT_EQ(drawing().mleader_styles.back().text_style, "NoSuchStyle");
  EXPECT_EQ(var("CMLEADERSTYLE"), "Callout");
  // `standard` matched the existing `Standard`, so only `Callout` was added.
  EXPECT_EQ(drawing().mleader_styles.size(), 2u);
}

}  // namespace
}  // namespace quodra::engine
