// The update windows drawn in immediate mode over a dimmed backdrop, and the per-frame
// driving of the updater service.
#include "ui/update/update_panel.h"
#include "ui/update/update_panel_for_tests.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/session/session.h"
#include "ui/cmdline/command_line.h"
#include "ui/gpu/rgba_texture.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/look/ui_fonts.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/gl_context.h"
#include "ui/shell/raw_input.h"
#include "update/app_descriptor.h"
#include "update/asset_checks.h"
#include "update/process.h"
#include "update/signed.h"
#include "update/updater.h"

namespace quodra::ui {

namespace {

constexpr Rgb3 kDefaultAccent{52, 120, 246};

// One sRGB channel from 0 to 255 as linear light from 0 to 1. Values up to 10 take the straight
// part near black (10 / 255 is about 0.039), and from 11 on the power curve applies.
double linear_channel(std::uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace

// The fixed light or dark colours plus the app's accent, or the default blue when it has none. The
// text colour on the accent is white or black, whichever has the higher contrast ratio, with white
// winning a tie. For the default accent the luminance is about 0.208, which gives 4.07 against
// white and 5.16 against black, so its text is black.
PromptPalette prompt_palette(bool dark, const std::optional<Rgb3>& accent) {
  PromptPalette p;
  p.dark = dark;
  p.background = dark ? Rgb3{26, 26, 28} : Rgb3{255, 255, 255};
  p.border = dark ? Rgb3{52, 52, 56} : Rgb3{215, 215, 220};
  p.text = dark ? Rgb3{245, 245, 248} : Rgb3{20, 20, 25};
  p.weak_text = dark ? Rgb3{150, 150, 160} : Rgb3{105, 105, 115};
  p.accent = accent.value_or(kDefaultAccent);
  // The relative luminance: the channels are weighted by how bright the eye finds them, and the
  // weights add up to 1, so white gives 1 and black 0.
  const double l = 0.2126 * linear_channel(p.accent[0]) + 0.7152 * linear_channel(p.accent[1]) +
                   0.0722 * linear_channel(p.accent[2]);
  const double on_white = 1.05 / (l + 0.05), on_black = (l + 0.05) / 0.05;
  p.on_accent = on_white >= on_black ? Rgb3{255, 255, 255} : Rgb3{0, 0, 0};
  return p;
}

namespace {

constexpr ImU32 kWarning = IM_COL32(225, 95, 30, 255);
constexpr float kContentWidth = 400.0f;

ImU32 col(const Rgb3& c) { return IM_COL32(c[0], c[1], c[2], 255); }

// Texts and drawn marks have no toolkit id: each is recorded under one made from its text.
void observe_drawn(ui::AppState& app, const std::string& label, const char* role) {
  // Takes the rectangle of the last item, so it has to be called straight after the item it
  // describes, before another one is submitted.
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ui::observe_area(app.control, std::string("velder_update.") + role + ":" + label, label, role, a.x, a.y, b.x, b.y);
}

// The colours of one frame, packed for the toolkit. The unpacked palette stays beside them because
// the text selection needs the accent with an alpha of its own.
struct Look {
  PromptPalette palette;
  ImU32 background, border, text, weak, accent, on_accent, hovered, pressed, note_fill;
  ImFont* mono = nullptr;
};

Look current_look(const update::AppDescriptor& app) {
  Look k;
  // The forest palette is a dark one.
  const bool dark = ui::current_palette_kind() != ui::PaletteKind::Light;
  k.palette = prompt_palette(dark, app.accent);
  k.background = col(k.palette.background);
  k.border = col(k.palette.border);
  k.text = col(k.palette.text);
  k.weak = col(k.palette.weak_text);
  k.accent = col(k.palette.accent);
  k.on_accent = col(k.palette.on_accent);
  k.hovered = dark ? IM_COL32(44, 44, 48, 255) : IM_COL32(236, 236, 241, 255);
  k.pressed = dark ? IM_COL32(58, 58, 64, 255) : IM_COL32(222, 222, 230, 255);
  k.note_fill = dark ? IM_COL32(50, 30, 20, 255) : IM_COL32(255, 242, 235, 255);
  // This may be null; `push_size` and the header's letter then fall back to the current font.
  k.mono = ui::ui_monospace_font();
  return k;
}

// A font at a size in points, for the items drawn until the matching `pop_size`.
void push_size(ImFont* font, float size) {
  ImFont* f = font ? font : ImGui::GetFont();
  ImGui::PushFont(f);
  // The scale belongs to the current window, so this needs an open window. A font of size 26 with
  // a scale of 0.5 stands at 13 points, and asking for 12 sets the window's scale to 12 / 13.
  ImGui::SetWindowFontScale(size / (f->FontSize * f->Scale));  // the font's scale takes it to points
}

void pop_size() {
  // The scale goes back to 1, not to the value before the push, so a size set around this pair
  // does not survive it.
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopFont();
}

void text_at(ui::AppState& app, const std::string& text, float size, ImU32 color, ImFont* font = nullptr,
             bool wrap = false) {
  push_size(font, size);
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  if (wrap) {
    // A wrap position of 0 wraps at the right edge of the window's content.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::PopTextWrapPos();
  } else {
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  }
  ImGui::PopStyleColor();
  pop_size();
  // Popping styles submits no item, so the last item is still the text just drawn.
  observe_drawn(app, text, "text");
}

// The toolkit has no spinner: an arc turning with the clock, one line high.
void spinner(ImU32 color) {
  const float r = ImGui::GetTextLineHeight() * 0.5f;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(2 * r, 2 * r));
  // Six radians a second, or a little over one second for a full turn. The arc covers 4.5 of the
  // 6.28 radians, and the gap is what makes the turning visible.
  const float start = float(ImGui::GetTime()) * 6.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The radius is 2 points less than half the box, so the 2 point stroke stays inside the space
  // the dummy reserved.
  dl->PathArcTo(ImVec2(at.x + r, at.y + r), r - 2.0f, start, start + 4.5f, 20);
  dl->PathStroke(color, 0, 2.0f);
}

void divider(const Look& k) {
  ImGui::Dummy(ImVec2(0, 10 - ImGui::GetStyle().ItemSpacing.y));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::Dummy(ImVec2(width, 1));
  // The half point puts the line in the middle of the one point row reserved for it, so that it is
  // drawn sharp.
  ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + 0.5f), ImVec2(at.x + width, at.y + 0.5f), k.border, 1.0f);
  ImGui::Dummy(ImVec2(0, 8 - 2 * ImGui::GetStyle().ItemSpacing.y));
}

struct Button {
  const char* label;
  float min_width;
  bool primary;
};

// The label's width with padding on both sides, but at least the button's minimum, so a long label
// widens its button instead of being cut. The padding is that of the current style, so the result
// holds inside the window where the button will stand.
float button_width(const Look& k, const Button& b) {
  push_size(k.mono, 10.5f);
  const float w = std::max(b.min_width, ImGui::CalcTextSize(b.label).x + 2 * ImGui::GetStyle().FramePadding.x);
  pop_size();
  return w;
}

// A row of buttons against the right edge, the first of `buttons` at the far right; the
// index of the one clicked.
std::optional<std::size_t> button_row(ui::AppState& app, const Look& k, const std::vector<Button>& buttons) {
  // The whole row is measured first to find where its left end must stand. Two buttons 140 and 65
  // wide with 8 between them take 213 points, so the row starts 213 points left of the content's
  // right edge.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  float total = 0;
  for (const Button& b : buttons) total += button_width(k, b) + spacing;
  total -= spacing;
  // Joins the line of the item before, so the caller has to submit one first: the link, or an
  // empty dummy as high as a button. The larger value is taken so that a row too wide for the
  // window starts at the left margin instead of outside it.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - total), 0.0f);
  std::optional<std::size_t> clicked;
  // Drawn from last to first, because the toolkit lays out from left to right and the first button
  // belongs at the far right. The index keeps its meaning for the caller's list.
  for (std::size_t i = buttons.size(); i-- > 0;) {
    const Button& b = buttons[i];
    if (i + 1 != buttons.size()) ImGui::SameLine();
    if (b.primary) {
      // The primary button keeps its accent when hovered or pressed; without these two the
      // window's plain hover colours would show under the accent's text colour.
      ImGui::PushStyleColor(ImGuiCol_Button, k.accent);
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, k.accent);
      ImGui::PushStyleColor(ImGuiCol_ButtonActive, k.accent);
      ImGui::PushStyleColor(ImGuiCol_Text, k.on_accent);
    } else {
      ImGui::PushStyleColor(ImGuiCol_Text, std::string_view(b.label) == "DISMISS" ? k.weak : k.text);
    }
    push_size(k.mono, 10.5f);
    if (gui::Button(b.label, ImVec2(button_width(k, b), 26))) clicked = i;
    pop_size();
    // The count has to match the branch above: four colours for a primary button, one for any
    // other.
    ImGui::PopStyleColor(b.primary ? 4 : 1);
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ui::observe_last_item(app.control, b.label, "button");
  }
  return clicked;
}

// A dimmed backdrop over the whole screen that takes the pointer, so nothing under it
// reacts; true when clicked.
bool backdrop() {
  // Has to be drawn before the window that stands on it. It comes to the front every frame, and
  // the focus that `begin_window` asks for then lifts the prompt above it again.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 150));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  gui::Begin("velder_update_backdrop", nullptr,
             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Above every other window and below the prompt, without taking the focus (which would
  // drop the prompt's pressed button every frame).
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::SetCursorPos(ImVec2(0, 0));
  // Counted at the press: the window over it takes the focus back every frame, which
  // would drop a press held until the release.
  const bool clicked = ImGui::InvisibleButton("##backdrop", vp->Size, ImGuiButtonFlags_PressedOnClick);
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  return clicked;
}

// These counts have to match the pushes in `begin_window`, since `end_window` pops by them; a
// colour or variable added there needs its count raised here.
constexpr int kWindowColours = 7;
constexpr int kWindowVars = 7;

// Opens a window centred on the screen with its style pushed. `end_window` has to follow even when
// this returns false, because both the window and the styles must be closed either way.
bool begin_window(const char* id, const Look& k) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  // The width is fixed at 440, the content's 400 plus 20 points of padding on each side, while the
  // height is free to follow the content.
  ImGui::SetNextWindowSizeConstraints(ImVec2(kContentWidth + 40, 0), ImVec2(kContentWidth + 40, FLT_MAX));
  ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, k.background);
  ImGui::PushStyleColor(ImGuiCol_Border, k.border);
  ImGui::PushStyleColor(ImGuiCol_Button, k.background);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, k.hovered);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, k.pressed);
  ImGui::PushStyleColor(ImGuiCol_Text, k.text);
  // The accent with part of its opacity, so that selected text stays readable through the marking.
  ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, IM_COL32(k.palette.accent[0], k.palette.accent[1],
                                                          k.palette.accent[2], 110));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20, 18));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 4));
  return gui::Begin(id, nullptr,
                    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                          ImGuiWindowFlags_AlwaysAutoResize);
}

void end_window() {
  ImGui::End();
  ImGui::PopStyleVar(kWindowVars);
  ImGui::PopStyleColor(kWindowColours);
}

// While an update window shows, the keyboard is its own: the frame's keys are taken
// before the command line sees them (it would take Escape as its own), and Escape
// without modifiers closes the window. True when that Escape was among them.
bool take_frame_keys(ui::AppState& app) {
  std::vector<ui::RawEvent>& events = ui::command_line_state(app).frame_events;
  // Escape has to be looked for before the keys are erased, or it would be gone already. Events of
  // other kinds, such as those of the pointer, stay in the list.
  const bool escape = ui::consume_escape(events);
  std::erase_if(events, [](const ui::RawEvent& e) {
    return std::holds_alternative<ui::KeyEvent>(e) || std::holds_alternative<ui::TextEvent>(e) ||
           std::holds_alternative<ui::CompositionEvent>(e);
  });
  return escape;
}

// The app's picture as a texture, decoded and uploaded once per app; none when it has
// none, it doesn't decode, or no graphics context is current.
class IconCache {
 public:
  explicit IconCache(IconDecoder decode) : decode_(std::move(decode)) {}

  std::optional<ImTextureID> texture(const update::AppDescriptor& app) {
    // A new entry starts empty and is filled once. An empty result is kept as well, so a picture
    // that does not decode is not decoded again in every frame.
    auto [it, fresh] = entries_.try_emplace(app.id);
    if (fresh) it->second = upload(app);
    return it->second;
  }

 private:
  std::optional<ImTextureID> upload(const update::AppDescriptor& app) const {
    // The context is checked before decoding, since a texture cannot be made without one.
    if (app.icon.empty() || !decode_ || !gl_context_current()) return std::nullopt;
    auto image = decode_(app.icon);
    if (!image) return std::nullopt;
    const unsigned tex = ui::gpu::upload_rgba_texture(image->width, image->height, image->pixels.data());
    if (tex == 0) return std::nullopt;
    // The toolkit's texture id is a pointer type here; the GL name is carried in it as a number
    // and does not point to anything.
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex));
  }
  IconDecoder decode_;
  std::map<std::string, std::optional<ImTextureID>> entries_;
};

// The header: icon, name, publisher, the badge, the subtitle and the close cross; true
// when the cross was clicked.
bool header(ui::AppState& app, IconCache& icons, const update::AppDescriptor& d, const Look& k,
            const std::string& subtitle, bool badge) {
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGui::Dummy(ImVec2(34, 34));
  if (std::optional<ImTextureID> tex = icons.texture(d)) {
    dl->AddImage(*tex, top, ImVec2(top.x + 34, top.y + 34));
  } else {
    dl->AddRectFilled(top, ImVec2(top.x + 34, top.y + 34), k.accent, 0.0f);
    // Without a picture, the first letter of the name stands on a square in the accent colour, or
    // "A" when the name is empty.
    const std::string letter = d.name.empty() ? std::string("A") : d.name.substr(0, 1);
    ImFont* f = k.mono ? k.mono : ImGui::GetFont();
    const ImVec2 size = f->CalcTextSizeA(18.0f, FLT_MAX, 0.0f, letter.c_str());
    dl->AddText(f, 18.0f, ImVec2(top.x + (34 - size.x) * 0.5f, top.y + (34 - size.y) * 0.5f), k.on_accent,
                letter.c_str());
  }
  ImGui::SameLine(0, 8 + 4);
  // The group makes the name's line and the subtitle one item, so both stand to the right of the
  // icon instead of the subtitle starting under it.
  ImGui::BeginGroup();
  // The row keeps the body's 8 points across; only the column's lines stand 2 apart.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 2));
  text_at(app, d.name, 15.0f, k.text);
  ImGui::SameLine();
  text_at(app, "by " + d.publisher, 11.5f, k.weak);
  if (badge) {
    ImGui::SameLine();
    push_size(k.mono, 10.0f);
    const ImVec2 size = ImGui::CalcTextSize("UPDATE");
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The badge leaves 4 points on each side of its text and 1 above and below, which is where the
    // text is placed.
    const ImVec2 box(size.x + 8, size.y + 2);
    ImGui::Dummy(box);
    dl->AddRectFilled(at, ImVec2(at.x + box.x, at.y + box.y), k.accent, 0.0f);
    dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(at.x + 4, at.y + 1), k.on_accent, "UPDATE");
    pop_size();
    observe_drawn(app, "UPDATE", "badge");
  }
  text_at(app, subtitle, 11.0f, k.weak, k.mono);
  ImGui::PopStyleVar();
  ImGui::EndGroup();

  // The close cross in the top right corner.
  const ImVec2 saved = ImGui::GetCursorPos();
  // The content's right edge is given relative to the window, so the window's own position is
  // added to get a place on the screen.
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - 18, top.y));
  const bool closed = ImGui::InvisibleButton("##close", ImVec2(18, 18));
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const ImVec2 c((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) * 0.5f,
                 (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) * 0.5f);
  const ImU32 cross = hovered ? k.text : k.weak;
  dl->AddLine(ImVec2(c.x - 4.5f, c.y - 4.5f), ImVec2(c.x + 4.5f, c.y + 4.5f), cross, 1.5f);
  dl->AddLine(ImVec2(c.x - 4.5f, c.y + 4.5f), ImVec2(c.x + 4.5f, c.y - 4.5f), cross, 1.5f);
  ui::observe_last_item(app.control, "Close", "button");
  ImGui::SetCursorPos(saved);
  ImGui::Dummy(ImVec2(0, 8 - ImGui::GetStyle().ItemSpacing.y));
  return closed;
}

// The text with line breaks where the current font wraps it at `width`.
std::string wrapped_lines(const std::string& text, float width) {
  ImFont* font = ImGui::GetFont();
  const float scale = ImGui::GetFontSize() / font->FontSize;
  std::string out;
  const char* at = text.c_str();
  const char* end = at + text.size();
  while (at < end) {
    // Returns the start itself when not even one character fits; the step after it keeps the loop
    // from standing still.
    const char* cut = font->CalcWordWrapPositionA(scale, at, end, width);
    if (cut == at) ++cut;  // one character wider than the line still goes on it
    const char* line_end = cut;
    while (line_end > at && (line_end[-1] == ' ' || line_end[-1] == '\n')) --line_end;
    if (!out.empty()) out += '\n';
    out.append(at, line_end);
    at = cut;
    while (at < end && (*at == ' ' || *at == '\n')) ++at;
  }
  return out;
}

// The note of an offer in a bordered box the width of the window.
void note_box(ui::AppState& app, const Look& k, const std::string& note) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The box's height is known only once the text is wrapped, yet its fill must lie under the text.
  // So the text is drawn first into the upper channel and the fill and frame afterwards into the
  // lower one; the merge puts them in the right order.
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(top.x + 10, top.y + 6));
  push_size(nullptr, 12.0f);
  ImGui::PushStyleColor(ImGuiCol_Text, kWarning);
  // The text starts 10 points inside the box and wraps after 380, which leaves 10 points on the
  // right as well.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kContentWidth - 20);
  ImGui::TextUnformatted(note.c_str(), note.c_str() + note.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  pop_size();
  observe_drawn(app, note, "text");
  const float bottom = ImGui::GetItemRectMax().y + 6;
  dl->ChannelsSetCurrent(0);
  const ImVec2 end(top.x + kContentWidth, bottom);
  dl->AddRectFilled(top, end, k.note_fill, 0.0f);
  dl->AddRect(top, end, kWarning, 0.0f, 0, 1.0f);
  dl->ChannelsMerge();
  // Moves below the box's frame, since the text item ended 6 points above it. The dummy then makes
  // the box's full width and a small gap count in the window's size.
  ImGui::SetCursorScreenPos(ImVec2(top.x, bottom));
  ImGui::Dummy(ImVec2(kContentWidth, 4));
}

// "What's new": a link underlined in the accent colour; true when clicked.
bool link(ui::AppState& app, const Look& k, const char* label) {
  push_size(nullptr, 11.5f);
  const ImVec2 size = ImGui::CalcTextSize(label);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Centres the text in a row 26 points high, the height of the buttons that share the line.
  const float y = at.y + (26 - size.y) * 0.5f;
  ImGui::SetCursorScreenPos(ImVec2(at.x, y));
  // The invisible button only takes the click and the focus. Text, underline and focus frame are
  // painted by hand below, and the label also serves as the id.
  const bool clicked = ImGui::InvisibleButton(label, size);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(at.x, y), k.text, label);
  dl->AddLine(ImVec2(at.x, y + size.y - 0.5f), ImVec2(at.x + size.x, y + size.y - 0.5f), k.accent, 1.0f);
  if (ImGui::IsItemFocused())
    dl->AddRect(ImVec2(at.x - 2, y - 2), ImVec2(at.x + size.x + 2, y + size.y + 2), k.text, 0.0f, 0, 2.0f);
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  pop_size();
  ui::observe_last_item(app.control, label, "link");
  // Back to the top of the row at the link's right end, where an empty item 26 high closes the
  // row. The buttons that join this line then start at the row's top and not at the lowered text.
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetItemRectMax().x, at.y));
  ImGui::Dummy(ImVec2(0, 26));
  return clicked;
}

// Hands the address to the desktop's own opener without waiting for it. The result is dropped, so
// a browser that does not start is not reported.
void open_in_browser(const std::string& address) {
  (void)update::start_in_background(update::ProcessCommand{"/usr/bin/xdg-open", {address}, {}});
}

// "1.0.12 (revision)" without the revision.
std::string release_version_text(std::string_view full) {
  // Without a space `find` gives npos and the whole text is kept, so "1.0.12" stays as it is.
  return std::string(full.substr(0, full.find(' ')));
}


// Draws the prompt of an offer and returns the answer given in this frame, or nothing while the
// user has not decided. A prompt closed earlier draws nothing and keeps answering Later. Later
// closes the prompt; Install and Download leave it open. The icon cache and the offer belong to
// the caller.
std::optional<update::PromptAnswer> show_startup_prompt(ui::AppState& app, IconCache& icons, bool escape,
                                                        update::UpdateOffer& offer, const update::AppDescriptor& d) {
  using update::PromptAnswer;
  if (!offer.prompt_open) return PromptAnswer::Later;
  std::optional<PromptAnswer> choice;
  (void)backdrop();  // a click beside the prompt does nothing
  // Later choices in the frame replace earlier ones: Escape is noted first, then the cross, then a
  // button, so a button clicked in the same frame as Escape wins.
  if (escape) choice = PromptAnswer::Later;
  const Look k = current_look(d);
  const std::string version = update::release_version_label(offer.release);
  if (begin_window("velder_update.startup_prompt", k)) {
    if (header(app, icons, d, k, "v" + offer.current_version + " to " + version, true)) choice = PromptAnswer::Later;
    if (offer.note) note_box(app, k, *offer.note);
    if (offer.installing) {
      spinner(k.text);
      ImGui::SameLine();
      text_at(app, "Downloading and installing update\u2026", 12.0f, k.text);
    } else {
      text_at(app, d.name + " " + version + " is available with the latest features and bug fixes.", 12.5f, k.weak,
              nullptr, true);
    }
    divider(k);
    if (link(app, k, "What's new")) open_in_browser(offer.release.html_url);
    // While an installation runs the prompt can only be put away. Otherwise the main button
    // installs when the program can do so itself, and leads to the download when it cannot.
    std::vector<Button> buttons;
    if (offer.installing) buttons = {{"DISMISS", 72, false}};
    else if (offer.can_install) buttons = {{"UPDATE AND RESTART", 140, true}, {"LATER", 65, false}};
    else buttons = {{"DOWNLOAD", 90, true}, {"LATER", 65, false}};
    if (auto i = button_row(app, k, buttons)) {
      // The choice is read from the label, as the same index means different buttons in the three
      // lists. LATER and DISMISS both end in Later.
      const std::string_view label = buttons[*i].label;
      choice = label == "UPDATE AND RESTART" ? PromptAnswer::Install
               : label == "DOWNLOAD"         ? PromptAnswer::Download
                                             : PromptAnswer::Later;
    }
  }
  end_window();
  if (choice == PromptAnswer::Later) offer.prompt_open = false;
  return choice;
}

// The window for a check the user asked for. It draws by the updater's status and changes nothing
// in it; the caller acts on the returned choice. While idle not even the backdrop is drawn.
CheckResultChoice show_check_result(ui::AppState& app, IconCache& icons, bool escape, const update::Updater& u) {
  if (std::holds_alternative<update::StatusIdle>(u.status)) return CheckResultChoice::None;
  CheckResultChoice choice = CheckResultChoice::None;
  // The backdrop has to come first in this condition: with Escape first, the short circuit would
  // skip drawing it in the frame of the key. Unlike at the startup prompt, a click beside this
  // window closes it.
  if (backdrop() || escape) choice = CheckResultChoice::Close;
  const Look k = current_look(u.app);
  if (begin_window("velder_update.check_result", k)) {
    if (header(app, icons, u.app, k, "v" + u.current_version, false)) choice = CheckResultChoice::Close;
    const bool checking = std::holds_alternative<update::StatusChecking>(u.status);
    const auto* failed = std::get_if<update::StatusFailed>(&u.status);
    if (checking) {
      spinner(k.text);
      ImGui::SameLine();
      text_at(app, "Checking for updates\u2026", 12.5f, k.text);
    } else if (failed) {
      text_at(app, "Could not check for updates.", 12.5f, kWarning);
      // Selectable, so that the reason can be copied; the toolkit's read-only field does
      // not wrap, so the lines are broken here.
      push_size(nullptr, 12.0f);
      // A local copy, because the field wants a writable buffer even when it is read-only. The
      // size passed below counts the closing null.
      std::string message = wrapped_lines(failed->message, kContentWidth);
      ImGui::PushStyleColor(ImGuiCol_Text, k.weak);
      ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
      // Without frame, fill and padding the field looks like plain text and lines up with the
      // texts around it.
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
      // Measured on the text already broken into lines, so the field is high enough to show them
      // all.
      const float height = ImGui::CalcTextSize(message.c_str()).y + 2;
      gui::InputTextMultiline("##reason", message.data(), message.size() + 1, ImVec2(kContentWidth, height),
                              ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_NoHorizontalScroll);
      ImGui::PopStyleVar(2);
      ImGui::PopStyleColor(2);
      pop_size();
      observe_drawn(app, failed->message, "text");
      text_at(app, "All releases are listed at " + u.app.web_base + "/" + u.app.repository + "/releases", 11.5f, k.weak,
              nullptr, true);
    } else {
      text_at(app, u.app.name + " " + u.current_version + " is the newest version available.", 12.5f, k.weak, nullptr,
              true);
    }
    // While the check runs there are no buttons; the cross, Escape or a click on the backdrop
    // still close the window.
    if (!checking) {
      divider(k);
      // An empty item as high as a button, which gives `button_row` a line to join.
      ImGui::Dummy(ImVec2(0, 26));
      std::vector<Button> buttons = {{"OK", 65, true}};
      if (failed) buttons.push_back({"CHECK AGAIN", 100, false});
      if (auto i = button_row(app, k, buttons))
        choice = *i == 0 ? CheckResultChoice::Close : CheckResultChoice::CheckAgain;
    }
  }
  end_window();
  return choice;
}

// Keys that cannot be parsed and an empty list both count as having none.
bool holds_update_key(const update::AppDescriptor& app) {
  auto keys = update::parse_update_keys(app.update_keys);
  return keys && !keys->empty();
}

}  // namespace

// Whether the program could close now without losing work: the session is not busy and no open
// drawing has unsaved changes. With no drawing open only the session counts.
bool interface_idle(const ui::AppState& app) {
  if (ui::session_busy(app.session)) return false;
  for (const engine::DocumentSlot& d : app.session.documents)
    if (d.modified()) return false;
  return true;
}

// Joins the updater to the interface. `command` notes a wish, `take_keys` claims the keyboard
// before a frame, and `frame` starts checks, collects their outcome and draws the windows. The
// flags at the end carry what one of these learned over to the next.
class UpdatePanel {
 public:
  UpdatePanel(const update::AppDescriptor& program, std::string_view version_text, IconDecoder decode_icon,
              bool auto_check_allowed)
      : updater_(program, release_version_text(version_text)),
        icons_(std::move(decode_icon)),
        auto_check_allowed_(auto_check_allowed && holds_update_key(updater_.app)) {}

  bool command(std::string_view id) {
    if (id != "ui.updates.check") return false;
    // Only notes the wish; `frame` starts the check. The result is to be shown, and a new outcome
    // may be written to the command line again.
    check_requested_ = true;
    report_result_ = true;
    result_reported_ = false;
    return true;
  }

  // Before the frame: the keys of a frame in which a window shows are the window's.
  // While the windows wait behind a save or a prompt the keys are the prompt's, and an
  // Escape taken before it opened is dropped, so that it cannot close the window unseen.
  void take_keys(ui::AppState& app) {
    if (windows_wait(app)) {
      escape_ = false;
      return;
    }
    // The same conditions under which `frame` draws a window: a wanted result with a status to
    // show, or an offer whose prompt is open.
    const bool result_shows = report_result_ && !std::holds_alternative<update::StatusIdle>(updater_.status);
    const bool prompt_shows = updater_.offer && updater_.offer->prompt_open;
    // The keys are taken before the old flag is looked at, so they leave the queue even when an
    // Escape is already waiting. The flag stays set until `frame` uses it.
    if (result_shows || prompt_shows) escape_ = take_frame_keys(app) || escape_;
  }

  void frame(ui::AppState& app) {
    // Keeps its own copy of the window's link instead of a reference to `app`. A delay of 0 asks
    // for a repaint at once; any other delay, or a missing immediate call, goes to the delayed
    // one. When neither is set nothing happens.
    const update::RepaintRequest repaint = [link = app.window](std::chrono::milliseconds after) {
      if (after.count() == 0 && link.request_repaint) link.request_repaint();
      else if (link.request_repaint_after) link.request_repaint_after(after);
    };
    // A check the user asked for; else the run's one automatic check, which never
    // follows a check of the user's.
    if (std::exchange(check_requested_, false)) {
      updater_.check_started = true;
      updater_.start_update_check(repaint, true);
    } else if (auto_check_allowed_ && !updater_.check_started) {
      updater_.check_started = true;
      updater_.start_update_check(repaint, false);
    }
    // The workers' results are collected before the outcome is reported and the windows are drawn,
    // so all of them see the same status in this frame.
    updater_.poll_update_workers(repaint);
    report_outcome(app);

    // Taken before the windows may be put off, so an Escape is used in this frame or dropped, and
    // does not close a window that appears later.
    const bool escape = std::exchange(escape_, false);
    // A save running in the background keeps its notice in view, and the shell's prompts
    // and the closing of drawings keep the user's attention; the windows wait.
    if (windows_wait(app)) return;
    if (report_result_) {
      switch (show_check_result(app, icons_, escape, updater_)) {
        case CheckResultChoice::Close:
          // The status goes back to idle together with the flag, so the next frame neither draws
          // the window nor reports the old outcome.
          report_result_ = false;
          updater_.user_asked = false;
          updater_.status = update::StatusIdle{};
          break;
        case CheckResultChoice::CheckAgain:
          // `report_result_` stays set, so the window remains, and the next outcome is written to
          // the command line once more.
          result_reported_ = false;
          check_requested_ = true;
          repaint(std::chrono::milliseconds(0));  // the check starts at the next frame
          break;
        case CheckResultChoice::None: break;
      }
    }
    // Stays empty when there is no offer, or when the prompt is open and the user has not answered
    // yet.
    std::optional<update::PromptAnswer> answer;
    if (updater_.offer) answer = show_startup_prompt(app, icons_, escape, *updater_.offer, updater_.app);
    // Called in each frame that gets this far, with or without an answer, so an installation can
    // move on over several frames. It is not reached while the windows wait, so a save or an open
    // prompt also puts off closing the program.
    update::InstallAction action = updater_.install_update(repaint, answer, interface_idle(app));
    if (const auto* page = std::get_if<update::ActOpenPage>(&action))
      open_in_browser(page->address);
    else if (std::holds_alternative<update::ActCloseProgram>(action))
      app.close_requested = true;
  }

 private:
  // The services are optional: without this one, no save counts as running.
  static bool saving(const ui::AppState& app) {
    return app.services.background_save_running && app.services.background_save_running(app);
  }
  // True while drawings are being closed, while the text of a failed save is held, or while any
  // modal popup of the toolkit is open.
  static bool shell_prompt_open(const ui::AppState& app) {
    return (app.services.close_flow_running && app.services.close_flow_running(app)) || app.save_failure_text ||
           ImGui::GetTopMostPopupModal() != nullptr;
  }
  static bool windows_wait(const ui::AppState& app) { return saving(app) || shell_prompt_open(app); }

  // The outcome of the user's check goes to the command line once; an outcome nobody
  // asked to see is dropped, so that an automatic check that finds nothing shows nothing.
  void report_outcome(ui::AppState& app) {
    const bool up_to_date = std::holds_alternative<update::StatusUpToDate>(updater_.status);
    const bool failed = std::holds_alternative<update::StatusFailed>(updater_.status);
    if (up_to_date || failed) {
      if (report_result_) {
        // The status stays the same for as long as the window is open, so this flag keeps the line
        // from being written again in every frame.
        if (!std::exchange(result_reported_, true))
          engine::session_echo(app.session, up_to_date ? ui::tr_fill("{name} is up to date.", {{"name", updater_.app.name}})
                                                       : ui::tr_string("Could not check for updates."));
      } else {
        updater_.user_asked = false;
        updater_.status = update::StatusIdle{};
      }
    }
    // With an idle status there is no result to show, so the wish for one ends here, unless a
    // check is still waiting to start.
    if (std::holds_alternative<update::StatusIdle>(updater_.status) && !check_requested_) report_result_ = false;
  }

  // Declared before `auto_check_allowed_` because members are initialised in this order and that
  // one reads the updater's app.
  update::Updater updater_;
  IconCache icons_;
  bool auto_check_allowed_ = false;
  bool check_requested_ = false;
  bool report_result_ = false;
  bool result_reported_ = false;
  bool escape_ = false;
};

CheckResultChoice check_result_window(ui::AppState& app, const update::Updater& updater, bool escape) {
  // An empty decoder gives no picture, so the header shows the name's first letter.
  IconCache no_picture{IconDecoder{}};
  return show_check_result(app, no_picture, escape, updater);
}

// Hooks the panel into three of the shell's services. Each new function holds the one it replaces
// and passes the call on, so what was installed before keeps working. The three share one panel,
// which lives as long as any of them does.
void install_update_panel(ui::AppState& app, const update::AppDescriptor& program, std::string_view version_text,
                          IconDecoder decode_icon) {
  // The automatic check is allowed only when the program has a state folder; the panel further
  // requires an update key.
  auto panel =
      std::make_shared<UpdatePanel>(program, version_text, std::move(decode_icon), app.state_folder.has_value());
  // The panel is asked first and takes only its own command. Other ids go to the earlier handler,
  // or give a default result when there is none.
  app.services.ui_command = [panel, next = std::move(app.services.ui_command)](
                                ui::AppState& a, std::string_view id, const base::JsonValue& params) {
    if (panel->command(id)) return ui::UiCommandResult{ui::UiCommandResult::Kind::Done, {}};
    return next ? next(a, id, params) : ui::UiCommandResult{};
  };
  // The earlier setup runs first, so the panel takes its keys from the events as that setup leaves
  // them.
  app.services.frame_setup = [panel, next = std::move(app.services.frame_setup)](ui::AppState& a) {
    if (next) next(a);
    panel->take_keys(a);
  };
  // The earlier prompts are drawn first, so one that opens in this frame is already seen and makes
  // the update windows wait.
  app.services.prompts = [panel, next = std::move(app.services.prompts)](ui::AppState& a) {
    if (next) next(a);
    panel->frame(a);
  };
}

}  // namespace quodra::ui
