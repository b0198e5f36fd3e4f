#include "ui/textedit/sheet_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <span>
#include <utility>
#include <variant>

#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/annotation/text_fit_height.h"
#include "engine/cmd/annoscale/object_scales.h"
#include "engine/cmd/text/text_edit_helpers.h"
#include "engine/session/active_text_editor.h"
#include "engine/session/current_properties.h"
#include "engine/session/operations.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/entity_lists.h"
#include "ui/cmdline/command_line.h"
#include "ui/gpu/display_list_paint.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/text_focus.h"
#include "ui/textedit/mtext_format.h"
#include "ui/textedit/sheet_text_field.h"
#include "ui/textedit/sheet_text_overlay.h"

namespace quodra::ui {

namespace {

// Hands the edit to the command: the text as it will be stored when it changed, else a
// plain Enter (the command keeps the object as it was). False when the command refused
// it; the edit then stays open for correction.
bool hand_over_sheet_text(AppState& app);

// The frame around the text keeps this far (points) from it, and a click within it
// still places the caret.
constexpr float kFrameMargin = 4.0f;

ImU32 packed_with_alpha(Rgba c, std::uint8_t alpha = 255) { return IM_COL32(c.r, c.g, c.b, alpha); }

double now_seconds() { return ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0; }

// The text's frame on screen, without a margin: the caret's line while nothing is laid out.
std::array<ScreenPoint, 4> frame_corners(const SheetTextState& st, const CanvasTransform& t) {
  std::array<geom::Vec2, 4> q;
  if (std::optional<TextQuad> f = st.layout.frame_in_frame()) {
    q = *f;
  } else {
    const std::array<geom::Vec2, 2> c = st.layout.caret_in_frame(0);
    q = {c[1], c[1], c[0], c[0]};
  }
  return text_frame_quad_to_screen(q, t, st.layout.frame_transform());
}

struct ScreenBounds {
  float lo_x, hi_x, lo_y, hi_y;
};

ScreenBounds bounds_of(const std::array<ScreenPoint, 4>& s) {
  ScreenBounds b{s[0].x, s[0].x, s[0].y, s[0].y};
  for (const ScreenPoint& p : s)
    b = {std::fmin(b.lo_x, p.x), std::fmax(b.hi_x, p.x), std::fmin(b.lo_y, p.y), std::fmax(b.hi_y, p.y)};
  return b;
}

// The text's frame on screen, grown by the margin; none while nothing is laid out.
std::optional<std::array<ScreenPoint, 4>> screen_frame(const SheetTextState& st, const CanvasTransform& t) {
  const auto [lo_x, hi_x, lo_y, hi_y] = bounds_of(frame_corners(st, t));
  const float m = kFrameMargin;
  // Room for the caret after the last character of a text that grows to the right.
  return std::array<ScreenPoint, 4>{ScreenPoint{lo_x - m, lo_y - m}, ScreenPoint{hi_x + 3 * m, lo_y - m},
                                    ScreenPoint{hi_x + 3 * m, hi_y + m}, ScreenPoint{lo_x - m, hi_y + m}};
}

// An outline edge dashed 4 on and 3 off; the part outside the clip box is left out, and
// what remains keeps the rhythm the edge has from its start.
void paint_dashed_edge(ImDrawList& draw, ScreenPoint a, ScreenPoint b, ScreenBox clip, ImU32 colour) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  const std::optional<std::pair<ScreenPoint, ScreenPoint>> part = clip_segment(a, b, clip);
  if (!part) return;
  const auto [p, q] = *part;
  const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
  if (len <= 0) return;
  const double ux = dx / len, uy = dy / len;
  // The visible part starts inside a dash or a gap: step to where the next dash begins.
  double from = dash_phase(std::hypot(p.x - a.x, p.y - a.y));
  auto dash = [&](double d0, double d1) {
    draw.AddLine(ImVec2(float(p.x + ux * d0), float(p.y + uy * d0)), ImVec2(float(p.x + ux * d1), float(p.y + uy * d1)),
                 colour, 1.0f);
  };
  // Still inside the dash begun before the visible part: its rest first.
  if (from > 3) dash(0, std::min(from - 3, len));
  for (; from < len; from += 7) dash(from, std::min(from + 4, len));
}

// The composition in progress stands on the caret's foot, at about the caret's height,
// underlined as input methods show it.
void paint_preedit(ImDrawList& draw, const SheetTextState& st, const CanvasTransform& t, const Palette& palette) {
  const std::array<geom::Vec2, 2> c = st.layout.caret_in_frame(st.edit->caret());
  const auto [bottom, top] = text_frame_segment_to_screen(c[0], c[1], t, st.layout.frame_transform());
  if (!std::isfinite(top.x) || !std::isfinite(top.y) || !std::isfinite(bottom.x) || !std::isfinite(bottom.y)) return;
  ImFont* font = ImGui::GetFont();
  const float size = preedit_font_size(std::hypot(top.x - bottom.x, top.y - bottom.y));
  const std::string& text = *st.preedit;
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
  const ImVec2 at(bottom.x, bottom.y - extent.y);
  const ImU32 ink = packed_with_alpha(palette[palette_index::kModelText]);
  draw.AddText(font, size, at, ink, text.data(), text.data() + text.size());
  draw.AddLine(ImVec2(at.x, bottom.y), ImVec2(at.x + extent.x, bottom.y), ink, 1.0f);
}

// Whether a click lands on the text: within the frame's box grown by the margin on every
// side while the frame stands upright; a turned frame is hit only inside its own four sides.
bool click_on_text(const SheetTextState& st, const CanvasTransform& t, ScreenPoint p) {
  const ScreenBounds b = bounds_of(frame_corners(st, t));
  const float m = kFrameMargin;
  if (!(p.x >= b.lo_x - m && p.x <= b.hi_x + m && p.y >= b.lo_y - m && p.y <= b.hi_y + m)) return false;
  const std::optional<TextQuad> f = st.layout.frame_in_frame();
  if (!f) return true;
  const std::array<ScreenPoint, 4> q = text_frame_quad_to_screen(*f, t, st.layout.frame_transform());
  bool upright = true;
  for (std::size_t i = 0; i < 4; ++i) {
    const ScreenPoint a = q[i], b = q[(i + 1) % 4];
    upright = upright && (std::abs(b.x - a.x) < 0.5f || std::abs(b.y - a.y) < 0.5f);
  }
  if (upright) return true;
  int positive = 0, negative = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const ScreenPoint a = q[i], b = q[(i + 1) % 4];
    const double cross = double(b.x - a.x) * double(p.y - a.y) - double(b.y - a.y) * double(p.x - a.x);
    positive += cross >= 0, negative += cross <= 0;
  }
  return positive == 4 || negative == 4;
}

const doc::Drawing* current_drawing(AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  return slot && slot->drawing ? slot->drawing.get() : nullptr;
}

// The font a multiline text's style stands for: the edit document's default font.
std::string style_font_of(const doc::Drawing& d, const doc::EntityKind& kind) {
  const doc::MText* m = kind.get_if<doc::MText>();
  const doc::TextStyle* style = m ? doc::text_style_by_name(d, m->style) : nullptr;
  return editor_font_for_style_font(style ? style->font : std::string());
}

// The caret on screen as a box, a pixel wider on either side, for the input method's
// candidate window: the window system takes the box, not a line.
std::array<float, 4> caret_box(const SheetTextState& st, const CanvasTransform& t) {
  const std::array<geom::Vec2, 2> c = st.layout.caret_in_frame(st.edit->caret());
  const auto [a, b] = text_frame_segment_to_screen(c[0], c[1], t, st.layout.frame_transform());
  std::array<float, 4> box{std::fmin(a.x, b.x) - 1, std::fmin(a.y, b.y), std::fmax(a.x, b.x) + 1, std::fmax(a.y, b.y)};
  for (float& v : box)
    if (!std::isfinite(v)) v = 0;
  return box;
}

void close_edit(SheetTextState& st) {
  st.edit.reset();
  st.preedit.reset();
  st.dragging = false;
  st.pressed_outside = false;
  st.column.reset();
  st.question = false;
  st.escape_requested = false;
}

// The editor follows the command's offer: a new object, the next line of TEXT, another
// document or no offer at all replace or close it.
void follow_offer(AppState& app, SheetTextState& st) {
  const engine::DocumentSlot* slot = app.session.current_document();
  std::optional<engine::TextEditorState> offer =
      slot && slot->drawing ? engine::current_text_editor(app.session) : std::nullopt;
  if (!offer) return close_edit(st);
  st.display_factor = engine::edited_text_annotation_factor(app.session, *offer);
  if (st.edit && st.edit->serves(*offer) && st.document_id == slot->id) return;
  close_edit(st);
  st.edit = SheetTextEdit::open(*offer, style_font_of(*slot->drawing, offer->geometry));
  st.layout = SheetTextLayout{};
  st.drawn.reset();
  st.document_id = slot->id;
  st.panel = MTextPanelState{};
  st.caret_shown_at = now_seconds();
  // An existing text picked at a point opens with the caret at the character there.
  if (offer->target && offer->pick_point) {
    st.layout.update(*slot->drawing, *st.edit, st.display_factor);
    st.edit->move_to(st.layout.index_at(*offer->pick_point), false);
  }
}

// A new multiline text clicked rather than dragged is as wide as what is typed, measured
// again whenever its content or its height changed; the command stores the text at the
// width measured the same way.
void measure_width(AppState& app, SheetTextEdit& edit) {
  if (!edit.measures_width() || edit.measured_revision() == edit.revision()) return;
  const doc::Drawing* drawing = current_drawing(app);
  const doc::EntityKind kind = edit.geometry();
  const doc::MText* m = kind.get_if<doc::MText>();
  if (!drawing || !m) return;
  edit.set_measured_width(engine::mtext_fit_width(*drawing, *m));
}

// What the command stores if the edit ends now goes to the session at once, so that a
// command started meanwhile, a document switch or a save commits it as it stands.
void publish(AppState& app, SheetTextEdit& edit) {
  measure_width(app, edit);
  if (edit.edited()) {
    engine::set_pending_edited_text(app.session, edit.contents());
    if (const std::optional<double> h = edit.chosen_height())
      app.session.in_place_edit = engine::InPlaceEdit{*h, app.session.command_serial, edit.generation(), edit.target()};
    else
      app.session.in_place_edit.reset();
  } else {
    app.session.pending_edit_text.reset();
    app.session.in_place_edit.reset();
  }
}

void drop_edit_and_cancel(AppState& app, SheetTextState& st) {
  close_edit(st);
  app.session.pending_edit_text.reset();
  app.session.in_place_edit.reset();
  engine::handle_escape(app.session);
}

// Escape leaves a text as it was opened at once; after a change it asks first.
void escape_typed(AppState& app, SheetTextState& st) {
  if (st.edit && st.edit->edited()) {
    st.question = true;
    request_repaint(app);
    return;
  }
  drop_edit_and_cancel(app, st);
}

bool is_escape_key(const RawEvent& e) {
  const auto* k = std::get_if<KeyEvent>(&e);
  return k && k->key == kKeyEscape;
}

bool no_command_modifier(const Modifiers& m) { return !m.ctrl && !m.alt && !m.super; }

void copy_selection(const SheetTextEdit& e) {
  if (e.selection().first == e.selection().second) return;
  const std::string text = e.selected_text();
  ImGui::SetClipboardText(text.c_str());
}

// What one key press did: the edit ends with Finish and is dropped with Escape.
enum class KeyOutcome { Edited, Moved, Ignored, Finish, Escape, PassedOn };

// The keys the editor keeps from the field: those that end or leave the edit, the moves
// over the lines as the drawing lays them out, and the commands that know the text's
// codes and formats (its undo, the clipboard). The field never sees them.
KeyOutcome press(SheetTextEdit& e, const KeyEvent& k) {
  const bool shift = k.modifiers.shift, ctrl = k.modifiers.ctrl || k.modifiers.super;
  switch (k.key) {
    // Alt or Ctrl with an arrow is no caret move: it goes back to the frame's other handlers.
    case kKeyUp:
      if (ctrl || k.modifiers.alt) return KeyOutcome::PassedOn;
      e.move_up(shift);
      return KeyOutcome::Moved;
    case kKeyDown:
      if (ctrl || k.modifiers.alt) return KeyOutcome::PassedOn;
      e.move_down(shift);
      return KeyOutcome::Moved;
    case kKeyHome: ctrl ? e.move_to(0, shift) : e.move_home(shift); return KeyOutcome::Moved;
    case kKeyEnd: ctrl ? e.move_to(e.size(), shift) : e.move_end(shift); return KeyOutcome::Moved;
    case kKeyDelete:
      if (!shift || ctrl) return KeyOutcome::Ignored;  // the field's
      e.erase_forward(false);
      return KeyOutcome::Edited;
    case kKeyEnter:
    case kKeyKpEnter:
      // Enter breaks the paragraph of a multiline text and ends a single line;
      // Ctrl+Enter always ends the edit.
      if (ctrl || !e.multiline()) return KeyOutcome::Finish;
      (void)e.new_paragraph();
      return KeyOutcome::Edited;
    case kKeyEscape: return KeyOutcome::Escape;
    default: break;
  }
  if (!ctrl || k.modifiers.alt) return KeyOutcome::Ignored;
  switch (k.key) {
    case kKeyA: e.select_all(); return KeyOutcome::Moved;
    case kKeyZ: return (shift ? e.redo() : e.undo()) ? KeyOutcome::Edited : KeyOutcome::Ignored;
    case kKeyY: return e.redo() ? KeyOutcome::Edited : KeyOutcome::Ignored;
    case kKeyC: copy_selection(e); return KeyOutcome::Ignored;
    case kKeyX:
      copy_selection(e);
      e.erase_forward(false);
      return KeyOutcome::Edited;
    case kKeyV:
      if (const char* clip = ImGui::GetClipboardText()) (void)e.insert_utf8(clip);
      return KeyOutcome::Edited;
    default: return KeyOutcome::Ignored;
  }
}

// For the field's frame the toolkit does not see the editor's own keys pressed (all of
// them while an input method composes); afterwards it sees them as they are.
class KeysHiddenFromField {
 public:
  explicit KeysHiddenFromField(bool all) {
    ImGuiIO& io = ImGui::GetIO();
    const bool command = io.KeyCtrl || io.KeySuper || io.KeyAlt;
    const auto hide = [&](int key) {
      const int index = io.KeyMap[key];
      if (index < 0 || index >= IM_ARRAYSIZE(io.KeysDownDuration) || io.KeysDownDuration[index] < 0) return;
      hidden_.emplace_back(index, io.KeysDownDuration[index]);
      io.KeysDownDuration[index] = -1;
    };
    for (int key = 0; key < ImGuiKey_COUNT; ++key) {
      const bool editors = key == ImGuiKey_UpArrow || key == ImGuiKey_DownArrow || key == ImGuiKey_Home ||
                           key == ImGuiKey_End || key == ImGuiKey_PageUp || key == ImGuiKey_PageDown ||
                           key == ImGuiKey_Insert || key == ImGuiKey_Enter || key == ImGuiKey_KeyPadEnter ||
                           key == ImGuiKey_Escape || key == ImGuiKey_A || key == ImGuiKey_C || key == ImGuiKey_V ||
                           key == ImGuiKey_X || key == ImGuiKey_Y || key == ImGuiKey_Z ||
                           (key == ImGuiKey_Delete && io.KeyShift && !io.KeyCtrl) || (key == ImGuiKey_Tab && command);
      if (all || editors) hide(key);
    }
  }
  ~KeysHiddenFromField() {
    ImGuiIO& io = ImGui::GetIO();
    for (const auto& [index, duration] : hidden_) io.KeysDownDuration[index] = duration;
  }
  KeysHiddenFromField(const KeysHiddenFromField&) = delete;
  KeysHiddenFromField& operator=(const KeysHiddenFromField&) = delete;

 private:
  std::vector<std::pair<int, float>> hidden_;
};

// Up and Down go to the laid-out line above or below, wrapped lines included, at the
// column kept over successive moves, and stay on the first or the last line; Home and
// End go to the ends of the caret's laid-out line.
void move_by_lines(SheetTextState& st, int key, bool extend) {
  SheetTextEdit& edit = *st.edit;
  const SheetTextLayout& l = st.layout;
  const std::size_t caret = edit.caret(), line = l.line_of(caret);
  if (key == kKeyHome || key == kKeyEnd) {
    st.column.reset();
    const auto span = l.line_span(line);
    edit.move_to(span ? (key == kKeyHome ? span->first : span->second) : 0, extend);
  } else {
    const double x = st.column && st.column->first == caret ? st.column->second : l.x_of(caret);
    std::optional<std::size_t> to;
    if (key == kKeyUp && line > 0) to = l.nearest_on_line(line - 1, x);
    if (key == kKeyDown && line + 1 < l.line_count()) to = l.nearest_on_line(line + 1, x);
    edit.move_to(to.value_or(caret), extend);
    st.column = std::pair{edit.caret(), x};
  }
  st.caret_shown_at = now_seconds();
}

// The toolkit's field holds characters up to U+FFFF only: each character beyond is lent
// as a private character the text does not hold, taken back when the field is read.
std::string lend_text(const std::u32string& chars, std::vector<std::pair<char32_t, char32_t>>& stand_ins) {
  constexpr char32_t kFirst = 0xE000, kLast = 0xF8FF;
  stand_ins.clear();
  std::string out;
  out.reserve(chars.size());
  std::vector<bool> taken;  // the private characters the text holds itself
  char32_t next = kLast;
  for (char32_t c : chars) {
    if (c <= 0xFFFF) {
      base::append_utf8(out, c);
      continue;
    }
    auto it = std::ranges::find(stand_ins, c, &std::pair<char32_t, char32_t>::second);
    if (it == stand_ins.end()) {
      if (taken.empty()) {
        taken.assign(kLast - kFirst + 1, false);
        for (char32_t p : chars)
          if (p >= kFirst && p <= kLast) taken[p - kFirst] = true;
      }
      while (next >= kFirst && taken[next - kFirst]) --next;
      if (next < kFirst) return {};  // no private character left: the field is not shown
      it = stand_ins.insert(stand_ins.end(), {next--, c});
    }
    base::append_utf8(out, it->first);
  }
  return out;
}

std::u32string taken_text(std::string_view text, const std::vector<std::pair<char32_t, char32_t>>& stand_ins) {
  std::u32string chars = base::utf8_to_u32(text);
  if (!stand_ins.empty())
    for (char32_t& c : chars)
      if (auto it = std::ranges::find(stand_ins, c, &std::pair<char32_t, char32_t>::first); it != stand_ins.end())
        c = it->second;
  return chars;
}

constexpr unsigned kFieldId = 0x5e7e7f1du;

// Where the field floats: at the caret's foot on screen.
ScreenPoint field_anchor(const SheetTextState& st, const CanvasTransform& t) {
  const std::array<geom::Vec2, 2> c = st.layout.caret_in_frame(st.edit->caret());
  const ScreenPoint p = text_frame_segment_to_screen(c[0], c[1], t, st.layout.frame_transform())[0];
  return std::isfinite(p.x) && std::isfinite(p.y) ? p : ScreenPoint{t.min_x, t.min_y};
}

// The typing goes through the field; what the editor changed beside it goes to the field
// first, and what the field did comes back to the edit.
void run_field(AppState& app, SheetTextState& st, const CanvasTransform& t, bool window_focused, bool editor_types) {
  SheetTextEdit& edit = *st.edit;
  const unsigned item = sheet_text_field_item(kFieldId);
  if (edit.revision() != st.field_revision || edit.caret() != st.field_caret || edit.anchor() != st.field_anchor ||
      !widget_has_focus(item)) {
    st.field_text = lend_text(edit.chars(), st.stand_ins);
    if (st.field_text.empty() && !edit.chars().empty()) return;
    set_sheet_text_field(kFieldId, !edit.multiline(), st.field_text, edit.anchor(), edit.caret());
    st.field_revision = edit.revision(), st.field_caret = edit.caret(), st.field_anchor = edit.anchor();
  }
  if (editor_types) ImGui::GetIO().InputQueueCharacters.resize(0);
  {
    const KeysHiddenFromField hidden(st.preedit.has_value());
    show_sheet_text_field(field_anchor(st, t), !edit.multiline(), st.field_text, kFieldId, window_focused, st.field);
  }
  if (!st.field.changed && !st.field.has_cursor) return;
  const std::size_t anchor = st.field.has_cursor ? st.field.cursor_end_a : edit.anchor();
  const std::size_t caret = st.field.has_cursor ? st.field.cursor_end_b : edit.caret();
  const std::uint64_t before = edit.revision();
  if (st.field.changed) {
    const std::u32string typed = taken_text(st.field_text, st.stand_ins);
    if (edit.take_plain_text(typed, anchor, caret) && edit.revision() != before) publish(app, edit);
    // What the edit refused or changed on the way stays to be lent again.
    if (edit.chars() != typed) return;
  } else {
    edit.place(anchor, caret);
  }
  if (edit.revision() != before || edit.caret() != st.field_caret || edit.anchor() != st.field_anchor) {
    st.caret_shown_at = now_seconds();
    st.column.reset();
  }
  st.field_revision = edit.revision(), st.field_caret = edit.caret(), st.field_anchor = edit.anchor();
}

// The frame's keys and characters are the editor's and no further's; the command line
// sees none of them while the editor owns the keyboard. The field types; the editor
// keeps its own keys and an input method's composition, and types itself what the field
// cannot take: characters beyond U+FFFF, and those of a frame the field lacked the keys in.
void take_keys(AppState& app, SheetTextState& st, const CanvasTransform& t, bool window_focused) {
  std::vector<RawEvent>& events = command_line_state(app).frame_events;
  std::vector<RawEvent> mine;
  std::erase_if(events, [&](const RawEvent& e) {
    if (!std::holds_alternative<KeyEvent>(e) && !std::holds_alternative<TextEvent>(e) &&
        !std::holds_alternative<CompositionEvent>(e))
      return false;
    // The question, drawn later in the frame, answers an Escape itself.
    if (st.question && is_escape_key(e)) return false;
    mine.push_back(e);
    return true;
  });
  const bool beyond = std::ranges::any_of(mine, [](const RawEvent& e) {
    const auto* t = std::get_if<TextEvent>(&e);
    return t && t->code_point > 0xFFFF;
  });
  // The field takes the keys from the frame after it got the focus on.
  const bool editor_types = beyond || !st.field.had_focus;
  st.field = {};
  if (!st.question) run_field(app, st, t, window_focused, editor_types);
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const RawEvent& e = mine[i];
    if (!st.edit) {
      // The edit ended and no other one followed: the rest is the command line's.
      events.insert(events.end(), mine.begin() + std::ptrdiff_t(i), mine.end());
      return;
    }
    // While the question is asked, typing reaches nothing.
    if (st.question) {
      st.preedit.reset();
      continue;
    }
    SheetTextEdit& edit = *st.edit;
    if (const auto* c = std::get_if<CompositionEvent>(&e)) {
      if (c->text.empty()) {
        st.preedit.reset();
      } else {
        st.preedit = c->text;
        st.preedit_cursor = c->cursor;
      }
      st.caret_shown_at = now_seconds();
      continue;
    }
    if (const auto* t = std::get_if<TextEvent>(&e)) {
      // What the input method commits ends its composition.
      st.preedit.reset();
      // Tab arrives as its key; the field has typed the rest.
      if (!editor_types || t->code_point == U'\t') continue;
      const char32_t c = t->code_point;
      if (edit.insert(std::u32string_view(&c, 1))) publish(app, edit);
      st.caret_shown_at = now_seconds();
      continue;
    }
    const auto& k = std::get<KeyEvent>(e);
    // During a composition the keys are the input method's; the text is left alone.
    if (!k.pressed || st.preedit) continue;
    if ((k.key == kKeyUp || k.key == kKeyDown || k.key == kKeyHome || k.key == kKeyEnd) &&
        no_command_modifier(k.modifiers)) {
      move_by_lines(st, k.key, k.modifiers.shift);
      continue;
    }
    switch (press(edit, k)) {
      case KeyOutcome::Edited: publish(app, edit); [[fallthrough]];
      case KeyOutcome::Moved: st.caret_shown_at = now_seconds(); break;
      case KeyOutcome::Ignored: break;
      case KeyOutcome::PassedOn: events.push_back(e); break;
      case KeyOutcome::Finish:
        // Plain Enter on a new line of TEXT only hands the line over; Ctrl+Enter finishes.
        if (k.modifiers.ctrl || k.modifiers.super) finish_sheet_text(app);
        else hand_over_sheet_text(app);
        follow_offer(app, st);  // TEXT goes on with its next line at once
        break;
      case KeyOutcome::Escape:
        escape_typed(app, st);
        follow_offer(app, st);
        break;
    }
  }
}

void text_pointer(AppState& app, SheetTextState& st, const CanvasTransform& t, bool hovered,
             std::optional<ScreenPoint> mouse) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.MouseDown[ImGuiMouseButton_Left]) st.dragging = false;
  // A click beside the text ends the edit, as Ctrl+Enter does, once the button comes up:
  // a drag begun beside the text does not end it before then.
  if (io.MouseReleased[ImGuiMouseButton_Left] && std::exchange(st.pressed_outside, false)) {
    finish_sheet_text(app);
    return;
  }
  if (!io.MouseDown[ImGuiMouseButton_Left] && !io.MouseClicked[ImGuiMouseButton_Left]) st.pressed_outside = false;
  if (!mouse) return;
  const WorldPoint w = screen_to_world(t, mouse->x, mouse->y);
  SheetTextEdit& edit = *st.edit;
  if (io.MouseClicked[ImGuiMouseButton_Left] && hovered) {
    if (!click_on_text(st, t, *mouse)) {
      st.pressed_outside = true;
      return;
    }
    const std::size_t at = st.layout.index_at({w.x, w.y});
    if (io.MouseClickedCount[ImGuiMouseButton_Left] >= 2)
      edit.select_word_at(at);
    else
      edit.move_to(at, false);  // a press starts afresh, Shift or not; a drag extends from it
    st.dragging = io.MouseClickedCount[ImGuiMouseButton_Left] < 2;
    st.caret_shown_at = now_seconds();
    return;
  }
  if (st.dragging && io.MouseDown[ImGuiMouseButton_Left]) {
    edit.move_to(st.layout.index_at({w.x, w.y}), true);
    st.caret_shown_at = now_seconds();
  }
}

}  // namespace

SheetTextState& sheet_text_state(AppState& app) {
  CanvasState& cs = canvas_state(app);
  if (!cs.sheet_text) cs.sheet_text = std::make_shared<SheetTextState>();
  return *cs.sheet_text;
}

bool sheet_text_active(AppState& app) { return sheet_text_state(app).edit.has_value(); }

std::optional<std::uint64_t> sheet_text_entity(AppState& app) {
  const SheetTextState& st = sheet_text_state(app);
  if (!st.edit || !st.edit->target()) return std::nullopt;
  return st.edit->target()->value;
}

bool sheet_text_frame(AppState& app, const CanvasTransform& t, bool hovered, std::optional<ScreenPoint> mouse) {
  SheetTextState& st = sheet_text_state(app);
  follow_offer(app, st);
  if (st.edit && std::exchange(st.escape_requested, false) && !st.question) {
    escape_typed(app, st);
    follow_offer(app, st);
  }
  if (!st.edit) {
    release_sheet_text_field(kFieldId);
    return false;
  }
  measure_width(app, *st.edit);
  if (const doc::Drawing* d = current_drawing(app)) st.layout.update(*d, *st.edit, st.display_factor);
  const bool suppressed = app.assistant_turn && !app.inside_control_request;
  // Another toolkit field holding the keyboard keeps it.
  st.owns_keyboard =
      !suppressed && (!toolkit_text_edit_active() || widget_has_focus(sheet_text_field_item(kFieldId)));
  // A composition lives only while the editor has the keyboard: focus moving elsewhere,
  // in the program or out of its window, drops it and the text stays as it was.
  const bool window_focused = !app.window.has_input_focus || app.window.has_input_focus();
  if (!st.owns_keyboard || !window_focused) st.preedit.reset();
  if (st.owns_keyboard)
    take_keys(app, st, t, window_focused);
  else
    st.field = {};
  if (!st.edit) release_sheet_text_field(kFieldId);
  if (st.edit && !suppressed && !st.question) {
    if (const doc::Drawing* d = current_drawing(app)) st.layout.update(*d, *st.edit, st.display_factor);
    text_pointer(app, st, t, hovered, mouse);
  }
  // The edit is a text field to assistive readers and to the control channel.
  if (st.edit)
    if (const std::optional<std::array<ScreenPoint, 4>> f = screen_frame(st, t)) {
      const std::uint64_t field = observe_area(app.control, "sheet_text_field", std::string(tr("Text")), "textbox",
                                               (*f)[0].x, (*f)[0].y, (*f)[2].x, (*f)[2].y);
      if (st.owns_keyboard && window_focused) app.control.focused_id = field;  // what a screen reader follows
      if (st.spoken_revision != st.edit->revision()) {
        st.spoken_text = base::u32_to_utf8(st.edit->chars());
        st.spoken_revision = st.edit->revision();
      }
      observe_field_text(app.control, field,
                         {st.spoken_text, static_cast<int>(st.edit->caret()), static_cast<int>(st.edit->anchor())});
      if (st.owns_keyboard && window_focused && app.window.set_text_input_area)
        app.window.set_text_input_area({(*f)[0].x, (*f)[0].y, (*f)[2].x, (*f)[2].y}, caret_box(st, t));
    }
  return true;
}

// Finishing a new line of TEXT ends the command: after the line goes in, the empty next
// line it offers ends it. Every finish does so, Ctrl+Enter, a click beside the text and
// Save on the Escape question alike.
void finish_sheet_text(AppState& app) {
  SheetTextState& st = sheet_text_state(app);
  if (!st.edit) return;
  const bool new_line = !st.edit->target() && !st.edit->multiline();
  const std::uint64_t line = st.edit->generation();
  const bool handed_over = hand_over_sheet_text(app);
  if (new_line && handed_over)
    if (std::optional<engine::TextEditorState> next = engine::current_text_editor(app.session);
        next && !next->target && !next->multiline && next->generation != line)
      (void)engine::submit_input(app.session, engine::CommandInput::enter());
}

namespace {

bool hand_over_sheet_text(AppState& app) {
  SheetTextState& st = sheet_text_state(app);
  if (!st.edit) return false;
  publish(app, *st.edit);
  SheetTextEdit edit = std::move(*st.edit);
  close_edit(st);
  if (engine::Outcome r = engine::submit_input(app.session, engine::CommandInput::enter()); !r) {
    engine::session_echo(app.session, r.error().text());
    // A refused text stays in the editor for correction.
    if (std::optional<engine::TextEditorState> offer = engine::current_text_editor(app.session);
        offer && edit.serves(*offer))
      st.edit = std::move(edit);
    return false;
  }
  return true;
}

}  // namespace

bool escape_in_ui(AppState& app) {
  if (engine::end_transparent_over_editor(app.session)) return true;
  SheetTextState& st = sheet_text_state(app);
  if (!st.edit || !app.session.pending_edit_text || !engine::current_text_editor(app.session)) return false;
  st.escape_requested = true;
  request_repaint(app);
  return true;
}

void sheet_text_panels(AppState& app, const CanvasTransform& t) {
  SheetTextState& st = sheet_text_state(app);
  if (!st.edit) return drop_mtext_escape_question();
  if (st.question) {
    std::vector<RawEvent>& keys = command_line_state(app).frame_events;
    const EscapeAnswer answer = ask_mtext_escape_question(app, st.question_shown, keys);
    // An Escape the question did not answer (with modifiers, or while another modal lies
    // over it) goes no further either: the command line would cancel the edit with it.
    std::erase_if(keys, is_escape_key);
    switch (answer) {
      case EscapeAnswer::Save: finish_sheet_text(app); break;
      case EscapeAnswer::DontSave: drop_edit_and_cancel(app, st); break;
      case EscapeAnswer::Cancel: st.question = false; break;
      case EscapeAnswer::None: break;
    }
    request_repaint(app);
    if (!st.edit) return;
  } else if (std::exchange(st.question_shown, false)) {
    drop_mtext_escape_question();
  }
  if (!st.edit->multiline()) return;

  // The strip floats above the text, as wide as its one-line toolbar row asks. The panel
  // is what is placed, its left edge on the text's, which is where the ruler's 0 lies;
  // the window's margin goes around it, inside the canvas, so that an indent marker at
  // 0 shows whole and can be grabbed.
  constexpr float kMargin = 6;
  std::optional<ScreenQuad> quad;
  if (std::optional<TextQuad> f = st.layout.frame_in_frame()) {
    const std::array<ScreenPoint, 4> q = text_frame_quad_to_screen(*f, t, st.layout.frame_transform());
    quad = ScreenQuad{q[0], q[1], q[2], q[3]};
  }
  const ScreenBox room{t.min_x + kMargin, t.min_y, t.max_x - kMargin, t.max_y};
  const StripPlace place = place_sheet_text_strip(quad, room, st.panel.top_row_width, st.strip_height);
  if (quad) {
    float lo = (*quad)[0].x, hi = lo;
    for (const ScreenPoint& p : *quad) lo = std::fmin(lo, p.x), hi = std::fmax(hi, p.x);
    st.panel.column = std::pair{lo, hi};
  } else {
    st.panel.column.reset();
  }
  const double height = st.edit->height_in_effect().value_or(0.0);
  // The strip's height field needs a usable reference even for a text of no height.
  const double reference = std::isfinite(height) && height > 0 ? height : 0.2;
  st.panel.ruler_scale = ruler_scale_or_default(float(height * st.display_factor * t.scale));

  ImGui::SetNextWindowPos(ImVec2(place.x - kMargin, place.y));
  ImGui::SetNextWindowSize(ImVec2(place.width + 2 * kMargin, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kMargin, kMargin));
  constexpr ImGuiWindowFlags kStripFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize;
  MTextPanelAnswer answer = MTextPanelAnswer::None;
  const std::uint64_t before = st.edit->revision();
  if (gui::Begin("##sheet_text_strip", nullptr, kStripFlags)) {
    observe_current_window(app.control, "Text Formatting", "toolbar");
    answer = show_mtext_editor_panel(app, *st.edit, st.panel, reference, place.width);
    st.strip_height = ImGui::GetWindowHeight();
  }
  ImGui::End();
  ImGui::PopStyleVar();
  if (st.edit->revision() != before) publish(app, *st.edit);
  if (answer == MTextPanelAnswer::Ok) finish_sheet_text(app);
  if (answer == MTextPanelAnswer::Cancel) escape_typed(app, st);
}

void paint_sheet_text(AppState& app, ImDrawList& draw, const CanvasTransform& t, Rgba background) {
  SheetTextState& st = sheet_text_state(app);
  const doc::Drawing* drawing = current_drawing(app);
  if (!st.edit || !drawing) return;
  st.layout.update(*drawing, *st.edit, st.display_factor);
  const Palette& palette = theme_palette();

  // The text as it will be stored, in the object's own properties, at the size the
  // drawing shows it at.
  if (!st.drawn || st.drawn_revision != st.edit->revision() || st.drawn_scale != t.scale ||
      st.drawn_factor != st.display_factor) {
    const std::vector<doc::Entity> preview = engine::text_edit_preview(app.session);
    render::RenderOptions options;
    options.pixel_size = 0.5 / t.scale;
    options.curve_tolerance = 0.5 / t.scale;
    st.drawn = render_entity_slice(*drawing, std::span(preview), options);
    st.drawn_revision = st.edit->revision();
    st.drawn_scale = t.scale;
    st.drawn_factor = st.display_factor;
  }
  const gpu::ViewTransform view = view_of(t);
  const gpu::PixelRect rect = rect_of(t);
  gpu::paint_display_list(draw, view, rect, *st.drawn, {background.r, background.g, background.b}, false,
                          std::nullopt);

  // The outline follows the text itself, turned and leaning with it; a text without
  // lines has none.
  const TextFrameTransform& frame = st.layout.frame_transform();
  if (std::optional<TextQuad> f = st.layout.frame_in_frame()) {
    const ImVec2 clip_min = draw.GetClipRectMin(), clip_max = draw.GetClipRectMax();
    const ScreenBox clip{clip_min.x - 8, clip_min.y - 8, clip_max.x + 8, clip_max.y + 8};
    const std::array<ScreenPoint, 4> q = text_frame_quad_to_screen(*f, t, frame);
    for (std::size_t i = 0; i < 4; ++i)
      paint_dashed_edge(draw, q[i], q[(i + 1) % 4], clip, packed(palette[palette_index::kAccent]));
  }
  const auto [a, b] = st.edit->selection();
  const ImU32 fill = packed(selection_fill(palette[palette_index::kSelection]));
  for (const TextQuad& band : st.layout.selection_bands_in_frame(a, b)) {
    const std::array<ScreenPoint, 4> on_screen = text_frame_quad_to_screen(band, t, frame);
    std::array<ImVec2, 4> q{v2(on_screen[0]), v2(on_screen[1]), v2(on_screen[2]), v2(on_screen[3])};
    if (!std::ranges::all_of(q, [](ImVec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); })) continue;
    // The toolkit's smoothed fill wants one winding; a mirrored view gives the other.
    double area = 0;
    for (std::size_t i = 0; i < 4; ++i) area += double(q[i].x) * q[(i + 1) % 4].y - double(q[(i + 1) % 4].x) * q[i].y;
    if (area < 0) std::ranges::reverse(q);
    draw.AddConvexPolyFilled(q.data(), 4, fill);
  }
  // The caret blinks while the window has the keyboard's focus, and stands still without.
  const CaretBlink blink = caret_blink(now_seconds() - st.caret_shown_at);
  const bool focused = !ImGui::GetIO().AppFocusLost;
  // A composition in progress stands in for the caret.
  if (st.preedit) {
    paint_preedit(draw, st, t, palette);
    return;
  }
  if (blink.shown || !st.owns_keyboard || !focused) {
    const std::array<geom::Vec2, 2> c = st.layout.caret_in_frame(st.edit->caret());
    const auto [bottom, top] = text_frame_segment_to_screen(c[0], c[1], t, frame);
    draw.AddLine(v2(bottom), v2(top), packed_with_alpha(palette[palette_index::kModelText]), 1.5f);
  }
  if (focused && st.owns_keyboard && app.window.request_repaint_after)
    app.window.request_repaint_after(std::chrono::microseconds(static_cast<long long>(blink.repaint_after * 1e6)));
}

}  // namespace quodra::ui
