#include "ui/shell/window_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/look/interface_zoom.h"
#include "ui/icons/icon_canvas.h"
#include "ui/icons/imgui_painter.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

std::string window_title_text(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  std::string text = "Quodra      ";
  // The Start tab names itself, also while drawings are open behind it.
  if (!slot || app.flags.start_tab) return text + std::string(tr(std::string_view("Start")));
  text += slot->title;
  if (slot->title.find('.') == std::string::npos) text += ".dwg";
  return text;
}

namespace {

// The caption's buttons are controls the keyboard moves among; the resize edges are not.
constexpr ImGuiWindowFlags kCaptionFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                           ImGuiWindowFlags_NoScrollWithMouse;
constexpr ImGuiWindowFlags kPlainFlags = kCaptionFlags | ImGuiWindowFlags_NoNav;
constexpr float kButtonWidth = kWindowButtonsWidth / 3;
// How far a corner of the window reaches along its two sides.
constexpr float kCornerReach = 12.0f;

// The frame while the program draws its own caption (the window has no system frame).
WindowFrame* own_caption(AppState& app) {
  WindowFrame* f = app.window_frame.get();
  return f && !f->decorations ? f : nullptr;
}

// The pointer on the screen: the window's place plus the pointer in the window, whose
// points are window pixels over the interface zoom.
std::optional<ImVec2> pointer_on_screen(const WindowFrame& f) {
  const std::optional<WindowRect> r = f.shell.rect ? f.shell.rect() : std::nullopt;
  if (!r || !ImGui::IsMousePosValid()) return std::nullopt;
  const ImVec2 m = ImGui::GetMousePos();
  const float zoom = interface_zoom();
  return ImVec2(float(r->x) + m.x * zoom, float(r->y) + m.y * zoom);
}

void queue_place(WindowFrame& f, const WindowRect& rect) {
  // Only the last place of a drag counts: one a frame is enough.
  if (!f.queue.empty() && f.queue.back().kind == WindowCommand::Kind::Place) f.queue.pop_back();
  f.queue.push_back({WindowCommand::Kind::Place, false, {}, rect});
}

// A press on the title row keeps where the pointer and the window were, for a move
// that may follow.
bool start_drag(WindowFrame& f) {
  const std::optional<ImVec2> p = pointer_on_screen(f);
  const std::optional<WindowRect> r = f.shell.rect ? f.shell.rect() : std::nullopt;
  if (!p || !r) return false;
  f.press_x = p->x, f.press_y = p->y;
  f.press_rect = *r;
  return true;
}

// The window where the pointer, now at `pointer` on the screen, has carried it from the press.
void carry_window(WindowFrame& f, ImVec2 pointer) {
  const float dx = pointer.x - f.press_x, dy = pointer.y - f.press_y;
  if (dx == 0 && dy == 0) return;
  WindowRect moved = f.press_rect;
  moved.x += int(std::lround(dx));
  moved.y += int(std::lround(dy));
  queue_place(f, moved);
}

// The move once under way: the window follows the pointer.
void follow_title_drag(WindowFrame& f) {
  if (!ImGui::IsItemActive()) f.moving = f.title_pressed = false;
  if (!f.moving) return;
  if (const std::optional<ImVec2> p = pointer_on_screen(f)) carry_window(f, *p);
}

enum class Glyph { Minimize, Maximize, Restore, Close };

constexpr std::size_t kCaptionHighlight = 13, kCloseRed = 52, kTitleGlyph = 0, kTitleGlyphUnfocused = 1;

// WCAG's relative luminance of an sRGB colour, and whether a glyph in `ink` stands out from
// the caption by the contrast of 3 : 1 that graphical objects need.
double luminance(double r, double g, double b) {
  const auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

bool readable_on_caption(Rgba ink) {
  const ImVec4 bg = ImGui::GetStyleColorVec4(ImGuiCol_MenuBarBg);
  const double a = luminance(ink.r / 255.0, ink.g / 255.0, ink.b / 255.0);
  const double b = luminance(bg.x, bg.y, bg.z);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0;
}

// A glyph of 1-point strokes drawn one device pixel wide through the middles of device
// pixels, so that each stroke covers one row or column at full strength at any scale:
// the centre goes to the nearest pixel middle and every offset to whole device pixels.
// The strokes are polylines, whose points the toolkit takes as given (its lines and
// rectangles move theirs by half a pixel).
void paint_glyph(ImDrawList* dl, Glyph glyph, ImVec2 centre, Rgba colour) {
  const float io_pixels = ImGui::GetIO().DisplayFramebufferScale.x;
  const float pixels = io_pixels > 0 && std::isfinite(io_pixels) ? io_pixels : 1.0f;
  const float cx = std::round(centre.x * pixels - 0.5f) + 0.5f, cy = std::round(centre.y * pixels - 0.5f) + 0.5f;
  // The glyph is laid out in points from the centre and drawn in whole device pixels.
  const auto whole = [&](float points) { return std::round(points * pixels); };
  const auto dot = [&](float dx, float dy) { return IconPoint{(cx + dx) / pixels, (cy + dy) / pixels}; };
  const auto at = [&](float x, float y) { return dot(whole(x), whole(y)); };
  ImGuiIconPainter painter(dl);
  const auto stroke = [&](std::initializer_list<IconPoint> points) {
    painter.stroke_path(std::span(points.begin(), points.size()), colour, 1.0f / pixels);
  };
  // The corners are rounded by cutting them across the radius, 1 point in whole pixels.
  const float r = std::max(1.0f, whole(1));
  const auto square = [&](float left, float top, float right, float bottom) {
    const float x0 = whole(left), y0 = whole(top), x1 = whole(right), y1 = whole(bottom);
    stroke({dot(x0 + r, y0), dot(x1 - r, y0), dot(x1, y0 + r), dot(x1, y1 - r), dot(x1 - r, y1), dot(x0 + r, y1),
            dot(x0, y1 - r), dot(x0, y0 + r), dot(x0 + r, y0)});
  };
  switch (glyph) {
    case Glyph::Minimize:
      stroke({at(-5, 0), at(5, 0)});
      break;
    case Glyph::Maximize:
      square(-5, -5, 5, 5);
      break;
    case Glyph::Restore:
      square(-5, -3, 3, 5);
      // The window behind.
      stroke({at(-3, -3), at(-3, -5), at(5, -5), at(5, 3), at(3, 3)});
      break;
    case Glyph::Close:
      stroke({at(-5, -5), at(5, 5)});
      stroke({at(5, -5), at(-5, 5)});
      break;
  }
}

bool window_button(AppState& app, const char* id, const char* label, Glyph glyph, ImVec2 at, float height, bool close,
                   bool focused) {
  ImGui::SetCursorScreenPos(at);
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(kButtonWidth, height));
  const bool hovered = ImGui::IsItemHovered(), pressed = hovered && ImGui::IsItemActive();
  last_item_focus_frame();
  observe_tipped_button(app.control, label);
  const Palette palette = theme_palette();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(at.x + kButtonWidth, at.y + height);
  const Rgba back = palette[close ? kCloseRed : kCaptionHighlight];
  if (pressed || hovered) {
    const float strength = close ? (pressed ? 0.85f : 1.0f) : (pressed ? 1.0f : 0.6f);
    dl->AddRectFilled(at, end, packed(straight_alpha(icon_tint(back, strength))));
  }
  // The title glyph entries, or, where an entry is barely lighter than the caption (as in
  // the dark palettes), the text colours: the text, or the secondary text without the focus.
  const Rgba glyph_entry = palette[focused ? kTitleGlyph : kTitleGlyphUnfocused];
  const Rgba ink_colour = close && (pressed || hovered) ? Rgba{255, 255, 255, 255}
                          : readable_on_caption(glyph_entry)
                              ? glyph_entry
                              : palette[focused ? palette_index::kText : palette_index::kSecondaryText];
  paint_glyph(dl, glyph, ImVec2(at.x + kButtonWidth / 2, at.y + height / 2), ink_colour);
  return clicked;
}

void window_buttons(AppState& app, WindowFrame& f, ImVec2 at, float height) {
  const bool focused = !f.shell.focused || f.shell.focused();
  if (window_button(app, "##qz_window_minimize", "Minimize", Glyph::Minimize, at, height, false, focused))
    (void)window_command(app, "ui.window.minimize");
  at.x += kButtonWidth;
  const bool maximized = window_maximized(f);
  if (window_button(app, "##qz_window_maximize", maximized ? "Restore Down" : "Maximize",
                    maximized ? Glyph::Restore : Glyph::Maximize, at, height, false, focused))
    (void)window_command(app, maximized ? "ui.window.restore" : "ui.window.maximize");
  at.x += kButtonWidth;
  // The close goes through the interface's close flow, like every other way of closing.
  if (window_button(app, "##qz_window_close", "Close", Glyph::Close, at, height, true, focused))
    (void)handle_ui_command(app, "ui.window.close", base::JsonValue());
}

ImGuiMouseCursor cursor_for(std::uint8_t edges) {
  const bool h = edges & (kEdgeLeft | kEdgeRight), v = edges & (kEdgeTop | kEdgeBottom);
  if (h && v)
    return ((edges & kEdgeLeft) != 0) == ((edges & kEdgeTop) != 0) ? ImGuiMouseCursor_ResizeNWSE
                                                                    : ImGuiMouseCursor_ResizeNESW;
  return h ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS;
}

// One side of the window as a thin window of its own, kept above every other.
void resize_edge(WindowFrame& f, const char* id, ImVec2 pos, ImVec2 size, ImVec2 window_size) {
  if (size.x < 1 || size.y < 1) return;
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  if (gui::Begin(id, nullptr, kPlainFlags | ImGuiWindowFlags_NoBackground)) {
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::InvisibleButton("##edge", size);
    const ImVec2 m = ImGui::GetMousePos();
    const std::uint8_t under = edges_at(m.x, m.y, window_size.x, window_size.y);
    // The system carries out the resize from the press on; the edge only starts it.
    if (ImGui::IsItemActivated()) {
      f.resize_edges = under;
      if (under && f.shell.send)
        f.shell.send({WindowCommand::Kind::BeginResize, false, {}, {}, resize_direction(under)});
    }
    if (!ImGui::IsAnyItemActive()) f.resize_edges = 0;
    if (ImGui::IsItemActive() && f.resize_edges) ImGui::SetMouseCursor(cursor_for(f.resize_edges));
    else if (ImGui::IsItemHovered() && under) ImGui::SetMouseCursor(cursor_for(under));
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
}

void resize_edges(WindowFrame& f) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 o = vp->Pos, s = vp->Size;
  const float t = kEdgeThickness;
  resize_edge(f, "##qz_edge_top", o, ImVec2(s.x, t), s);
  resize_edge(f, "##qz_edge_bottom", ImVec2(o.x, o.y + s.y - t), ImVec2(s.x, t), s);
  resize_edge(f, "##qz_edge_left", ImVec2(o.x, o.y + t), ImVec2(t, s.y - 2 * t), s);
  resize_edge(f, "##qz_edge_right", ImVec2(o.x + s.x - t, o.y + t), ImVec2(t, s.y - 2 * t), s);
}

}  // namespace

void title_bar_drag_area(AppState& app, const dock::ScreenRect& rect, std::span<const dock::ScreenRect> buttons) {
  ImGui::SetCursorScreenPos(ImVec2(rect.min_x, rect.min_y));
  // A press that moves the window leaves the keyboard where it was (with the command
  // line), and the keys never stop on the drag area.
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
  ImGui::InvisibleButton("titledrag", ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)),
                         ImGuiButtonFlags_NoNavFocus);
  ImGui::PopItemFlag();
  observe_last_item(app.control, "Title Bar", "titlebar");
  WindowFrame* f = app.window_frame.get();
  if (!f) return;
  f->drag_area = rect;
  f->drag_area_buttons.assign(buttons.begin(), buttons.end());
  // The buttons on the title bar keep their own presses.
  const ImVec2 m = ImGui::GetMousePos();
  const bool on_button = std::any_of(buttons.begin(), buttons.end(), [&](const dock::ScreenRect& b) {
    return m.x >= b.min_x && m.x <= b.max_x && m.y >= b.min_y && m.y <= b.max_y;
  });
  if (ImGui::IsItemActivated() && !on_button) {
    f->moving = false;
    const bool double_click = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    f->title_pressed = !double_click && start_drag(*f);
    if (double_click)
      (void)window_command(app, window_maximized(*f) ? "ui.window.restore" : "ui.window.maximize");
  }
  // Only a drag moves the window: a press alone, or the first press of a double click,
  // must leave a maximized window maximized.
  if (f->title_pressed && ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    f->title_pressed = false;
    // Taken before the shell is asked: this frame's pointer in the window belongs to
    // where the window is now.
    const std::optional<ImVec2> pointer = pointer_on_screen(*f);
    f->moving = pointer.has_value();
    if (!f->moving) return;
    // The shell is asked whatever the window's state: it brings a maximized window back
    // to its normal size under the press, and the drag goes on from where that is.
    if (f->shell.send) {
      f->shell.send({WindowCommand::Kind::BeginMove, false, {},
                     {int(std::lround(f->press_x)), int(std::lround(f->press_y)), 0, 0}});
      if (const std::optional<WindowRect> r = f->shell.rect()) f->press_rect = *r;
    }
    carry_window(*f, *pointer);
    return;
  }
  follow_title_drag(*f);
}

WindowRect resized_rect(const WindowRect& start, std::uint8_t edges, float dx, float dy) {
  WindowRect r = start;
  const int mx = int(std::lround(dx)), my = int(std::lround(dy));
  const int right = start.x + start.width, bottom = start.y + start.height;
  if (edges & kEdgeRight) r.width = std::max(kMinWindowWidth, start.width + mx);
  if (edges & kEdgeBottom) r.height = std::max(kMinWindowHeight, start.height + my);
  if (edges & kEdgeLeft) {
    r.width = std::max(kMinWindowWidth, start.width - mx);
    r.x = right - r.width;
  }
  if (edges & kEdgeTop) {
    r.height = std::max(kMinWindowHeight, start.height - my);
    r.y = bottom - r.height;
  }
  return r;
}

WindowRect unmaximized_rect(const WindowRect& maximized, const WindowRect& normal, int x, int y) {
  const double along = maximized.width > 0 ? std::clamp(double(x - maximized.x) / maximized.width, 0.0, 1.0) : 0.5;
  const int last_x = std::max(0, normal.width - 1), last_y = std::max(0, normal.height - 1);
  const int into_x = std::min(int(std::lround(along * normal.width)), last_x);
  const int into_y = std::clamp(y - maximized.y, 0, last_y);
  return {x - into_x, y - into_y, normal.width, normal.height};
}

ResizeDirection resize_direction(std::uint8_t edges) {
  using D = ResizeDirection;
  if (edges & kEdgeTop) return edges & kEdgeLeft ? D::NorthWest : edges & kEdgeRight ? D::NorthEast : D::North;
  if (edges & kEdgeBottom) return edges & kEdgeLeft ? D::SouthWest : edges & kEdgeRight ? D::SouthEast : D::South;
  return edges & kEdgeLeft ? D::West : D::East;
}

std::uint8_t resize_edge_bits(ResizeDirection direction) {
  using D = ResizeDirection;
  switch (direction) {
    case D::North: return kEdgeTop;
    case D::South: return kEdgeBottom;
    case D::East: return kEdgeRight;
    case D::West: return kEdgeLeft;
    case D::NorthEast: return kEdgeTop | kEdgeRight;
    case D::SouthEast: return kEdgeBottom | kEdgeRight;
    case D::NorthWest: return kEdgeTop | kEdgeLeft;
    case D::SouthWest: return kEdgeBottom | kEdgeLeft;
  }
  return 0;
}

std::uint8_t edges_at(float x, float y, float width, float height) {
  // Half a pixel of slack around the window, so that a pointer on its outermost pixel
  // still counts; distances are measured to each side and include their last pixel.
  if (!(width > 0) || !(height > 0) || !(x >= -0.5f) || !(y >= -0.5f) || !(x <= width + 0.5f) ||
      !(y <= height + 0.5f))
    return 0;
  const float t = kEdgeThickness;
  const bool left = x <= t, right = x >= width - t, top = y <= t, bottom = y >= height - t;
  std::uint8_t e = (left ? kEdgeLeft : 0) | (right ? kEdgeRight : 0) | (top ? kEdgeTop : 0) | (bottom ? kEdgeBottom : 0);
  if (e == 0) return 0;
  // Near a corner a side moves its neighbour too.
  if (top || bottom) e |= x <= kCornerReach ? kEdgeLeft : x >= width - kCornerReach ? kEdgeRight : 0;
  if (left || right) e |= y <= kCornerReach ? kEdgeTop : y >= height - kCornerReach ? kEdgeBottom : 0;
  return e;
}

float top_row_height(const AppState& app) {
  const WindowFrame* f = app.window_frame.get();
  return app.flags.ribbon_workspace && f && f->shell.short_app_strip ? 28.0f : kCaptionHeight;
}

bool window_caption(AppState& app, const CaptionRow& row) {
  WindowFrame* f = own_caption(app);
  if (!f) return false;
  ImGuiViewport* vp = ImGui::GetMainViewport();
  const float height = top_row_height(app);
  const char* id = app.flags.ribbon_workspace ? "cc_ribbon_app" : "##qz_caption";
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  if (ImGui::BeginViewportSideBar(id, vp, ImGuiDir_Up, height, kCaptionFlags)) {
    const ImVec2 origin = ImGui::GetWindowPos();
    const float width = ImGui::GetWindowWidth();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(origin, ImVec2(origin.x + width, origin.y + height), ImGui::GetColorU32(ImGuiCol_MenuBarBg));
    // The row less the buttons and a margin moves the window.
    const float buttons_x = origin.x + width - kWindowButtonsWidth;
    // The row's own buttons come first, so that they, not the drag area, take the pointer.
    if (row) row(origin.x, origin.y, buttons_x - 6, origin.y + height);
    title_bar_drag_area(app, {origin.x, origin.y, buttons_x - 6, origin.y + height}, {});
    // The caption reads as the title rows do; the system's own title names the drawing first.
    const std::string title = window_title_text(app);
    const ImVec2 text = ImGui::CalcTextSize(title.c_str());
    const float tx = std::max(origin.x + 12, origin.x + (width - text.x) / 2);
    if (tx + text.x <= buttons_x - 12) {
      const float ty = std::floor(origin.y + (height - text.y) / 2);
      dl->AddText(ImVec2(std::floor(tx), ty), ImGui::GetColorU32(ImGuiCol_Text), title.c_str());
      observe_area(app.control, "window_caption_title", title, "text", std::floor(tx), ty, std::floor(tx) + text.x,
                   ty + text.y);
    }
    window_buttons(app, *f, ImVec2(buttons_x, origin.y), height);
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
  return true;
}

void window_edges_and_commands(AppState& app) {
  WindowFrame* f = app.window_frame.get();
  if (!f) return;
  if (!f->decorations && !window_maximized(*f)) resize_edges(*f);
  const bool ribbon = app.flags.ribbon_workspace;
  if (f->ribbon_workspace_seen != ribbon) {
    f->ribbon_workspace_seen = ribbon;
    // The tool-sets workspace keeps the system's frame; the ribbon draws its own.
    if (f->decorations == ribbon) {
      f->decorations = !ribbon;
      f->queue.insert(f->queue.begin(), {WindowCommand::Kind::Decorations, !ribbon, {}, {}});
    }
  }
  if (std::string title = window_title_text(app); title != f->title_sent) {
    f->title_sent = title;
    f->queue.push_back({WindowCommand::Kind::Title, false, std::move(title), {}});
  }
  std::vector<WindowCommand> queue = std::exchange(f->queue, {});
  if (f->shell.send)
    for (const WindowCommand& c : queue) f->shell.send(c);
}

UiCommandResult window_command(AppState& app, std::string_view id) {
  using K = UiCommandResult::Kind;
  WindowFrame* f = app.window_frame.get();
  if (!f) return {};
  // Asked whatever the window's state: the shell knows it best, and a window maximized
  // or made full screen by other means comes back too.
  if (id == "ui.window.minimize") f->queue.push_back({WindowCommand::Kind::Minimized, true, {}, {}});
  else if (id == "ui.window.maximize") f->queue.push_back({WindowCommand::Kind::Maximized, true, {}, {}});
  else if (id == "ui.window.restore") f->queue.push_back({WindowCommand::Kind::Maximized, false, {}, {}});
  else return {};
  request_repaint(app);
  return {K::Done, {}};
}

bool window_maximized(const WindowFrame& f) { return f.shell.maximized && f.shell.maximized(); }

}  // namespace quodra::ui
