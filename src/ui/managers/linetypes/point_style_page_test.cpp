/*
 * Checks the page's values, its command and its symbol strokes directly, then drives the drawn
 * page through headless ImGui frames. page_of makes a page from a drawing with chosen header
 * variables. PointPageFrames draws that page, finds items by their observed label and turns clicks
 * and typed text into frames, handing back the request a frame left. The interaction test builds
 * its expected commands with point_style_request, whose own output is pinned by a separate test.
 */
#include "ui/managers/linetypes/point_style_page.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

// Both variables are removed first, so an absent optional means a header without the variable,
// whatever new_drawing puts there; a missing PDSIZE can thus be told from one that is 0.
PointStylePage page_of(std::optional<std::int64_t> pdmode, std::optional<double> pdsize) {
  doc::Drawing d = doc::new_drawing();
  doc::remove_header_var(d.header, "PDMODE");
  doc::remove_header_var(d.header, "PDSIZE");
  if (pdmode) doc::set_header_var(d.header, "PDMODE", *pdmode);
  if (pdsize) doc::set_header_var(d.header, "PDSIZE", *pdsize);
  return prepare_point_style_page(d);
}

TEST(PointStylePage, SizeAndModeFromTheDrawing) {
  struct Case {
    std::optional<double> pdsize;
    double size;
    bool relative;
  };
  // Missing and 0 both give 5 and relative; -10 gives size 10, the sign surviving only in the
  // flag; 2.5 stays 2.5 in drawing units.
  for (const Case& c : {Case{std::nullopt, 5, true}, {0.0, 5, true}, {-10.0, 10, true}, {2.5, 2.5, false}}) {
    const PointStylePage p = page_of(std::nullopt, c.pdsize);
    EXPECT_EQ(p.size, c.size) << c.pdsize.value_or(-999);
    EXPECT_EQ(p.relative, c.relative) << c.pdsize.value_or(-999);
    EXPECT_EQ(p.pdmode, 0);
  }
  EXPECT_EQ(page_of(35, std::nullopt).pdmode, 35);
}

TEST(PointStylePage, RequestNegatesARelativeSize) {
  EXPECT_EQ(point_style_request(34, 10, true), (PageCommand{"ddptype", Json{{"pdmode", 34}, {"pdsize", -10.0}}}));
  EXPECT_EQ(point_style_request(0, 5, false), (PageCommand{"ddptype", Json{{"pdmode", 0}, {"pdsize", 5.0}}}));
  // A NaN never equals itself, so the comparison can only succeed because the request holds null
  // in its place.
  EXPECT_EQ(point_style_request(3, std::nan(""), true),
            (PageCommand{"ddptype", Json{{"pdmode", 3}, {"pdsize", nullptr}}}));
}

TEST(PointStylePage, SymbolStrokesInOrder) {
  using K = TileStroke::Kind;
  auto kinds = [](std::int64_t mode) {
    std::vector<K> out;
    for (const TileStroke& s : point_tile_strokes(mode, 0, 0)) out.push_back(s.kind);
    return out;
  };
  EXPECT_EQ(kinds(0), (std::vector<K>{K::Dot}));
  EXPECT_TRUE(kinds(1).empty());
  // 98 is 64 + 32 + 2: the two lines of symbol 2, then the circle, then the square. 65 is 64 + 1,
  // and symbol 1 has no strokes, which leaves the square alone.
  EXPECT_EQ(kinds(98), (std::vector<K>{K::Line, K::Line, K::Circle, K::Square}));
  EXPECT_EQ(kinds(65), (std::vector<K>{K::Square}));
  const std::vector<TileStroke> tick = point_tile_strokes(4, 20, 30);
  ASSERT_EQ(tick.size(), 1u);
  EXPECT_EQ((std::array{tick[0].x0, tick[0].y0, tick[0].x1, tick[0].y1}), (std::array{20.f, 30.f, 20.f, 21.f}));  // up
  const std::vector<TileStroke> cross = point_tile_strokes(3, 0, 0);
  // With y downwards the second stroke runs from the bottom left to the top right.
  EXPECT_EQ((std::array{cross[1].x0, cross[1].y0, cross[1].x1, cross[1].y1}), (std::array{-9.f, 9.f, 9.f, -9.f}));
}

// Holds one page and the state it is drawn with. The frame is declared first, so it exists before
// the constructor draws and outlives the other members. Clicks never change the page itself, so
// each request starts from the values it was made with.
struct PointPageFrames {
  testing::HeadlessFrame frame;
  AppState app;
  PointStylePage page;
  PageCommandSlot slot;

  explicit PointPageFrames(PointStylePage p) : page(p) {
    // Field texts are kept outside this struct and would otherwise carry over from an earlier
    // test.
    forget_page_texts();
    draw();
  }
  void draw() {
    // Emptied before each draw, so the slot tells only what the latest frame left.
    slot.reset();
    observe_frame_start(app.control);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("page");
    point_style_page(app, page, slot);
    ImGui::End();
  }
  // Gives the first item with the label, or null when it was not drawn. The pointer reaches into
  // the observed list, so it should not be kept across a draw.
  const ObservedElement* element(std::string_view label) const {
    auto it = std::find_if(app.control.observed.begin(), app.control.observed.end(),
                           [&](const ObservedElement& e) { return e.label == label; });
    return it == app.control.observed.end() ? nullptr : &*it;
  }
  // Typed into the field, then a click on the window's empty corner takes the focus
  // away; what the field left.
  PageCommandSlot type_into(std::string_view label, const char* text) {
    click(label);
    frame.next();  // the frame's characters, read by the field as it draws
    for (const char* c = text; *c; ++c) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*c));
    draw();
    const ImVec2 away{590, 390};
    frame.next(away, true);
    draw();
    // The next draw empties the slot, so a request left by the press is saved here and returned if
    // the release leaves none.
    PageCommandSlot left = slot;
    frame.next(away, false);
    draw();
    return slot ? slot : left;
  }
  // The label must have been drawn, since the result is dereferenced unchecked. The element is
  // copied because the draws below renew the list; press and release each need their own frame.
  PageCommandSlot click(std::string_view label) {
    const ObservedElement e = *element(label);
    const ImVec2 at{e.left + e.width / 2, e.top + e.height / 2};
    frame.next(at, true);
    draw();
    frame.next(at, false);
    draw();
    return slot;
  }
};

TEST(PointStylePage, TilesAndRadiosLeaveTheRequest) {
  {
  // The enclosing block destroys this fixture, and its frame, before the second one is made.
  PointPageFrames f(page_of(3, -10.0));
  const ObservedElement* current = f.element("PDMODE 3");
  ASSERT_TRUE(current);
  EXPECT_EQ(current->selected, true);
  EXPECT_EQ(current->width, 44);
  EXPECT_EQ(current->height, 36);
  // The fourth tile of the first row: three tiles and their gaps to its left.
  EXPECT_EQ(current->left - f.element("PDMODE 0")->left, 3 * (44 + 6));
  EXPECT_EQ(f.element("PDMODE 32")->top - f.element("PDMODE 0")->top, 36 + 6);
  EXPECT_EQ(std::count_if(f.app.control.observed.begin(), f.app.control.observed.end(),
                          [](const ObservedElement& e) { return e.selected == true && e.role == "tile"; }),
            1);

  EXPECT_EQ(f.click("PDMODE 34"), point_style_request(34, 10, true));
  EXPECT_FALSE(f.click("PDMODE 3"));  // the current mode
  EXPECT_FALSE(f.click("Set Size Relative to Screen"));
  EXPECT_EQ(f.click("Set Size in Absolute Units"), point_style_request(3, 10, false));

  // Neither 0 nor a negative size is accepted, as the sign is left to the radios; 2.5 with the
  // relative radio set becomes a pdsize of -2.5.
  for (const char* refused : {"0", "-2"}) EXPECT_FALSE(f.type_into("Point Size", refused)) << refused;
  EXPECT_EQ(f.type_into("Point Size", "2.5"), point_style_request(3, 2.5, true));
  }

  // Mode 7 is not among the tiles, so none may be shown as selected.
  PointPageFrames outside(page_of(7, std::nullopt));
  EXPECT_EQ(std::count_if(outside.app.control.observed.begin(), outside.app.control.observed.end(),
                          [](const ObservedElement& e) { return e.selected == true && e.role == "tile"; }),
            0);
}

}  // namespace
}  // namespace quodra::ui
