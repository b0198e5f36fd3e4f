/*
 * Checks the parts the properties palette is built from, in two ways. The plain tests call a
 * function with worked inputs and compare the text, colour, list or JSON it returns. The drawing
 * tests open a headless ImGui frame, or run a body through PointerFrames, and read back item
 * rectangles, cursor positions, vertices or observed elements. ImGui reports the rectangle of the
 * last item drawn, so such a read must directly follow the widget it measures.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/layout.h"
#include "engine/session/operations.h"
#include "ui/palettes/properties/common_values.h"
#include "ui/palettes/properties/current_rows.h"
#include "ui/palettes/properties/header_row.h"
#include "ui/palettes/properties/palette_records.h"
#include "ui/palettes/properties/picker_lists.h"
#include "ui/palettes/properties/properties_palette.h"
#include "ui/palettes/properties/row_frame.h"
#include "ui/palettes/properties/row_refusal.h"
#include "ui/palettes/properties/row_widgets.h"
#include "ui/palettes/properties/value_editors.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using nlohmann::json;

TEST(PaletteRecords, KindNamesAndHandleTexts) {
  EXPECT_EQ(kind_name(doc::KindTag::LwPolyline), "Polyline");
  EXPECT_EQ(kind_name(doc::KindTag::Insert), "Block Reference");
  EXPECT_EQ(kind_name(doc::KindTag::MLeader), "Multileader");
  EXPECT_EQ(kind_name(doc::KindTag::Unknown), "Proxy");
  // 200 is past the end of the name table, so this passes only while kind_name checks the range
  // before it indexes.
  EXPECT_EQ(kind_name(static_cast<doc::KindTag>(200)), "Proxy");
  EXPECT_EQ(handle_text(doc::Handle{255}), "FF");
  EXPECT_EQ(handle_text(doc::Handle{0x10}), "10");
  EXPECT_EQ(handle_text(doc::Handle{0}), "0");
  // The widest handle fills all sixteen digits; together with 0 above, which must still give one
  // digit, it covers both ends of the digit loop.
  EXPECT_EQ(handle_text(doc::Handle{UINT64_MAX}), "FFFFFFFFFFFFFFFF");
}

TEST(ValueBox, TheArrowLooksTheSameWhetherTheBoxIsActiveOrNot) {
  testing::HeadlessFrame frame;
  ImGui::Begin("boxes");
  // The colours painted inside the arrow's square at the right end of each box.
  auto arrow_colours = [](bool active) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The window's draw list also holds what earlier widgets painted, the first box included when
    // the second is drawn. Starting at the current size picks out this box's vertices alone.
    const int first = dl->VtxBuffer.Size;
    value_box("Continuous", true, active);
    const ImVec2 max = ImGui::GetItemRectMax();
    const float cy = (ImGui::GetItemRectMin().y + max.y) / 2;
    std::vector<ImU32> colours;
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
      const ImDrawVert& v = dl->VtxBuffer[i];
      // Keeps an 11 point square centred 10 points in from the right edge. The box's right-hand
      // corners are 10 points from that centre, so their colours, which may depend on the active
      // state, stay out.
      if (std::abs(v.pos.x - (max.x - 10)) <= 5.5f && std::abs(v.pos.y - cy) <= 5.5f) colours.push_back(v.col);
    }
    return colours;
  };
  const std::vector<ImU32> active = arrow_colours(true);
  // Without this, two empty lists would compare equal and the test would pass with no arrow
  // painted.
  EXPECT_FALSE(active.empty());
  EXPECT_EQ(arrow_colours(false), active);
  ImGui::End();
}

TEST(PaletteRecords, LengthUnitsDefaultWhenAbsentOrNotIntegers) {
  doc::Drawing d;
  // Removing both variables makes them absent whatever header a new Drawing starts with; the
  // fallbacks 2 and 4 then give four decimals.
  doc::remove_header_var(d.header, "LUNITS");
  doc::remove_header_var(d.header, "LUPREC");
  EXPECT_EQ(format_length(length_units(d), 1.5), "1.5000");
  doc::set_header_text(d.header, "LUNITS", "decimal");
  doc::set_header_var(d.header, "LUPREC", std::int64_t{2});
  EXPECT_EQ(format_length(length_units(d), 1.5), "1.50");
  // A real that is not whole counts as absent rather than rounding to 3 decimals.
  doc::set_header_var(d.header, "LUPREC", 2.5);
  EXPECT_EQ(format_length(length_units(d), 12.5), "12.5000");
  // A real with a whole value is accepted, so 3.0 gives three decimals where 2.5 fell back to
  // four.
  doc::set_header_var(d.header, "LUPREC", 3.0);
  EXPECT_EQ(format_length(length_units(d), 12.5), "12.500");
}

TEST(ValueEditors, KeepsTextThatIsNoDistanceForTheRowToReport) {
  std::optional<std::string> pending;
  EXPECT_EQ(keep_invalid_distance_text(std::nullopt, pending), std::nullopt);
  // Unreadable text yields no value but is stored in `pending`. The steps that follow share that
  // one slot, so they show that neither an untouched field nor a good value erases it.
  EXPECT_EQ(keep_invalid_distance_text("abc", pending), std::nullopt);
  EXPECT_EQ(pending, "abc");
  EXPECT_EQ(keep_invalid_distance_text(std::nullopt, pending), std::nullopt);  // nothing edited: kept
  EXPECT_EQ(pending, "abc");
  EXPECT_EQ(keep_invalid_distance_text("2'", pending), 24.0);  // feet and inches read too
  EXPECT_EQ(pending, "abc");  // clearing it is the caller's
  EXPECT_EQ(keep_invalid_distance_text("1'6", pending), 18.0);
  // The no-break space, written as its two UTF-8 bytes, is trimmed from the ends like the spaces
  // and the tab; the two spaces inside the text stay.
  EXPECT_EQ(invalid_number_message("\xC2\xA0 x  y \t"), "Not a number or distance: x  y");
}

// Builds a linetype from element lengths alone: a positive length is a dash, a negative one a gap
// and zero a dot.
doc::Linetype pattern(std::initializer_list<double> lengths) {
  doc::Linetype lt;
  for (double l : lengths) lt.elements.push_back({.length = l});
  return lt;
}

TEST(RowWidgets, LinetypeSampleFitsThePatternTwice) {
  using K = SampleMark::Kind;
  // The pattern is 2 units long and has to fit twice into 100, so a unit takes 25: dash 0 to 25,
  // gap to 50, then the second dash from 50 to 75.
  const doc::Linetype dash_gap = pattern({1.0, -1.0});
  EXPECT_EQ(linetype_sample_marks(0, 100, &dash_gap),
            (std::vector<SampleMark>{{K::Segment, 0, 25}, {K::Segment, 50, 75}}));
  // Dots alone add up to length zero, which gives no scale to fit by, so the sample is one solid
  // line, the same as for no linetype.
  const doc::Linetype dots_only = pattern({0.0, 0.0});
  EXPECT_EQ(linetype_sample_marks(0, 100, &dots_only), (std::vector<SampleMark>{{K::Segment, 0, 100}}));
  EXPECT_EQ(linetype_sample_marks(0, 100, nullptr), (std::vector<SampleMark>{{K::Segment, 0, 100}}));
  // The pattern's 0.5 units take 50 of the 100 points. The second dot is at 61 and not 60 because
  // a dot itself moves the position on by 1: 10 + 1 + 50.
  const doc::Linetype dot_gap = pattern({0.0, -0.5});
  EXPECT_EQ(linetype_sample_marks(10, 110, &dot_gap), (std::vector<SampleMark>{{K::Dot, 10, 10}, {K::Dot, 61, 61}}));
  // The dash takes half of the 1000, up to 500. The 249 dots follow 1 apart, from 500 to 748,
  // which is where the last mark is expected.
  doc::Linetype dash_dots = pattern({1.0});
  for (int i = 0; i < 249; ++i) dash_dots.elements.push_back({.length = 0.0});
  const std::vector<SampleMark> marks = linetype_sample_marks(0, 1000, &dash_dots);
  ASSERT_EQ(marks.size(), 250u);  // one pass: 250 elements exceed the limit of 200 only after it
  EXPECT_EQ(marks.front(), (SampleMark{K::Segment, 0, 500}));
  EXPECT_EQ(marks.back().x0, 748);
  EXPECT_TRUE(linetype_sample_marks(5, 5, &dash_gap).empty());
}

TEST(RowWidgets, ATextFieldIsAValueBoxHighAndKeepsWithinItsColumn) {
  testing::HeadlessFrame frame;
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({240, 100});
  ImGui::Begin("palette_column", nullptr, ImGuiWindowFlags_NoDecoration);
  // Read before the field is drawn, because drawing it moves the cursor and changes the space that
  // remains.
  const float available = ImGui::GetContentRegionAvail().x;
  (void)palette_text_field(7, "900.0000");
  EXPECT_EQ(ImGui::GetItemRectSize().x, available - kValueBoxInset);
  EXPECT_EQ(ImGui::GetItemRectSize().y, kValueBoxHeight);
  // Nothing of the field, its id included, is drawn past the column's right edge.
  const float drawn_to = ImGui::GetCurrentWindow()->DC.CursorMaxPos.x;
  const float column_right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  ImGui::End();
  EXPECT_LE(drawn_to, column_right);
}

// Enter, a click elsewhere and Escape all leave the field; each commits what was typed.
TEST(RowWidgets, LeavingATextFieldByEscapeCommitsWhatWasTyped) {
  testing::HeadlessFrame frame;
  constexpr int kEscape = 2;
  ImGuiIO& io = ImGui::GetIO();
  // The headless context has to be told which entry of KeysDown means Escape; the index itself is
  // arbitrary as long as both uses agree.
  io.KeyMap[ImGuiKey_Escape] = kEscape;
  std::optional<std::string> committed;
  ImVec2 centre;
  const auto draw = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({240, 100});
    ImGui::Begin("palette_column", nullptr, ImGuiWindowFlags_NoDecoration);
    committed = palette_text_field(9, "4.0000");
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    centre = ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2);
    ImGui::End();
  };
  draw();
  // The click takes two frames, button down and then up, both over the field's centre as measured
  // by the draw before; it gives the field the keyboard.
  for (bool down : {true, false}) {
    frame.next(centre, down);
    draw();
  }
  frame.next(centre);
  // Queued after the new frame starts and before the field is drawn, since ImGui drops unread
  // characters when a frame ends.
  io.AddInputCharacter('7');
  draw();
  EXPECT_FALSE(committed) << "still editing";
  // Set before the next frame starts, because that is when ImGui reads the key state.
  io.KeysDown[kEscape] = true;
  frame.next(centre);
  draw();
  io.KeysDown[kEscape] = false;
  ASSERT_TRUE(committed);
  // "4.0000" has six characters and the typed 7 makes seven. The length and the digit are checked
  // separately because the place where the 7 lands depends on the caret.
  EXPECT_EQ(committed->size(), 7u) << *committed;
  EXPECT_NE(committed->find('7'), std::string::npos) << *committed;
}

TEST(RowFrame, ARowIsAsHighAsItsLabelAndTheEditorSitsBesideIt) {
  testing::HeadlessFrame frame;
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({400, 800});
  ImGui::Begin("rows", nullptr, ImGuiWindowFlags_NoDecoration);
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const struct {
    const char* label;
    std::size_t lines;
    float editor_height;
  } cases[] = {
      {"Color", 1, 20},
      {"", 0, 20},
      {"Plot style attached to", 2, 20},
      {"A label that is much wider than one hundred and six points wide", 4, 20},
      {"A label that is much wider than one hundred and six points wide", 4, 10},
  };
  // The last two cases differ only in editor height, 20 and 10, and expect the same positions: the
  // row centres a box of kValueBoxHeight and takes no account of the editor's real size.
  for (const auto& c : cases) {
    ASSERT_EQ(property_label_lines(c.label, kLabelWrapWidth).size(), c.lines) << c.label;
    // The label sets the height, but never below kMinRowHeight, so an empty label with zero lines
    // still makes a full row.
    const float h = std::max(kLabelFontSize * static_cast<float>(c.lines), kMinRowHeight);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImVec2 editor_at;
    property_row(c.label, Rgba{200, 200, 200, 255}, [&](std::uint32_t) {
      editor_at = ImGui::GetCursorScreenPos();
      ImGui::Dummy({100, c.editor_height});
    });
    EXPECT_EQ(ImGui::GetItemRectSize().y, h) << c.label;
    EXPECT_EQ(ImGui::GetCursorScreenPos().y, origin.y + h + spacing) << c.label;
    EXPECT_EQ(editor_at.x, origin.x + kLabelColumnWidth) << c.label;
    EXPECT_EQ(editor_at.y, origin.y + (h - kValueBoxHeight) / 2) << c.label;
  }
  ImGui::End();
}

TEST(RowFrame, TheCaptionIsALabelInTheInterfaceLanguageThatNamesTheEditor) {
  const ScopedInterfaceLanguage german("de");
  auto app = new_app_state(engine::new_session());
  testing::PointerFrames f(*app);
  f.body = [&] {
    PropertyEditSlots slots;
    TrackedRowEdits tracked(slots, app.get());
    property_row("Color", Rgba{200, 200, 200, 255}, [](std::uint32_t) { (void)value_box("ByLayer", true, false); });
  };
  f.build();
  // The row is given the English "Color" and must show the German caption alone, so the English
  // text may not be found anywhere in the frame.
  const ObservedElement* caption = f.find("Farbe", "label");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(f.find("Color"), nullptr);
  EXPECT_EQ(caption->width, kLabelColumnWidth);
  EXPECT_EQ(caption->height, kMinRowHeight);
  const ObservedElement* value = f.find("ByLayer", "value");
  ASSERT_NE(value, nullptr);
  // The link goes by element id, which lets the value be found through its row's caption although
  // its own text is only "ByLayer".
  EXPECT_EQ(value->labelled_by, caption->id);
}

TEST(PickerLists, LineweightEntriesAndInheritedNames) {
  struct Case {
    std::size_t index;
    std::string label;
    json value;
  };
  // The named entries come first and send their name; from index 3 on an entry sends its width in
  // millimetres as a number, so 0.25 mm sends 0.25 and not text.
  for (const Case& c : {Case{0, "ByLayer", "ByLayer"}, {2, "Default", "Default"}, {3, "0.00 mm", 0.0},
                        {10, "0.25 mm", 0.25}, {26, "2.11 mm", 2.11}}) {
    EXPECT_EQ(lineweight_choice_label(c.index), c.label) << c.index;
    EXPECT_EQ(lineweight_choice_value(c.index), c.value) << c.index;
  }
  // Only the exact spellings ByLayer and ByBlock move to the front, in that order. "BYLAYER"
  // counts as an ordinary name and keeps its place after Continuous.
  const std::vector<std::string> given = {"ByBlock", "Continuous", "BYLAYER", "ByLayer"};
  EXPECT_EQ(linetype_list_names(given), (std::vector<std::string>{"ByLayer", "ByBlock", "Continuous", "BYLAYER"}));
  EXPECT_EQ(name_label("bylayer"), "bylayer");
  EXPECT_EQ(transparency_percent_text("35"), 35);
  EXPECT_EQ(transparency_percent_text("+7"), 7);
  // Nothing but a whole number in range is a percentage: a name, the varies text, an empty text, a
  // minus sign, a trailing letter and 256 all give no value.
  for (std::string_view no : {"ByLayer", "*VARIES*", "", "256", "-1", "3x"})
    EXPECT_EQ(transparency_percent_text(no), std::nullopt) << no;
}

struct Objects {
  doc::Drawing drawing;
  std::vector<doc::Entity> entities;
  // The pointers go into the `entities` vector, and a later add may move its elements. Take them
  // after the last add, or call this again.
  std::vector<const doc::Entity*> pointers() const {
    std::vector<const doc::Entity*> out;
    for (const doc::Entity& e : entities) out.push_back(&e);
    return out;
  }
  doc::Entity& add(std::string layer, doc::Color color = doc::Color::by_layer()) {
    doc::Entity e;
    e.common.layer = std::move(layer);
    e.common.color = color;
    entities.push_back(e);
    return entities.back();
  }
};

TEST(CommonValues, SharedTextOrVaries) {
  Objects o;
  o.add("A").common.set_ltscale(1.00001);
  o.add("A").common.set_ltscale(1.00002);
  o.add("B").common.linetype = "CONTINUOUS";
  o.entities[0].common.linetype = "Continuous";
  const std::vector<const doc::Entity*> all = o.pointers();
  // The two spans overlap at the second object, which is on layer A and still has the linetype
  // ByLayer.
  const std::span<const doc::Entity* const> first_two(all.data(), 2), last_two(all.data() + 1, 2);
  EXPECT_EQ(common_text_of_found(first_two, layer_text), "A");
  EXPECT_EQ(common_text_of_found(all, layer_text), "*VARIES*");
  EXPECT_EQ(common_text_of_found(first_two, ltscale_text), "1.0000");  // equal as shown
  EXPECT_EQ(common_text_of_found(std::span(all.data() + 2, 1), transparency_text), "ByLayer");
  EXPECT_EQ(common_text_of_found(last_two, linetype_text), "*VARIES*");  // "ByLayer" and "CONTINUOUS"
  EXPECT_EQ(common_text_of_found({}, layer_text), "*VARIES*");   // nothing found
  EXPECT_EQ(common_text_of_objects({}, layer_text), "");          // nothing asked
  o.entities[2].common.linetype = "continuous";
  EXPECT_EQ(common_text_of_found(std::span(all.data(), 3), linetype_text), "*VARIES*");  // case counts
}

TEST(CommonValues, ColourAgreesByValueAndSwatchByWhatShows) {
  Objects o;
  doc::Layer red{.name = "R", .color = doc::Color::index(1)};
  doc::Layer blue{.name = "B", .color = doc::Color::index(5)};
  o.drawing.layers = {red, blue};
  o.add("R");
  o.add("b");  // layers are found ignoring case
  // Both objects hold the value ByLayer, so the colour agrees, but one layer shows red and the
  // other blue, so there is no single swatch. The two answers are worked out independently.
  CommonColor c = common_color(o.pointers(), o.drawing);
  EXPECT_EQ(c.color, doc::Color::by_layer());
  EXPECT_FALSE(c.swatch);  // ByLayer on layers of different colours
  o.entities[1].common.color = doc::Color::index(1);
  c = common_color(o.pointers(), o.drawing);
  EXPECT_FALSE(c.color);  // ByLayer and red differ as values...
  ASSERT_TRUE(c.swatch);  // ...but both show red
  EXPECT_EQ(*c.swatch, (doc::Rgb{255, 0, 0}));
  o.add("missing", doc::Color::by_block());
  EXPECT_FALSE(common_color(o.pointers(), o.drawing).swatch);
}

TEST(CurrentRows, ReadsCurrentSettingsWithTheirSubstitutes) {
  struct Case {
    doc::HeaderValue stored;
    doc::Color color;
  };
  // Text that is no number and a negative number both read as ByLayer. 65543 is 65536 + 7 and
  // reads as index 7, so a larger number is not simply refused.
  for (const Case& c : {Case{std::int64_t{256}, doc::Color::by_layer()}, {std::string("red"), doc::Color::by_layer()},
                        {std::int64_t{0}, doc::Color::by_block()}, {std::int64_t{7}, doc::Color::index(7)},
                        {std::int64_t{30}, doc::Color::index(30)}, {std::int64_t{65543}, doc::Color::index(7)},
                        {std::int64_t{-1}, doc::Color::by_layer()}}) {
    doc::HeaderMap h;
    doc::set_header_var(h, "CECOLOR", c.stored);
    EXPECT_EQ(current_color(h), c.color);
  }
  struct Weight {
    doc::HeaderValue stored;
    doc::Lineweight weight;
  };
  // Here text is read as a number, so "-2" means ByBlock just as the integer does. 211 is the
  // largest width accepted; 212 falls back to ByLayer.
  for (const Weight& w : {Weight{std::int64_t{-3}, doc::Lineweight::default_weight()},
                          {std::int64_t{-2}, doc::Lineweight::by_block()}, {std::string("-2"), doc::Lineweight::by_block()},
                          {std::int64_t{25}, doc::Lineweight::mm100(25)}, {std::int64_t{211}, doc::Lineweight::mm100(211)},
                          {std::int64_t{212}, doc::Lineweight::by_layer()}, {std::int64_t{-1}, doc::Lineweight::by_layer()}}) {
    doc::HeaderMap h;
    doc::set_header_var(h, "CELWEIGHT", w.stored);
    EXPECT_EQ(current_lineweight(h), w.weight);
  }
  doc::HeaderMap h;
  EXPECT_EQ(current_real(h, "CELTSCALE", 1.0), 1.0);
  doc::set_header_text(h, "CELTSCALE", " 2.5 ");
  EXPECT_EQ(four_decimals(current_real(h, "CELTSCALE", 1.0)), "2.5000");
  doc::set_header_var(h, "CELTSCALE", std::int64_t{3});
  EXPECT_EQ(four_decimals(current_real(h, "CELTSCALE", 1.0)), "3.0000");
  // A point is no number and NaN is no usable one, so both give the caller's fallback, the same as
  // an absent variable.
  doc::set_header_var(h, "CELTSCALE", geom::Vec3{1, 2, 3});
  EXPECT_EQ(current_real(h, "CELTSCALE", 1.0), 1.0);
  doc::set_header_var(h, "CELTSCALE", std::nan(""));
  EXPECT_EQ(current_real(h, "CELTSCALE", 1.0), 1.0);
}

TEST(CurrentRows, PlotRowsInModelSpaceAndInALayoutFoundIgnoringCase) {
  doc::Drawing d;
  // No layout name asks for model space, which has no layout record: the pointer is null and the
  // texts are fixed substitutes.
  PlotRowFacts model = plot_row_facts(d, std::nullopt);
  EXPECT_EQ(model.layout, nullptr);
  EXPECT_EQ(model.table_name, "None");
  EXPECT_EQ(model.attached_to, "Model");
  EXPECT_EQ(model.table_type, "Not available");
  d.layouts.push_back(doc::new_layout("Sheet1", 1));
  d.layouts.back().plot_settings.plot_style_table = "   ";
  PlotRowFacts sheet = plot_row_facts(d, "SHEET1");
  ASSERT_NE(sheet.layout, nullptr);
  EXPECT_EQ(sheet.attached_to, "Sheet1");
  EXPECT_EQ(sheet.table_name, "None");  // a blank name counts as none
  EXPECT_EQ(sheet.table_type, "Not available");
}

TEST(CurrentRows, LinetypeChoicesOfferByLayerAndByBlockOnce) {
  doc::Drawing d;
  // Unlike linetype_list_names, this list matches the two inherited names ignoring case, so the
  // drawing's own "BYLAYER" is not listed a second time.
  for (const char* name : {"ByBlock", "BYLAYER", "Continuous", "DASHED"}) d.linetypes.push_back({.name = name});
  EXPECT_EQ(current_linetype_choices(d), (std::vector<std::string>{"ByLayer", "ByBlock", "Continuous", "DASHED"}));
}

TEST(PropertiesPalette, RotationIsSentAsTheAbsoluteAngle) {
  constexpr double kQuarter = 1.5707963267948966;
  struct Case {
    engine::AngleSettings angles;
    double shown;
    double sent;
  };
  // The shown angle is added to the base angle, or subtracted when the flag says clockwise, then
  // brought into one turn: 90 - 30 = 60, -30 becomes 330, 360 becomes 0 and 90 + 10 = 100.
  for (const Case& c : {Case{{0, kQuarter, true}, 30, 60}, {{0, 0, false}, -30, 330}, {{0, 0, false}, 360, 0},
                        {{0, kQuarter, false}, 10, 100}}) {
    const json sent = absolute_rotation_degrees(c.shown, c.angles);
    ASSERT_TRUE(sent.is_number()) << c.shown;
    EXPECT_NEAR(sent.get<double>(), c.sent, 1e-9) << c.shown;
  }
  // JSON has no infinity, so an angle that is not finite comes back as null and not as a number.
  EXPECT_TRUE(absolute_rotation_degrees(INFINITY, {}).is_null());
}

TEST(HeaderRow, SummaryWidthAndPickaddTip) {
  // 80 of the palette's width is kept back: 300 leaves 220, while 100 would leave 20 and is raised
  // to the minimum.
  EXPECT_EQ(selection_summary_width(300), 220);
  EXPECT_EQ(selection_summary_width(100), 60);  // a narrow palette still gives 60
  EXPECT_EQ(pickadd_tip(1), "Toggle PICKADD (on: picks add to the selection)");
  EXPECT_EQ(pickadd_tip(0), "Toggle PICKADD (off: each pick replaces the selection)");
}

}  // namespace
}  // namespace quodra::ui
