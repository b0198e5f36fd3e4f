#include "ui/ribbon/ribbon_content.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/session/session.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {
namespace {

template <class F>
void for_each_id(F&& f) {
  auto entries = [&](const std::vector<RibbonEntry>& es) {
    for (const RibbonEntry& e : es) f(e.id);
  };
  auto item = [&](const RibbonItem& it) {
    if (it.kind == RibbonItem::Kind::Command) f(it.id);
    entries(it.entries);
  };
  for (const RibbonTab& t : ribbon_tabs())
    for (const RibbonPanel& p : t.panels) {
      for (const RibbonColumn& c : p.columns) {
        if (!c.stack && !c.id.empty()) f(c.id);
        entries(c.entries);
        for (const RibbonItem& it : c.items) item(it);
      }
      for (const RibbonItem& it : p.more) item(it);
    }
}

TEST(RibbonContent, TabsAndTheirLookUp) {
  ASSERT_EQ(ribbon_tabs().size(), RIBBON_TABS.size());
  for (std::size_t i = 0; i < RIBBON_TABS.size(); ++i) {
    EXPECT_EQ(ribbon_tabs()[i].name, RIBBON_TABS[i]);
    EXPECT_EQ(find_ribbon_tab(RIBBON_TABS[i]), &ribbon_tabs()[i]);
  }
  for (std::string_view other : {"home", "Home ", "", "Express"}) EXPECT_EQ(find_ribbon_tab(other), nullptr) << other;
  // Only Home gives up room step by step; every step names one of its panels.
  for (const RibbonTab& t : ribbon_tabs()) EXPECT_EQ(t.steps.empty(), t.name != "Home") << t.name;
  const RibbonTab& home = *find_ribbon_tab("Home");
  EXPECT_EQ(panel_steps(home).size(), home.steps.size());
  EXPECT_EQ(panel_steps(home).front().panel, 8u);  // Clipboard narrows first
  EXPECT_EQ(panel_steps(home).back().panel, 0u);   // Draw last
}

TEST(RibbonContent, ButtonsCarryIconsAndKnownCommands) {
  // Every command the ribbon offers is a catalog command or one of the interface's own,
  // and every picture is one the icon painter draws.
  const engine::Session session = engine::new_session();
  std::set<std::string> unknown;
  std::size_t ids = 0;
  for_each_id([&](std::string_view id) {
    ++ids;
    if (!find_ui_command(id) && !engine::find_command(*session.catalog, id)) unknown.emplace(id);
  });
  EXPECT_GT(ids, 300u);
  EXPECT_TRUE(unknown.empty()) << [&] {
    std::string all;
    for (const std::string& u : unknown) all += u + " ";
    return all;
  }();
  const RibbonPanel& interface_panel = find_ribbon_tab("View")->panels.back();
  ASSERT_EQ(interface_panel.name, "Interface");
  const RibbonColumn& workspace = interface_panel.columns.front();
  EXPECT_TRUE(workspace.id.empty());  // a pure drop-down: only its entries run
  EXPECT_EQ(workspace.entries.size(), 2u);
}

// The icon a tab shows for a command under a label (0 when absent); a command can sit in
// a tab more than once, as a button and again in its own drop-down.
std::uint16_t ribbon_icon(std::string_view tab, std::string_view id, std::string_view label) {
  std::uint16_t found = 0;
  auto take = [&](std::string_view i, std::string_view l, std::uint16_t icon) {
    if (i == id && l == label) found = icon;
  };
  auto entries = [&](const std::vector<RibbonEntry>& es) {
    for (const RibbonEntry& e : es) take(e.id, e.label, e.icon);
  };
  for (const RibbonPanel& p : find_ribbon_tab(tab)->panels) {
    auto item = [&](const RibbonItem& it) {
      take(it.id, it.label, it.icon);
      entries(it.entries);
    };
    for (const RibbonColumn& c : p.columns) {
      if (!c.stack) take(c.id, c.label, c.icon);
      entries(c.entries);
      for (const RibbonItem& it : c.items) item(it);
    }
    for (const RibbonItem& it : p.more) item(it);
  }
  return found;
}

TEST(RibbonContent, RibbonPicturesDifferFromThePanelsAndToolSets) {
  // The ribbon's layer tools carry the small stack with a badge, its constraint tools the
  // padlocked forms, and its drop-down variants pictures of their own.
  struct Case {
    std::string_view tab, id, label;
    std::uint16_t icon;
  };
  for (const Case& k : std::initializer_list<Case>{{"Home", "layoff", "Turn Off Layer", 265},
                                                   {"Home", "layiso", "Isolate", 266},
                                                   {"Home", "layerp", "Previous Layer", 270},
                                                   {"Home", "layuniso", "Unisolate Layer", 271},
                                                   {"Home", "ellipse", "Ellipse", 28},
                                                   {"Home", "ellipse", "Center", 283},
                                                   {"Home", "dist", "Measure", 132},
                                                   {"Home", "dist", "Distance", 133},
                                                   {"Parametric", "dclinear", "Linear", 166},
                                                   {"Parametric", "dcangular", "Angular", 170},
                                                   {"Parametric", "dchorizontal", "Horizontal", 171},
                                                   {"Parametric", "delconstraint", "Delete Constraints", 235}})
    EXPECT_EQ(ribbon_icon(k.tab, k.id, k.label), k.icon) << k.id << " " << k.label;
}

TEST(RibbonContent, PanelStepsSkipMissingPanels) {
  RibbonTab tab{"T", {RibbonPanel{"A", {}, {}}, RibbonPanel{"B", {}, {}}}, {{"B", 2}, {"Gone", 1}, {"A", 1}}};
  const std::vector<PanelStep> steps = panel_steps(tab);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].panel, 1u);
  EXPECT_EQ(steps[0].level, 2);
  EXPECT_EQ(steps[1].panel, 0u);
}

TEST(RibbonContent, FittingPanelsToTheWidth) {
  // Three panels, full / compact / collapsed widths; the steps narrow the last panel first.
  const std::vector<std::array<float, 3>> widths = {{100, 70, 50}, {100, 70, 50}, {100, 70, 50}};
  const std::vector<PanelStep> steps = {{2, 1}, {2, 2}, {1, 1}, {1, 2}, {0, 1}, {0, 2}};
  using L = std::vector<std::uint8_t>;
  struct Case {
    float width;
    L with_steps;
    L without_steps;
  } cases[] = {
      {300, {0, 0, 0}, {0, 0, 0}},  // fits exactly
      {299, {0, 0, 1}, {0, 0, 3}},
      {250, {0, 0, 2}, {0, 0, 3}},
      {220, {0, 1, 2}, {0, 3, 3}},
      {170, {1, 2, 2}, {0, 3, 3}},
      {150, {2, 2, 2}, {0, 3, 3}},
      {149, {2, 2, 3}, {0, 3, 3}},  // collapsed is not enough: into the overflow from the right
      {20, {3, 3, 3}, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_ribbon_panels(widths, c.width, steps), c.with_steps) << c.width;
    EXPECT_EQ(fit_ribbon_panels(widths, c.width, {}), c.without_steps) << c.width;
  }
  EXPECT_TRUE(fit_ribbon_panels({}, 0, {}).empty());
  // The room the overflow leaves is given back to the panels the steps narrowed.
  const std::vector<std::array<float, 3>> uneven = {{100, 70, 50}, {100, 100, 100}, {200, 200, 200}};
  const std::vector<PanelStep> first_narrows = {{0, 1}, {0, 2}};
  EXPECT_EQ(fit_ribbon_panels(uneven, 250, first_narrows), (L{0, 0, 3}));
}

}  // namespace
}  // namespace quodra::ui
