// The canvas's editing bars, the Block Editor's tint and origin marker.
#include "ui/canvas/overlay_bars.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/compare/drawing_compare.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/assistant_turn.h"
#include "ui/canvas/compare_overlay.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/overlay_frames.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

// The banner's window: drawn by its bar, brought to the front over the others.
constexpr const char* kAssistantBanner = "vantel-assistant-banner";

// ImGui style colours are floats from 0 to 1, so each byte is divided by 255: 51 becomes 0.2.
ImVec4 bar_vec(const Rgba& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// One row of a bar, left to right. Each item after the first follows the one before on
// the same line, and nothing follows the last: the row ends at its last item, so the
// frame's margin is the same on every side.
class BarRow {
 public:
  // The toolkit sizes an area in whole points: a row of a fractional height (a 12.5-point
  // font gives 18.5) would leave half a point more or less below it than above. The
  // row's controls grow by that fraction, shared above and below their text.
  BarRow() {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float height = ImGui::GetFrameHeight();
    // Half of the missing fraction goes into the vertical padding, which counts twice in the frame
    // height: 18.5 rounds up to 19, so a padding of 3 becomes 3.25. A height that is already whole
    // adds nothing.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        {style.FramePadding.x, style.FramePadding.y + (std::ceil(height) - height) / 2});
  }
  // Undoes the constructor's push, so the row has to end inside the window it was begun in, before
  // the bar's area is closed.
  ~BarRow() { ImGui::PopStyleVar(); }
  // A copy would pop the same style variable a second time.
  BarRow(const BarRow&) = delete;
  BarRow& operator=(const BarRow&) = delete;

  // Writes plain text on the baseline of the row's buttons and lists it for the control channel
  // under the words shown. The text is passed by its two ends, so it needs no terminator and a
  // percent sign in a file name is not read as a format.
  void text(const Rgba& colour, std::string_view text) {
    next();
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, bar_vec(colour));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
    observe_item_here(std::string(text), "text");
  }

  // The toolkit has no bold face here: the title is drawn twice, a little apart.
  void bold_text(const Rgba& colour, std::string_view text) {
    next();
    ImGui::AlignTextToFramePadding();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float dy = ImGui::GetStyle().FramePadding.y;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 c = ImGui::GetColorU32(bar_vec(colour));
    // The draw list knows nothing of the layout's baseline, so the frame padding that
    // AlignTextToFramePadding gives ordinary text is added by hand.
    draw->AddText({at.x, at.y + dy}, c, text.data(), text.data() + text.size());
    draw->AddText({at.x + 0.7f, at.y + dy}, c, text.data(), text.data() + text.size());
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    // Drawing into the list takes no room in the layout. This empty item reserves it, with one
    // point more than the text's width to cover the second copy's shift of 0.7. It is also what
    // the next item's SameLine follows.
    ImGui::Dummy({size.x + 1.0f, ImGui::GetFrameHeight()});
  }

  void separator() {
    next();
    // The vertical kind is asked for explicitly, because the public Separator draws a horizontal
    // line in an ordinary window.
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  }

  // A button, listed for the control channel under its English label.
  bool button(std::string_view label, std::string_view tooltip = {}, bool enabled = true) {
    next();
    ImGui::BeginDisabled(!enabled);
    // Glyph labels (arrows, the cross) are the same in every language.
    const bool glyph = std::ranges::none_of(label, [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; });
    // ImGui shows only what stands before "##" but makes the button's identity from the whole
    // string. The English label after it keeps two buttons apart even if their translations read
    // the same.
    const std::string shown = std::string(glyph ? label : tr(label)) + "##" + std::string(label);
    const bool clicked = gui::Button(shown.c_str());
    ImGui::EndDisabled();
    // The flags are those the button was submitted with, so EndDisabled does not clear them. They
    // also take in a disabled state set around the whole bar: under a dimmed bar a button is
    // listed as disabled even though its own argument was true.
    observe_item_here(std::string(label), "button", (ImGui::GetItemFlags() & ImGuiItemFlags_Disabled) == 0);
    // Without the flag a disabled item does not count as hovered, and a greyed button could not
    // explain itself.
    if (!tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      const std::string_view tip = tr(tooltip);
      ImGui::SetTooltip("%.*s", int(tip.size()), tip.data());
    }
    return clicked && enabled;
  }

 private:
  // Each item method calls this before it lays anything out. The first call only sets the flag,
  // since a SameLine there would join the row to whatever came before it.
  void next() {
    if (started_) ImGui::SameLine();
    started_ = true;
  }
  bool started_ = false;
};

// Every bar's top edge stands 8 points below the canvas's top.
float bar_top(const CanvasTransform& view) { return view.min_y + 8.0f; }

// The bars at the top centre of the canvas.
OverlayPlacement top_centre(std::string_view id, const CanvasTransform& view) {
  // The point given is the middle of the canvas's width, 400 for a canvas from 0 to 800. The 0.5
  // puts the middle of the bar there, so it stays centred whatever its width.
  return {id, (view.min_x + view.max_x) * 0.5f, bar_top(view), 0.5f, 0.0f};
}

// Null without a document and also for a document that holds no drawing, so a caller that has
// checked the slot may use slot->drawing directly.
const engine::DocumentSlot* current_drawing_slot(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  return slot && slot->drawing ? slot : nullptr;
}

// A Run gets an empty object; the result is the command's own to report.
void carry_out(AppState& app, const BarCommand& command) {
  // A command of kind None matches neither line, which lets a host call this in every frame,
  // clicked or not.
  if (command.kind == BarCommand::Kind::Run) (void)run_command_from_ui(app, command.id, nlohmann::json::object());
  if (command.kind == BarCommand::Kind::Start) start_command_from_ui(app, command.id);
}

// Takes 12 percent of a channel, rounded to the nearest whole: 255 gives 30.6 and so 31.
std::uint8_t tint_channel(std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v * 0.12, 0.0, 255.0))); }

}  // namespace

// The entries fill BarColours by position, from text to amber. A field moved or inserted in that
// struct shifts the colours after it without an error, so both lists have to change together.
BarColours bar_colours(const Palette& p) {
  return {p[20], p[21], p[26], p[34], p[35], p[37], p[40], p[46], p[51]};
}

// The slot is written only on a click, so the caller's empty command survives a frame without one.
// The ids are literals, and the view kept in the slot stays valid after this returns.
void reference_edit_bar_contents(const BarColours& c, std::string_view reference, std::size_t working_set,
                                 BarCommand& slot) {
  BarRow row;
  row.bold_text(c.accent, tr("Edit Reference"));
  row.text(c.text, reference);
  row.text(c.secondary, tr_fill("Working set: {n}", {{"n", std::to_string(working_set)}}));
  row.separator();
  if (row.button("Add to Working Set")) slot = {"refset.add", BarCommand::Kind::Start};
  if (row.button("Remove from Working Set")) slot = {"refset.remove", BarCommand::Kind::Start};
  row.separator();
  if (row.button("Discard Changes")) slot = {"refclose.discard", BarCommand::Kind::Run};
  if (row.button("Save Changes")) slot = {"refclose.save", BarCommand::Kind::Run};
}

void block_editor_bar_contents(const BarColours& c, std::string_view block, bool unsaved, BarCommand& slot) {
  BarRow row;
  row.bold_text(c.accent, tr("Block Editor"));
  row.text(c.text, block);
  if (unsaved) {
    row.text(c.amber, "\xE2\x97\x8F");
    // Hovering is asked of the last item laid out, so this has to follow the mark directly, before
    // the separator becomes the last item.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Unsaved changes"));
  }
  row.separator();
  if (row.button("Edit Block", "Edit another block")) slot = {"bedit", BarCommand::Kind::Start};
  // The button is laid out even when there is nothing to save, so it does not move the ones after
  // it.
  if (row.button("Save Block", {}, unsaved)) slot = {"bsave", BarCommand::Kind::Run};
  if (row.button("Save Block As", {}, save_block_as_enabled(block))) slot = {"bsaveas", BarCommand::Kind::Start};
  if (row.button("Close Block Editor")) slot = {"bclose", BarCommand::Kind::Start};
}

// Every button here names a command to run, so the slot is a bare id and an empty one means no
// click. `selected` counts from zero.
void compare_bar_contents(const BarColours& c, const CompareCounts& counts, std::string_view other_name,
                          std::size_t changes, std::optional<std::size_t> selected, std::string_view& slot) {
  constexpr std::string_view kSquare = "\xE2\x96\xA0";
  BarRow row;
  row.text(c.green, kSquare);
  row.text(c.text, tr_fill("Only in this drawing: {n}", {{"n", std::to_string(counts.only_here)}}));
  row.text(c.red, kSquare);
  row.text(c.text, tr_fill("Only in {name}: {n}", {{"name", other_name}, {"n", std::to_string(counts.only_other)}}));
  row.text(c.text, tr_fill("Changed: {n}", {{"n", std::to_string(counts.changed)}}));
  row.separator();
  // Without changes the position text is left out together with its gap; an empty text item would
  // still take its spacing in the row.
  if (changes > 0) row.text(c.secondary, compare_position_text(changes, selected));
  if (row.button("\xE2\x97\x80", "Previous Change")) slot = "compare.previous";
  if (row.button("\xE2\x96\xB6", "Next Change")) slot = "compare.next";
  if (row.button("Export", "Export Comparison")) slot = "compareexport";
  if (row.button("\xC3\x97", "Close Comparison")) slot = "compareclose";
}

// Only ever sets `stop` to true, so the caller has to start it as false.
void assistant_banner_contents(const BarColours& c, bool& stop) {
  BarRow row;
  row.bold_text(c.text, tr("Scrivel is working"));
  row.text(c.secondary, "\xE2\x80\x94");
  if (row.button("Stop")) stop = true;
}

std::string compare_position_text(std::size_t changes, std::optional<std::size_t> selected) {
  if (changes == 0) return {};
  // The index counts from zero and the text from one: index 2 of 12 changes reads "3/12".
  const std::string current = selected ? std::to_string(*selected + 1) : std::string("\xE2\x80\x93");
  return current + "/" + std::to_string(changes);
}

bool save_block_as_enabled(std::string_view block) { return block != engine::kCurrentDrawing; }

Rgba block_editor_tint_colour(const Rgba& accent) {
  // Premultiplied: the colour channels carry the alpha already.
  const auto pre = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * accent.a / 255.0)); };
  // Alpha goes straight to tint_channel, since premultiplying it would square it. A channel of 200
  // at alpha 128 is first 100 and then 12, beside an alpha of 15.
  return {tint_channel(pre(accent.r)), tint_channel(pre(accent.g)), tint_channel(pre(accent.b)), tint_channel(accent.a)};
}

bool origin_marker_shown(const CanvasTransform& view) {
  const ScreenPoint o = world_to_screen(view, 0, 0);
  // The marker's arms reach 12 points from the origin, plus half their stroke, so at 16 points
  // outside nothing of it is left on the canvas and it does not vanish while partly visible.
  constexpr float kGrow = 16.0f;
  return o.x >= view.min_x - kGrow && o.x <= view.max_x + kGrow && o.y >= view.min_y - kGrow &&
         o.y <= view.max_y + kGrow;
}

bool overlay_bars_disabled(const AppState& app) {
  return app.assistant_turn.has_value() && !nested_command_flag() && !engine::assistant_file_flag();
}

void block_editor_tint(AppState& app, ImDrawList& draw, const CanvasTransform& view) {
  const engine::DocumentSlot* slot = current_drawing_slot(app);
  if (!slot || !slot->block_editor_open) return;
  const Rgba tint = block_editor_tint_colour(theme_palette()[palette_index::kAccent]);
  // ImGui blends colours whose channels do not carry the alpha, so the premultiplied tint is
  // converted back first. Packed as it is, its channels would be scaled by the alpha twice.
  draw.AddRectFilled({view.min_x, view.min_y}, {view.max_x, view.max_y}, packed(straight_alpha(tint)));
}

void show_block_editor_bar(AppState& app, ImDrawList& draw, const CanvasTransform& view) {
  const engine::DocumentSlot* slot = current_drawing_slot(app);
  if (!slot || !slot->block_editor_open) return;
  const std::shared_ptr<const engine::BlockEditorState> state = engine::block_editor_state(*slot);
  if (!state) return;
  // Name and state are taken out before the bar is drawn, and the slot is not read afterwards,
  // because the command carried out at the end may change the document it points to.
  const std::string block = state->name;
  // Compares which drawing object is held, not its contents. An edit puts a new drawing in the
  // slot, and after a save the two are the same object again.
  const bool unsaved = slot->drawing != state->opened;
  const BarColours colours = bar_colours(theme_palette());
  if (origin_marker_shown(view)) {
    const ScreenPoint o = world_to_screen(view, 0, 0);
    const ImU32 c = packed(colours.accent);
    // The sizes are screen points and do not grow with the zoom.
    draw.AddCircle({o.x, o.y}, 6.0f, c, 24, 1.5f);
    draw.AddLine({o.x - 12, o.y}, {o.x + 12, o.y}, c, 1.5f);
    draw.AddLine({o.x, o.y - 12}, {o.x, o.y + 12}, c, 1.5f);
  }
  BarCommand command;
  const bool disabled = overlay_bars_disabled(app);
  (void)show_overlay_bar_area(top_centre("vantel-block-editor-bar", view), colours.accent, colours.fill, disabled,
                              [&] { block_editor_bar_contents(colours, block, unsaved, command); });
  // Runs once the bar's area is finished, so a command does not change the session or the
  // interface in the middle of the bar's layout.
  if (!disabled) carry_out(app, command);
}

void show_reference_edit_bar(AppState& app, const CanvasTransform& view) {
  const engine::DocumentSlot* slot = current_drawing_slot(app);
  if (!slot || !slot->drawing->reference_edit) return;
  // Copied out because Discard and Save may replace the drawing that holds the reference edit.
  const std::string block = slot->drawing->reference_edit->block_name;
  const std::size_t working = slot->drawing->reference_edit->working_set.size();
  const BarColours colours = bar_colours(theme_palette());
  BarCommand command;
  const bool disabled = overlay_bars_disabled(app);
  (void)show_overlay_bar_area(top_centre("vantel-edit-reference-bar", view), colours.accent, colours.fill, disabled,
                              [&] { reference_edit_bar_contents(colours, block, working, command); });
  carry_out_reference_edit_command(app, disabled, command);
}

void carry_out_reference_edit_command(AppState& app, bool disabled, const BarCommand& command) {
  if (disabled || command.kind == BarCommand::Kind::None) return;
  // Only a Run ends the command in progress here; a Start goes to the command runner with that
  // command still in place.
  if (command.kind == BarCommand::Kind::Run && app.session.running)
    (void)engine::submit_input(app.session, engine::CommandInput::cancel());
  carry_out(app, command);
}

void show_compare_overlay(AppState& app, const CanvasTransform& view) {
  const engine::DocumentSlot* slot = current_drawing_slot(app);
  if (!slot) return;
  // The veil, the highlights and the change boxes are painted with the drawing's overlays.
  const std::optional<engine::DrawingComparison>& comparison = engine::session_comparison(app.session);
  if (!comparison || !compare_overlay_shown(*comparison, *slot)) return;
  // Counts are seen from the current drawing: what was added is only here, what was removed is
  // only in the other one.
  const CompareCounts counts{comparison->added.size(), comparison->removed.size(), comparison->changed.size()};
  // `comparison` refers to the session's own value, which compareclose empties, so what the bar
  // shows is copied first.
  const std::string other = comparison->other_name;
  const std::size_t changes = comparison->regions.size();
  const std::optional<std::size_t> selected = comparison->current_region;
  const BarColours colours = bar_colours(theme_palette());
  std::string_view chosen;
  const bool disabled = overlay_bars_disabled(app);
  // Placed by its left edge, 200 points left of the middle (300 on a canvas from 0 to 1000). The
  // edge stays put when the counts or the position text change width, and the bar grows to the
  // right.
  const OverlayPlacement at{"vantel-compare-overlay/bar", (view.min_x + view.max_x) * 0.5f - 200.0f, bar_top(view), 0,
                            0};
  (void)show_overlay_bar_area(at, colours.border, colours.fill, disabled, [&] {
    compare_bar_contents(colours, counts, other, changes, selected, chosen);
  });
  if (!disabled && !chosen.empty()) (void)run_command_from_ui(app, chosen, nlohmann::json::object());
}

bool show_assistant_banner(AppState& app, const CanvasTransform& view) {
  if (!app.assistant_turn) return false;
  const BarColours colours = bar_colours(theme_palette());
  // The area below is opened as not disabled, whatever overlay_bars_disabled says, or Stop could
  // not be clicked during the very turn it ends.
  bool stop = false;
  (void)show_overlay_bar_area(top_centre(kAssistantBanner, view), colours.purple, colours.fill, false,
                              [&] { assistant_banner_contents(colours, stop); });
  return stop;
}

void show_canvas_bars(AppState& app, ImDrawList& draw, const CanvasTransform& view) {
  // The banner reports a click only while a turn exists; the second test guards the access to the
  // turn below.
  if (show_assistant_banner(app, view) && app.assistant_turn) {
    // This cancels the LISP work directly, while the flag is only a request: the turn stays set,
    // and the banner with it, until the turn is cleared elsewhere.
    engine::cancel_lisp(app.session);
    app.assistant_turn->stop_requested = true;
  }
  // Each host looks up the current document again, so a command run by one bar is already seen by
  // the bars after it in the same frame.
  show_compare_overlay(app, view);
  show_block_editor_bar(app, draw, view);
  show_reference_edit_bar(app, view);
  // The bars share the canvas's top: the banner stands in front of the dimmed ones, so
  // that its Stop takes the next frame's clicks.
  if (app.assistant_turn)
    if (ImGuiWindow* banner = ImGui::FindWindowByName(kAssistantBanner); banner && banner->Active)
      ImGui::BringWindowToDisplayFront(banner);
}

}  // namespace quodra::ui
