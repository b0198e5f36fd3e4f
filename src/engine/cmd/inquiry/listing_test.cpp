// LIST and `list`: the report layout by kind, spaces, missing handles.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/inquiry/object_listing.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// A type of its own, not an alias, gives these tests their own suite name.
struct Listing : testing::SessionFixture {};

// The line's steps 3, 4 and 12 give the length 13, and its plan angle atan2(4, 3) = 53.13° is
// printed as 53. The text is compared whole, so spacing and line order are part of what is
// checked.
TEST_F(Listing, ReportsByKind) {
  doc::Handle l = add(doc::Line{{0, 0, 0}, {3, 4, 12}});
  EXPECT_EQ(list_report(s, l),
            "                  LINE     Layer: \"0\"\n"
            "                            Space: Model space\n"
            "                   Handle = " + hex(l) + "\n"
            "              from point, X=0.0000  Y=0.0000  Z=0.0000\n"
            "                to point, X=3.0000  Y=4.0000  Z=12.0000\n"
            "          Length = 13.0000,  Angle in XY Plane = 53\n"
            "          Delta X = 3.0000,  Delta Y = 4.0000,  Delta Z = 12.0000");
  // The closed triangle has legs of 2 and so an area of 2. Its elevation of 5 must come back as
  // the Z of its vertices.
  doc::LwPolyline closed{{{{0, 0}}, {{2, 0}}, {{2, 2}}}, true};
  closed.elevation = 5;
  const std::string pl = list_report(s, add(closed));
  EXPECT_NE(pl.find("\n            Closed\n    Constant width    0.0000\n             area   2.0000\n"), std::string::npos) << pl;
  EXPECT_NE(pl.find("\n          at point  X=2.0000  Y=2.0000  Z=5.0000"), std::string::npos) << pl;
  // An open polyline reports its length and must not mention an area anywhere.
  const std::string open = list_report(s, add(doc::LwPolyline{{{{0, 0}}, {{2, 0}}}, false}));
  EXPECT_NE(open.find("           length   2.0000"), std::string::npos);
  EXPECT_EQ(open.find("area"), std::string::npos);
  // For an ellipse the report holds the entity's data as JSON, indented like the other detail
  // lines.
  const std::string ellipse = list_report(s, add(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5}));
  EXPECT_NE(ellipse.find("\n          {\"type\":\"ellipse\",\"center\""), std::string::npos) << ellipse;
}

// The elevation is measured along the extrusion: seen from below a polyline lies at
// minus its elevation; a tilted one reports the stored value.
TEST_F(Listing, PolylineElevationFollowsTheExtrusion) {
  // The three cases are the upright extrusion, the one seen from below and a tilted one. Only the
  // second changes the sign of the elevation.
  struct Case {
    geom::Vec3 extrusion;
    const char* z;
  } cases[] = {{{0, 0, 1}, "5.0000"}, {{0, 0, -1}, "-5.0000"}, {{1, 0, 0}, "5.0000"}};
  for (const Case& c : cases) {
    doc::LwPolyline pl{{{{0, 0}}, {{2, 0}}}, false};
    pl.elevation = 5;
    doc::Common common = doc::default_common();
    common.set_extrusion(c.extrusion);
    const std::string report = list_report(s, *doc::add_entity(edit(), doc::Space::model(), common, pl));
    EXPECT_NE(report.find(std::string("\n        elevation   ") + c.z + "\n"), std::string::npos) << report;
    // X stays 2.0000 in all three cases: the vertex is printed with its stored X and Y, and only Z
    // follows the extrusion.
    EXPECT_NE(report.find(std::string("at point  X=2.0000  Y=0.0000  Z=") + c.z), std::string::npos) << report;
  }
}

TEST_F(Listing, CallJoinsReportsAndKeepsMissingOnes) {
  // With no handles given and nothing selected the call still succeeds, with an empty message.
  EXPECT_EQ((*call("list", Json::object()))["message"], "");
  doc::Handle a = line(0, 0, 1, 0), b = line(0, 0, 0, 1);
  const std::string joined = (*call("list", {{"handles", {hex(a), "FFFFF", hex(b)}}}))["message"];
  // The unknown handle in the middle is no error and keeps its place as an empty report. The four
  // newlines are the two joints around it, two newlines each.
  EXPECT_EQ(joined, list_report(s, a) + "\n\n\n\n" + list_report(s, b));
  doc::Drawing& d = edit();
  // The circle goes into the first layout's paper space, so its report shows that the search goes
  // beyond model space. With radius 1 its circumference is 2π, printed as 6.2832.
  doc::Handle paper = *doc::add_entity(d, doc::Space::paper(d.layouts.front().name), doc::default_common(),
                                       doc::Circle{{0, 0, 0}, 1});
  EXPECT_NE(list_report(s, paper).find("Space: Paper space"), std::string::npos);
  EXPECT_NE(list_report(s, paper).find("circumference 6.2832"), std::string::npos);
}

// LIST echoes the reports line by line with no blank line between them; pre-selected
// objects are listed at once.
TEST_F(Listing, CommandEchoesReportsBackToBack) {
  doc::Handle a = line(0, 0, 1, 0), b = add(doc::Circle{{0, 0, 0}, 1});
  std::vector<std::string> expected;
  for (doc::Handle h : {a, b}) {
    const std::string report = list_report(s, h);
    // Splits the report at its newlines. The last piece has no newline after it and must be added
    // before the loop ends.
    for (std::size_t from = 0;;) {
      const std::size_t end = report.find('\n', from);
      expected.push_back(report.substr(from, end == std::string::npos ? std::string::npos : end - from));
      if (end == std::string::npos) break;
      from = end + 1;
    }
  }
  // The history length is taken before the command is typed, so that only lines echoed by this run
  // are compared.
  std::size_t n = s.history.size();
  type("list");
  input(CommandInput::handles({a, b}));
  enter();
  EXPECT_FALSE(s.running);
  std::vector<std::string> echoed(s.history.begin() + static_cast<std::ptrdiff_t>(n), s.history.end());
  // Prompts and the "found" lines of the picking step are not part of the reports and are removed
  // first.
  std::erase_if(echoed, [](const std::string& l) { return l.starts_with("Command:") || l.find("found") != std::string::npos; });
  EXPECT_EQ(echoed, expected);

  set_selection(s, {a, b});
  n = s.history.size();
  type("list");
  EXPECT_FALSE(s.running);
  echoed.assign(s.history.begin() + static_cast<std::ptrdiff_t>(n), s.history.end());
  // Only prompts are removed this time. Pre-selected objects skip the picking step, so a "found"
  // line here would make the comparison fail.
  std::erase_if(echoed, [](const std::string& l) { return l.starts_with("Command:"); });
  EXPECT_EQ(echoed, expected);
}

// Listing only looks: the objects picked for it stay selected afterwards, as pre-selected
// ones do.
TEST_F(Listing, CommandLeavesThePickedObjectsSelected) {
  doc::Handle a = line(0, 0, 1, 0), b = add(doc::Circle{{0, 0, 0}, 1});
  // With `pickfirst` off the selected `a` is ignored and the command waits for a pick. Afterwards
  // `b` alone is selected, so the pick has replaced the earlier selection.
  s.settings.pickfirst = false;
  set_selection(s, {a});
  type("list");
  ASSERT_TRUE(s.running);
  input(CommandInput::handles({b}));
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().selection, std::vector<doc::Handle>{b});

  // With `pickfirst` on, the selection left by the first run is enough for the second to finish at
  // once, and it stays in place again.
  s.settings.pickfirst = true;
  type("list");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().selection, std::vector<doc::Handle>{b});
}

}  // namespace
}  // namespace quodra::engine
