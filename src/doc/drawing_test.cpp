// Drawing record: new drawings, handles, new entities and layers, look-ups by name and
// handle, page setups, by-handle edits and snapshots shared with other threads.
#include "doc/drawing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"

namespace quodra::doc {
namespace {

// Starts from the default common properties and replaces only the layer name. No layer record is
// made here; the tests use names the drawing lacks to see when add_entity creates the layer.
Common on_layer(std::string layer) {
  Common c = default_common();
  c.layer = std::move(layer);
  return c;
}

// A line one unit long starting at x on the X axis, so a loop passing its counter gets lines that
// differ.
EntityKind a_line(double x = 0) { return Line{{x, 0, 0}, {x + 1, 0, 0}}; }

// Copies the names in table order, so comparing the result checks the order of the layers as well
// as their names.
std::vector<std::string> layer_names(const Drawing& d) {
  std::vector<std::string> out;
  for (const Layer& l : d.layers) out.push_back(l.name);
  return out;
}

// Pins the content of a new drawing by count and by a few telling values. The at(0) look-ups throw
// on an empty table, so a table without records fails the test instead of reading out of bounds.
TEST(NewDrawing, StandardContent) {
  Drawing d = new_drawing();
  // The header of a new drawing is empty, as the last check of this test confirms, so the imperial
  // variables are put in by hand.
  d.header = imperial_header_vars();
  EXPECT_EQ(layer_names(d), (std::vector<std::string>{"0", "Defpoints"}));
  EXPECT_FALSE(d.layers[1].plot);
  EXPECT_EQ(d.layers[0], default_layer_zero());
  ASSERT_EQ(d.linetypes.size(), 3u);
  EXPECT_EQ(d.linetypes[2].description, "Solid line");
  EXPECT_TRUE(d.linetypes[2].elements.empty());
  EXPECT_EQ(d.text_styles.at(0).font, "Vantel Stroke");
  ASSERT_EQ(d.dim_styles.size(), 1u);
  EXPECT_EQ(d.dim_styles[0], standard_dim_style());
  EXPECT_EQ(d.mleader_styles.at(0).dogleg, 0.36);
  EXPECT_EQ(d.table_styles.at(0).margin, 0.06);
  EXPECT_EQ(d.mline_styles.at(0).name, "STANDARD");
  ASSERT_EQ(d.layouts.size(), 2u);
  EXPECT_EQ(d.layouts[1].name, "Layout2");
  EXPECT_EQ(d.layouts[1].tab_order, 2);
  EXPECT_EQ(d.scales.size(), 33u);
  // The seed is the next handle to be given out, so the first entity of a new drawing gets 256.
  // Other tests here count on that number.
  EXPECT_EQ(d.handle_seed, 256u);
  ASSERT_NE(d.objects, nullptr);
  EXPECT_TRUE(d.objects->empty());
  EXPECT_EQ(d.parametric.settings.auto_types.size(), 9u);
  EXPECT_TRUE(new_drawing().header.empty());
}

TEST(NewDrawing, MetricContent) {
  Drawing d = new_metric_drawing();
  ASSERT_EQ(d.dim_styles.size(), 2u);
  EXPECT_EQ(d.dim_styles[1].name, "ISO-25");
  EXPECT_EQ(header_text_or(d.header, "DIMSTYLE", ""), "ISO-25");
  EXPECT_EQ(header_int_or(d.header, "MEASUREMENT", 0), 1);
  EXPECT_EQ(d.scales.size(), 17u);
  EXPECT_EQ(d.mleader_styles.at(0).dogleg, 5.0);
  EXPECT_EQ(d.table_styles.at(0).text_height, 2.5);
  EXPECT_EQ(d.text_styles.at(0).height, 0.0);
  EXPECT_EQ(model_page_setup(d).paper, "ISO A4 (210.00 x 297.00 MM)");
  // This drawing has an empty header and therefore no MEASUREMENT, and it gets the inch default:
  // 8.5 in x 25.4 = 215.9 mm.
  EXPECT_EQ(model_page_setup(new_drawing()).width_mm, 215.9);
}

// Follows handles and layers through one good, one refused and one more good add. The refused add
// still uses up handle 257 and still leaves its layer behind, so the next entity gets 258.
TEST(Drawing, AddEntityTakesHandlesAndMakesLayers) {
  Drawing d = new_drawing();
  EXPECT_EQ(add_entity(d, Space::model(), default_common(), a_line()), Handle{256});
  // Spaces are matched by exact name, so "layout1" does not find "Layout1".
  auto bad = add_entity(d, Space::paper("layout1"), on_layer("Walls"), a_line());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "no such space Paper(\"layout1\")");
  // The layer "Walls" exists from the refused add and matches "walls" ignoring case, so no second
  // record appears and the first spelling stays in the table.
  EXPECT_EQ(add_entity(d, Space::paper("Layout1"), on_layer("walls"), a_line()), Handle{258});
  EXPECT_EQ(layer_names(d), (std::vector<std::string>{"0", "Defpoints", "Walls"}));
  // False means that no layer was added, because "Defpoints" already matches.
  EXPECT_FALSE(ensure_layer(d, "DEFPOINTS"));
  EXPECT_EQ(space_of_entity(d, Handle{258}), Space::paper("Layout1"));
  EXPECT_EQ(space_of_entity(d, Handle{256}), Space::model());
  EXPECT_EQ(space_of_entity(d, Handle{257}), std::nullopt);
  // The text in quotes is escaped: a quote and a backslash each gain a backslash in front.
  EXPECT_EQ(space_debug_text(Space::paper("a\"b\\")), "Paper(\"a\\\"b\\\\\")");
}

// UINT64_MAX marks the seed as used up and is not given out itself. The last usable handle is
// therefore UINT64_MAX - 1, and after it every add must fail, since wrapping round would hand out
// handles already in use.
TEST(Drawing, ExhaustedHandleSeedRefusesInsteadOfReusing) {
  Drawing d = new_drawing();
  d.handle_seed = UINT64_MAX - 1;
  auto last = add_entity(d, Space::model(), default_common(), a_line(1));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->value, UINT64_MAX - 1);
  EXPECT_EQ(d.handle_seed, UINT64_MAX);
  auto refused = add_entity(d, Space::model(), on_layer("New"), a_line(2));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), kHandlesExhausted);
  EXPECT_EQ(d.model.count(), 1u);
  // With no handle left the add stops before it touches the layer table, unlike the add to an
  // unknown space, which leaves its layer.
  EXPECT_EQ(layer_by_name(d, "New"), nullptr);
  EXPECT_EQ(d.handle_seed, UINT64_MAX);
  Drawing read = new_drawing();
  // Noting a handle only ever raises the seed: 0x200 moves it to 0x201, and the lower 0x100 then
  // changes nothing.
  note_handle_in_use(read, Handle{0x200});
  note_handle_in_use(read, Handle{0x100});
  EXPECT_EQ(read.handle_seed, 0x201u);
  // No handle follows the largest value, so noting it exhausts the drawing at once.
  note_handle_in_use(read, Handle{UINT64_MAX});
  EXPECT_FALSE(take_handle(read).has_value());
}

// A number is appended even when the bare name is free. Numbers count up from 1 and skip names
// taken in either case: A1 is taken, a2 blocks A2, so A3 is the answer.
TEST(Drawing, UnusedBlockName) {
  Drawing d = new_drawing();
  EXPECT_EQ(unused_block_name(d, "A"), "A1");
  d.blocks["A1"] = std::make_shared<BlockDefinition>(new_block_definition("A1"));
  d.blocks["a2"] = std::make_shared<BlockDefinition>(new_block_definition("a2"));
  EXPECT_EQ(unused_block_name(d, "A"), "A3");
}

TEST(DrawingLookup, NamesCompareIgnoringAsciiCaseOnly) {
  Drawing d = new_drawing();
  ASSERT_NE(layer_by_name(d, "DEFPOINTS"), nullptr);
  // The literal is split because a hex escape takes every hex digit that follows, and the F of
  // FPOINTS would become part of it.
  EXPECT_EQ(layer_by_name(d, "D\xC3\x89" "FPOINTS"), nullptr);
  d.layers.push_back(new_layer("\xC3\x89tage"));
  // Upper and lower case of this letter differ in their second UTF-8 byte, 0x89 against 0xA9. Only
  // ASCII letters fold, so the names stay different.
  EXPECT_EQ(layer_by_name(d, "\xC3\xA9tage"), nullptr);
  d.blocks["WALL"] = std::make_shared<BlockDefinition>(new_block_definition("WALL"));
  d.blocks["Wall"] = std::make_shared<BlockDefinition>(new_block_definition("Wall"));
  // Neither key equals "wall" exactly, so the first match in byte order wins: 'A' (0x41) sorts
  // before 'a' (0x61).
  EXPECT_EQ(block_by_name(d, "wall")->name, "WALL");
  EXPECT_EQ(block_by_name(d, "Wall")->name, "Wall");
  EXPECT_EQ(block_by_name(d, "door"), nullptr);
  // Removing takes the exact key only: another case or a missing name changes nothing.
  EXPECT_FALSE(remove_block_definition(d.blocks, "wall"));
  EXPECT_FALSE(remove_block_definition(d.blocks, "door"));
  EXPECT_EQ(d.blocks.size(), 2u);
  EXPECT_TRUE(remove_block_definition(d.blocks, "Wall"));
  EXPECT_EQ(block_by_name(d, "wall")->name, "WALL");
  EXPECT_EQ(d.blocks.size(), 1u);
  d.blocks["Wall"] = std::make_shared<BlockDefinition>(new_block_definition("Wall"));
  // The store of a space needs the exact layout name, while layout_by_name below accepts either
  // case.
  EXPECT_EQ(space_entities(d, "layout1"), nullptr);
  EXPECT_NE(space_entities(d, "Layout1"), nullptr);
  EXPECT_EQ(space_entities(d, std::nullopt), &d.model);
  EXPECT_NE(layout_by_name(d, "layout1"), nullptr);
  EXPECT_NE(anno_scale_by_name(d, "  1:1\t"), nullptr);
  EXPECT_NE(find_mline_style(d, " standard "), nullptr);
  EXPECT_NE(dim_style_by_name(d, "STANDARD"), nullptr);
  EXPECT_NE(linetype_by_name(d, "continuous"), nullptr);
  EXPECT_NE(text_style_by_name(d, "standard"), nullptr);
  d.page_setups.push_back({"A4 Portrait", default_plot_settings(), false});
  EXPECT_NE(page_setup_by_name(d, "a4 PORTRAIT"), nullptr);
}

// Puts one entity in model space and one in each of two layouts, so that look-up and removal must
// go past the first store. The handles run on across spaces, since all of them draw on the one
// seed.
TEST(DrawingLookup, EntitiesAcrossSpaces) {
  Drawing d = new_drawing();
  d.layouts.push_back(new_layout("Third", 3));
  add_entity(d, Space::model(), default_common(), a_line());      // 256
  add_entity(d, Space::paper("Layout2"), default_common(), a_line());  // 257
  add_entity(d, Space::paper("Third"), default_common(), a_line());    // 258
  ASSERT_NE(entity_by_handle(d, Handle{257}), nullptr);
  EXPECT_EQ((*entity_by_handle(d, Handle{258}))->handle, Handle{258});
  EXPECT_EQ(entity_by_handle(d, Handle{999}), nullptr);
  SharedEntity gone = remove_entity_by_handle(d, Handle{257});
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->handle, Handle{257});
  // A second removal finds nothing and returns null, and the counts below show that the other
  // stores kept their entities.
  EXPECT_EQ(remove_entity_by_handle(d, Handle{257}), nullptr);
  EXPECT_EQ(d.layouts[1].entities.count(), 0u);
  EXPECT_EQ(d.model.count(), 1u);
}

TEST(DrawingLookup, LayoutsInTabOrder) {
  Drawing d = new_drawing();
  // B and C share tab order 1, so a stable sort must keep them in list order and place A, with 2,
  // last.
  d.layouts = {new_layout("A", 2), new_layout("B", 1), new_layout("C", 1)};
  // Captures the drawing by reference and sorts afresh on each call, so it sees every change of
  // current_layout below.
  auto names = [&] {
    std::string s;
    for (const DrawingLayout* l : layouts_in_tab_order(d)) s += l->name;
    return s;
  };
  EXPECT_EQ(names(), "BCA");
  // Matches layout C ignoring case. C moves to the front and the others keep their order, so BCA
  // becomes CBA.
  d.current_layout = "c";
  EXPECT_EQ(names(), "CBA");
  // A current layout that matches nothing leaves the plain tab order.
  d.current_layout = "nope";
  EXPECT_EQ(names(), "BCA");
}

// The scales 5 and 7 serve as marks that tell which setup was copied. The refusals also fix the
// order of the checks: first the page setup must exist, then its kind must fit the space, and only
// then is the layout looked up.
TEST(DrawingLookup, ApplyNamedPageSetup) {
  Drawing d = new_drawing();
  PlotSettings m = default_model_plot_settings(false);
  m.scale = 5;
  PlotSettings l = default_plot_settings();
  l.scale = 7;
  d.page_setups = {{"ModelSetup", m, true}, {"LayoutSetup", l, false}};
  ASSERT_TRUE(apply_named_page_setup(d, "  Model ", "modelsetup"));
  EXPECT_EQ(d.model_page_setup->scale, 5);
  EXPECT_EQ(d.model_page_setup_name, "ModelSetup");
  EXPECT_EQ(apply_named_page_setup(d, "model", "LayoutSetup").error().message(),
            "`LayoutSetup` is a layout page setup; the Model tab takes model space page setups");
  // The word "model" is trimmed before it is compared, but a layout name is not, so the blanks
  // make this one unknown. The message quotes the name as given.
  EXPECT_EQ(apply_named_page_setup(d, " Layout1 ", "LayoutSetup").error().message(), "no layout ` Layout1 `");
  // The layout does not exist either, yet the error is about the kind of setup, because that is
  // checked first.
  EXPECT_EQ(apply_named_page_setup(d, "Nowhere", "ModelSetup").error().message(),
            "`ModelSetup` is a model space page setup; layouts take layout page setups");
  EXPECT_EQ(apply_named_page_setup(d, "Layout1", " nope").error().message(), "no page setup ` nope`");
  ASSERT_TRUE(apply_named_page_setup(d, "layout1", " layoutsetup "));
  EXPECT_EQ(d.layouts[0].plot_settings.scale, 7);
  // The name is recorded as the setup stores it, not as the caller typed it.
  EXPECT_EQ(d.layouts[0].page_setup_name, "LayoutSetup");
  EXPECT_EQ(page_setup_of(d, "LAYOUT1")->scale, 7);
  EXPECT_EQ(page_setup_of(d, "none"), std::nullopt);
}

TEST(EntityEdits, ChangeInPlaceAndLeaveSnapshotsAlone) {
  Drawing d = new_drawing();
  Common red = default_common();
  red.color = Color::index(1);
  red.layer = "Walls";
  for (int i = 0; i < 3; ++i) add_entity(d, Space::model(), red, a_line(i));
  // The copy may share its entity store with d, so each edit below has to copy the shared part
  // before writing, or the snapshot would change too.
  Drawing snapshot = d;
  ASSERT_TRUE(set_entity_geometry(d, Handle{257}, Circle{{5, 5, 0}, 2.0}));
  const Entity& e = **entity_by_handle(d, Handle{257});
  EXPECT_TRUE(e.kind.is<Circle>());
  EXPECT_EQ(e.common.layer, "Walls");
  EXPECT_EQ(e.common.color, Color::index(1));
  // The edited entity keeps its slot, second of three, instead of moving to the end.
  EXPECT_EQ(d.model.chunks()[0]->entities[1]->handle, Handle{257});
  EXPECT_TRUE((*entity_by_handle(snapshot, Handle{257}))->kind.is<Line>());

  // Changing the layer stores just the name; unlike add_entity it makes no layer record.
  ASSERT_TRUE(set_entity_layer(d, Handle{256}, "NoSuchLayerYet"));
  EXPECT_EQ(layer_by_name(d, "NoSuchLayerYet"), nullptr);
  ASSERT_TRUE(set_entity_thickness(d, Handle{256}, 2.5));
  EXPECT_EQ((*entity_by_handle(d, Handle{256}))->common.thickness(), 2.5);
  EXPECT_EQ((*entity_by_handle(snapshot, Handle{256}))->common.layer, "Walls");
  // On an entity that is not a dimension the call succeeds and leaves the geometry as it was.
  ASSERT_TRUE(set_dimension_assoc(d, Handle{258}, {DimAssoc{}}));
  EXPECT_TRUE((*entity_by_handle(d, Handle{258}))->kind.is<Line>());
  // This edit replaces the geometry whatever it was, so the line becomes a polyline.
  ASSERT_TRUE(set_entity_polyline(d, Handle{258}, LwPolyline{}));
  EXPECT_TRUE((*entity_by_handle(d, Handle{258}))->kind.is<LwPolyline>());

  // An entity inside a block is not reachable by handle.
  BlockDefinition b = new_block_definition("B");
  store_upsert_entity(b.entities, Entity{Handle{900}, default_common(), a_line()});
  d.blocks["B"] = std::make_shared<BlockDefinition>(std::move(b));
  auto missing = set_entity_geometry(d, Handle{900}, Circle{});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), DocError::no_such_entity(Handle{900}));
  EXPECT_EQ(missing.error().message(), "no such entity Handle(900)");
}

TEST(EntityEdits, BlockAttributeValues) {
  Drawing d = new_drawing();
  Insert ref;
  ref.block = "B";
  Attrib a;
  a.tag = "Tag";
  a.text.value = "old";
  Attrib other;
  other.tag = "Other";
  ref.attribs = {a, other};
  Handle h = *add_entity(d, Space::model(), default_common(), ref);
  std::int32_t counter = 0;
  // Tags match ignoring case, and a null value leaves its attribute out, so the counter rises by
  // one only.
  ASSERT_TRUE(set_block_attribute_values(d, h, nlohmann::json::parse(R"({"TAG":"A","Other":null})"), counter));
  EXPECT_EQ(counter, 1);
  const Insert* got = (*entity_by_handle(d, h))->kind.get_if<Insert>();
  EXPECT_EQ(got->attribs[0].text.value, "A");
  // Numbers and booleans are stored as their text. The counter is added to, not reset: 1 + 2 = 3.
  ASSERT_TRUE(set_block_attribute_values(d, h, nlohmann::json::parse(R"({"Tag":5,"other":true})"), counter));
  EXPECT_EQ(counter, 3);
  // Fetched again because an edit may replace the stored entity, which would leave the earlier
  // pointer dangling.
  got = (*entity_by_handle(d, h))->kind.get_if<Insert>();
  EXPECT_EQ(got->attribs[0].text.value, "5");
  EXPECT_EQ(got->attribs[1].text.value, "true");
  Handle line = *add_entity(d, Space::model(), default_common(), a_line());
  // With no values given, even a line is accepted; only a handle that no space holds is refused.
  EXPECT_TRUE(set_block_attribute_values(d, line, nlohmann::json::object(), counter));
  EXPECT_FALSE(set_block_attribute_values(d, Handle{5}, nlohmann::json::object(), counter));
}

// A snapshot of a drawing handed to another thread never sees the owner's edits.
TEST(SharedDrawingEdits, SnapshotOnAnotherThread) {
  SharedDrawing active = std::make_shared<Drawing>(new_drawing());
  for (int i = 0; i < 4000; ++i) add_entity(drawing_make_mut(active), Space::model(), default_common(), a_line(i));
  // A second holder of the same drawing, so the first drawing_make_mut in the loop below must part
  // active from it.
  SharedDrawing snapshot = active;
  std::atomic<bool> done{false};
  std::atomic<int> faults{0};
  // The thread holds its own shared pointer, which keeps the snapshot alive. The flag and the
  // fault counter are captured by reference, so the thread must be joined before they go out of
  // scope.
  std::thread reader([snap = snapshot, &done, &faults] {
    while (!done.load()) {
      std::size_t n = 0;
      snap->model.for_each([&](const Entity& e) {
        ++n;
        if (!e.kind.is<Line>() || e.common.layer != "0") faults.fetch_add(1);
      });
      if (n != 4000 || snap->layers.size() != 2) faults.fetch_add(1);
    }
  });
  // Steps of five over handles 256 to 4255 give 800 rounds. Each changes one line, moves the next
  // to another layer, removes the third and adds one on a new layer, so a leak into the snapshot
  // would show as a wrong kind, layer or count.
  for (std::uint64_t h = 256; h < 256 + 4000; h += 5) {
    Drawing& d = drawing_make_mut(active);
    set_entity_geometry(d, Handle{h}, Circle{});
    set_entity_layer(d, Handle{h + 1}, "Moved");
    remove_entity_by_handle(d, Handle{h + 2});
    add_entity(d, Space::model(), on_layer("L" + std::to_string(h)), a_line());
  }
  done = true;
  reader.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(snapshot->model.count(), 4000u);
}

}  // namespace
}  // namespace quodra::doc
