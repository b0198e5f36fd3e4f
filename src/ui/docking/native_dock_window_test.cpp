#include "ui/docking/native_dock_window.h"

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"

namespace quodra::ui {
namespace {

using namespace dock::testing;

dock::DropRegion region(dock::Panel p, dock::ScreenRect r) {
  dock::DropRegion g;
  g.panel = p;
  g.rect = r;
  g.tab_bar = dock::ScreenRect{r.min_x, r.min_y, r.max_x, r.min_y + 26};
  g.tabs = {{p, {r.min_x, r.min_y, r.min_x + 60, r.min_y + 26}}};
  return g;
}

TEST(NativeDockWindow, OnlyTheWindowUnderThePointerTakesDrops) {
  // The main window's canvas, with two panel windows over it; the second lies in front.
  const std::vector<dock::DropRegion> regions{region(P::canvas, {0, 0, 800, 600}),
                                              region(P::layers, {100, 100, 400, 400}),
                                              region(P::properties, {300, 300, 600, 600})};
  const std::vector<NativeCover> covers{{2, {300, 282, 600, 600}, 2, 3}, {1, {100, 82, 400, 400}, 1, 2}};
  const auto panels_of = [](const std::vector<dock::DropRegion>& rs) {
    std::vector<dock::Panel> out;
    for (const auto& r : rs) out.push_back(r.panel);
    return out;
  };
  using V = std::vector<dock::Panel>;
  EXPECT_EQ(panels_of(regions_under(regions, covers, {350, 350})), V{P::properties});
  EXPECT_EQ(panels_of(regions_under(regions, covers, {150, 150})), V{P::layers});
  // Over a window's own bar the canvas beneath it takes no drop.
  EXPECT_EQ(panels_of(regions_under(regions, covers, {150, 90})), V{P::layers});
  // Beside the windows only the main window's groups; a dragged window is looked through.
  EXPECT_EQ(panels_of(regions_under(regions, covers, {700, 100})), V{P::canvas});
  EXPECT_EQ(panels_of(regions_under(regions, covers, {350, 350}, 2)), V{P::layers});
}

TEST(NativeDockWindow, WindowDockedOnlyOnATarget) {
  const dock::AppPanelHost host;
  const dock::DockStyle style;
  dock::DockModel m = model(hsplit(tabs({P::layers}), tabs({P::canvas})), {window(tabs({P::properties}))});
  const std::uint64_t id = m.floating[0].id;
  const std::vector<dock::DropRegion> regions{region(P::layers, {0, 0, 200, 600}), region(P::properties, {10, 10, 210, 210})};
  // Onto the layers' tab bar: the window joins it.
  const auto joined = window_dock_drop(m, id, {120, 13}, regions, style, host, false);
  ASSERT_TRUE(joined);
  EXPECT_TRUE(std::holds_alternative<dock::change::MoveWindow>(joined->change));
  // Over nothing, over itself, locked, or a window that is gone: stays floating.
  EXPECT_FALSE(window_dock_drop(m, id, {900, 900}, regions, style, host, false));
  EXPECT_FALSE(window_dock_drop(m, id, {120, 13}, regions, style, host, true));
  EXPECT_FALSE(window_dock_drop(m, id + 1, {120, 13}, regions, style, host, false));
  EXPECT_FALSE(window_dock_drop(m, id, {150, 150}, {regions[1]}, style, host, false));
}

TEST(NativeDockWindow, AWindowDroppedBesideAGroupTooSmallToHalveTakesASizeOfItsOwn) {
  const dock::AppPanelHost host;
  const dock::DockStyle style = dock::testing::style();
  // Halving the canvas (498 wide, at least 300) would squeeze it.
  const dock::DockModel m = model(hsplit(tabs({P::properties}), tabs({P::canvas})),
                                  {window(tabs({P::layers}), {600, 100, 240, 300})});
  const dock::ScreenRect area{0, 0, 1000, 600};
  const std::vector<dock::DropRegion> regions{region(P::canvas, {502, 0, 1000, 600})};
  const auto c = window_dock_drop(m, m.floating[0].id, {512, 300}, regions, style, host, false, &area);
  ASSERT_TRUE(c);
  const auto* moved = std::get_if<dock::change::MoveWindow>(&c->change);
  ASSERT_NE(moved, nullptr);
  const auto* at = std::get_if<dock::target::At>(&moved->to);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->anchor, P::canvas);
  const auto* sized = std::get_if<dock::placement::SplitSized>(&at->placement);
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(sized->zone, dock::DockZone::Left);
}

}  // namespace
}  // namespace quodra::ui
