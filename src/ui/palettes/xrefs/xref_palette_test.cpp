// The External References palette's rows, its selection and the attach path it hands on.
#include "ui/palettes/xrefs/xref_palette.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "dock/screen_rect.h"
#include "engine/session/operations.h"
#include "ui/look/theme.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

void add_block(doc::Drawing& d, const std::string& name, std::optional<std::string> path, std::uint8_t state = 1,
               bool overlay = false) {
  doc::BlockDefinition b = doc::new_block_definition(name);
  b.xref_path = std::move(path);
  b.xref_status = state;
  b.overlay = overlay;
  d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
}

void add_insert(doc::EntityStore& store, doc::Drawing& d, const std::string& block) {
  doc::store_upsert_entity(store, doc::Entity{*doc::take_handle(d), doc::default_common(), doc::Insert{.block = block}});
}

TEST(XrefRows, StatusTypeAndReferenceCounts) {
  doc::Drawing d = doc::new_metric_drawing();
  add_block(d, "Chair", "chair.dwg");
  add_block(d, "Desk", "furniture/desk.dwg", 1, true);
  add_block(d, "Gone", "gone.dwg", 3);
  add_block(d, "Parked", "parked.dwg", 2);
  add_block(d, "Chair|Seat", "chair.dwg");  // a dependent block of a reference
  add_block(d, "Plain", std::nullopt);      // an ordinary block
  // Chair: once in model space (other letter case), once in a layout, and once inside Plain,
  // which itself is inserted three times: that last one counts once.
  add_insert(d.model, d, "CHAIR");
  d.layouts.push_back(doc::DrawingLayout{.name = "Sheet"});
  add_insert(d.layouts.back().entities, d, "Chair");
  doc::BlockDefinition plain = *d.blocks.at("Plain");
  add_insert(plain.entities, d, "chair");
  d.blocks["Plain"] = std::make_shared<const doc::BlockDefinition>(std::move(plain));
  for (int i = 0; i < 3; ++i) add_insert(d.model, d, "Plain");
  add_insert(d.model, d, "Gone");

  const std::vector<XrefRow> rows = xref_rows(d);
  const std::vector<XrefRow> expected = {
      {"Chair", "Loaded", "chair.dwg", 3, false},
      {"Desk", "Unreferenced", "furniture/desk.dwg", 0, true},
      {"Gone", "Not Found", "gone.dwg", 1, false},
      {"Parked", "Unloaded", "parked.dwg", 0, false},
  };
  EXPECT_EQ(rows, expected);
}

// A saved path longer than a fixed text buffer is shown whole: cut, it would differ from
// the saved path and offer to replace it with the cut text.
TEST(XrefPalette, ALongSavedPathIsShownWholeAndNotOfferedAsAnEdit) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  engine::DocumentSlot& slot = app->session.documents.front();
  doc::Drawing d = *slot.drawing;
  const std::string path = "/plans/" + std::string(1500, 'p') + ".dwg";
  add_block(d, "Site", path);
  slot.drawing = std::make_shared<const doc::Drawing>(std::move(d));
  ++slot.change_counter;
  XrefPaletteState state;
  testing::PointerFrames f(*app);
  f.body = [&] { show_xref_palette(*app, state, {0, 0, 800, 600}); };
  f.build();
  f.build();
  const ObservedElement* apply = f.find("Apply", "button");
  ASSERT_NE(apply, nullptr);
  EXPECT_FALSE(apply->enabled);
  EXPECT_FALSE(state.path_edit);
}

// The dock tab names the palette: its body opens with the tool row, 6 points down, and
// draws no title of its own.
TEST(XrefPalette, ToolRowOpensTheBodyWithNoTitleBand) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  XrefPaletteState state;
  testing::PointerFrames f(*app);
  f.body = [&] { show_xref_palette(*app, state, {0, 40, 800, 600}); };
  f.build();
  f.build();
  const ObservedElement* attach = f.find("Attach DWG...", "button");
  ASSERT_NE(attach, nullptr);
  // Exactly 6 points above the tool row and 6 below it, with no toolkit spacing added.
  EXPECT_FLOAT_EQ(attach->top, 46);
  const ObservedElement* none = f.find("No external references are attached.", "text");
  ASSERT_NE(none, nullptr);
  EXPECT_FLOAT_EQ(none->top - (attach->top + attach->height), 6);
  EXPECT_EQ(f.find("External References", "text"), nullptr);
}

TEST(XrefRows, MissingReferencesShowTheirStatusInTheWarningColour) {
  Palette p{};
  p[palette_index::kText] = {1, 1, 1, 255};
  p[palette_index::kWarning] = {2, 2, 2, 255};
  p[31] = {3, 3, 3, 255};
  for (const auto& [status, colour] : std::vector<std::pair<std::string, Rgba>>{
           {"Not Found", p[palette_index::kWarning]},
           {"Unresolved", p[palette_index::kWarning]},
           {"Loaded", p[palette_index::kText]},
           {"Unreferenced", p[palette_index::kText]},
           {"Unloaded", p[palette_index::kText]},
           {"Not loaded", p[palette_index::kText]},
       })
    EXPECT_EQ(xref_status_colour(p, status), colour) << status;
}

TEST(XrefRows, SelectionFallsBackToTheFirstRow) {
  const std::vector<XrefRow> rows = {{"A", "Loaded", "a.dwg", 1, false}, {"B", "Loaded", "b.dwg", 1, false}};
  EXPECT_EQ(selected_xref_row(rows, "B"), &rows[1]);
  EXPECT_EQ(selected_xref_row(rows, "b"), &rows[0]) << "the name must match byte for byte";
  EXPECT_EQ(selected_xref_row(rows, std::nullopt), &rows[0]);
  EXPECT_EQ(selected_xref_row({}, "A"), nullptr);
}

TEST(XrefAttachPath, RelativeOnlyUnderTheDrawingsFolder) {
  struct Case {
    std::optional<std::string> drawing;
    std::string chosen, expected;
  };
  for (const Case& c : std::vector<Case>{
           {"/plans/site/host.dwg", "/plans/site/refs/chair.dwg", "refs/chair.dwg"},
           {"/plans/site/host.dwg", "/plans/site/chair.dwg", "chair.dwg"},
           {"/plans/site/host.dwg", "/plans/siteplan/chair.dwg", "/plans/siteplan/chair.dwg"},
           {"/plans/site/host.dwg", "/other/chair.dwg", "/other/chair.dwg"},
           {"/plans/site/host.dwg", "/plans/site", "/plans/site"},
           {std::nullopt, "/plans/site/chair.dwg", "/plans/site/chair.dwg"},
       })
    EXPECT_EQ(xref_attach_path(c.drawing, c.chosen), c.expected) << c.chosen;
}

}  // namespace
}  // namespace quodra::ui
