/*
 * Sends edits through the palette's apply step without drawing a row: a test fills ObjectRowSlots
 * as the rows would, hands them to apply_object_row_edits, then reads back the entity, the row
 * notes or the session history. Each of these tests builds its own Palette, a session with one new
 * document, so no drawing carries over. The last test needs no session; it checks the insertion
 * unit lookups and the arguments built for a block properties command.
 */
#include "ui/palettes/properties/object_sections.h"

#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "ui/palettes/properties/block_property_rows.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {
namespace {

using nlohmann::json;
constexpr double kDeg = std::numbers::pi / 180;

struct Palette {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  Palette() { engine::new_drawing_document(app->session, false); }
  engine::DocumentSlot& doc() { return *app->session.current_document(); }
  doc::Handle add(doc::EntityKind kind) {
    const doc::Handle h =
        *doc::add_entity(doc::drawing_make_mut(doc().drawing), doc::Space::model(), doc::default_common(), kind);
    // The entity goes straight into the drawing, past the commands, so the counter that tells of a
    // document change is moved by hand.
    ++doc().change_counter;
    return h;
  }
  // Looks the entity up in the drawing as it is now; ask again by handle after an edit rather than
  // keep the reference, since an edit can replace the drawing.
  const doc::Entity& entity(doc::Handle h) { return **doc::entity_by_handle(*doc().drawing, h); }
};

TEST(ObjectRowEdits, RotationTypedFromTheZeroDirectionIsSentAbsolute) {
  struct Case {
    double angbase_deg;
    std::int64_t angdir;
    double typed, stored_deg;
  };
  // The stored angle is ANGBASE plus the typed angle, or minus it when ANGDIR is 1, brought into
  // one turn: 90 - 30 = 60, 0 - 30 becomes 330, 90 + 90 = 180.
  for (const Case& c : {Case{90, 1, 30, 60}, Case{0, 0, -30, 330}, Case{90, 0, 90, 180}}) {
    Palette p;
    doc::Drawing& d = doc::drawing_make_mut(p.doc().drawing);
    doc::set_header_var(d.header, "ANGBASE", c.angbase_deg * kDeg);
    doc::set_header_var(d.header, "ANGDIR", c.angdir);
    d.blocks["B"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("B"));
    doc::Insert ins;
    ins.block = "B";
    const doc::Handle h = p.add(ins);
    ObjectRowSlots slots;
    slots.object = json{{"handles", {doc::handle_hex(h)}}, {"rotation", c.typed}};
    apply_object_row_edits(*p.app, slots);
    EXPECT_NEAR(p.entity(h).kind.get_if<doc::Insert>()->rotation / kDeg, c.stored_deg, 1e-9) << c.typed;
  }
}

TEST(ObjectRowEdits, AppliedValuesChangeTheDrawingAndRefusalsShowUnderTheirRow) {
  Palette p;
  const doc::Handle circle = p.add(doc::Circle{{0, 0, 0}, 1});
  ObjectRowSlots slots;
  slots.object = json{{"handles", {doc::handle_hex(circle)}}, {"radius", 4.0}};
  slots.object_row = 11;
  apply_object_row_edits(*p.app, slots);
  EXPECT_EQ(p.entity(circle).kind.get_if<doc::Circle>()->radius, 4.0);
  EXPECT_FALSE(row_note(11));

  // A style the drawing lacks: the command refuses, the drawing keeps its value, and the
  // refusal shows under the row and in the history.
  doc::AttDef a;
  a.tag = "T";
  const doc::Handle def = p.add(a);
  // Taken before the refused edit, so that the growth checked below can come only from that edit.
  const std::size_t history = p.app->session.history.size();
  ObjectRowSlots refused;
  refused.attribute = json{{"handles", {doc::handle_hex(def)}}, {"style", "NoSuchStyle"}};
  // A row number other than the 11 used above keeps this note apart from the accepted edit's row.
  refused.attribute_row = 12;
  apply_object_row_edits(*p.app, refused);
  EXPECT_EQ(p.entity(def).kind.get_if<doc::AttDef>()->text.style, "Standard");
  ASSERT_TRUE(row_note(12));
  EXPECT_GT(p.app->session.history.size(), history);
  EXPECT_EQ(p.app->session.history.back(), *row_note(12));
}

TEST(ObjectRowEdits, TextThatIsNoNumberIsReportedOnce) {
  Palette p;
  ObjectRowSlots slots;
  slots.invalid_text = "abc";
  apply_object_row_edits(*p.app, slots);
  EXPECT_EQ(p.app->session.history.back(), "Not a number or distance: abc");
}

TEST(BlockPropertyRows, UnitsByNameAndTheCommandsArguments) {
  // Codes run from 0 to 24, hence 25 names. Code 30 lies past the table and reads as Unitless,
  // while an unknown name gives no code at all.
  EXPECT_EQ(insertion_unit_names().size(), 25u);
  EXPECT_EQ(insertion_unit_name(4), "Millimeters");
  EXPECT_EQ(insertion_unit_name(30), "Unitless");
  EXPECT_EQ(insertion_unit_code("Meters"), std::uint8_t{6});
  EXPECT_EQ(insertion_unit_code("US Survey Mile"), std::uint8_t{24});
  EXPECT_FALSE(insertion_unit_code("Furlongs"));
  // The block's name is merged into what the row committed; with nothing committed there are no
  // arguments, and so nothing to run.
  EXPECT_EQ(block_properties_command_args(json{{"explodable", false}}, "Door")->get(),
            (json{{"explodable", false}, {"name", "Door"}}));
  EXPECT_FALSE(block_properties_command_args(std::nullopt, "Door"));
}

}  // namespace
}  // namespace quodra::ui
