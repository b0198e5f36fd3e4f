/*
 * Turns a right click on the canvas into Enter, a popup menu or nothing, runs the entry chosen
 * there, and shows the list that tells overlapping objects apart. canvas_right_click times the
 * button, asks right_click_action what the click means and stores a menu in CanvasMenusState;
 * finish_frame then draws what that state holds, so a new menu appears in the same frame.
 * offer_cycling_list fills the same state from a click, and cycling_list_ui shows it and hands the
 * choice to pick_cycled_object. Menu choices are id strings whose prefix decides how they run. The
 * popups remove key events from the command line's frame list, so they have to run before that
 * list is read for typing.
 */
#include "ui/canvas/canvas_menus.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/canvas_input/canvas_input.h"
#include "engine/cmd/grip/hot_grip_command.h"
#include "engine/grips/grip_edit.h"
#include "engine/session/operations.h"
#include "ui/canvas/canvas.h"
#include "ui/cmdline/command_line.h"
#include "ui/look/display_helpers.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/shortcut_menus.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"
#include "ui/textedit/sheet_text.h"

namespace quodra::ui {

// Measures each text once, so that a caller can size its box from the widest column before it
// draws anything. A null font gives zero sizes and still one pair per row, which keeps the
// result's indices equal to those of `rows`.
std::vector<std::pair<LaidOutHint, LaidOutHint>> layout_hint_rows(std::span<const HintRow> rows, ImFont* font,
                                                                  float size, std::uint32_t first_colour,
                                                                  std::uint32_t second_colour) {
  const auto lay = [&](const std::string& text, std::uint32_t colour) {
    // FLT_MAX as the width limit and 0 as the wrap width keep each text on one line.
    const ImVec2 extent = font ? font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str()) : ImVec2{0, 0};
    return LaidOutHint{text, colour, extent.x, extent.y};
  };
  std::vector<std::pair<LaidOutHint, LaidOutHint>> out;
  out.reserve(rows.size());
  for (const HintRow& row : rows) out.emplace_back(lay(row.first, first_colour), lay(row.second, second_colour));
  return out;
}

namespace {

// A right press held this long, within this reach (points), is a long press; one that
// travelled further is neither a click nor a press.
constexpr float kLongPressSeconds = 0.25f, kRightClickReach = 6.0f;
// ImGui hides everything from "##" on, so these are pure ids. OpenPopup, GetID and BeginPopup must
// be given the same string in the same id scope, or the popup is asked for under one id and looked
// up under another.
constexpr const char* kMenuId = "##qz_canvas_menu";
constexpr const char* kCyclingId = "##qz_cycling_list";

// SHORTCUTMENU lives with the menus; `ui.shortcutmenu` reads it and, with {"value": n},
// sets it (0 to 31).
struct ShortcutMenuCommand {
  // Shared with CanvasState: the command and the canvas work on the same value, and the state
  // stays alive as long as either holds it.
  std::shared_ptr<CanvasMenusState> state;
  // The handler that was installed before this one. It gets the ids not answered here; if it is
  // empty they yield a default result.
  std::function<UiCommandResult(AppState&, std::string_view, const base::JsonValue&)> next;

  UiCommandResult operator()(AppState& app, std::string_view id, const base::JsonValue& params) const {
    if (id != "ui.shortcutmenu") return next ? next(app, id, params) : UiCommandResult{};
    const nlohmann::json& p = params.get();
    if (p.is_object() && p.contains("value")) {
      const nlohmann::json& v = p["value"];
      // The range is checked on the 64-bit value before it is narrowed to int, so a huge number
      // cannot wrap into range. 32, -1, 3.0 and "3" are all refused, and a refusal leaves the old
      // setting in place.
      if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 31)
        return {UiCommandResult::Kind::Failed, "SHORTCUTMENU must be a whole number from 0 to 31"};
      state->shortcutmenu = int(v.get<std::int64_t>());
    }
    // Reached after a read and after a successful set, so both echo the value now in force.
    engine::session_echo(app.session, "SHORTCUTMENU = " + std::to_string(state->shortcutmenu));
    return {UiCommandResult::Kind::Done, {}};
  }
};

// Gathers what the menu builders need from the session, so that they can work without it. With
// `busy` false the prompt's options are left out even if a prompt is active. Without a document or
// drawing the selection facts keep their defaults.
MenuContext menu_context(AppState& app, bool busy) {
  engine::Session& s = app.session;
  MenuContext c;
  // Holds a reference to `app`, so the context must not outlive it; here each context is used up
  // while its menu is being built.
  c.item_for = [&app](std::string_view id, std::optional<std::string_view> label) {
    return command_entry(app, id, label);
  };
  if (s.repeat_command)
    if (const engine::CommandSpec* entry = engine::find_command(*s.catalog, *s.repeat_command)) {
      c.repeat_id = std::string(entry->id);
      c.repeat_label = tr_fill("Repeat {command}", {{"command", base::ascii_to_upper(entry->id)}});
    }
  c.recent_commands = engine::recent_command_ids(s, 8);
  const CommandLineState& cl = command_line_state(app);
  // Keeps the newest answers, which stand at the end of the list. The size is compared first
  // because it is unsigned: subtracting the limit from a shorter list would wrap round.
  const std::size_t from = cl.recent_answers.size() > kRecentAnswerLimit ? cl.recent_answers.size() - kRecentAnswerLimit : 0;
  c.recent.assign(cl.recent_answers.begin() + std::ptrdiff_t(from), cl.recent_answers.end());
  if (const std::optional<engine::Prompt> p = engine::active_prompt(s)) {
    if (busy) c.keywords = p->keywords;
    c.snaps = offers_object_snaps(*p);
  }
  if (const engine::DocumentSlot* slot = s.current_document()) {
    c.block_editor = slot->block_editor_open;
    if (slot->drawing) {
      c.reference_edit = slot->drawing->reference_edit.has_value();
      c.selection = selection_facts(*slot->drawing, engine::selection_handles(s));
    }
  }
  return c;
}

// Only records the menu; shortcut_menu_ui opens the popup later in the frame, in the id scope
// where it also begins it. It drops any earlier grip, so a caller that opens a grip's menu must
// set `grip_menu` after this call.
void open_menu(CanvasMenusState& st, Menu menu, ScreenPoint at, bool keyword_keys, bool snap_menu = false) {
  st.menu = std::move(menu);
  st.grip_menu.reset();
  st.snap_menu = snap_menu;
  st.menu_opening = true;
  st.menu_at = at;
  st.allow_keyword_keys = keyword_keys;
}

// While a popup is open the keyboard is its own: the command line sees no key, so that
// Escape closes the popup instead of cancelling the command. True when Escape was pressed.
bool take_popup_keys(AppState& app) {
  std::vector<RawEvent>& events = command_line_state(app).frame_events;
  bool escape = false;
  // Removes key releases and text along with presses. Anything that wants a key for the popup,
  // such as an access key, must therefore read the list before this runs.
  std::erase_if(events, [&](const RawEvent& e) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
      escape = escape || (k->pressed && k->key == kKeyEscape);
      return true;
    }
    return std::holds_alternative<TextEvent>(e);
  });
  return escape;
}

// "dimprecision:" places: an optional "+" and decimal digits up to 255, 8 at most applied.
std::optional<int> dimension_places(std::string_view text) {
  if (text.starts_with("+")) text.remove_prefix(1);
  std::uint8_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be digits: "3x" stops early and "256" overflows the 8-bit number, and both
  // give nullopt. "+12" parses as 12 and is cut to 8 below.
  if (text.empty() || text.front() == '-' || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return std::min(int(n), 8);
}

// Discards half-typed text before the command starts, unlike the snap words, which leave it in
// place.
void start_dsettings(AppState& app) {
  command_line_state(app).line.clear();
  start_command_from_ui(app, "dsettings");
}

// Draws the list while it has rows and closes it on a choice, on Escape, on a click outside or
// when its owner changes. An empty `cycling` is what "closed" means, so every way out of the list
// clears it.
void cycling_list_ui(AppState& app, CanvasMenusState& st) {
  if (st.cycling.empty()) return;
  engine::Session& s = app.session;
  // The list belongs to the click that opened it: another drawing or prompt closes it.
  const engine::DocumentSlot* slot = s.current_document();
  const std::optional<engine::Prompt> prompt = engine::active_prompt(s);
  // A missing prompt compares as an empty text, the same form in which offer_cycling_list stored
  // it.
  if (!slot || slot->id != st.cycling_document || (prompt ? prompt->text : std::string()) != st.cycling_prompt) {
    st.cycling.clear();
    return;
  }
  // The flag is used up at once: asking for the popup again in later frames would reopen a list
  // the user had just closed by clicking beside it.
  if (std::exchange(st.cycling_opening, false)) ImGui::OpenPopup(kCyclingId);
  const bool escape = take_popup_keys(app);
  // Two columns, kind and layer, at 11.5 points: the popup is only the host of the
  // painted list, so it has no padding, border or fill of its own.
  constexpr float kSize = 11.5f;
  ImFont* font = ImGui::GetFont();
  const Palette& palette = theme_palette();
  std::vector<HintRow> hints;
  for (const CyclingRow& row : st.cycling) hints.push_back({row.kind, row.layer});
  const std::vector<std::pair<LaidOutHint, LaidOutHint>> laid = layout_hint_rows(
      hints, font, kSize, packed(palette[palette_index::kText]), packed(palette[palette_index::kSecondaryText]));
  // The smallest row height and column widths. After the 6 added below, a row is at least 18 high,
  // even if the texts measure zero.
  float row_h = 12, kind_w = 40, layer_w = 20;
  for (const auto& [kind, layer] : laid)
    row_h = std::max(row_h, kind.height), kind_w = std::max(kind_w, kind.width), layer_w = std::max(layer_w, layer.width);
  row_h += 6;
  const ImVec2 origin{st.cycling_at.x + 14, st.cycling_at.y + 14};
  // The 36 is 10 before the kind, 12 between the columns and 14 after the layer; the 4 is a margin
  // of 2 above and below the rows. Two rows at the minimum sizes give a box of 20 + 40 + 36 = 96
  // by 2 * 18 + 4 = 40.
  const ImVec2 size{layer_w + kind_w + 36, float(st.cycling.size()) * row_h + 4};
  ImGui::SetNextWindowPos(origin, ImGuiCond_Always);
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
  ImGui::PushStyleColor(ImGuiCol_PopupBg, IM_COL32(0, 0, 0, 0));
  std::optional<doc::Handle> chosen, hovered;
  const bool open = ImGui::BeginPopup(kCyclingId, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // The window has taken its style by the time BeginPopup returns. The pops stand outside the `if`
  // because the pushes happened whether or not the popup is open; the 4 must match the number of
  // PushStyleVar calls above.
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(4);
  if (open) {
    observe_current_window(app.control, "Selection Cycling", "popup");
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(origin, {origin.x + size.x, origin.y + size.y}, packed(palette[palette_index::kTooltipBackground]), 3);
    draw->AddRect(origin, {origin.x + size.x, origin.y + size.y}, packed(palette[46]), 3, 0, 1);
    // Read before the loop, while the row under the pointer is written to it only after the popup
    // has ended, so a newly hovered row is filled from the next frame on.
    const std::optional<doc::Handle> highlight = canvas_state(app).hover.handle;
    for (std::size_t k = 0; k < st.cycling.size(); ++k) {
      const CyclingRow& row = st.cycling[k];
      const ImVec2 lo{origin.x + 2, origin.y + 2 + float(k) * row_h}, hi{origin.x + size.x - 2, lo.y + row_h};
      ImGui::SetCursorScreenPos(lo);
      // The buttons all share the name "row"; the index makes their ids distinct, also for two
      // rows with the same label.
      ImGui::PushID(static_cast<int>(k));
      if (ImGui::InvisibleButton("row", {hi.x - lo.x, row_h})) chosen = row.handle;
      ImGui::PopID();
      observe_last_item(app.control, row.label, "menuitem");
      if (ImGui::IsItemHovered()) hovered = row.handle;
      if (highlight == row.handle) draw->AddRectFilled(lo, hi, packed(palette[48]), 2);
      const float mid = lo.y + row_h / 2;
      const auto& [kind, layer] = laid[k];
      draw->AddText(font, kSize, {lo.x + 8, mid - kind.height / 2}, kind.colour, kind.text.c_str());
      draw->AddText(font, kSize, {lo.x + kind_w + 20, mid - layer.height / 2}, layer.colour, layer.text.c_str());
    }
    // Must come before EndPopup, since it closes the popup that is being built at that moment.
    if (chosen || escape) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  } else {
    // BeginPopup returned false, as it does after a click outside the list: the rows go and
    // nothing is picked.
    st.cycling.clear();
    return;
  }
  // The row under the pointer shows which object it is.
  if (hovered) {
    CanvasState& cs = canvas_state(app);
    cs.hover.handle = hovered;
    if (ImGui::IsMousePosValid()) cs.hover.probed_at = ScreenPoint{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
  }
  if (chosen || escape) {
    const CanvasMenusState copy = st;
    // Emptied before the pick, so that whatever the pick sets off finds the list closed. Escape
    // alone ends here; if a row was clicked in the same frame, the row wins.
    st.cycling.clear();
    if (chosen) pick_cycled_object(app, *chosen, copy.cycling_point, copy.cycling_shift);
  }
}

// A right click on a grip whose object offers options there opens the grip's menu; the
// grip edit starts only when an entry is chosen.
bool open_grip_menu(AppState& app, CanvasMenusState& st, const CanvasTransform& t, ScreenPoint at) {
  engine::Session& s = app.session;
  const std::optional<std::pair<doc::Handle, std::size_t>> grip = grip_at_point(app, t, at);
  const engine::DocumentSlot* slot = s.current_document();
  if (!grip || !slot || !slot->drawing) return false;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, grip->first);
  if (!e || engine::grip_menu_options((*e)->kind, grip->second).empty()) return false;
  open_menu(st, grip_menu(&(*e)->kind, grip->second), at, false);
  // Set after open_menu, which resets it.
  st.grip_menu = grip;
  return true;
}

// An empty keyword is the stretch entry: the edit starts and stays in its first mode. Otherwise
// the keyword is sent as if chosen at the prompt, but only after a successful start. An error from
// either step is echoed and leaves no grip hot.
void run_grip_choice(AppState& app, std::pair<doc::Handle, std::size_t> grip, std::string_view keyword) {
  engine::Session& s = app.session;
  std::vector<engine::GripRef>& hot = canvas_state(app).hot_grips;
  hot = {grip};
  engine::Outcome r = engine::start_hot_grip_editing(s, hot);
  if (r && !keyword.empty()) r = engine::submit_input(s, engine::CommandInput::keyword(std::string(keyword)));
  if (!r) {
    hot.clear();
    engine::session_echo(s, r.error().text());
  }
}

// Draws the open menu and runs the entry chosen by click or by access key. The menu is reset
// before the choice runs, because the action may itself change the session the menu was built
// from.
void shortcut_menu_ui(AppState& app, CanvasMenusState& st) {
  if (!st.menu) return;
  // The grip's options follow its object while the menu is open: an object erased or
  // reshaped meanwhile offers what it offers now, the stretch entry at least.
  if (st.grip_menu) {
    const engine::DocumentSlot* slot = app.session.current_document();
    const doc::SharedEntity* e =
        slot && slot->drawing ? doc::entity_by_handle(*slot->drawing, st.grip_menu->first) : nullptr;
    st.menu = grip_menu(e ? &(*e)->kind : nullptr, st.grip_menu->second);
  }
  if (std::exchange(st.menu_opening, false)) ImGui::OpenPopup(kMenuId);
  // With a sub-menu open over it the menu's letters do not answer.
  std::optional<std::string> chosen;
  if (popup_on_top(ImGui::GetID(kMenuId)))
    chosen = take_access_key_press(command_line_state(app).frame_events, access_key_entries(*st.menu, st.allow_keyword_keys));
  const bool escape = take_popup_keys(app);
  // Places the popup only as it appears, so ImGui stays free to keep it where it ended up
  // afterwards.
  ImGui::SetNextWindowPos(v2(st.menu_at), ImGuiCond_Appearing);
  if (ImGui::BeginPopup(kMenuId)) {
    observe_current_window(app.control, "Shortcut Menu", "popup");
    show_menu_groups(app, *st.menu, st.allow_keyword_keys ? AccessKeys::WithOptions : AccessKeys::Commands, chosen);
    if (chosen || escape) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  } else {
    st.menu.reset();  // closed by a click beside it
  }
  if (chosen || escape) st.menu.reset();
  // While the menu stays open the grip is merely copied; once the menu is gone the grip is taken
  // out of the state, so it cannot attach itself to a later choice.
  const std::optional<std::pair<doc::Handle, std::size_t>> grip = st.menu ? st.grip_menu : std::exchange(st.grip_menu, {});
  if (!chosen) return;
  // The 5 is the length of "grip:". "grip:Radius" passes on "Radius", and a bare "grip:" passes on
  // an empty keyword, which means stretch.
  if (grip && chosen->starts_with("grip:")) return run_grip_choice(app, *grip, std::string_view(*chosen).substr(5));
  // The object snap menu's items are the words typed at a point prompt.
  if (!std::exchange(st.snap_menu, false)) return run_canvas_menu_item(app, *chosen);
  if (*chosen == "dsettings") return start_dsettings(app);
  (void)submit_command_line(app, *chosen, std::nullopt);
}

// The menu goes first: if its choice changes the document or the prompt, cycling_list_ui notices
// in the same frame and closes a list that no longer fits.
void finish_frame(AppState& app, CanvasMenusState& st) {
  shortcut_menu_ui(app, st);
  cycling_list_ui(app, st);
}

}  // namespace

// The first call creates the state and puts ShortcutMenuCommand in front of the current command
// handler, which it keeps as `next`. Later calls return the existing state, so the handler is not
// wrapped twice.
CanvasMenusState& canvas_menus_state(AppState& app) {
  CanvasState& cs = canvas_state(app);
  if (!cs.menus) {
    cs.menus = std::make_shared<CanvasMenusState>();
    app.services.ui_command = ShortcutMenuCommand{cs.menus, std::move(app.services.ui_command)};
  }
  return *cs.menus;
}

bool time_sensitive_right_click(AppState& app) { return (canvas_menus_state(app).shortcutmenu & 16) != 0; }

void set_time_sensitive_right_click(AppState& app, bool on) {
  int& bits = canvas_menus_state(app).shortcutmenu;
  // Turned off, every right click during a command opens its menu: the switch takes the
  // command menu's bit with it. A SHORTCUTMENU set without 16 stays as it was set.
  if (on) bits |= 16;
  else if (bits & 16) bits = (bits & ~16) | 4;
}

std::string cycling_row_label(const EntityDescription& d) { return d.kind + "  (" + d.layer + ")"; }

// Acts on the release, not on the press, since only then are the hold time and the travel known.
// Each path through it calls finish_frame exactly once, also in frames without a click, because
// the popups have to be built anew in every frame.
void canvas_right_click(AppState& app, const CanvasTransform& t, bool hovered) {
  CanvasMenusState& st = canvas_menus_state(app);
  const ImGuiIO& io = ImGui::GetIO();
  engine::Session& s = app.session;
  if (io.MouseClicked[ImGuiMouseButton_Right]) {
    // A press that starts outside the canvas clears the time, so letting go over the canvas
    // afterwards does nothing.
    st.right_pressed_at = hovered ? std::optional(ImGui::GetTime()) : std::nullopt;
    st.right_pressed_pos = {io.MouseClickedPos[ImGuiMouseButton_Right].x, io.MouseClickedPos[ImGuiMouseButton_Right].y};
  }
  // The time is taken out on any right release, even one that is then ignored, so one press cannot
  // serve two releases.
  const std::optional<double> pressed_at = io.MouseReleased[ImGuiMouseButton_Right]
                                               ? std::exchange(st.right_pressed_at, std::nullopt)
                                               : std::nullopt;
  if (pressed_at && hovered && !input_suppressed(app) && ImGui::IsMousePosValid()) {
    const float rx = io.MousePos.x - st.right_pressed_pos.x, ry = io.MousePos.y - st.right_pressed_pos.y;
    const float reach = rx * rx + ry * ry;
    const std::optional<engine::Prompt> prompt = engine::active_prompt(s);
    RightClickFacts f;
    f.busy = s.running.has_value() || (prompt && prompt->request);
    f.selection = !engine::selection_handles(s).empty();
    f.options = prompt && !prompt->keywords.empty();
    f.long_press = ImGui::GetTime() - *pressed_at >= kLongPressSeconds;
    f.snap_modifier = io.KeyShift || io.KeyCtrl;
    f.realtime_pan = engine::realtime_pan_mode(s);
    // Compares squares and so needs no root: a travel of 4 by 4 gives 32, within 36, and still
    // counts as a click, while 5 by 4 gives 41 and counts as moved.
    f.moved = reach > kRightClickReach * kRightClickReach;
    const ScreenPoint at{io.MousePos.x, io.MousePos.y};
    {
      const bool keyword_keys = f.realtime_pan;
      // The grip is tried before SHORTCUTMENU is consulted, so its menu opens whatever that
      // setting says.
      if (!f.moved && !f.busy && !f.snap_modifier && open_grip_menu(app, st, t, at)) return finish_frame(app, st);
      switch (right_click_action(st.shortcutmenu, f)) {
        case RightClick::Nothing: break;
        case RightClick::Enter: (void)engine::submit_input(s, engine::CommandInput::enter()); break;
        case RightClick::DefaultMenu:
        case RightClick::EditMenu: open_menu(st, build_selection_menu(menu_context(app, false)), at, false); break;
        case RightClick::CommandMenu: {
          MenuContext c = menu_context(app, true);
          // menu_context does not fill this in, so it has to be set before the menu is built.
          c.realtime_pan = f.realtime_pan;
          open_menu(st, build_prompt_menu(c), at, keyword_keys);
          break;
        }
        case RightClick::SnapMenu: open_menu(st, build_snap_menu(menu_context(app, f.busy)), at, false, true); break;
      }
    }
  }
  finish_frame(app, st);
}

// With a command waiting at a prompt, a prompt that accepts picks gets the handle and point as its
// input, and for other prompts the object goes through choose_cycled_object. `shift` counts only
// when no command is running.
void pick_cycled_object(AppState& app, doc::Handle h, geom::Vec2 point, bool shift) {
  engine::Session& s = app.session;
  const std::optional<engine::Prompt> prompt = engine::active_prompt(s);
  if (s.running && prompt) {
    const engine::Outcome r = prompt->accepts_pick
                                  ? engine::submit_input(s, engine::CommandInput{engine::CommandInput::Pick{{h, point}}})
                                  : engine::choose_cycled_object(s, h, point);
    if (!r) engine::session_echo(s, r.error().text());
    return;
  }
  (void)engine::click_object(s, h, shift);
}

// False means that the click was not taken and the caller should handle it as an ordinary one. The
// count is checked twice: once on what lies under the point, and again after objects without a
// description have dropped out.
bool offer_cycling_list(AppState& app, const CanvasTransform& t, ScreenPoint at, bool shift) {
  engine::Session& s = app.session;
  // SELECTIONCYCLING 1 cycles without the list; only 2 shows it.
  if (!s.settings.selectionCycling || s.settings.selectionCyclingDisplay < 2 || !engine::selection_pick_allowed(s))
    return false;
  const engine::DocumentSlot* slot = s.current_document();
  const std::optional<engine::Prompt> prompt = engine::active_prompt(s);
  const WorldPoint v = screen_to_world(t, at.x, at.y);
  const std::vector<doc::Handle> found = engine::cycling_candidates(s, v.x, v.y);
  if (found.size() < 2) return false;
  CanvasMenusState& st = canvas_menus_state(app);
  st.cycling.clear();
  for (doc::Handle h : found)
    if (const std::optional<EntityDescription> d = describe_entity_by_handle(*slot->drawing, h))
      st.cycling.push_back({h, cycling_row_label(*d), d->kind, d->layer});
  // Objects that can no longer be described drop out; one row left is no choice.
  if (st.cycling.size() < 2) {
    st.cycling.clear();
    return false;
  }
  // Everything cycling_list_ui needs is stored together here, including the document and prompt it
  // compares in each frame. A field left over from an earlier list would close this one at once or
  // pick at the wrong point.
  st.cycling_opening = true;
  st.cycling_at = at;
  st.cycling_point = {v.x, v.y};
  st.cycling_shift = shift;
  st.cycling_document = slot->id;
  st.cycling_prompt = prompt ? prompt->text : std::string();
  return true;
}

Menu grip_menu(const doc::EntityKind* geometry, std::size_t grip) {
  // Indexed by the numeric value of GripAction, so the rows must stay in the order of that enum,
  // and a new action needs its row at the same position. The second text is the keyword sent to
  // the grip edit, so its capitals are not a matter of display.
  static constexpr std::pair<const char*, const char*> kOptions[] = {
      {"Add Vertex", "Add vertex"},           {"Remove Vertex", "Remove vertex"}, {"Convert to Arc", "conVert to arc"},
      {"Convert to Line", "conVert to line"}, {"Lengthen", "Lengthen"},           {"Radius", "Radius"}};
  // Null geometry stands for an object that is gone: no options, which leaves the stretch entry
  // alone. For a polyline of three vertices with straight segments, grip 0 gives Stretch Vertex,
  // Add Vertex and Remove Vertex.
  const std::vector<engine::GripAction> options =
      geometry ? engine::grip_menu_options(*geometry, grip) : std::vector<engine::GripAction>{};
  const bool removable = std::ranges::find(options, engine::GripAction::RemoveVertex) != options.end();
  MenuGroup g{{MenuItem{removable ? "Stretch Vertex" : "Stretch", "grip:", {}, true}}};
  for (engine::GripAction a : options) {
    const auto& [label, keyword] = kOptions[static_cast<std::size_t>(a)];
    g.push_back({MenuItem{label, std::string("grip:") + keyword, {}, true}});
  }
  return {std::move(g)};
}

// Sorts the selection into two handle lists, because angles and lengths are set through different
// properties. Objects that are not dimensions are skipped, and an empty list sends no command. Two
// linear dimensions and an angular one lead to two commands, one with two handles and one with
// one.
void set_dimension_precision(AppState& app, int places) {
  engine::Session& s = app.session;
  const engine::DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) return;
  nlohmann::json linear = nlohmann::json::array(), angular = nlohmann::json::array();
  for (doc::Handle h : engine::selection_handles(s)) {
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    const doc::Dimension* d = e ? (*e)->kind.get_if<doc::Dimension>() : nullptr;
    if (!d) continue;
    const bool angle = std::holds_alternative<doc::DimKind::Angular>(d->kind.v) ||
                       std::holds_alternative<doc::DimKind::Angular3P>(d->kind.v);
    (angle ? angular : linear).push_back(doc::handle_hex(h));
  }
  if (!linear.empty())
    (void)run_command_from_ui(app, "properties.set", base::JsonValue(nlohmann::json{{"handles", linear}, {"decimals", places}}));
  if (!angular.empty())
    (void)run_command_from_ui(app, "properties.set",
                              base::JsonValue(nlohmann::json{{"handles", angular}, {"angularDecimals", places}}));
}

// Tries the prefixes in turn and passes what matches none of them to ui_run_command_id as a plain
// command id. `id` is a view and must not point into the command line's own text, which several
// branches clear before they read the rest of `id`.
void run_canvas_menu_item(AppState& app, std::string_view id) {
  engine::Session& s = app.session;
  std::string& typed_text = command_line_state(app).line;
  auto typed = [&](std::string_view line) { (void)submit_command_line(app, line, std::nullopt); };
  if (id == "key:cancel") {
    typed_text.clear();
    // Over a text edited in place, Cancel is the editor's Escape first.
    if (!escape_in_ui(app)) engine::handle_escape(s);
    return;
  }
  if (id == "key:enter") {
    typed_text.clear();
    // An empty line is submitted, which is what pressing Enter on an empty command line amounts
    // to.
    return typed("");
  }
  if (id.starts_with("type:")) {
    typed_text.clear();
    return typed(id.substr(5));
  }
  if (id.starts_with("keyword:")) {
    typed_text.clear();
    if (engine::Outcome r = engine::submit_input(s, engine::CommandInput::keyword(std::string(id.substr(8)))); !r)
      engine::session_echo(s, r.error().text());
    return;
  }
  if (id.starts_with("snap:")) {
    // An override leaves what the user has typed so far in place.
    if (id.substr(5) == "dsettings") return start_dsettings(app);
    return typed(id.substr(5));
  }
  if (id.starts_with("repeat:")) return ui_run_command_id(app, id.substr(7));
  if (id.starts_with("dimstyle:")) {
    // The selection is not sorted here as it is for the precision: all selected handles go into
    // one command.
    nlohmann::json handles = nlohmann::json::array();
    if (s.current_document())
      for (doc::Handle h : engine::selection_handles(s)) handles.push_back(doc::handle_hex(h));
    (void)run_command_from_ui(
        app, "properties.set",
        base::JsonValue(nlohmann::json{{"handles", handles}, {"dimStyle", std::string(id.substr(9))}}));
    return;
  }
  if (id.starts_with("dimprecision:"))
    if (std::optional<int> places = dimension_places(id.substr(13))) return set_dimension_precision(app, *places);
  ui_run_command_id(app, id);
}

}  // namespace quodra::ui
