// The command line's painting and pointer handling: the bar with the prompt and the
// typed text, the history rows or the expanded history, the suggestions popup, and the
// dynamic-input fields beside the cursor.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/operations.h"
#include "ui/canvas/canvas.h"
#include "ui/cmdline/command_line.h"
#include "ui/cmdline/dynamic_input.h"
#include "ui/cmdline/dynamic_tooltip.h"
#include "ui/cmdline/layout.h"
#include "ui/cmdline/suggestions.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/menus/shortcut_menus.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/text_focus.h"
#include "ui/shell/ui_commands.h"
#include "ui/textedit/sheet_text.h"

namespace quodra::ui {

namespace {

namespace colour {
constexpr std::size_t kText = 20, kSecondary = 21, kWeak = 22, kAccent = 26, kBarFill = 40, kRowsFill = 45,
                      kBarStroke = 46, kKeyword = 47, kHover = 48, kPopupFill = 49, kSelected = 50,
                      kExpandedStroke = 14, kFieldFill = 9;
}

constexpr float kPromptSize = 12.5f, kSmallSize = 11.5f;

ImU32 palette_color(const Palette& p, std::size_t i) { return IM_COL32(p[i].r, p[i].g, p[i].b, p[i].a); }
// The history is read over the drawing: its fill hides what lies under it whatever the
// palette's alpha.
ImU32 opaque_palette_color(const Palette& p, std::size_t i) { return IM_COL32(p[i].r, p[i].g, p[i].b, 255); }

float text_width(float size, std::string_view t) {
  return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, t.data(), t.data() + t.size()).x;
}

// Text drawn with its left end at x, vertically centred on y.
float draw_text(ImDrawList* dl, float size, float x, float y, ImU32 c, std::string_view t) {
  dl->AddText(ImGui::GetFont(), size, v2(x, y - size / 2), c, t.data(), t.data() + t.size());
  return x + text_width(size, t);
}

// An invisible hit area; true on a primary click (press and release on it).
bool hit(const char* id, int index, const CmdRect& r) {
  if (r.max_x <= r.min_x || r.max_y <= r.min_y) return false;
  ImGui::SetCursorScreenPos(v2(r.min_x, r.min_y));
  ImGui::PushID(index);
  const bool clicked = ImGui::InvisibleButton(id, v2(r.max_x - r.min_x, r.max_y - r.min_y));
  ImGui::PopID();
  return clicked;
}

bool prompt_is_shown(AppState& app) { return engine::active_prompt(app.session).has_value(); }

void handle_pointer(AppState& app, CommandLineState& cl, const CommandLineLayout& l, const CmdRect& canvas) {
  const ImGuiIO& io = ImGui::GetIO();
  // The history edge: a drag changes the number of inline rows through the row command.
  if (!l.expanded) {
    hit("grip", 0, l.grip_rect);
    if (ImGui::IsItemActivated()) {
      cl.resizing = true;
      cl.resize_start_y = io.MousePos.y;
      const auto room = unsigned(std::floor(std::max(0.0f, l.bar.min_y - canvas.min_y - 8) / kHistoryRowHeight));
      cl.resize_start_rows = std::min({cl.history_rows, room, kMaxHistoryRows});
    }
    if (ImGui::IsItemHovered() || cl.resizing) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  }
  if (cl.resizing) {
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && ImGui::IsMousePosValid()) {
      const unsigned rows = resized_history_rows(cl.resize_start_y, io.MousePos.y, cl.resize_start_rows);
      if (rows != cl.history_rows) (void)run_command_from_ui(app, "ui.cmdline.lines", nlohmann::json{{"lines", rows}});
    } else {
      cl.resizing = false;
    }
  }
  bool toggle = hit("toggle", 0, l.toggle_rect);
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (l.rows > 0) {
    toggle = hit("rows", 0, l.rows_rect) || toggle;
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  if (toggle) (void)run_command_from_ui(app, "ui.toggle.history", nlohmann::json::object());
}

// A press on the command line that none of its parts takes while the command waits for
// a point or objects is a pick the command line stands over: it says so rather than
// leave the pick lost without a word.
void tell_of_a_covered_pick(AppState& app, const CommandLineState& cl) {
  if (cl.resizing || !ImGui::IsMouseClicked(ImGuiMouseButton_Left) || !ImGui::IsWindowHovered() ||
      ImGui::IsAnyItemHovered())
    return;
  const std::optional<engine::Prompt> p = engine::active_prompt(app.session);
  if (!p || !(p->point || p->select)) return;
  engine::session_echo(app.session, "The command line covers that spot: pick above it, or pan the drawing up.");
}

// A window of the command line over the drawing: no frame, no fill, never focused by
// appearing. Its padding is its own; its shortcut menu keeps the usual one.
bool begin_overlay_window(const char* id, const CmdRect& r, ImGuiWindowFlags extra) {
  ImGui::SetNextWindowPos(v2(r.min_x, r.min_y));
  ImGui::SetNextWindowSize(v2(r.max_x - r.min_x, r.max_y - r.min_y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
  // The bar alone is lower than the toolkit's smallest window, which would take the
  // pointer from the drawing below the bar.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, v2(1, 1));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  const bool shown = gui::Begin(id, nullptr, kFlags | extra);
  ImGui::PopStyleVar(2);
  return shown;
}

// The history lines first ... last (exclusive) in rows of `row` points, painted rather
// than laid out as widgets, so that they cannot be picked; each line's left end and middle
// sit on the row's left edge and middle, on the 1/32-point grid so that scrolled text
// stays sharp.
void command_history_lines(const std::vector<std::string>& history, int first, int last, ImU32 colour, float row) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  const auto grid = [](float v) { return std::round(v * 32.0f) / 32.0f; };
  for (int i = std::max(first, 0); i < last && i < int(history.size()); ++i) {
    // The item is the 16-point band; the item spacing after it completes the row, as the
    // clipper counts it.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(v2(width, kHistoryRowHeight));
    const float middle = at.y + row / 2;
    dl->AddText(ImGui::GetFont(), kSmallSize, v2(grid(at.x), grid(middle - kSmallSize / 2)), colour,
                history[std::size_t(i)].c_str());
  }
}

// The expanded history floats over the drawing in a window of its own, which takes the
// pointer only on its scroll bar (and while that is dragged): a press or a drag anywhere
// else over it reaches the drawing under it. The wheel over it scrolls the list: the
// canvas hands it over rather than zooming the drawing that the list hides.
void show_expanded_history(AppState& app, CommandLineState& cl, const CommandLineLayout& l, const Palette& pal) {
  const std::vector<std::string>& history = app.session.history;
  const CmdRect& r = l.expanded_rect;
  const ImGuiIO& io = ImGui::GetIO();
  const float bar_width = ImGui::GetStyle().ScrollbarSize + 8;
  const bool over_bar = ImGui::IsMousePosValid() && io.MousePos.x >= r.max_x - bar_width && io.MousePos.x <= r.max_x &&
                        io.MousePos.y >= r.min_y && io.MousePos.y <= r.max_y;
  const bool takes_pointer = (over_bar && !cl.history_pointer_elsewhere) || (cl.history_scrollbar_held && io.MouseDown[0]);
  cl.history_scrollbar_held = takes_pointer && io.MouseDown[0];
  // A press that began elsewhere does not become a scroll-bar drag when it passes over it.
  cl.history_pointer_elsewhere = !takes_pointer && ImGui::IsAnyMouseDown();
  const ImGuiWindowFlags pointer = takes_pointer ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoInputs;
  const bool shown = begin_overlay_window("##cmdline_history", r, pointer);
  cl.history_rect = r;
  if (shown) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), opaque_palette_color(pal, colour::kBarFill), 3);
    dl->AddRect(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), palette_color(pal, colour::kExpandedStroke), 3, 0, 1);
    ImGui::SetCursorScreenPos(v2(r.min_x + 8, r.min_y + 3));
    if (ImGui::BeginChild("cmd_history", v2(r.max_x - r.min_x - 16, r.max_y - r.min_y - 6), false, pointer)) {
      const float row = ImGui::GetStyle().ItemSpacing.y + kHistoryRowHeight;
      ImGuiListClipper clipper;
      // The clipper is given the rows' real height, so that the list's length does not
      // change with where it is scrolled to.
      clipper.Begin(int(history.size()), row);
      while (clipper.Step())
        command_history_lines(history, clipper.DisplayStart, clipper.DisplayEnd, palette_color(pal, colour::kSecondary), row);
      // The list opens at its newest line and follows new lines while it is there.
      const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 0.5f;
      const bool grew = history.size() > cl.history_lines_shown;
      if (!cl.history_list_shown || (grew && cl.history_at_end)) {
        // Past the end: the toolkit stops the scroll at the content's end (the history is
        // at most a few thousand lines, so this stays far inside what its rounding takes).
        ImGui::SetScrollY(2 * row * float(history.size() + 1) + ImGui::GetWindowHeight());
        cl.history_at_end = true;
        request_repaint(app);  // the scroll takes effect in the next frame
      } else {
        cl.history_at_end = at_end;
      }
      cl.history_list_shown = true;
      cl.history_lines_shown = history.size();
      if (const float wheel = std::exchange(cl.history_wheel, 0.0f); wheel != 0.0f) {
        // The toolkit's own step for a scrolled window: five lines of text, at most two
        // thirds of the list's height.
        const float step = std::floor(std::min(5 * ImGui::GetFontSize(), 0.67f * ImGui::GetWindowHeight()));
        const float to = std::clamp(ImGui::GetScrollY() - wheel * step, 0.0f, ImGui::GetScrollMaxY());
        ImGui::SetScrollY(to);
        cl.history_at_end = to >= ImGui::GetScrollMaxY() - 0.5f;
        request_repaint(app);
      }
    }
    ImGui::EndChild();
  }
  ImGui::End();
}

void paint_history(AppState& app, CommandLineState& cl, const CommandLineLayout& l, const Palette& pal, ImDrawList* dl) {
  const std::vector<std::string>& history = app.session.history;
  if (l.expanded) return;  // show_expanded_history
  cl.history_list_shown = false;
  if (l.rows == 0) return;
  const CmdRect& r = l.rows_rect;
  dl->AddRectFilled(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), opaque_palette_color(pal, colour::kRowsFill), 3);
  const std::size_t first = history.size() - l.rows;
  for (unsigned i = 0; i < l.rows; ++i) {
    const std::string& line = history[first + i];
    dl->AddText(ImGui::GetFont(), kSmallSize, v2(r.min_x + 8, r.min_y + 1 + kHistoryRowHeight * i),
                palette_color(pal, colour::kSecondary), line.c_str());
  }
}

void paint_bar(AppState& app, CommandLineState& cl, const CommandLineLayout& l, const Palette& pal, ImDrawList* dl,
               bool blocked) {
  const CmdRect& b = l.bar;
  const float mid = (b.min_y + b.max_y) / 2;
  dl->AddRectFilled(v2(b.min_x, b.min_y), v2(b.max_x, b.max_y), palette_color(pal, colour::kBarFill), 3);
  dl->AddRect(v2(b.min_x, b.min_y), v2(b.max_x, b.max_y), palette_color(pal, colour::kBarStroke), 3, 0, 1);
  draw_text(dl, 12, b.min_x + 8, mid, palette_color(pal, colour::kSecondary), ">_");
  const float shown_from = b.min_x + 26, shown_to = l.toggle_rect.min_x;
  dl->PushClipRect(v2(shown_from, b.min_y), v2(shown_to, b.max_y), true);
  const CommandLineView view = command_line_prompt_view(app);
  const std::vector<PromptPiece> pieces = prompt_pieces(view);
  const float gap = view.verbatim && !view.prompt.ends_with(' ') ? 4 : 0;
  // A prompt too long for the bar keeps its beginning, what is asked, and is cut before
  // the typed text; a long typed text scrolls the line so that its end stays in view.
  static constexpr const char* kCut = "\u2026 ";
  float prompt_w = 0;
  for (const PromptPiece& piece : pieces) prompt_w += text_width(kPromptSize, piece.text);
  const float typed_w = gap + text_width(kPromptSize, cl.line) + text_width(kPromptSize, cl.preedit) + 4;
  const float left = b.min_x + 30;
  const PromptFit fit = fit_prompt(prompt_w, typed_w, shown_to - left, text_width(kPromptSize, kCut));
  const float cut_at = fit.keep ? left + *fit.keep : std::numeric_limits<float>::infinity();
  float x = left - fit.scroll;
  for (const PromptPiece& piece : pieces) {
    using R = PromptPiece::Role;
    const float w = text_width(kPromptSize, piece.text);
    if (piece.role == R::Keyword) {
      // A keyword that does not fit before the cut is left out whole, and takes no click.
      if (x + w > cut_at) break;
      // A keyword scrolled out of sight takes no click where it is cut.
      const CmdRect r{std::max(x, shown_from), b.min_y + 3, std::max(x + w, shown_from), b.min_y + 21};
      const bool clicked = hit("kw", int(piece.keyword), r);
      if (r.max_x > r.min_x) observe_last_item(app.control, piece.text, "button");
      if (ImGui::IsItemHovered()) dl->AddRectFilled(v2(r.min_x, r.min_y), v2(r.max_x, r.max_y), palette_color(pal, colour::kHover), 2);
      x = draw_text(dl, kPromptSize, x, mid, palette_color(pal, colour::kKeyword), piece.text);
      if (clicked && !blocked) (void)engine::submit_input(app.session, engine::CommandInput::keyword(piece.text));
      continue;
    }
    const std::size_t c = piece.role == R::Label || piece.role == R::Placeholder ? colour::kWeak : colour::kText;
    if (x + w > cut_at) {
      dl->PushClipRect(v2(x, b.min_y), v2(cut_at, b.max_y), true);
      draw_text(dl, kPromptSize, x, mid, palette_color(pal, c), piece.text);
      dl->PopClipRect();
      x = cut_at;
      break;
    }
    x = draw_text(dl, kPromptSize, x, mid, palette_color(pal, c), piece.text);
  }
  if (fit.keep) x = draw_text(dl, kPromptSize, std::min(x, cut_at), mid, palette_color(pal, colour::kText), kCut);
  x = draw_text(dl, kPromptSize, x + gap, mid, palette_color(pal, colour::kText), cl.line);
  if (!cl.preedit.empty()) {
    const float start = x;
    x = draw_text(dl, kPromptSize, x, mid, palette_color(pal, colour::kText), cl.preedit);
    dl->AddLine(v2(start, b.max_y - 7), v2(x, b.max_y - 7), palette_color(pal, colour::kAccent), 1);
  }
  const float caret = x + 1;
  if (!blocked && int(std::floor(2 * ImGui::GetTime())) % 2 == 0)
    dl->AddLine(v2(caret, b.min_y + 5), v2(caret, b.max_y - 5), palette_color(pal, colour::kText), 1);
  dl->PopClipRect();
  cl.rects_valid = true;
  cl.bar_rect = b;
  cl.caret_rect = {caret, b.min_y + 5, caret + 1, b.min_y + 19};
  // The history button: a chevron that points to where the history opens.
  const float cx = b.max_x - 14, s = 4, dir = cl.history_expanded ? 1 : -1;
  dl->AddTriangleFilled(v2(cx - s, mid - dir * s / 2), v2(cx + s, mid - dir * s / 2), v2(cx, mid + dir * s / 2),
                        palette_color(pal, colour::kSecondary));
}

void paint_suggestions(AppState& app, CommandLineState& cl, const CommandLineLayout& l,
                       const std::vector<Suggestion>& rows, const Palette& pal, ImDrawList* dl, bool blocked) {
  if (!l.popup_rect) return;
  const CmdRect& p = *l.popup_rect;
  dl->AddRectFilled(v2(p.min_x, p.min_y), v2(p.max_x, p.max_y), palette_color(pal, colour::kPopupFill), 3);
  dl->AddRect(v2(p.min_x, p.min_y), v2(p.max_x, p.max_y), palette_color(pal, colour::kBarStroke), 3, 0, 1);
  std::optional<std::string> start;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    const CmdRect r{p.min_x, p.min_y + kSuggestionRowHeight * j, p.max_x, p.min_y + kSuggestionRowHeight * (j + 1)};
    const bool clicked = hit("sug", int(j), r);
    const bool hovered = ImGui::IsItemHovered();
    if (j == 0 || hovered)
      dl->AddRectFilled(v2(r.min_x + 1, r.min_y + 1), v2(r.max_x - 1, r.max_y - 1),
                        palette_color(pal, hovered ? colour::kHover : colour::kSelected), 2);
    const float mid = (r.min_y + r.max_y) / 2;
    draw_text(dl, kPromptSize, r.min_x + 8, mid, palette_color(pal, colour::kText), rows[j].label);
    const std::string& d = rows[j].description;
    draw_text(dl, kSmallSize, r.max_x - 8 - text_width(kSmallSize, d), mid, palette_color(pal, colour::kWeak), d);
    if (clicked && !blocked) start = base::ascii_to_lower(rows[j].insert);
  }
  if (start) {
    cl.line.clear();
    start_command_from_ui(app, *start);
  }
}

// The canvas view as the canvas lays it out: drawing y up, window y down, the view's
// twist turning both ways alike.
struct ScreenMap {
  CanvasTransform t;
  ScreenMap(const CmdRect& canvas, const CanvasView& view) {
    const CmdRect& r = view.rect ? *view.rect : canvas;
    t = {r.min_x, r.min_y, r.max_x, r.max_y, view.center.first, view.center.second, view.scale, view.twist};
  }
  ImVec2 operator()(geom::Vec2 w) const {
    const ScreenPoint s = world_to_screen(t, w.x, w.y);
    return v2(s.x, s.y);
  }
  geom::Vec2 world(float x, float y) const {
    const WorldPoint w = screen_to_world(t, x, y);
    return {w.x, w.y};
  }
};

double normalised(double a) {
  const double turn = 2 * std::numbers::pi;
  a = std::fmod(a, turn);
  return a < 0 ? a + turn : a;
}

void paint_field_box(ImDrawList* dl, const Palette& pal, ImVec2 at, const std::string& text, bool current, bool locked,
                     bool typed) {
  const float tw = text_width(kSmallSize, text);
  const float w = input_field_width(tw, locked), h = kSmallSize + 6;
  const ImVec2 a = v2(at.x - w / 2, at.y - h / 2), b = v2(at.x + w / 2, at.y + h / 2);
  dl->AddRectFilled(a, b, palette_color(pal, colour::kFieldFill), 2);
  dl->AddRect(a, b, palette_color(pal, current ? colour::kAccent : colour::kWeak), 2, 0, current ? 1.5f : 1.0f);
  const float end = draw_text(dl, kSmallSize, a.x + 5, at.y, palette_color(pal, typed || locked ? colour::kText : colour::kWeak), text);
  if (current) dl->AddLine(v2(end + 1, at.y - kSmallSize / 2), v2(end + 1, at.y + kSmallSize / 2), palette_color(pal, colour::kText), 1);
  if (locked) {
    const ImVec2 body = v2(b.x - 10, at.y - 1);
    dl->AddRectFilled(body, v2(body.x + 7, body.y + 5), palette_color(pal, colour::kAccent));
    dl->PathArcTo(v2(body.x + 3.5f, body.y), 2.5f, float(std::numbers::pi), float(2 * std::numbers::pi));
    dl->PathStroke(palette_color(pal, colour::kAccent), 0, 1.2f);
  }
}

// True when it drew the fields.
bool paint_dynamic_input(AppState& app, CommandLineState& cl, const CanvasPlace& place, const Palette& pal,
                         ImDrawList* dl) {
  if (!place.cursor || !place.view || !(place.view->scale > 0)) return false;
  const std::vector<DynamicField> fields = dynamic_input_fields(app.session, cl.dynamic_input);
  if (fields.empty()) return false;
  const ScreenMap to_screen{place.canvas, *place.view};
  const ImVec2 cs = v2(place.cursor->first, place.cursor->second);
  const geom::Vec2 c = to_screen.world(cs.x, cs.y);
  dl->PushClipRect(v2(place.canvas.min_x, place.canvas.min_y), v2(place.canvas.max_x, place.canvas.max_y), true);
  int distances = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const DynamicField& f = fields[i];
    const bool current = i == cl.dynamic_input.current;
    const auto locked = std::find_if(cl.dynamic_input.locked.begin(), cl.dynamic_input.locked.end(),
                                     [&](const auto& e) { return e.first == i; });
    const bool is_locked = locked != cl.dynamic_input.locked.end();
    const bool typed = current && !cl.line.empty();
    const double d = std::hypot(c.x - f.anchor.x, c.y - f.anchor.y);
    const double direction = normalised(std::atan2(c.y - f.anchor.y, c.x - f.anchor.x));
    const bool angle_kind = f.kind == 2 || f.kind == 3;
    std::string text;
    if (typed) {
      text = cl.line;
    } else if (is_locked) {
      text = locked->second;
    } else if (f.kind == 2) {
      text = dynamic_angle_text(direction);
    } else if (f.kind == 3) {
      double a = normalised(direction - f.reference);
      text = dynamic_angle_text(a > std::numbers::pi ? a - 2 * std::numbers::pi : a);
    } else {
      text = format_distance_for_drawing(app, f.kind == 1 ? d - f.reference : d);
    }
    const ImVec2 as = to_screen(f.anchor);
    const ImVec2 v = v2(cs.x - as.x, cs.y - as.y);
    const float len = std::hypot(v.x, v.y);
    ImVec2 label;
    if (!angle_kind) {
      ++distances;
      const ImVec2 n = len <= 0.001f ? v2(0, -1) : v2(v.y / len, -v.x / len);
      const ImVec2 o = v2(24.0f * distances * n.x, 24.0f * distances * n.y);
      dl->AddLine(v2(as.x + o.x, as.y + o.y), v2(cs.x + o.x, cs.y + o.y), palette_color(pal, colour::kSecondary), 1);
      for (ImVec2 p : {as, cs})
        dl->AddLine(v2(p.x + 0.2f * o.x, p.y + 0.2f * o.y), v2(p.x + 1.1f * o.x, p.y + 1.1f * o.y), palette_color(pal, colour::kWeak), 1);
      const float t = distances == 1 ? 0.5f : 0.75f;
      label = v2(as.x + o.x + t * v.x, as.y + o.y + t * v.y);
    } else {
      const float radius = std::clamp(len, 24.0f, 70.0f) * 0.6f * (f.kind == 2 ? 1.0f : 2.2f);
      // Screen y runs down: drawing angles turn the other way on screen.
      const double from = f.kind == 2 ? 0.0 : f.reference;
      double sweep = std::remainder(direction - from, 2 * std::numbers::pi);
      const double turn = std::isfinite(to_screen.t.twist) ? to_screen.t.twist : 0.0;
      dl->PathArcTo(as, radius, float(-(from + turn)), float(-(from + turn + sweep)), 24);
      dl->PathStroke(palette_color(pal, colour::kSecondary), 0, 1);
      const double mid = from + turn + sweep / 2;
      label = v2(as.x + float(std::cos(mid)) * (radius + 24), as.y - float(std::sin(mid)) * (radius + 24));
    }
    paint_field_box(dl, pal, label, text, current, is_locked, typed);
  }
  dl->PopClipRect();
  return true;
}

}  // namespace

void command_line_panel(AppState& app, const CanvasPlace& place) {
  CommandLineState& cl = command_line_state(app);
  if (place.cursor && place.view && place.view->scale > 0) {
    // What typed values leave out comes from the snapped point when the canvas has one.
    const geom::Vec2 c = ScreenMap{place.canvas, *place.view}.world(place.cursor->first, place.cursor->second);
    const std::optional<WorldPoint>& snapped = canvas_state(app).snapped_point;
    cl.cursor_world = snapped ? std::pair{snapped->x, snapped->y} : std::pair{c.x, c.y};
  }
  std::vector<RawEvent> events = std::exchange(cl.frame_events, {});
  const bool elsewhere = app.services.keys_elsewhere && app.services.keys_elsewhere(app);
  const bool keyboard_free = !toolkit_text_edit_active() && !elsewhere;
  if (keyboard_free && keyboard_on_controls() && leave_keys_to_controls(events, app.control.enter_presses_focused))
    release_control_focus();
  command_line_keys(app, events, keyboard_free);

  const bool blocked = app.assistant_turn && !nested_command_flag();
  const bool idle = !prompt_is_shown(app);
  std::vector<Suggestion> rows;
  if (idle) rows = command_suggestions(*app.session.catalog, cl.line, kept_routine_names(app.session, cl.line));
  const Palette pal = theme_palette();
  CommandLineLayout l =
      command_line_layout(place.canvas, app.session.history.size(), cl.history_rows, cl.history_expanded, rows.size());
  // The expanded history has a window of its own; this one holds the bar and what hangs
  // from it.
  CmdRect a = l.area_rect;
  if (l.expanded) a.min_y = l.popup_rect ? std::min(l.popup_rect->min_y, l.bar.min_y - 4) : l.bar.min_y - 4;
  std::optional<std::string> picked;
  if (app.flags.show_command_line && a.max_x > a.min_x) {
    const bool shown = begin_overlay_window("##cmdline", a, ImGuiWindowFlags_None);
    if (shown) {
      handle_pointer(app, cl, l, place.canvas);
      // The row command may have changed the rows: lay out again before painting.
      l = command_line_layout(place.canvas, app.session.history.size(), cl.history_rows, cl.history_expanded,
                              rows.size());
      ImDrawList* dl = ImGui::GetWindowDrawList();
      paint_history(app, cl, l, pal, dl);
      paint_bar(app, cl, l, pal, dl, blocked);
      paint_suggestions(app, cl, l, rows, pal, dl, blocked);
      if (!blocked) tell_of_a_covered_pick(app, cl);
      picked = show_window_shortcut_menu(app, "cmdline_menu", [&] { return command_line_menu(app); });
    }
    ImGui::End();
    if (l.expanded) show_expanded_history(app, cl, l, pal);
  }
  if (!app.flags.show_command_line || !l.expanded) cl.history_rect.reset();
  cl.history_wheel = 0;  // a turn the list did not take is not kept for a later frame
  if (picked) run_menu_action(app, *picked);
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  const bool dimension_input_shown = paint_dynamic_input(app, cl, place, pal, fg);
  // The box follows the crosshair, so only while the canvas draws one.
  if (app.session.settings.dynmode && place.cursor && canvas_state(app).cursor_point && !sheet_text_active(app))
    dynamic_input_tooltip(app, fg, place.cursor->first, place.cursor->second, dimension_input_shown);
  else
    cl.option_rows.clear();
}

}  // namespace quodra::ui
