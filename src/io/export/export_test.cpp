// The export options reader, the request checks, the sheet geometry and the SVG, PNG and
// PDF writers on small fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <fmt/format.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "io/export/export.h"
#include "io/export/export_options.h"
#include "io/export/one_line_drawing_for_tests.h"
#include "io/export/outline_text_for_tests.h"
#include "io/export/pdf_document.h"
#include "io/export/pdf_page.h"
#include "io/export/plot_progress.h"
#include "io/export/plot_request.h"
#include "io/export/raster_export.h"
#include "io/export/sheet_geometry.h"
#include "io/export/svg_output.h"
#include "io/svg_import/svg_import.h"
#include "render/raster_output.h"
#include "render/render_options.h"
#include "render/render_view.h"
#include "text/font_catalog.h"

namespace quodra::io {
namespace {

using nlohmann::json;
using render::DisplayList;
using render::DisplayPrimitive;
using render::PrimitiveKind;

// The text must be valid JSON, since json::parse throws otherwise. A member with a bad value
// raises nothing here and falls back to its default, which several tests below depend on.
ExportOptions opts(const char* text) { return parse_export_options(json::parse(text)); }

// Counts matches that do not overlap, as the search resumes behind each one. The needle must not
// be empty: the search would then stay at the same position and not end.
std::size_t count_of(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (auto p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + needle.size())) ++n;
  return n;
}

std::string as_text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// ---- options ----

TEST(ExportOptions, LenientMembersFallBackToDefaults) {
  // The checks are lambdas without captures, which convert to a plain function pointer, so one
  // table can hold an input beside the condition it must meet.
  struct Case {
    const char* json;
    bool (*holds)(const ExportOptions&);
  };
  const Case cases[] = {
      {R"j({"text":"GEOMETRY"})j", [](const ExportOptions& o) { return o.text_as_geometry; }},
      {R"j({"text":"geometry "})j", [](const ExportOptions& o) { return !o.text_as_geometry; }},
      {R"j({"width":420})j", [](const ExportOptions& o) { return !o.size_mm; }},
      {R"j({"width":420,"height":0})j", [](const ExportOptions& o) { return !o.size_mm; }},
      {R"j({"width":420,"height":297})j", [](const ExportOptions& o) { return o.size_mm == std::array<double, 2>{420, 297}; }},
      {R"j({"scale":0})j", [](const ExportOptions& o) { return !o.scale; }},
      {R"j({"scale":-2})j", [](const ExportOptions& o) { return !o.scale; }},
      {R"j({"offset":[1,2,3]})j", [](const ExportOptions& o) { return !o.offset_mm; }},
      {R"j({"offset":[0,0]})j", [](const ExportOptions& o) { return o.offset_mm == std::array<double, 2>{0, 0}; }},
      {R"j({"offset":[100001,0]})j", [](const ExportOptions& o) { return !o.offset_mm; }},
      {R"j({"window":[[10,0],[0,5]]})j", [](const ExportOptions& o) { return o.window == ExportWindow{0, 0, 10, 5}; }},
      {R"j({"window":[[0,0],[10,0]]})j", [](const ExportOptions& o) { return !o.window; }},
      {R"j({"margins":[5,5,5,5,"x"]})j", [](const ExportOptions& o) { return o.margins == ExportMargins{5, 5, 5, 5}; }},
      {R"j({"margins":[5,5,5,5,5]})j", [](const ExportOptions& o) { return !o.margins; }},
      {R"j({"margins":[5,5,5]})j", [](const ExportOptions& o) { return !o.margins; }},
      {R"j({"margins":[5,5,5,1000.5]})j", [](const ExportOptions& o) { return !o.margins; }},
      {R"j({"plotStyleTable":""})j", [](const ExportOptions& o) { return o.plot_style_table == ""; }},
      {R"j({"layers":false,"offLayers":true,"compress":false,"hyperlinks":false})j",
       [](const ExportOptions& o) { return !o.layers && o.off_layers && !o.compress && !o.hyperlinks; }},
      {R"j({"layers":"no","fit":1,"center":null})j", [](const ExportOptions& o) { return o.layers && !o.fit && !o.center; }},
      {R"j([1,2])j", [](const ExportOptions& o) { return o == ExportOptions{}; }},
  };
  // The JSON text is printed on failure, because the condition itself is a lambda and would not
  // show in the message.
  for (const Case& c : cases) EXPECT_TRUE(c.holds(opts(c.json))) << c.json;
}

TEST(ExportOptions, EveryKeyIsRead) {
  // The whole struct is compared, so a key read into the wrong field shows up as well as one not
  // read. That works for values that differ from the defaults; a new option needs such a value
  // here and in the JSON below.
  ExportOptions want;
  want.size_mm = std::array<double, 2>{420, 297};
  want.text_as_geometry = true;
  want.layers = false;
  want.off_layers = true;
  want.links = {PdfLink{0x2A, "https://example.org"}};
  want.plot_style_table = "mono.ctb";
  want.paper = "A3";
  want.landscape = false;
  want.fit = true;
  want.scale = 0.5;
  want.center = true;
  want.offset_mm = std::array<double, 2>{-5, 7.5};
  want.offset_from_paper = true;
  want.lineweights = false;
  want.plot_with_plot_styles = true;
  want.scale_lineweights = true;
  want.compress = false;
  want.title = "Plan";
  want.window = ExportWindow{-1, 2, 30, 40};
  want.margins = ExportMargins{1, 2, 3, 4};
  want.hyperlinks = false;
  want.plot_transparency = true;
  // The input also carries things the reader must pass over: a link whose handle "zz" is not
  // hexadecimal, a third number in the first window corner, corners in swapped order, and the key
  // "Fit", which differs in case from "fit" and must not override it.
  auto got = export_options_from_json(R"j({"width":420,"height":297,"text":"geometry","layers":false,"offLayers":true,
    "links":[{"handle":"2a","url":"https://example.org"},{"handle":"zz","url":"x"}],"plotStyleTable":"mono.ctb",
    "paper":"A3","landscape":false,"fit":true,"scale":0.5,"center":true,"offset":[-5,7.5],"offsetFromPaper":true,
    "lineweights":false,"plotWithPlotStyles":true,"scaleLineweights":true,"compress":false,"title":"Plan",
    "window":[[30,2,9],[-1,40]],"margins":[1,2,3,4],"hyperlinks":false,"plotTransparency":true,"Fit":false})j");
  ASSERT_TRUE(got);
  EXPECT_TRUE(*got == want);
}

TEST(ExportOptions, TableNamesAreCutAndLinksLimited) {
  std::string name(300, 'n');
  // 300 characters come back as 260: the name is cut and not dropped.
  EXPECT_EQ(parse_export_options(json{{"plotStyleTable", name}}).plot_style_table->size(), 260u);
  json links = json::array();
  // The handles are built from an int and so stored as signed numbers, which takes the signed
  // branch of link_handle. Each entry is valid, so the 10000 links kept show the limit itself at
  // work.
  for (int i = 0; i < 12000; ++i) links.push_back(json{{"handle", i + 1}, {"url", "u"}});
  EXPECT_EQ(parse_export_options(json{{"links", links}}).links.size(), 10000u);
}

TEST(ExportOptions, PdfLinkEntries) {
  // The blanks around the address are trimmed. The entries "1F" here and 31 below reach the same
  // handle, once as hexadecimal text and once as a number.
  EXPECT_EQ(parse_pdf_link(json::parse(R"j({"handle":"1F","url":" sheet2.pdf "})j")), (PdfLink{0x1F, "sheet2.pdf"}));
  EXPECT_EQ(parse_pdf_link(json::parse(R"j({"handle":"+a0","url":"x"})j")), (PdfLink{0xA0, "x"}));
  EXPECT_EQ(parse_pdf_link(json::parse(R"j({"handle":31,"url":"x"})j")), (PdfLink{31, "x"}));
  // One reason each: no address, a blank address, a negative handle, a fraction, a digit that is
  // not hexadecimal, seventeen hexadecimal digits where 64 bits hold sixteen, and a value that is
  // not an object.
  for (const char* bad : {R"j({"handle":"1F"})j", R"j({"handle":"1F","url":"  "})j", R"j({"handle":-1,"url":"x"})j",
                          R"j({"handle":1.5,"url":"x"})j", R"j({"handle":"1G","url":"x"})j",
                          R"j({"handle":"FFFFFFFFFFFFFFFFF","url":"x"})j", R"j("1F")j"})
    EXPECT_FALSE(parse_pdf_link(json::parse(bad))) << bad;
}

TEST(ExportOptions, RequestChecksReportTheirMessages) {
  const std::string offset_msg = "plot offset must contain exactly two finite values from -100000 to 100000 mm";
  EXPECT_TRUE(parse_plot_offset(json::parse(R"j({"offset":[0,0]})j")));
  EXPECT_TRUE(parse_plot_offset(json::parse(R"j({})j")));
  // A null offset is an error although a missing one passes. The second entry has one number too
  // many and the third lies beyond the limit.
  for (const char* bad : {R"j({"offset":null})j", R"j({"offset":[1,2,3]})j", R"j({"offset":[1e6,0]})j"})
    EXPECT_EQ(parse_plot_offset(json::parse(bad)).error(), offset_msg) << bad;
  EXPECT_EQ(validate_export_window(0, 0, 0, 10).error(), "export window: width and height must be positive (got 0 x 10)");
  // The magnitude is judged before the sides are, so a window that is too far out gets this
  // message even though its width and height are positive.
  EXPECT_EQ(validate_export_window(-2e12, 0, 0, 1).error(), "export window: coordinates must lie within ±1e12");
  EXPECT_EQ(validate_export_window(0, 0, NAN, 1).error(), "export window: coordinates must be finite numbers");
  EXPECT_TRUE(validate_export_window(0, 0, 0.5, 1));
  // Text that is cut off is an error, unlike a well-formed member with a bad value, which falls
  // back to its default.
  EXPECT_FALSE(export_options_from_json("{\"paper\":"));
  EXPECT_EQ(export_options_from_json(R"j({"paper":"A4","title":"T"})j")->paper, "A4");
}

// ---- sheet geometry ----

TEST(SheetGeometry, PageSetupFromRequest) {
  doc::Drawing d = one_line_drawing();
  // Width and height win over the paper named beside them: the A3 sheet is replaced by a user size
  // made from the two numbers.
  auto ps = effective_page_setup(d, std::nullopt, opts(R"j({"paper":"ISO A3 (297.00 x 420.00 MM)","width":100,"height":50})j"));
  ASSERT_TRUE(ps);
  EXPECT_EQ(ps->paper, "User (100.00 x 50.00 MM)");
  EXPECT_EQ(ps->width_mm, 100);
  // The name keeps the width that was asked for, 6000, while the width in force is held at 5080.
  ps = effective_page_setup(d, std::nullopt, opts(R"j({"width":6000,"height":50})j"));
  EXPECT_EQ(ps->paper, "User (6000.00 x 50.00 MM)");
  EXPECT_EQ(ps->width_mm, 5080);
  EXPECT_EQ(effective_page_setup(d, std::nullopt, opts(R"j({"paper":"B99"})j")).error(), "unknown paper size `B99`");
  EXPECT_EQ(effective_page_setup(d, std::string("Nope"), ExportOptions{}).error(), "no layout `Nope`");
  // A stored page setup whose size is not a number plots on the smallest paper, not the largest.
  d.model_page_setup = doc::PlotSettings{};
  d.model_page_setup->width_mm = NAN;
  // Together with the NaN width this covers both ways to the lower bound: a value that is no
  // number and one below 1 both end at 1 mm.
  d.model_page_setup->height_mm = 0.2;
  ps = effective_page_setup(d, std::nullopt, ExportOptions{});
  EXPECT_EQ(ps->width_mm, 1);
  EXPECT_EQ(ps->height_mm, 1);
}

TEST(SheetGeometry, FrameAndPlacement) {
  doc::Drawing d = one_line_drawing();
  doc::PlotSettings ps;
  ps.width_mm = 210;
  ps.height_mm = 297;
  // Landscape swaps the stored portrait sides, so the frame is 297 wide and 210 high. The left and
  // right margins of 150 add up to 300, more than that width.
  ps.landscape = true;
  ps.margins_mm = {150, 10, 150, 10};
  ps.paper_mm = true;
  SheetFrame f = sheet_frame(ps, d);
  EXPECT_EQ(f.width, 297);
  EXPECT_EQ(f.area_min, (Vec2{0, 0}));  // margins wider than the sheet: the whole sheet
  EXPECT_EQ(f.area_max, (Vec2{297, 210}));

  // With these margins the printable area runs from (5, 5) to (292, 205), and the anchors below
  // are measured from its lower left corner.
  ps.margins_mm = {5, 5, 5, 5};
  f = sheet_frame(ps, d);
  Extents area{{100, 200}, {150, 260}};
  ExportOptions o = opts(R"j({"center":false,"offset":[10,20]})j");
  SheetPlacement p = sheet_placement(true, area, false, f, o);
  EXPECT_EQ(p.drawing_anchor, (Vec2{100, 200}));
  // The offset counts from the printable area, 5 + 10 and 5 + 20. With offset_from_paper it counts
  // from the corner of the paper, and the margin drops out.
  EXPECT_EQ(p.paper_anchor, (Vec2{15, 25}));
  o.offset_from_paper = true;
  EXPECT_EQ(sheet_placement(true, area, false, f, o).paper_anchor, (Vec2{10, 20}));
  // For a layout the drawing anchor is the paper origin and not the corner of the plotted area.
  EXPECT_EQ(sheet_placement(false, area, false, f, o).drawing_anchor, (Vec2{0, 0}));
  // Centring puts the anchor in the middle of the 297 by 210 sheet and leaves the offset out. The
  // third argument decides this, although the options still say `center` false.
  EXPECT_EQ(sheet_placement(false, area, true, f, o).paper_anchor, (Vec2{148.5, 105}));

  // A layout in inches still plots in millimetres when its page setup says so.
  doc::set_header_var(d.header, "MEASUREMENT", doc::HeaderValue{std::int64_t{0}});
  // The drawing's imperial measurement is overruled by the page setup, so a unit stays 1 mm. Once
  // paper_mm is cleared, the unit becomes an inch of 25.4 mm.
  EXPECT_EQ(sheet_frame(ps, d).unit_mm, 1);
  ps.paper_mm = false;
  EXPECT_EQ(sheet_frame(ps, d).unit_mm, 25.4);
}

TEST(SheetGeometry, FitScaleAndLayoutScale) {
  SheetFrame f;
  f.area_min = {0, 0};
  f.area_max = {200, 100};
  ExportOptions o;
  o.scale = 3;
  // Across, 200 / 50 gives 4, and upwards 100 / 10 gives 10; fitting must take the smaller or the
  // width would overflow. The requested scale of 3 counts when fit is off, and also when the
  // extents are empty and there is nothing to fit.
  Extents area{{0, 0}, {50, 10}};
  EXPECT_EQ(plot_scale(true, true, area, f, o), 4);
  EXPECT_EQ(plot_scale(true, false, area, f, o), 3);
  EXPECT_EQ(plot_scale(false, false, area, f, o), 1);  // a layout plots 1:1 without fit
  EXPECT_EQ(plot_scale(true, true, Extents{}, f, o), 3);
}

// ---- SVG ----

DisplayList list_of(std::vector<DisplayPrimitive> prims, std::vector<Vec2> v, std::vector<Vec2> fv = {}) {
  // Builds a display list by hand. Primitives point into the arrays by `first` and `count`: fills
  // and masks into the fill vertices, strokes and points into the others. The extents must cover
  // both arrays, as no renderer has set them here.
  DisplayList l;
  l.primitives.assign(prims.begin(), prims.end());
  l.vertices.assign(v.begin(), v.end());
  l.fill_vertices.assign(fv.begin(), fv.end());
  for (Vec2 p : l.vertices) l.extents.add(p);
  for (Vec2 p : l.fill_vertices) l.extents.add(p);
  return l;
}

TEST(SvgOutput, ViewSizeAndDecimals) {
  // A list with nothing in it still gives a complete document, made of the background alone on a
  // view of fixed size.
  std::string empty = write_svg(DisplayList{}, std::nullopt, false, 1);
  EXPECT_EQ(empty,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1.0400000 1.0400000\" width=\"1600\" "
            "height=\"1600\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/></svg>");
  DisplayPrimitive pt;
  pt.kind = PrimitiveKind::Point;
  pt.count = 1;
  // A lone point has extents of no size, so the view becomes one unit square around it and the
  // point lands at its middle, 0.5 by 0.5. The radius of 0.0006667 is that unit divided by 1500.
  std::string one = write_svg(list_of({pt}, {{0, 0}}), std::nullopt, false, 1);
  EXPECT_NE(one.find("viewBox=\"0 0 1.0000000 1.0000000\""), std::string::npos) << one;
  EXPECT_NE(one.find("<circle cx=\"0.5000000\" cy=\"0.5000000\" r=\"0.0006667\" fill=\"#000000\"/>"),
            std::string::npos)
      << one;
  // The kind keeps its default, which the writers draw as a stroke. The two views below show that
  // the number of decimals follows the size of the view: six at 1500 units and nine at 0.0015.
  DisplayPrimitive line;
  line.count = 2;
  EXPECT_NE(write_svg(list_of({line}, {{0, 0}, {1500, 0}}), ExportWindow{0, 0, 1500, 10}, false, 1)
                .find("viewBox=\"0 0 1500.000000 10.000000\""),
            std::string::npos);
  EXPECT_NE(write_svg(list_of({line}, {{0, 0}, {0.0015, 0}}), ExportWindow{0, 0, 0.0015, 0.001}, false, 1)
                .find("viewBox=\"0 0 0.001500000 0.001000000\""),
            std::string::npos);
}

TEST(SvgOutput, PrimitivesColoursAndOpacity) {
  DisplayPrimitive fill;
  fill.kind = PrimitiveKind::Fill;
  // Fill vertices are taken in threes. Seven make two triangles, and the one left over must not
  // start a third path.
  fill.count = 7;
  fill.red = 255;
  fill.transparency = 50;
  DisplayPrimitive stroke;
  stroke.count = 2;
  stroke.transparency = 90;
  stroke.green = 0x80;
  stroke.width = 0.5f;
  std::vector<Vec2> fv{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {3, 3}};
  // Transparency is in per cent and turns into opacity, 50 into 0.50 and 90 into 0.10. The stroke
  // is 0.5 wide, and divided by the last argument, 0.25, it comes out 2 units wide.
  std::string s = write_svg(list_of({fill, stroke}, {{0, 0}, {3, 3}}, fv), ExportWindow{0, 0, 3, 3}, true, 0.25);
  EXPECT_EQ(count_of(s, "Z"), 2u);  // the seventh vertex is dropped
  EXPECT_NE(s.find("<path fill=\"#ff0000\" opacity=\"0.50\""), std::string::npos) << s;
  EXPECT_NE(s.find("stroke=\"#008000\" opacity=\"0.10\" stroke-width=\"2.000000\""), std::string::npos) << s;
  DisplayPrimitive ray;
  ray.kind = PrimitiveKind::Ray;
  ray.count = 2;
  // The second vertex of a ray is a direction. In this 1 by 1 window the line runs 2 × (1 + 1) = 4
  // units plus 0.7071068, the distance from (0, 0) to the centre. Its y is 1 because SVG counts
  // downwards.
  std::string r = write_svg(list_of({ray}, {{0, 0}, {1, 0}}), ExportWindow{0, 0, 1, 1}, false, 1);
  // From the base over 2 × (W + H) plus the base's distance from the view's centre.
  EXPECT_NE(r.find("<line x1=\"0.0000000\" y1=\"1.0000000\" x2=\"4.7071068\" y2=\"1.0000000\""), std::string::npos) << r;
}

TEST(SvgOutput, LayoutPlotKeepsTheOffsetOnPaper) {
  doc::Drawing d = doc::new_metric_drawing();
  d.layouts.push_back(doc::new_layout("Sheet", 1));
  d.layouts.back().plot_settings.paper_mm = true;
  (void)doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, doc::Line{{0, 0, 0}, {10, 0, 0}});
  // On A4 landscape the origin moves to x = 10 and, counted from the top, y = 210 - 10 = 200. The
  // line of 10 units then ends at x = 20.
  auto svg = plot_svg(d, "Sheet", opts(R"j({"offset":[10,10],"paper":"A4","landscape":true})j"));
  ASSERT_TRUE(svg);
  // The viewBox is the paper; the origin sits 10 mm right of and above its corner.
  EXPECT_NE(svg->find("viewBox=\"0 0 297.000000 210.000000\""), std::string::npos) << *svg;
  EXPECT_NE(svg->find("<polyline fill=\"none\" stroke=\"#000000\" stroke-width=\"0.250000\" stroke-linecap=\"round\" "
                      "stroke-linejoin=\"round\" points=\"10.000000,200.000000 20.000000,200.000000 \"/>"),
            std::string::npos)
      << *svg;
  // Turning centring off in model space is refused for SVG with a message, while the same request
  // for a layout is accepted below.
  auto model = run_plot(d, std::nullopt, json::parse(R"j({"output":"svg","center":false})j"));
  EXPECT_EQ(model.error().message(),
            "model-space plot offsets are not supported for SVG; choose PDF/PNG or center the plot");
  EXPECT_TRUE(run_plot(d, std::string_view("Sheet"), json::parse(R"j({"output":"svg","center":false})j")));
}

// Circles, arcs, an ellipse and an elliptical arc drawn plainly and through a block
// reference that scales unevenly and mirrors, on two layers whose names an XML id could
// not hold, in a drawing in inches.
doc::Drawing curve_drawing() {
  doc::Drawing d = doc::new_metric_drawing();
  doc::set_header_var(d.header, "INSUNITS", std::int64_t{1});
  d.layers.push_back(doc::new_layer("Walls / North"));
  d.layers.push_back(doc::new_layer("Doors & \"Frames\""));
  doc::Common walls, doors;
  walls.layer = "Walls / North";
  doors.layer = "Doors & \"Frames\"";
  // Entities are drawn in the order they are added, and two tests below pick curves by index: the
  // circle is 0 and the full ellipse is 3. A new entity belongs at the end, and the counts of
  // seven and eight there change with it.
  auto add = [&](const doc::Common& c, doc::EntityKind k) {
    (void)doc::add_entity(d, doc::Space::model(), c, std::move(k));
  };
  add(walls, doc::Circle{{10, 20, 0}, 5});
  add(walls, doc::Arc{{40, 20, 0}, 8, 0.3, 2.5});
  // The end angle is smaller than the start, so the arc passes through zero and sweeps 3.5 + 6.283
  // - 4.0, about 5.78 radians.
  add(doors, doc::Arc{{60, 20, 0}, 6, 4.0, 3.5});  // through zero, most of a turn
  add(doors, doc::Ellipse{{80, 20, 0}, {10, 4, 0}, 0.4, 0, geom::kTau});
  add(doors, doc::Ellipse{{100, 20, 0}, {0, 7, 0}, 0.5, 1.0, 4.0});
  auto block = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("B"));
  // Block entities are put in directly and bring their own handles, which must differ from each
  // other.
  block->entities.upsert({doc::Handle{0x9000}, doc::Common{}, doc::Circle{{0, 0, 0}, 3}});
  block->entities.upsert({doc::Handle{0x9001}, doc::Common{}, doc::Arc{{0, 0, 0}, 3, 0.0, 1.5}});
  d.blocks["B"] = block;
  doc::Insert ref;
  ref.block = "B";
  ref.insert = {20, 60, 0};
  // Double width and a mirrored y turn the block's circle of radius 3 into an ellipse with half
  // axes 6 and 3 and reverse the direction of its arc.
  ref.scale = {2, -1, 1};
  ref.rotation = 0.5;
  add(walls, ref);
  return d;
}

// The centre and the largest and smallest distance from it of a polyline's points
// (`x,y ` pairs): a flattened circle has both distances near its radius.
struct Spread {
  geom::Vec2 centre;
  double least = 0, most = 0;
};
// The centre is the middle of the bounding box and not the mean of the points, so vertices bunched
// on one side do not shift it. It suits closed curves; an open arc would give a point off its true
// centre. At least one point is required.
Spread spread_of(const std::vector<geom::Vec2>& pts) {
  geom::Vec2 lo = pts.front(), hi = pts.front();
  for (geom::Vec2 p : pts) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // The least distance starts far above any real one, so that the first point replaces it.
  Spread s{{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2}, 1e300, 0};
  for (geom::Vec2 p : pts) {
    const double r = std::hypot(p.x - s.centre.x, p.y - s.centre.y);
    s.least = std::min(s.least, r);
    s.most = std::max(s.most, r);
  }
  return s;
}

// Both roads write nothing but the writer's elements: no attributes of their own on the
// root, no groups, curves as the polylines they were drawn as.
TEST(SvgOutput, RoadsWriteTheWritersDocument) {
  // One point gives a document short enough to compare whole, so a stray attribute on the root or
  // an extra group would show at once.
  doc::Drawing dot = doc::new_metric_drawing();
  (void)doc::add_entity(dot, doc::Space::model(), doc::Common{}, doc::Point{{0, 0, 0}});
  EXPECT_EQ(export_svg_text(dot, std::nullopt, std::nullopt, true),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1.0000000 1.0000000\" width=\"1600\" "
            "height=\"1600\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/><circle cx=\"0.5000000\" "
            "cy=\"0.5000000\" r=\"0.0006667\" fill=\"#000000\"/></svg>");

  const doc::Drawing d = curve_drawing();
  // Static, so each expression is compiled once and not again for the second road.
  static const std::regex element(
      "<polyline fill=\"none\" stroke=\"#[0-9a-f]{6}\" stroke-width=\"[0-9.]+\" stroke-linecap=\"round\" "
      "stroke-linejoin=\"round\" points=\"([^\"]*)\"/>");
  // Runs the same checks on the export road and on the plot road.
  for (const bool plot : {false, true}) {
    const std::string svg =
        plot ? *plot_svg(d, std::nullopt, opts("{}")) : export_svg_text(d, std::nullopt, std::nullopt, false);
    static const std::regex head(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 [0-9.]+ [0-9.]+\" width=\"1600\" "
        "height=\"[0-9]+\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    std::smatch m;
    // match_continuous ties the match to the very start of the text, so nothing may precede the
    // root element.
    ASSERT_TRUE(std::regex_search(svg, m, head, std::regex_constants::match_continuous)) << svg.substr(0, 400);
    std::vector<std::vector<geom::Vec2>> lines;
    // `at` marks the end of what has been recognised. Each element has to begin exactly there, so
    // anything unexpected stops the loop and is left over for the comparison with "</svg>".
    auto at = m[0].second;
    while (std::regex_search(at, svg.cend(), m, element, std::regex_constants::match_continuous)) {
      std::istringstream in(m[1].str());
      std::vector<geom::Vec2> pts;
      double x, y;
      char comma;
      while (in >> x >> comma >> y) pts.push_back({x, y});
      lines.push_back(std::move(pts));
      at = m[0].second;
    }
    EXPECT_EQ(std::string(at, svg.cend()), "</svg>") << plot;
    // A circle, two arcs, an ellipse, an elliptical arc and the block's circle and arc,
    // each one polyline; the first is the circle of radius 5, flattened within 0.001.
    ASSERT_EQ(lines.size(), 7u) << plot;
    // The first polyline is the circle of radius 5. Its points may lie a little off because of
    // flattening and the rounding of the text, hence a tolerance of 0.002.
    const Spread c = spread_of(lines[0]);
    EXPECT_NEAR(c.least, 5, 0.002) << plot;
    EXPECT_NEAR(c.most, 5, 0.002) << plot;
    // A circle drawn as a few chords would pass the radius check, as its vertices lie on the
    // circle; the number of points rules that out.
    EXPECT_GT(lines[0].size(), 20u);
  }
}

// Our own SVG imports like any other file: under the mapping of its viewBox and width,
// its background as a rectangle, every stroke a polyline through the points written.
TEST(SvgOutput, OwnFileImportsLikeAnyOther) {
  const doc::Drawing d = curve_drawing();
  for (const bool plot : {false, true}) {
    const std::string svg =
        plot ? *plot_svg(d, std::nullopt, opts("{}")) : export_svg_text(d, std::nullopt, std::nullopt, false);
    std::smatch box;
    ASSERT_TRUE(std::regex_search(svg, box, std::regex("viewBox=\"0 0 (\\S+) (\\S+)\" width=\"1600\"")));
    // Millimetres per drawing unit after import. 1600 pixels at 96 to the inch are 1600 × 25.4 /
    // 96, about 423.3 mm, spread over the width of the viewBox.
    const double s = 1600 * 25.4 / 96 / std::stod(box[1]);
    auto back = import_svg(svg);
    ASSERT_TRUE(back) << back.error();
    // Code 4 stands for millimetres in the DXF header. The imported drawing is in millimetres
    // whatever unit the exported one had, here inches.
    EXPECT_EQ(doc::header_int_or(back->header, "INSUNITS", -1), 4);
    std::vector<doc::Entity> got;
    back->model.for_each([&](const doc::Entity& e) { got.push_back(e); });
    // The seven curves and the background rectangle, which comes first and is why the loop below
    // starts at 1.
    ASSERT_EQ(got.size(), 8u) << svg;
    EXPECT_TRUE(got[0].kind.is<doc::LwPolyline>()) << "the white background";
    std::vector<std::vector<geom::Vec2>> lines;
    for (std::size_t i = 1; i < got.size(); ++i) {
      const auto* pl = got[i].kind.get_if<doc::LwPolyline>();
      ASSERT_TRUE(pl) << i;
      std::vector<geom::Vec2> pts;
      for (const auto& v : pl->vertices) pts.push_back(v.p);
      lines.push_back(std::move(pts));
    }
    // The circle of radius 5 and the full ellipse 70 units right of it, at the page's scale.
    const Spread circle = spread_of(lines[0]), ellipse = spread_of(lines[3]);
    // Lengths and tolerances are both multiplied by the page scale, so the allowance stays the
    // same in units of the source drawing.
    EXPECT_NEAR(circle.least, 5 * s, 0.002 * s);
    EXPECT_NEAR(circle.most, 5 * s, 0.002 * s);
    EXPECT_NEAR(ellipse.centre.x - circle.centre.x, 70 * s, 0.002 * s);
    EXPECT_NEAR(ellipse.centre.y - circle.centre.y, 0, 0.002 * s);
    // The ratio of the half axes does not depend on scale. The ellipse is tilted, but the middle
    // of its bounding box is still its centre, so least over most gives the 0.4 it was drawn with.
    EXPECT_NEAR(ellipse.least / ellipse.most, 0.4, 1e-3);
  }
}

// ---- PNG ----

TEST(RasterExport, PlotImageSizes) {
  // Without a resolution the plot uses 300 dots per inch: 210 / 25.4 × 300 is 2480.3 and 297 /
  // 25.4 × 300 is 3507.9, each rounded to the nearest pixel.
  auto a4 = plot_image_size(210, 297, 1, plot_resolution(std::nullopt));
  EXPECT_EQ(a4->width, 2480u);
  EXPECT_EQ(a4->height, 3508u);
  // Requests outside 50 to 2400 are held at the nearer bound.
  EXPECT_EQ(plot_resolution(10.0), 50);
  EXPECT_EQ(plot_resolution(10000.0), 2400);
  // At full resolution this sheet would need about 79465 by 112346 pixels, so the size is scaled
  // down to the pixel limit. The allowance added to the limit covers rounding of the two sides,
  // and the next check makes sure the proportions survive.
  auto a0 = plot_image_size(841, 1189, 1, 2400);
  EXPECT_LE(double(a0->width) * a0->height, kMaxPlotPixels + 2 * (a0->width + a0->height));
  EXPECT_NEAR(double(a0->height) / a0->width, 1189.0 / 841, 1e-3);
  // A side that is not finite yields no size at all.
  EXPECT_FALSE(plot_image_size(INFINITY, 10, 1, 300));
}

TEST(PlotRequest, ProgressCountsPagesAndItsFlagStopsEveryOutput) {
  doc::Drawing d = one_line_drawing();
  // The model and two layouts make the three pages of the "all" request; the PNG and SVG requests
  // draw a single one.
  d.layouts = {doc::new_layout("A", 1), doc::new_layout("B", 2)};
  struct Case {
    const char* request;
    std::size_t pages;
  };
  for (const Case& c : {Case{R"j({"layouts":"all"})j", 3}, {R"j({"output":"png","resolution":50})j", 1},
                        {R"j({"output":"svg"})j", 1}}) {
    PlotProgress running;
    auto plotted = run_plot(d, std::nullopt, json::parse(c.request), &running);
    ASSERT_TRUE(plotted) << c.request;
    EXPECT_EQ(running.pages_done.load(), c.pages) << c.request;
    // Plotted again without a progress object. Equal bytes mean that watching a plot does not
    // alter it and that two runs agree.
    EXPECT_EQ(*plotted, *run_plot(d, std::nullopt, json::parse(c.request))) << c.request;
    PlotProgress stopped;
    // The flag is raised before the plot starts, so each kind of output has to look at it on its
    // own way through and report the cancellation instead of a result.
    stopped.cancel();
    auto none = run_plot(d, std::nullopt, json::parse(c.request), &stopped);
    ASSERT_FALSE(none) << c.request;
    EXPECT_EQ(none.error().message(), kPlotCancelled);
  }
}

TEST(RasterExport, PngRoads) {
  doc::Drawing d = one_line_drawing();
  // The output name is accepted in capitals. The size checked below is that of 300 dots per inch,
  // which is also what plot_resolution gives when it has no value.
  auto png = run_plot(d, std::nullopt, json::parse(R"j({"output":"PNG","resolution":"300","paper":"A4"})j"));
  ASSERT_TRUE(png) << png.error().message();
  ASSERT_GT(png->size(), 24u);
  // A PNG signature has these three letters behind its first byte.
  EXPECT_EQ(as_text({png->begin() + 1, png->begin() + 4}), "PNG");
  // PNG numbers are stored with the high byte first. The header chunk holds the width at byte 16
  // and the height at byte 20, which is why the size is checked to be above 24.
  auto be32 = [&](std::size_t at) { return (*png)[at] << 24 | (*png)[at + 1] << 16 | (*png)[at + 2] << 8 | (*png)[at + 3]; };
  EXPECT_EQ(be32(16) * be32(20), 2480 * 3508);  // the model page setup's orientation decides which side is which
  doc::Drawing empty = doc::new_drawing();
  // A drawing without entities is still a picture, but a width of zero is an error.
  EXPECT_TRUE(export_png_bytes(empty, std::nullopt, 40, 30, std::nullopt));
  EXPECT_EQ(export_png_bytes(empty, std::nullopt, 0, 30, std::nullopt).error().message(), "render failed");
}

// A fit plot flattens curves at the scale it comes to. The space's extents count a line
// far off on a layer that is off (or on one that is not plotted), which the plot leaves
// out; a circle beside it is still drawn as it is without the line, not as a few chords.
TEST(PlotOutputs, FitPlotsFlattenCurvesAtTheScaleTheyComeTo) {
  enum class Far { None, LayerOff, LayerNotPlotted };
  auto drawing = [](Far far) {
    doc::Drawing d = doc::new_metric_drawing();
    d.layouts = {doc::new_layout("A", 1)};
    // Model and paper space get the same contents, so one expectation serves both sheets.
    for (const doc::Space& space : {doc::Space::model(), doc::Space::paper("A")}) {
      (void)doc::add_entity(d, space, doc::Common{}, doc::Circle{{0, 0, 0}, 10});
      if (far == Far::None) continue;
      // The layer is shared by the two spaces and so is created on the first pass only. Either its
      // `on` or its `plot` flag is cleared, the two ways in which a layer stays out of a plot.
      if (!doc::layer_by_name(d, "Far")) {
        d.layers.push_back(doc::new_layer("Far"));
        (far == Far::LayerOff ? d.layers.back().on : d.layers.back().plot) = false;
      }
      doc::Common c;
      c.layer = "Far";
      (void)doc::add_entity(d, space, c, doc::Line{{1e5, 1e5, 0}, {1e5 + 1, 1e5, 0}});
    }
    return d;
  };
  const doc::Drawing plain = drawing(Far::None);
  for (const Far far : {Far::LayerOff, Far::LayerNotPlotted}) {
    const doc::Drawing d = drawing(far);
    for (const std::optional<std::string_view> sheet : {std::optional<std::string_view>(), std::optional<std::string_view>("A")})
      for (const char* request : {R"j({"fit":true,"compress":false,"layers":false})j", R"j({"fit":true,"output":"svg"})j",
                                  R"j({"fit":true,"output":"png","resolution":50})j"}) {
        // Whole outputs are compared. Layers are switched off for the PDF, because the extra layer
        // in `d` is a difference between the two drawings that has nothing to do with flattening.
        auto got = run_plot(d, sheet, json::parse(request)), want = run_plot(plain, sheet, json::parse(request));
        ASSERT_TRUE(got && want) << request;
        EXPECT_EQ(*got, *want) << int(far) << " " << sheet.value_or("Model") << " " << request;
      }
  }
}

// ---- PDF page content ----

struct PageCase {
  PreparedSheet sheet;
  LayerGroupMap layers;
};

// One drawing unit is one PDF point and the clip is the whole page, so coordinates given in the
// tests can be looked up unchanged in the page content. Line widths are still in millimetres.
PreparedSheet blank_sheet() {
  PreparedSheet s;
  s.name = "Model";
  s.page_width = 200;
  s.page_height = 100;
  s.points_per_unit = 1;
  s.clip_min = {0, 0};
  s.clip_max = {200, 100};
  return s;
}

std::string page_text(PreparedSheet sheet, std::size_t layer_count = 0, const LayerGroupMap& map = {},
                      std::size_t part_size = 0) {
  // Compression is off so that the operators can be searched as text. The layers are added before
  // the page is written, because `map` refers to them by their index in the document.
  PdfDocument pdf(false, "t", "Quodra", "Quodra");
  for (std::size_t i = 0; i < layer_count; ++i) pdf.add_layer("L" + std::to_string(i), true);
  PdfFontCache fonts;
  auto r = write_pdf_page(pdf, sheet, map, fonts, part_size);
  EXPECT_TRUE(r) << r.error();
  auto bytes = pdf.finish();
  EXPECT_TRUE(bytes);
  // Returns an empty text if the document failed, so the caller's own checks fail as well instead
  // of reading a result that is not there.
  return bytes ? as_text(*bytes) : std::string();
}

// `first` is a vertex index and a stroke has two vertices, so stroke number i of a list starts at
// 2 × i. Green and blue keep their defaults; red is enough to tell colours apart.
DisplayPrimitive stroke_prim(std::uint32_t first, std::uint8_t red, std::uint8_t t, float width = 0.25f) {
  DisplayPrimitive p;
  p.first = first;
  p.count = 2;
  p.red = red;
  p.transparency = t;
  p.width = width;
  return p;
}

TEST(PdfPage, OpaqueStrokesBatchAndTransparentOnesStandAlone) {
  PreparedSheet s = blank_sheet();
  // The three opaque black strokes share one painting operator and the red one needs its own,
  // which makes two.
  s.list = list_of({stroke_prim(0, 0, 0), stroke_prim(2, 0, 0), stroke_prim(4, 0, 0), stroke_prim(6, 255, 0)},
                   {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}});
  EXPECT_EQ(count_of(page_text(s), "\nS\n"), 2u);
  // The transparent stroke in the middle splits the batch. The outer two look alike but are not
  // joined across it, since that would change what is drawn over what.
  s.list = list_of({stroke_prim(0, 0, 0), stroke_prim(2, 0, 50), stroke_prim(4, 0, 0)},
                   {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
  EXPECT_EQ(count_of(page_text(s), "\nS\n"), 3u);
}

// Points are written as 32-bit reals: two points a hundredth apart near 1.2 million
// points are one point, so the stroke is a dot, and a fill corner is written rounded.
TEST(PdfPage, PointsAreThirtyTwoBitReals) {
  PreparedSheet s = blank_sheet();
  // The clip is widened so that it does not remove coordinates beyond a million.
  s.clip_max = {9e6, 9e6};
  DisplayPrimitive dot = stroke_prim(0, 0, 0, 0.0f);
  DisplayPrimitive fill;
  fill.kind = PrimitiveKind::Fill;
  fill.count = 3;
  // Near 1234567 neighbouring 32-bit reals are 0.125 apart. Both ends of the stroke become
  // 1234567, and its dot starts one radius to the right at 1234567.125. The fill corner at .0625
  // lies halfway between two reals and goes to the even one, 1234567.
  s.list = list_of({dot, fill}, {{1234567.01, 1}, {1234567.02, 1}}, {{1234567.0625, 2}, {1234569, 2}, {1234569, 4}});
  const std::string t = page_text(s);
  EXPECT_NE(t.find("1234567.125 1 m"), std::string::npos) << t;  // the dot's circle, radius 0.125
  EXPECT_EQ(t.find("1234567.01"), std::string::npos) << t;
  EXPECT_NE(t.find("1234567 2 m"), std::string::npos) << t;
  EXPECT_EQ(t.find("1234567.063 2"), std::string::npos) << t;
}

TEST(PdfPage, DotsSquaresWidthsAndColours) {
  PreparedSheet s = blank_sheet();
  // A stroke whose two ends coincide has no length to paint and is written as a filled circle,
  // here of radius 0.125.
  DisplayPrimitive dot = stroke_prim(0, 0, 0, 0.0f);
  // 50 mm would be about 141.7 points, so this width reaches the cap.
  DisplayPrimitive wide = stroke_prim(2, 0, 0, 50.0f);
  DisplayPrimitive point;
  point.kind = PrimitiveKind::Point;
  point.first = 4;
  point.count = 1;
  // The flag takes precedence over the red value set next to it.
  point.color_flags = 1;
  point.red = 200;
  // The mask is given a colour and a transparency on purpose: both must be ignored. If the
  // transparency were followed, an opacity of 0.4 would appear in the file.
  DisplayPrimitive mask;
  mask.kind = PrimitiveKind::Mask;
  mask.count = 3;
  mask.red = 10;
  mask.transparency = 60;
  // The point uses vertex 4, (50, 50), and is drawn as a square of side 0.5 around it, so its
  // corner is at 49.75.
  s.list = list_of({dot, wide, point, mask}, {{10, 10}, {10, 10}, {20, 20}, {30, 30}, {50, 50}},
                   {{0, 0}, {1, 0}, {0, 1}});
  std::string t = page_text(s);
  EXPECT_NE(t.find("10.125 10 m"), std::string::npos) << t;  // radius 0.125 points
  EXPECT_NE(t.find("100 w"), std::string::npos);             // 50 mm is capped at 100 points
  EXPECT_NE(t.find("49.75 49.75 0.5 0.5 re"), std::string::npos);
  EXPECT_NE(t.find("0 0 0 rg"), std::string::npos);  // the foreground flag draws black
  EXPECT_NE(t.find("1 1 1 rg"), std::string::npos);  // a wipeout is white
  EXPECT_EQ(t.find("/ca 0.4"), std::string::npos);   // ... and opaque
}

TEST(PdfPage, LayerSectionsFollowRunsOfPrimitives) {
  PreparedSheet s = blank_sheet();
  s.list = list_of({stroke_prim(0, 0, 0), stroke_prim(2, 0, 0), stroke_prim(4, 0, 0), stroke_prim(6, 0, 0)},
                   {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}});
  // The runs are 0 0, then 1, then 0 again: three sections. The last primitive does not go back
  // into the first section, as that would break the draw order.
  s.list.primitive_layers = {0, 0, 1, 0};
  std::string t = page_text(s, 2, LayerGroupMap{{0, 0}, {1, 1}});
  EXPECT_EQ(count_of(t, "BDC"), 3u);
  EXPECT_EQ(count_of(t, "EMC"), 3u);
}

TEST(PdfPage, InfiniteLinesAreCutAtTheClip) {
  PreparedSheet s = blank_sheet();
  DisplayPrimitive xl = stroke_prim(0, 0, 0);
  xl.kind = PrimitiveKind::Xline;
  DisplayPrimitive away = stroke_prim(2, 0, 0);
  away.kind = PrimitiveKind::Ray;
  // The second vertex of each pair is a direction. The line through (50, 50) is cut to the page
  // from x = 0 to 200. The ray starts at x = 300 and points away from the page, so it leaves no
  // path behind.
  s.list = list_of({xl, away}, {{50, 50}, {1, 0}, {300, 50}, {1, 0}});
  std::string t = page_text(s);
  EXPECT_NE(t.find("0 50 m\n200 50 l"), std::string::npos) << t;
  EXPECT_EQ(count_of(t, " m\n"), 1u);
}

// The stroke colour (red channel), stroke opacity (per cent) and layer in force at each
// stroke of a page's uncompressed content, following q/Q and BDC/EMC.
struct StrokeState {
  // The defaults describe the start of a page: black, opaque and outside any layer section.
  int red = 0, alpha = 100, layer = -1;
  friend bool operator==(const StrokeState&, const StrokeState&) = default;
};
// Reads the content line by line and notes the state at each "S". The numbers of the graphics
// states met go into `gstates_used`, so that the caller can check that each is defined in the
// file.
std::vector<StrokeState> strokes_of(const std::string& pdf, std::set<int>& gstates_used) {
  // Takes the first stream of the file, which has to be the page's content and uncompressed. The 7
  // skips the word "stream" and its line break.
  const std::size_t from = pdf.find("stream\n") + 7, to = pdf.find("\nendstream", from);
  std::istringstream in(pdf.substr(from, to - from));
  std::vector<StrokeState> stack{StrokeState{}}, out;
  // Kept apart from the stack of graphics states, because q and Q save and restore colour and
  // opacity but do not open or close a marked section.
  std::vector<int> layers;
  for (std::string line; std::getline(in, line);) {
    StrokeState& now = stack.back();
    int n = 0;
    double r = 0;
    // Each line is tried against the operators that matter and others, such as path points, are
    // passed over. The opacity in per cent is the number of the graphics state divided by 101,
    // with the remainder dropped.
    if (line == "q") stack.push_back(now);
    else if (line == "Q" && stack.size() > 1) stack.pop_back();
    else if (line.ends_with(" RG") && std::sscanf(line.c_str(), "%lf", &r) == 1) now.red = int(std::lround(r * 255));
    else if (std::sscanf(line.c_str(), "/G%d gs", &n) == 1) now.alpha = n / 101, gstates_used.insert(n);
    else if (std::sscanf(line.c_str(), "/OC /OC%d BDC", &n) == 1) layers.push_back(n);
    else if (line == "EMC" && !layers.empty()) layers.pop_back();
    else if (line == "S") out.push_back({now.red, now.alpha, layers.empty() ? -1 : layers.back()});
  }
  // A q without its Q, or a section left open, would show here even if the recorded strokes were
  // right.
  EXPECT_EQ(stack.size(), 1u);
  EXPECT_TRUE(layers.empty());
  return out;
}

TEST(PdfPage, LongPagesWrittenInPartsKeepEachPrimitivesColourOpacityAndLayer) {
  // Enough primitives for several parts; layer runs and transparency cross the part
  // boundaries, and one opacity is drawn only in the last part.
  constexpr std::uint32_t n = 3 * 4096 + 300;
  std::vector<DisplayPrimitive> prims;
  std::vector<Vec2> v;
  std::vector<std::uint32_t> on_layer;
  std::vector<StrokeState> want;
  for (std::uint32_t i = 0; i < n; ++i) {
    // Groups of three alternate between opaque and half transparent, so i = 3 has 50. From i =
    // 12388 on the transparency is 20, an opacity of 80 that appears nowhere earlier.
    const std::uint8_t t = i >= 3 * 4096 + 100 ? 20 : (i / 3) % 2 ? 50 : 0;
    prims.push_back(stroke_prim(2 * i, static_cast<std::uint8_t>(i % 7 * 30), t));
    v.push_back({double(i % 200), 10});
    v.push_back({double(i % 200), 60});
    // The layer changes every 1000 primitives, so the multiples of 4096 fall inside a run: 4096
    // lies between 4000 and 4999, which are on layer 1.
    on_layer.push_back(i / 1000 % 3);
    want.push_back({int(i % 7 * 30), 100 - t, int(i / 1000 % 3)});
  }
  PreparedSheet s = blank_sheet();
  s.list = list_of(prims, v);
  s.list.primitive_layers = on_layer;
  const LayerGroupMap layers{{0, 0}, {1, 1}, {2, 2}};
  const std::string t = page_text(s, 3, layers);
  std::set<int> gstates;
  EXPECT_EQ(strokes_of(t, gstates), want);
  // A state used in one part must still reach the resources of the whole page; otherwise its name
  // would stand in the content without a definition.
  for (int k : gstates) EXPECT_NE(t.find(fmt::format("/G{} <<", k)), std::string::npos) << k;
  EXPECT_EQ(page_text(s, 3, layers), t);  // the same bytes again
}

TEST(PdfPage, ARunAcrossPartsStaysOneSectionAndOneStroke) {
  // More than 4096 primitives, the length in which the test above counts its parts, and alike in
  // colour, width, opacity and layer. The joint must not leave a second section, painting operator
  // or colour behind.
  constexpr std::uint32_t n = 5000;
  std::vector<DisplayPrimitive> prims;
  std::vector<Vec2> v;
  for (std::uint32_t i = 0; i < n; ++i) {
    prims.push_back(stroke_prim(2 * i, 0, 0));
    v.push_back({double(i % 200), 10});
    v.push_back({double(i % 200), 60});
  }
  PreparedSheet s = blank_sheet();
  s.list = list_of(prims, v);
  s.list.primitive_layers.assign(n, 0);
  const std::string t = page_text(s, 1, LayerGroupMap{{0, 0}});
  EXPECT_EQ(count_of(t, "BDC"), 1u);
  EXPECT_EQ(count_of(t, "EMC"), 1u);
  EXPECT_EQ(count_of(t, "\nS\n"), 1u);
  EXPECT_EQ(count_of(t, " RG\n"), 1u);
}

TEST(PdfPage, PartsJoinToTheBytesOfOnePass) {
  // Runs of layers, colours, opacities, dots, points and fills, so that every kind of
  // state a part can inherit (an open section, an open stroke, a colour set long before)
  // meets a part's edge somewhere.
  std::vector<DisplayPrimitive> prims;
  std::vector<Vec2> v, fv{{1, 1}, {5, 1}, {1, 5}};
  std::vector<std::uint32_t> on_layer;
  // Layer 7 is not in the map below, so its primitives belong to no section. This tests parts that
  // begin or end between sections as well as inside one.
  const std::uint32_t layer_of[] = {0, 0, 0, 1, 1, 7, 0, 0, 1, 1, 1, 1, 7, 7, 0, 0, 0, 0, 0, 1};
  for (std::uint32_t i = 0; i < 60; ++i) {
    // The periods 11, 13 and 17 differ from each other and from the 20 of the layers, so changes
    // of colour, opacity and width fall at shifting places against the layer runs.
    DisplayPrimitive p = stroke_prim(static_cast<std::uint32_t>(v.size()), i % 11 < 6 ? 0 : 90, i % 13 == 5 ? 40 : 0,
                                     i % 17 == 3 ? 0.0f : 0.25f);
    if (i % 9 == 4) p.kind = PrimitiveKind::Point, p.count = 1;
    // The fills share one triangle at the start of the fill vertices.
    if (i % 10 == 7) p.kind = PrimitiveKind::Fill, p.first = 0, p.count = 3;
    // Two vertices are added for each primitive, even for a point or a fill that does not use
    // both, so `v.size()` remains the right `first` for the next one. Strokes of zero width get
    // two equal ends and become dots.
    v.push_back({double(i), i % 17 == 3 ? double(i) : 10.0});
    v.push_back({double(i), i % 17 == 3 ? double(i) : 50.0});
    prims.push_back(p);
    on_layer.push_back(layer_of[i % 20]);
  }
  PreparedSheet s = blank_sheet();
  s.list = list_of(prims, v, fv);
  s.list.primitive_layers = on_layer;
  const LayerGroupMap layers{{0, 0}, {1, 1}};
  // A part as long as the list means no joints at all, and this is the text the others must match.
  const std::string one_pass = page_text(s, 2, layers, prims.size());
  EXPECT_EQ(count_of(one_pass, "BDC"), count_of(one_pass, "EMC"));
  // Parts of 1 put an edge at every primitive, while parts of 59 leave a single one for the last
  // part.
  for (std::size_t part : {1u, 2u, 3u, 7u, 16u, 59u})
    EXPECT_EQ(page_text(s, 2, layers, part), one_pass) << "parts of " << part;
}

TEST(PdfWriter, LongStreamsDeflateInPiecesToTheSameBytes) {
  // A page written partly in place and partly in parts joined after it.
  auto document = [](bool compress) {
    PdfDocument pdf(compress, "t", "Quodra", "Quodra");
    PdfContent& c = pdf.begin_page(100, 100, "1");
    for (int i = 0; i < 100000; ++i) c.line_to(i % 997 * 0.1, i % 991 * 0.1);
    std::vector<PdfContent> parts;
    for (int k = 0; k < 3; ++k) {
      // The parts have 10, 70010 and 140010 operators, so small and large pieces are joined. What
      // is written to `c` after the append has to follow them.
      parts.push_back(pdf.page_part());
      for (int i = 0; i < 70000 * k + 10; ++i) parts.back().line_to(i % 983 * 0.1, k);
    }
    c.append(parts);
    c.move_to(1, 1);
    EXPECT_TRUE(pdf.end_page());
    return as_text(*pdf.finish());
  };
  const std::string plain = document(false), packed = document(true);
  // Cuts out the data of the first stream, which is the page's content.
  auto data = [](const std::string& pdf) {
    const std::size_t from = pdf.find("stream\n") + 7;
    return pdf.substr(from, pdf.find("\nendstream", from) - from);
  };
  const std::string ops = data(plain), z = data(packed);
  // Makes sure that the content is long enough, above 2 MiB, for the test to be about long
  // streams.
  ASSERT_GT(ops.size(), 2u << 20);
  // The buffer has exactly the expected size, so data that expands to more makes uncompress fail,
  // and data that expands to less is caught by the comparison after the resize.
  std::string back(ops.size(), '\0');
  uLongf size = back.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size, reinterpret_cast<const Bytef*>(z.data()), z.size()),
            Z_OK);  // checks the joined stream's check value too
  back.resize(size);
  EXPECT_EQ(back, ops);
  EXPECT_EQ(document(true), packed);
}

TEST(PdfPage, LinkUris) {
  // Blanks at the ends are trimmed and the one inside becomes %20. The letter after it is encoded
  // byte by byte from its two UTF-8 bytes.
  EXPECT_EQ(pdf_link_uri(" https://x.org/a b\xC3\xA9 "), "https://x.org/a%20b%C3%A9");
  // These schemes are refused in any mix of capitals, and so is an address with nothing left after
  // trimming.
  for (const char* bad : {"JavaScript:alert(1)", "vbscript:x", "DATA:text/html,x", "   ", ""})
    EXPECT_FALSE(pdf_link_uri(bad)) << bad;
  EXPECT_FALSE(pdf_link_uri(std::string(2049, 'a')));
}

// ---- PDF documents ----

TEST(PdfDocument, SheetListChecks) {
  doc::Drawing d = one_line_drawing();
  EXPECT_EQ(write_pdf_pages(d, {}, ExportOptions{}).error().message(), "there are no sheets to plot");
  std::vector<PlotSheet> many(257);
  EXPECT_EQ(write_pdf_pages(d, many, ExportOptions{}).error().message(), "at most 256 sheets fit in one PDF");
  // This list is still one sheet too long, yet the offset is what gets reported: the offsets are
  // looked at before the number of sheets.
  many[200].options.offset_mm = std::array<double, 2>{NAN, 0};
  EXPECT_EQ(write_pdf_pages(d, many, ExportOptions{}).error().message(),
            "plot offset must contain two finite values within ±100000 mm");
  EXPECT_EQ(export_pdf_bytes(d, "Nope", ExportOptions{}).error().message(), "no layout `Nope`");
}

TEST(PdfDocument, TitleLabelsLayersAndPanel) {
  doc::Drawing d = one_line_drawing();
  d.layers.push_back(doc::new_layer("Second"));
  doc::Common c;
  c.layer = "Second";
  (void)doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, 50, 0}, {50, 0, 0}});
  ExportOptions o;
  o.compress = false;
  // Without a title the document takes the name of its sheet, which is also the page label. There
  // is one group for each of the two layers drawn on.
  std::string one = as_text(*export_pdf_bytes(d, std::nullopt, o));
  EXPECT_NE(one.find("/Title (Model)"), std::string::npos);
  EXPECT_NE(one.find("/P (Model)"), std::string::npos);
  EXPECT_EQ(count_of(one, "/Type /OCG"), 2u);
  EXPECT_NE(one.find("/D << /Name (Layers)"), std::string::npos);
  EXPECT_NE(one.find("/PageMode /UseOC"), std::string::npos);
  // Two pages, both of the model. The layer panel opens by itself for a single sheet and not for
  // several.
  std::vector<std::optional<std::string>> two{std::nullopt, std::nullopt};
  std::string both = as_text(*export_pdf_sheets(d, two, o));
  EXPECT_EQ(both.find("/PageMode /UseOC"), std::string::npos);
  // Long titles are cut to 1000 characters; the second search proves that no longer run of the
  // letter is left anywhere.
  o.title = std::string(2000, 't');
  std::string titled = as_text(*export_pdf_bytes(d, std::nullopt, o));
  EXPECT_NE(titled.find("/Title (" + std::string(1000, 't') + ")"), std::string::npos);
  EXPECT_EQ(titled.find(std::string(1001, 't')), std::string::npos);
  o.title.clear();
  o.layers = false;
  EXPECT_EQ(count_of(as_text(*export_pdf_bytes(d, std::nullopt, o)), "/Type /OCG"), 0u);
}

TEST(PdfDocument, OffLayersDrawHiddenAndFrozenStayOut) {
  doc::Drawing d = one_line_drawing();
  d.layers.push_back(doc::new_layer("Off"));
  d.layers.back().on = false;
  d.layers.push_back(doc::new_layer("Frozen"));
  d.layers.back().frozen = true;
  for (const char* name : {"Off", "Frozen"}) {
    doc::Common c;
    c.layer = name;
    (void)doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, 10, 0}, {50, 10, 0}});
  }
  ExportOptions o;
  o.compress = false;
  // Asks for layers that are off to be written as hidden groups. Frozen layers are not part of
  // this and stay out.
  o.off_layers = true;
  std::string t = as_text(*export_pdf_bytes(d, std::nullopt, o));
  EXPECT_EQ(count_of(t, "/Type /OCG"), 2u);  // "0" and the one that is off
  EXPECT_NE(t.find("/Name (Off)"), std::string::npos);
  EXPECT_EQ(t.find("/Name (Frozen)"), std::string::npos);
  std::smatch m;
  // The object number of the group is taken from its definition, so the check of the /OFF list
  // does not depend on how the objects are numbered.
  ASSERT_TRUE(std::regex_search(t, m, std::regex(R"j((\d+) 0 obj\n<< /Type /OCG /Name \(Off\))j")));
  EXPECT_NE(t.find("/OFF [ " + m[1].str() + " 0 R ]"), std::string::npos);
  // The plot has to draw a layer that is off without switching it on in the caller's drawing.
  EXPECT_FALSE(doc::layer_by_name(d, "Off")->on);
  o.layers = false;
  // Without groups there is no way to hide the layer in the file, and none is written even though
  // off_layers is still set.
  EXPECT_EQ(count_of(as_text(*export_pdf_bytes(d, std::nullopt, o)), "/Type /OCG"), 0u);
}

TEST(PdfDocument, ExplicitAndStoredLinks) {
  doc::Drawing d = one_line_drawing();
  doc::Common c;
  // Extended data gives the application name under code 1001 and its strings under 1000. The name
  // has blanks around it here and must be recognised all the same.
  c.xdata_mut().push_back(doc::RawTag{1001, " pe_url "});
  c.xdata_mut().push_back(doc::RawTag{1000, "https://example.org/a"});
  auto linked = doc::add_entity(d, doc::Space::model(), c, doc::Line{{10, 10, 0}, {20, 20, 0}});
  // The second line reuses the same data with an address of 3000 characters. It is too long to
  // become a link, which leaves one.
  c.xdata_mut()[1].value = std::string(3000, 'u');
  auto too_long = doc::add_entity(d, doc::Space::model(), c, doc::Line{{30, 10, 0}, {40, 20, 0}});
  ASSERT_TRUE(linked && too_long);
  ExportOptions o;
  auto links = collect_pdf_links(d, o);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], (PdfLink{linked->value, "https://example.org/a"}));
  // An explicit link for the same entity replaces the stored one, so the result still has a single
  // entry.
  o.links = {PdfLink{linked->value, "sheet2.pdf"}};
  links = collect_pdf_links(d, o);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].url, "sheet2.pdf");
  o.compress = false;
  std::string t = as_text(*export_pdf_bytes(d, std::nullopt, o));
  EXPECT_EQ(count_of(t, "/Subtype /Link"), 1u);
  EXPECT_NE(t.find("/URI (sheet2.pdf)"), std::string::npos);
  // The explicit links alone fill the limit, and the stored link of the first line is not added on
  // top.
  o.links.assign(10000, PdfLink{1, "x"});
  EXPECT_EQ(collect_pdf_links(d, o).size(), 10000u);
}

// ---- plot requests ----

TEST(PlotRequest, OutputChoiceAndListErrors) {
  doc::Drawing d = one_line_drawing();
  d.layouts.clear();
  // The number is the tab position. The layouts are stored out of order and two share position 2,
  // which the page labels below depend on.
  d.layouts.push_back(doc::new_layout("Layout1", 2));
  d.layouts.push_back(doc::new_layout("Early", 1));
  d.layouts.push_back(doc::new_layout("Same", 2));
  // Reads the error directly, so each request passed to it must fail.
  auto err = [&](const char* args) { return run_plot(d, std::nullopt, json::parse(args)).error().message(); };
  EXPECT_EQ(err(R"j({"output":"tiff"})j"), "unsupported file type `tiff`");
  EXPECT_EQ(err(R"j({"output":""})j"), "unsupported file type ``");
  EXPECT_EQ(err(R"j({"output":"png","offset":null})j"),
            "plot offset must contain exactly two finite values from -100000 to 100000 mm");
  EXPECT_EQ(err(R"j({"layouts":"every"})j"), "`layouts` must be a list of layout names");
  EXPECT_EQ(err(R"j({"layouts":["model","nope"]})j"), "no layout `nope`");
  EXPECT_EQ(err(R"j({"pages":{}})j"), "`pages` must be a list of {window, paper?, landscape?}");
  EXPECT_EQ(err(R"j({"pages":[{"window":[[0,0],[0,0]]}]})j"), "each page needs a `window` with two corners");
  json pages = json::array();
  // The entries are not valid pages either, but their number is checked first and gives the
  // message.
  for (int i = 0; i < 257; ++i) pages.push_back(1);
  EXPECT_EQ(run_plot(d, std::nullopt, json{{"pages", pages}}).error().message(), "at most 256 sheets fit in one PDF");

  // The model comes first and the layouts follow by tab position: Early, then Layout1 and Same,
  // which are tied and keep their stored order.
  json all = json::parse(R"j({"layouts":"ALL","compress":false})j");
  std::string t = as_text(*run_plot(d, std::nullopt, all));
  EXPECT_NE(t.find("0 << /P (Model) >> 1 << /P (Early) >> 2 << /P (Layout1) >> 3 << /P (Same) >>"), std::string::npos);
  // When both lists are given, `pages` wins and a single page comes out. The blank at the end of
  // the search text keeps the page tree's "/Pages" from being counted.
  json both = json::parse(R"j({"pages":[{"window":[[0,0],[10,10]]}],"layouts":"all","compress":false})j");
  EXPECT_EQ(count_of(as_text(*run_plot(d, std::nullopt, both)), "/Type /Page "), 1u);
  // Names are matched whatever their case, and the label shows the layout's own spelling.
  std::string named = as_text(*run_plot(d, std::nullopt, json::parse(R"j({"layouts":["MODEL","layout1"],"compress":false})j")));
  EXPECT_NE(named.find("/P (Layout1)"), std::string::npos);
}

TEST(PlotRequest, LayoutMarginsWorkOnACopy) {
  doc::Drawing d = one_line_drawing();
  // The request below relies on this name, and asks for it in small letters.
  ASSERT_EQ(d.layouts[0].name, "Layout1");
  auto before = d.layouts[0].plot_settings;
  auto out = run_plot(d, std::string_view("layout1"), json::parse(R"j({"margins":[20,20,20,20],"output":"png","resolution":50})j"));
  ASSERT_TRUE(out) << out.error().message();
  // The margins of the request apply to the plot alone, and the caller's page setup must come out
  // as it went in.
  EXPECT_EQ(d.layouts[0].plot_settings, before);
}

// ---- texts in outline faces ----

// A view drawn side by side is written from its workers' lists without merging them:
// the text is that of the merged list, across the lists' ends and the stretches'.
TEST(SvgOutput, ListsDrawnSideBySideWriteAsTheirMerge) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  doc::Drawing d = doc::new_drawing();
  doc::TextStyle tt = doc::standard_text_style();
  tt.name = "Outline";
  tt.font = "DejaVuSans.ttf";
  d.text_styles.push_back(tt);
  for (int i = 0; i < 3000; ++i) {
    const double x = (i % 40) * 3.0, y = (i / 40) * 2.0;
    // Circles, arcs, lines and, for two of every five entities, texts, so that strokes and fills
    // alternate closely and meet the ends of lists and stretches in many combinations.
    switch (i % 5) {
      case 0: (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Circle{{x, y, 0}, 0.7}); break;
      case 1: (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Arc{{x, y, 0}, 0.6, 0.3, 2.8}); break;
      case 2: (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Line{{x, y, 0}, {x + 1, y + 0.5, 0}}); break;
      default: {
        doc::Text t;
        t.insert = {x, y, 0};
        t.height = 0.4;
        t.value = i % 4 ? "Quick brown fox" : "Oh";
        t.style = "Outline";
        (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, t);
      }
    }
  }
  const render::RenderOptions o;
  const std::vector<DisplayList> parts = render::render_view_parts(d, std::nullopt, o, false);
  const DisplayList merged = render::render_view(d, std::nullopt, o, false);
  // Guards the test itself: with few lists or a short merged list there would be no joints to
  // compare.
  ASSERT_GT(parts.size(), 4u);
  ASSERT_GT(merged.primitives.size(), 8192u);  // several stretches
  base::StringSink sink;
  ASSERT_TRUE(write_svg_to(sink, parts, std::nullopt, false, 1));
  const std::string want = write_svg(merged, std::nullopt, false, 1);
  // One element for each primitive, so the reference text has dropped nothing before it is
  // compared.
  EXPECT_EQ(count_of(want, "<polyline ") + count_of(want, "<path "), merged.primitives.size());
  EXPECT_TRUE(sink.text == want);
}

// Strokes written in stretches side by side come out once each, in draw order.
TEST(SvgOutput, StrokesAcrossStretchesKeepTheirOrder) {
  std::vector<DisplayPrimitive> prims;
  std::vector<Vec2> v;
  // Each stroke starts at a point of its own, column i % 100 and row i / 100, so its place in the
  // output can be worked out from its coordinates.
  for (std::uint32_t i = 0; i < 40000; ++i) {
    DisplayPrimitive p;
    p.kind = PrimitiveKind::Stroke;
    p.first = 2 * i;
    p.count = 2;
    prims.push_back(p);
    v.push_back({double(i % 100), double(i / 100)});
    v.push_back({double(i % 100) + 0.5, double(i / 100)});
  }
  const std::string svg = write_svg(list_of(std::move(prims), std::move(v)), ExportWindow{0, 0, 100, 400}, false, 1);
  // Captures the first point of each polyline, which is enough to identify the stroke.
  static const std::regex start("points=\"([0-9.]+),([0-9.]+) ");
  std::uint32_t i = 0;
  // Gathered into one flag, so that a wrong order gives one failure and not thousands. The
  // expected y is 400 minus the row, as SVG counts downwards from the top of the window.
  bool in_order = true;
  for (std::sregex_iterator it(svg.begin(), svg.end(), start), end; it != end; ++it, ++i)
    in_order = in_order && std::stod((*it)[1]) == double(i % 100) && std::stod((*it)[2]) == 400.0 - double(i / 100);
  EXPECT_EQ(i, 40000u);
  EXPECT_TRUE(in_order);
}

// A text in an outline face is written as the triangles of its glyphs, one fill each.
TEST(OutlineText, SvgAndPdfFillEachGlyphsTriangles) {
  if (!text::find_font("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  const doc::Drawing d = outline_text_drawing("OXO", 10);
  for (const std::string& svg : {export_svg_text(d, std::nullopt, std::nullopt, true),
                                 *plot_svg_text(d, std::nullopt, ExportOptions{})}) {
    // Glyph shapes are written out where they stand and not defined once and referred to.
    EXPECT_EQ(count_of(svg, "<use"), 0u);
    EXPECT_EQ(count_of(svg, "<defs"), 0u);
    // Matches a path made entirely of closed triangles, so the number of "Z" in the captured data
    // is the number of triangles.
    static const std::regex fill("<path fill=\"#[0-9a-f]{6}\" d=\"((M[0-9.]+ [0-9.]+L[0-9.]+ [0-9.]+L[0-9.]+ [0-9.]+Z)+)\"/>");
    std::vector<std::size_t> triangles;
    for (std::sregex_iterator it(svg.begin(), svg.end(), fill), end; it != end; ++it)
      triangles.push_back(count_of((*it)[1], "Z"));
    // Nine glyphs: the O with its hole needs more triangles than the X.
    ASSERT_EQ(triangles.size(), 9u) << svg.substr(0, 2000);
    // Glyphs 0 and 2 are both an O and must come out alike, while the X between them needs fewer
    // triangles.
    EXPECT_GT(triangles[0], 20u);
    EXPECT_GT(triangles[0], triangles[1]);
    EXPECT_EQ(triangles[0], triangles[2]);
  }
  ExportOptions o;
  // As geometry the text needs no font in the PDF. Each glyph is one fill, and each triangle in it
  // closes its own path, so the nine glyphs together close more than 180.
  o.text_as_geometry = true;
  o.compress = false;
  auto pdf = export_pdf_bytes(d, std::nullopt, o);
  ASSERT_TRUE(pdf) << pdf.error().message();
  const std::string p = as_text(*pdf);
  EXPECT_EQ(count_of(p, "/Subtype /Form"), 0u);
  EXPECT_EQ(count_of(p, "\nf\n"), 9u);
  EXPECT_GT(count_of(p, "\nh\n"), 9u * 20u);
  EXPECT_EQ(count_of(p, "/Font"), 0u);
}

}  // namespace
}  // namespace quodra::io
