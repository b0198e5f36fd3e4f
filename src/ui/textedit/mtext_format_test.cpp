// The MText editor's toolbar and ruler actions on the edited text, and the geometry of
// what the editor draws over the canvas.
#include "ui/textedit/mtext_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/session/session.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/shell/app_state.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/pointer_frames_for_tests.h"
#include "ui/textedit/mtext_panel.h"
#include "ui/textedit/sheet_text_model.h"
#include "ui/textedit/sheet_text_overlay.h"

namespace quodra::ui {
namespace {

SheetTextEdit mtext_edit(std::string contents) {
  doc::MText m;
  m.contents = std::move(contents);
  m.height = 2;
  return SheetTextEdit::open(engine::TextEditorState{std::nullopt, m, 1, true});
}

void select(SheetTextEdit& e, std::size_t anchor, std::size_t caret) {
  e.move_to(anchor, false);
  e.move_to(caret, true);
}

// The editor panel, 1000 pixels wide, over a paragraph of h 2 on a ruler of 40 pixels a
// unit: the markers at 1.5 and 2 units, a tab stop at 3.5.
struct RulerPanel {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  SheetTextEdit e = mtext_edit("\\pi1,l3,t7;Plain");
  MTextPanelState panel;
  testing::PointerFrames f{*app};
  RulerPanel() {
    e.move_to(0, false);
    panel.ruler_scale = 40;
  }
  void show() { (void)show_mtext_editor_panel(*app, e, panel, 2, 1000); }
};

TEST(MTextToolbar, StyleFlagsOnTheSelectionAndTheTypingFormat) {
  SheetTextEdit e = mtext_edit("ab{\\fArial|b1;cd}");
  select(e, 1, 3);  // "b" plain, "c" bold
  mtext_toggle_flag(e, MTextStyleFlag::Bold);
  EXPECT_TRUE(e.document().formats[1].bold && e.document().formats[2].bold);
  mtext_toggle_flag(e, MTextStyleFlag::Bold);
  EXPECT_FALSE(e.document().formats[1].bold || e.document().formats[2].bold);
  EXPECT_TRUE(e.document().formats[3].bold) << "outside the selection";
  EXPECT_TRUE(e.undo());
  EXPECT_TRUE(e.document().formats[1].bold) << "each toolbar change is one undo step";

  // Without a selection the flag goes to what is typed next, until the caret moves.
  e.move_to(1, false);
  const std::string before = e.document().text;
  mtext_toggle_flag(e, MTextStyleFlag::Italic);
  EXPECT_EQ(e.document().text, before);
  EXPECT_TRUE(e.current_format().italic);
  ASSERT_TRUE(e.insert(U"x"));
  EXPECT_TRUE(e.document().formats[1].italic);
  EXPECT_TRUE(e.current_format().italic) << "typing goes on in the chosen format";
  e.move_to(0, false);
  EXPECT_FALSE(e.current_format().italic);
}

TEST(MTextToolbar, TheColourMenuColoursTheSelectionOrWhatIsTypedNext) {
  auto app = new_app_state(engine::new_session());
  SheetTextEdit e = mtext_edit("abcd");
  testing::PointerFrames f(*app);
  bool handed_back = false;
  f.body = [&] { handed_back = show_mtext_toolbar(*app, e, 1) || handed_back; };
  f.build();
  auto choose = [&](const char* label, const char* role) {
    f.click(testing::element_centre(*f.find("Text color", "button")));
    const ObservedElement* entry = f.find(label, role);
    ASSERT_NE(entry, nullptr) << label;
    f.click(testing::element_centre(*entry));
    EXPECT_EQ(f.find(label, role), nullptr) << "the menu closes";
    EXPECT_TRUE(handed_back) << label;
    handed_back = false;
  };
  select(e, 1, 3);
  choose("Red", "button");
  const auto& formats = e.document().formats;
  const text::CharColor red = text::CharIndexColor{1};
  EXPECT_EQ(formats[0].color, text::CharColor{});
  EXPECT_EQ(formats[1].color, red);
  EXPECT_EQ(formats[2].color, red);
  EXPECT_EQ(formats[3].color, text::CharColor{});
  // With nothing selected only what is typed next changes.
  e.move_to(2, false);
  choose("ByLayer", "listitem");
  EXPECT_EQ(e.current_format().color, text::CharColor{});
  EXPECT_EQ(e.document().formats[1].color, red);
}

// Each style toggle shows its letter in the style it switches: "B" drawn twice one
// pixel apart, "I" leaning to the right, "U" with a line under it and "O" with one
// through its middle; the toolkit's plain copy of the letter is not drawn.
TEST(MTextToolbar, StyleTogglesShowTheirStyles) {
  auto app = new_app_state(engine::new_session());
  SheetTextEdit e = mtext_edit("abcd");
  testing::PointerFrames f(*app);
  std::vector<ImDrawVert> drawn;
  f.body = [&] {
    const ImDrawList& dl = *ImGui::GetWindowDrawList();
    const int from = dl.VtxBuffer.Size;
    (void)show_mtext_toolbar(*app, e, 1);
    drawn.assign(dl.VtxBuffer.begin() + from, dl.VtxBuffer.end());
  };
  f.build();
  const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
  enum class Mark { None, Under, Through };
  struct Case {
    const char* tooltip;
    char letter;
    int copies;
    bool leans;
    Mark mark;
  };
  for (const Case& c : {Case{"Bold", 'B', 2, false, Mark::None}, Case{"Italic", 'I', 1, true, Mark::None},
                        Case{"Underline", 'U', 1, false, Mark::Under}, Case{"Overline", 'O', 1, false, Mark::Through}}) {
    const ObservedElement* button = f.find(c.tooltip, "button");
    ASSERT_NE(button, nullptr) << c.tooltip;
    const ImFontGlyph* glyph = ImGui::GetFont()->FindGlyph(ImWchar(c.letter));
    std::vector<ImVec2> letter, marks;  // the glyph's corners, and the other ink
    for (const ImDrawVert& v : drawn) {
      if (v.col != ink || v.pos.x < button->left || v.pos.x > button->left + button->width ||
          v.pos.y < button->top || v.pos.y > button->top + button->height)
        continue;
      const bool corner = (v.uv.x == glyph->U0 || v.uv.x == glyph->U1) && (v.uv.y == glyph->V0 || v.uv.y == glyph->V1);
      (corner ? letter : marks).push_back(v.pos);
    }
    EXPECT_EQ(letter.size(), 4u * c.copies) << c.tooltip;
    if (letter.size() != 4u * c.copies) continue;
    if (c.copies == 2)
      for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(letter[4 + i].x, letter[i].x + 1) << c.tooltip;
        EXPECT_FLOAT_EQ(letter[4 + i].y, letter[i].y) << c.tooltip;
      }
    // The glyph's corners come top left, top right, bottom right, bottom left.
    const float top = letter[0].y, bottom = letter[2].y;
    EXPECT_EQ(letter[0].x > letter[3].x + 1, c.leans) << c.tooltip;
    if (c.mark == Mark::None) {
      EXPECT_TRUE(marks.empty()) << c.tooltip;
      continue;
    }
    EXPECT_FALSE(marks.empty()) << c.tooltip;
    if (marks.empty()) continue;
    float low = marks[0].y, high = marks[0].y, left = marks[0].x, right = marks[0].x;
    for (const ImVec2& p : marks) {
      low = std::fmin(low, p.y), high = std::fmax(high, p.y);
      left = std::fmin(left, p.x), right = std::fmax(right, p.x);
    }
    const float middle = (low + high) / 2;
    if (c.mark == Mark::Under)
      EXPECT_GT(middle, bottom) << c.tooltip;
    else
      EXPECT_NEAR(middle, (top + bottom) / 2, 1.5f) << c.tooltip;
    EXPECT_LE(left, letter[3].x + 1) << c.tooltip;
    EXPECT_GE(right, letter[2].x - 1) << c.tooltip;
  }
}

TEST(MTextToolbar, BoldWritesTheEditorFontIntoTheContents) {
  doc::MText m;
  m.contents = "plain";
  SheetTextEdit e = SheetTextEdit::open(engine::TextEditorState{std::nullopt, m, 1, true}, "Georgia");
  e.select_all();
  mtext_toggle_flag(e, MTextStyleFlag::Bold);
  e.move_to(e.size(), false);
  ASSERT_TRUE(e.new_paragraph());
  EXPECT_EQ(e.contents(), "{\\fGeorgia|b1|i0;plain}\\P");
}

TEST(MTextToolbar, HeightGoesToTheSelectionOrTheWholeText) {
  SheetTextEdit e = mtext_edit("abc");
  e.move_to(1, false);
  mtext_set_height(e, 3, 2);
  EXPECT_EQ(e.chosen_height(), 3.0);
  for (const text::CharFormat& f : e.document().formats) EXPECT_FALSE(f.height);
  EXPECT_EQ(e.geometry().get_if<doc::MText>()->height, 3.0);

  select(e, 0, 2);
  mtext_set_height(e, 5, 2);
  EXPECT_EQ(e.document().formats[0].height, 5.0);
  mtext_set_height(e, 2 + 1e-10, 2);  // back to the reference height: no height kept
  EXPECT_FALSE(e.document().formats[0].height);
  EXPECT_FALSE(e.document().formats[1].height);
}

TEST(MTextToolbar, AlignmentListsAndFonts) {
  SheetTextEdit e = mtext_edit("one\\Ptwo");
  select(e, 0, 5);  // both paragraphs
  mtext_align(e, text::ParagraphAlignment::Center);
  EXPECT_EQ(e.document().paragraphs[1].alignment, text::ParagraphAlignment::Center);
  mtext_align(e, text::ParagraphAlignment::Center);  // the active one again clears it
  EXPECT_EQ(e.document().paragraphs[0].alignment, text::ParagraphAlignment::None);
  EXPECT_EQ(e.document().paragraphs[1].alignment, text::ParagraphAlignment::None);

  e.move_to(0, false);
  const std::size_t n = e.size();
  mtext_make_list(e, text::ListKind::Bullet, 2);
  const std::size_t once = e.size();
  EXPECT_GT(once, n);
  EXPECT_DOUBLE_EQ(e.document().paragraphs[0].left_indent, 6.0);
  mtext_make_list(e, text::ListKind::Bullet, 2);
  EXPECT_GT(e.size(), once) << "every click adds markers again";

  select(e, 0, 1);
  set_selection_font(e, "Verdana");
  EXPECT_EQ(e.document().formats[0].font, "Verdana");
  EXPECT_EQ(mtext_font_menu_rows("Verdana").size(), 6u);
  EXPECT_EQ(mtext_font_menu_rows("Consolas").back(), "Consolas");
  EXPECT_EQ(mtext_font_menu_rows("Vantel Stroke").size(), 6u);
  text::CharFormat stroke;
  stroke.font = "vantel stroke";
  EXPECT_EQ(mtext_font_label(stroke, "Arial"), "Quodra Stroke");
  EXPECT_EQ(mtext_font_label(text::CharFormat{}, "Georgia"), "Georgia");
  EXPECT_EQ(editor_font_for_style_font(""), "Arial");
  EXPECT_EQ(editor_font_for_style_font("Vantel Stroke"), "Vantel Stroke");
  EXPECT_EQ(editor_font_for_style_font("/fonts/times.ttf"), "Times");
}

TEST(MTextToolbar, ListItemsAreTypedAfterTheirMarkers) {
  // A list started on an empty line, then the items typed.
  SheetTextEdit e = mtext_edit("");
  mtext_make_list(e, text::ListKind::Bullet, 2);
  EXPECT_EQ(e.caret(), 2u);
  ASSERT_TRUE(e.insert(U"One"));
  EXPECT_EQ(e.document().text, "\u2022\tOne");

  // Over two paragraphs the selection keeps its characters, numbers before each.
  SheetTextEdit two = mtext_edit("ab\\Pcd");
  select(two, 1, 4);  // "b", the break, "c"
  mtext_make_list(two, text::ListKind::Number, 2);
  EXPECT_EQ(two.document().text, "1.\tab\n2.\tcd");
  EXPECT_EQ(two.anchor(), 4u);
  EXPECT_EQ(two.caret(), 10u);
  EXPECT_EQ(two.selected_text(), "b\n2.\tc");
  ASSERT_TRUE(two.undo());
  EXPECT_EQ(two.document().text, "ab\ncd") << "one undo step";
}

TEST(MTextToolbar, SymbolsReplaceTheSelection) {
  SheetTextEdit e = mtext_edit("abc");
  select(e, 1, 3);
  ASSERT_TRUE(e.insert(U"\u2300"));
  EXPECT_EQ(e.chars(), U"a\u2300");
  EXPECT_EQ(e.caret(), 2u);
  EXPECT_EQ(e.anchor(), 2u);

  SheetTextEdit full = mtext_edit(std::string(text::kMaxEditChars, 'x'));
  EXPECT_FALSE(full.insert(U"\t"));
  EXPECT_EQ(full.size(), text::kMaxEditChars);
}

TEST(MTextRuler, TicksAndPositions) {
  EXPECT_EQ(ruler_tick_step(13), 1);
  EXPECT_EQ(ruler_tick_step(2), 5);
  EXPECT_EQ(ruler_tick_step(0.001f), 3125);
  const std::vector<RulerTick> ticks = ruler_ticks(0, 200, 2);
  ASSERT_EQ(ticks.size(), 21u);  // 0, 5 … 100 units
  EXPECT_FALSE(ticks[0].label);
  EXPECT_TRUE(ticks[0].long_tick);
  EXPECT_FALSE(ticks[1].long_tick);
  EXPECT_EQ(ticks[5].label, 25);
  EXPECT_EQ(ticks[10].label, 50);
  EXPECT_FLOAT_EQ(ticks[5].x, 50);
  EXPECT_EQ(ruler_ticks(0, 100000, 13).size(), 400u);
  EXPECT_EQ(ruler_ticks(0, 100, -1).size(), ruler_ticks(0, 100, 13).size()) << "a bad scale falls back to 13";

  // Quarter units of the reference height, 0 to 400.
  EXPECT_DOUBLE_EQ(ruler_position(10 + 2.2f * 10, 10, 10, 2), 4.5);
  EXPECT_DOUBLE_EQ(ruler_position(0, 10, 10, 2), 0);
  EXPECT_DOUBLE_EQ(ruler_position(1e6f, 0, 1, 2), 800);
}

TEST(MTextRuler, IndentsAndTabStops) {
  SheetTextEdit e = mtext_edit("\\pi-2,l2;one\\Ptwo");
  e.move_to(0, false);
  mtext_drag_indent(e, 1, 0);  // the left indent to 0 takes the first line along
  EXPECT_DOUBLE_EQ(e.document().paragraphs[0].left_indent, 0);
  EXPECT_DOUBLE_EQ(e.document().paragraphs[0].first_indent, 0);
  mtext_drag_indent(e, 1, 3);
  mtext_drag_indent(e, 0, 0);  // the first line left of the ruler's 0 stops there
  EXPECT_DOUBLE_EQ(e.document().paragraphs[0].first_indent, -3);

  // Tabs at ruler units of h = 2, snapped to quarters; a right click removes the first
  // stop within 0.6 h.
  struct Case {
    double units;
    bool add;
    std::vector<double> want;
  };
  const Case cases[] = {
      {2.0, true, {4.0}},          {2.1, true, {4.0}},  {2.2, true, {4.0, 4.5}},
      {2.75, false, {4.0}},        {2.5, false, {}},
  };
  SheetTextEdit tabs = mtext_edit("a");
  tabs.move_to(0, false);
  for (const Case& c : cases) {
    const double v = ruler_position(float(c.units * 10), 0, 10, 2);
    if (c.add)
      mtext_add_tab_stop(tabs, v);
    else
      mtext_remove_tab_stop(tabs, v, 2);
    std::vector<double> got;
    for (const text::TabStop& t : tabs.document().paragraphs[0].tab_stops) got.push_back(t.position);
    EXPECT_EQ(got, c.want) << c.units;
  }
  // Several paragraphs selected: each gets the stop.
  select(e, 0, e.size());
  mtext_add_tab_stop(e, 8);
  EXPECT_EQ(e.document().paragraphs[0].tab_stops.size(), e.document().paragraphs[1].tab_stops.size());
}

// The ruler under the pointer: a marker is taken within 5 pixels of the middle of its
// base, above the ruler's top too, and a long touch removes a tab stop as a right click.
TEST(MTextRuler, MarkerAreasAndLongTouches) {
  RulerPanel rp;
  testing::PointerFrames& f = rp.f;
  f.body = [&] { rp.show(); };
  f.build();
  f.build();
  const ObservedElement* ruler = f.find("Ruler", "slider");
  ASSERT_NE(ruler, nullptr);
  const float l = ruler->left, t = ruler->top;
  const auto para = [&] { return rp.e.document().paragraphs[0]; };

  // The first-line marker's base is at t + 1: a press 3 pixels above it drags to 3 units.
  for (const ImVec2 at : {ImVec2(l + 80, t - 2), ImVec2(l + 80, t - 2), ImVec2(l + 120, t - 2)})
    f.build(at, true);
  f.build({l + 120, t - 2});
  EXPECT_DOUBLE_EQ(para().first_indent, 3);
  EXPECT_DOUBLE_EQ(para().left_indent, 3);

  std::vector<RawEvent>& events = command_line_state(*rp.app).frame_events;
  const auto long_touch = [&](float x, float y) {
    f.build({x, y});  // the shell puts the pointer on the finger
    events.push_back(LongTouchEvent{x, y});
    f.build({x, y});
    events.clear();
  };
  long_touch(l + 200, t + 10);  // 5 units: too far from the stop at 3.5
  ASSERT_EQ(para().tab_stops.size(), 1u);
  long_touch(l + 150, t + 10);
  EXPECT_TRUE(para().tab_stops.empty());
}

// Each part of the panel in its own palette colour: the border and the tab stops in the
// accent, the ticks and numbers in the label colour, the resting markers in theirs, and
// a hovered marker in the accent.
TEST(MTextRuler, PanelPartsTakeTheirPaletteColours) {
  RulerPanel rp;
  testing::PointerFrames& f = rp.f;
  std::vector<ImDrawVert> drawn;
  f.body = [&] {
    const ImDrawList& dl = *ImGui::GetWindowDrawList();
    const int from = dl.VtxBuffer.Size;
    rp.show();
    drawn.assign(dl.VtxBuffer.begin() + from, dl.VtxBuffer.end());
  };
  const PaletteKind before = current_palette_kind();
  apply_theme_to_toolkit(PaletteKind::Forest, false, std::nullopt);
  const Palette& forest = builtin_palette(PaletteKind::Forest);
  f.build();
  f.build();
  const ObservedElement* ruler = f.find("Ruler", "slider");
  ASSERT_NE(ruler, nullptr);
  const float l = ruler->left, t = ruler->top, b = t + 20, r = l + ruler->width;
  // The colours of the visible vertices within a box, alpha left out.
  auto colours_in = [&](float x0, float y0, float x1, float y1) {
    std::set<ImU32> out;
    for (const ImDrawVert& v : drawn)
      if ((v.col >> 24) != 0 && v.pos.x >= x0 && v.pos.x <= x1 && v.pos.y >= y0 && v.pos.y <= y1)
        out.insert(v.col & 0xFFFFFF);
    return out;
  };
  auto only = [&](const std::vector<std::size_t>& entries) {
    std::set<ImU32> out;
    for (std::size_t i : entries) out.insert(packed(forest[i]) & 0xFFFFFF);
    return out;
  };
  struct Part {
    const char* name;
    float x0, y0, x1, y1;
    std::vector<std::size_t> entries;
  };
  const Part parts[] = {
      {"top right corner: fill and border", r - 3, t - 60, r + 2, t - 10, {10, 26}},
      {"tab stop", l + 139, b - 10, l + 145, b - 1, {26}},
      {"long tick", l + 199, b - 8, l + 201, b, {22}},
      {"number", l + 202, t, l + 212, t + 11, {22}},
      {"first-line marker", l + 74, t, l + 86, t + 10, {23}},
      {"left marker", l + 54, b - 11, l + 66, b, {23}},
  };
  for (const Part& p : parts) EXPECT_EQ(colours_in(p.x0, p.y0, p.x1, p.y1), only(p.entries)) << p.name;
  f.build({l + 60, b - 5});
  f.build({l + 60, b - 5});
  EXPECT_EQ(colours_in(l + 54, b - 11, l + 66, b), only({26})) << "hovered";
  apply_theme_to_toolkit(before, false, std::nullopt);
}

TEST(SheetTextOverlay, StripPlacement) {
  const ScreenBox canvas{0, 0, 1000, 800};
  // No outline: the canvas's top left corner.
  StripPlace p = place_sheet_text_strip(std::nullopt, canvas, 100, 70);
  EXPECT_FALSE(p.anchored);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.width, 380);
  EXPECT_EQ(place_sheet_text_strip(std::nullopt, ScreenBox{0, 0, 300, 800}, 100, 70).width, 300);

  const ScreenQuad text{ScreenPoint{200, 300}, {600, 300}, {600, 340}, {200, 340}};
  p = place_sheet_text_strip(text, canvas, 100, 70);
  EXPECT_TRUE(p.anchored);
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 300 - 2 - 70);
  EXPECT_EQ(p.width, 400);
  // No room above: below the text when it fits, else the canvas's top.
  const ScreenQuad high{ScreenPoint{200, 20}, {600, 20}, {600, 60}, {200, 60}};
  EXPECT_EQ(place_sheet_text_strip(high, canvas, 100, 70).y, 62);
  EXPECT_EQ(place_sheet_text_strip(high, ScreenBox{0, 0, 1000, 100}, 100, 70).y, 0);
  // Kept inside the canvas on the right.
  const ScreenQuad right{ScreenPoint{900, 300}, {950, 300}, {950, 340}, {900, 340}};
  EXPECT_EQ(place_sheet_text_strip(right, canvas, 500, 70).x, 500);
}

TEST(SheetTextOverlay, CaretBlinkDashesAndClipping) {
  struct Blink {
    double t;
    bool shown;
    double after;
  };
  for (const Blink& b : {Blink{0.74, false, 0.26}, Blink{0.2, true, 0.3}, Blink{0, true, 0.5}, Blink{-1, true, 0.5},
                         Blink{1.2, true, 0.3}}) {
    const CaretBlink c = caret_blink(b.t);
    EXPECT_EQ(c.shown, b.shown) << b.t;
    EXPECT_NEAR(c.repaint_after, b.after, 1e-9) << b.t;
  }
  for (const auto& [caret, size] : {std::pair{100.0f, 64.0f}, {3.0f, 8.0f}, {20.0f, 20.0f}})
    EXPECT_FLOAT_EQ(preedit_font_size(caret), size) << caret;
  EXPECT_DOUBLE_EQ(dash_phase(0), 0);
  EXPECT_DOUBLE_EQ(dash_phase(2), 5);
  EXPECT_DOUBLE_EQ(dash_phase(14), 0);

  const ScreenBox box{0, 0, 100, 100};
  EXPECT_FALSE(clip_segment({-50, -10}, {150, -10}, box)) << "wholly outside";
  const auto cut = clip_segment({-50, 50}, {50, 50}, box);
  ASSERT_TRUE(cut);
  EXPECT_FLOAT_EQ(cut->first.x, 0);
  EXPECT_FLOAT_EQ(cut->second.x, 50);

  const Rgba fill = selection_fill(Rgba{200, 100, 0, 255});
  EXPECT_EQ(fill, (Rgba{70, 35, 0, 89}));
}

}  // namespace
}  // namespace quodra::ui
