/*
 * Answers the ids and typed words that the interface handles itself, such as theme, language, dock
 * panels and dialogs, by changing the stored UiState and returning Done, Failed or NotHandled. An
 * id runs through a chain of handlers from interface_command down to settings_command and
 * panel_command, and the first answer other than NotHandled ends the search, so the order of the
 * tests decides which handler wins. NotHandled tells the caller that the id belongs elsewhere.
 * Dock layout changes are mostly sent as JSON actions, and the layout is read back through JSON
 * too. interface_checked_state parses ids with the same helpers, so a menu's check marks follow
 * the state the commands set.
 */
#include "ui/frame/interface_commands.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <utility>

#include "base/json_text.h"
#include "base/utf8.h"
#include "dock/change_json.h"
#include "dock/dock_helpers.h"
#include "dock/dock_model.h"
#include "dock/dock_request.h"
#include "dock/workspace_json.h"
#include "dxf/drawing_version.h"
#include "engine/files/plot_style_folder.h"
#include "engine/session/session.h"
#include "ui/cmdline/command_line.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/exchange/exchange_front_ends.h"
#include "ui/dialogs/plot/page_setup_page.h"
#include "ui/dialogs/plot/plot_dialog.h"
#include "ui/dialogs/plot/plot_preview.h"
#include "ui/dialogs/hatch/hatch_dialog.h"
#include "ui/look/interface_helpers.h"
#include "ui/look/translation.h"
#include "ui/palettes/xrefs/xref_palette.h"
#include "ui/settings/desktop_settings.h"
#include "ui/settings/dock_actions.h"
#include "ui/settings/languages.h"
#include "ui/settings/options_command.h"
#include "ui/settings/system_followers.h"
#include "ui/shell/app_state.h"
#include "ui/shell/json_values.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;
using Answered = UiCommandResult::Kind;

UiCommandResult done_value(Json value) { return {Answered::Done, {}, base::JsonValue(std::move(value))}; }
UiCommandResult done_null() { return {Answered::Done, {}, {}}; }
UiCommandResult failed(std::string text) { return {Answered::Failed, std::move(text), {}}; }

// The pointer refers into params and is valid only while params lives. A missing key, a value that
// is not text and params that are no object all give nullptr, so {"theme": 5} reads like no theme
// at all and the command reports the current one instead of failing.
const std::string* text_param(const Json& params, const char* key) {
  if (!params.is_object()) return nullptr;
  auto it = params.find(key);
  return it != params.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Decimal digits with an optional leading "+", within 64 bits unsigned.
std::optional<std::uint64_t> recent_number(std::string_view text) {
  // Only one sign is dropped: "+12" gives 12, while "++1", "+", "-1" and the empty text give
  // nullopt.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Digits can still overflow: 18446744073709551616 is one past the largest 64-bit value, so
  // from_chars reports an error and the text counts as no number.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The palette the frame shows: the system's appearance is not reported to the frame, so
// "system" shows the forest palette.
std::string_view shown_palette(Theme theme) { return theme == Theme::System ? "forest" : theme_name(theme); }

// Gives both the stored choice and the palette drawn for it; they differ for Theme::System, where
// shown is "forest".
UiCommandResult theme_answer(const UiState& ui) {
  return done_value(Json{{"theme", theme_name(ui.theme)}, {"shown", shown_palette(ui.theme)}});
}

// The menu ids name their choice exactly as it is stored ("ui.theme.dark"); another
// spelling is no id of the interface and goes on to the engine.
template <typename Choice, std::size_t N>
std::optional<Choice> choice_of_id(std::string_view id, std::string_view prefix,
                                   const std::array<std::string_view, N>& names) {
  if (!id.starts_with(prefix)) return std::nullopt;
  const auto it = std::ranges::find(names, id.substr(prefix.size()));
  if (it == names.end()) return std::nullopt;
  // The position in names becomes the enum value, so the array must list its names in the order of
  // the enumerators, starting at 0. A name inserted in one and not the other would shift the
  // choices after it.
  return static_cast<Choice>(it - names.begin());
}
std::optional<Theme> theme_of_id(std::string_view id) { return choice_of_id<Theme>(id, "ui.theme.", THEME_NAMES); }
std::optional<AnimationPref> animations_of_id(std::string_view id) {
  return choice_of_id<AnimationPref>(id, "ui.animations.", ANIMATION_PREF_NAMES);
}

void log_line(AppState& app, std::string_view text) { engine::session_echo(app.session, text); }

// pref is the choice and shown is what it amounts to now. The two are reported separately because
// System can come out on or off.
UiCommandResult set_animations_choice(AppState& app, UiState& ui, AnimationPref pref) {
  ui.animations = pref;
  const bool shown = animations_shown(pref);
  if (pref == AnimationPref::System)
    log_line(app, fmt::format("Animation effects follow the system setting ({})", shown ? "on" : "off"));
  else
    log_line(app, fmt::format("Animation effects are {}", shown ? "on" : "off"));
  return done_value(Json{{"animations", name_of(pref)}, {"shown", shown}});
}

UiCommandResult set_save_format(AppState& app, UiState& ui, SaveFormat format) {
  ui.save_format = format;
  log_line(app, format == SaveFormat::Dwg ? "Save As will suggest DWG" : "Save As will suggest DXF");
  return done_value(Json{{"saveFormat", name_of(format)}});
}

UiCommandResult set_save_version(AppState& app, UiState& ui, std::string_view text) {
  const std::string year = dxf::version_year_of(text);
  // An empty year means the text names no known version. The test comes before the assignment, so
  // a bad text leaves the stored version as it was; the message quotes at most 40 characters of
  // it.
  if (year.empty())
    return failed(fmt::format("unknown version \"{}\" (2000, 2004, 2007, 2010, 2013 or 2018)", base::first_chars(text, 40)));
  // What is stored is the year that version_year_of returns, not the text given;
  // interface_checked_state compares the end of a menu id with it.
  ui.save_version = year;
  log_line(app, fmt::format("New drawings will be saved as version {}", year));
  return done_value(Json{{"saveVersion", year}});
}

// The version member as text: a text as it is, any other JSON value as its JSON text.
std::string version_text(const Json& v) { return v.is_string() ? v.get<std::string>() : base::json_text(v); }

// The last return serves every code not tested above it, so a further language that can lack a
// font needs its own branch or its users are told about a Chinese font.
std::string_view language_notice(std::string_view asked) {
  if (asked == "ko")
    return "No font covers the Korean interface, so it stays in English. Install a Hangul font (Malgun Gothic or "
           "Nanum Gothic), or build with a Hang/Kore velder-fonts face.";
  if (asked == "vi")
    return "No installed interface font has the Vietnamese letters, so the interface stays in English. Install one "
           "that does (Segoe UI, Arial, DejaVu Sans or Noto Sans) to use Vietnamese.";
  if (asked == "ar")
    return "No Arabic font is installed, so the interface stays in English. Install one (Noto Sans Arabic, for "
           "example) to use Arabic.";
  return "No Chinese font is installed, so the interface stays in English. Install one (Noto Sans CJK, for example) "
         "to use Chinese.";
}

UiCommandResult set_language(AppState& app, UiState& ui, std::span<const std::string> candidates, const Json& params) {
  const std::string* code = text_param(params, "lang");
  std::optional<InterfaceLanguage> lang = code ? language_from_code(*code) : std::nullopt;
  // A missing or non-text "lang" fails here just as an unknown code does. Past this line code is
  // not null, which the answer below relies on.
  if (!lang) return failed("language must be " + language_codes_text());
  // The choice is stored even when no font can show it; the interface then runs in the language of
  // shown, and the message tells the user why.
  ui.interface_language = *lang;
  const auto setting = static_cast<std::uint8_t>(*lang);
  // What the setting asks for, before the fonts are asked whether they can show it.
  const std::string_view asked = language_code_of(*lang, candidates);
  const std::string_view shown = interface_language_code(setting, candidates);
  if (asked != shown) report_message(app, std::string(tr(language_notice(asked))));
  return done_value(Json{{"interfaceLanguage", *code}, {"shown", shown}});
}

// Whether the panel (by its dock word) is in the current dock layout.
bool panel_open(const UiState& ui, std::string_view word) {
  // The layout is read through its JSON form. If that does not parse, or the word names no panel,
  // the answer is false, the same as for a closed panel.
  auto w = dock::dock_workspace_from_json(workspace_to_json(ui.docking));
  std::expected<dock::Panel, std::string> panel = dock::panel_from_word(word);
  return w && panel && dock::dock_contains_panel(w->layout, *panel);
}

// Opens and closes panels for the commands here. It returns Failed with the dock's own error text,
// or Done with the answer built from the ui after the change.
UiCommandResult dock_panel(AppState& app, UiState& ui, std::string_view operation, std::string_view word) {
  auto applied = apply_dock_action(ui, false, Json{{"operation", operation}, {"panel", word}});
  if (!applied) return failed(std::move(applied.error()));
  // An action that says nothing about revealing leaves an earlier reveal request in place.
  if (applied->sets_reveal) app.panel_to_reveal = applied->reveal;
  return done_value(dock_action_answer(ui));
}

// The quick calculator opens where it was; the first time it floats at the canvas's
// right, 300 points wide, a little shorter than the canvas.
UiCommandResult open_razivoduz(AppState& app, UiState& ui) {
  // Read before the open below, because opening gives the panel a place and the first time could
  // no longer be told from later ones.
  const auto before = dock::dock_workspace_from_json(workspace_to_json(ui.docking));
  const bool had_place = before && dock::panel_has_place(*before, dock::Panel::razivOduz);
  // Ends here when the open failed or when the panel went back to a place it already had; only a
  // first opening goes on to float it.
  if (UiCommandResult a = dock_panel(app, ui, "open", "razivOduz"); a.kind != Answered::Done || had_place) return a;
  std::array<float, 4> rect{904, 104, 904 + 300, 104 + 560};  // corners: min x, min y, max x, max y
  // The canvas_rect callback may be unset or give nothing, and its numbers may be infinite or NaN;
  // in those cases the fixed rectangle above is used.
  if (const auto canvas = app.control.canvas_rect ? app.control.canvas_rect() : std::nullopt;
      canvas && std::all_of(canvas->begin(), canvas->end(), [](float v) { return std::isfinite(v); })) {
    const auto [left, top, width, height] = *canvas;
    // 316 is the width of 300 plus a gap of 16 at the canvas's right edge. A canvas at left 0, top
    // 100, 1200 wide and 500 high gives x 884 and y 124, and the panel ends at 1184.
    const float x = left + width - 316, y = top + 24;
    // The height is the canvas's less 40, held between 200 and 560: a canvas 500 high gives 460,
    // one 900 high gives 560, and one 100 high still gives 200.
    rect = {x, y, x + 300, y + std::max(200.0f, std::min(560.0f, height - 40))};
  }
  auto floated =
      apply_dock_action(ui, false, Json{{"operation", "float"}, {"panel", "razivOduz"}, {"rect", rect_to_json_array(rect)}});
  if (!floated) return failed(std::move(floated.error()));
  return done_value(dock_action_answer(ui));
}

// The path from `n` to the split whose second part is the leaf (a tab group, a stack or a
// side dock) holding the assistant; 0 steps into a split's first part, 1 into its second.
std::optional<dock::NodePath> assistant_panel_path(const dock::DockNode& n) {
  // A node that is no split has no second part, so the recursion ends here with nullopt.
  const dock::node::Split* s = n.split();
  if (!s) return std::nullopt;
  // Only a second part that is a leaf is tested, because the caller fixes the size of a split's
  // second part. An assistant that is directly a split's first part gives no path.
  if (!s->second->split()) {
    const std::vector<dock::Panel> leaf = dock::tree_panels(*s->second);
    if (std::find(leaf.begin(), leaf.end(), dock::Panel::assistant) != leaf.end()) return dock::NodePath{};
  }
  for (std::uint8_t side : {0, 1})
    if (auto inner = assistant_panel_path(side == 0 ? *s->first : *s->second)) {
      // The steps are put in front as the recursion returns, so the path reads from the root down.
      // If the root's first part is a split whose second part holds the assistant, the inner call
      // gives an empty path and the result is {0}.
      inner->insert(inner->begin(), side);
      return inner;
    }
  return std::nullopt;
}

// The assistant opens where it was; one that was nowhere open gets a fixed 320 points
// beside the canvas, so the chat does not take half of the window.
UiCommandResult open_assistant_panel(AppState& app, UiState& ui) {
  // Must be read before the open. It looks at the current layout alone, so an assistant that was
  // closed gets the 320 points again at each opening, while one already open keeps the width the
  // user gave it.
  const bool was_open = panel_open(ui, "assistant");
  if (UiCommandResult a = dock_panel(app, ui, "open", "assistant"); a.kind != Answered::Done || was_open) return a;
  const auto w = dock::dock_workspace_from_json(workspace_to_json(ui.docking));
  const auto path = w && w->layout.root ? assistant_panel_path(*w->layout.root) : std::nullopt;
  // Without such a split there is nothing to resize; the panel stays as the open action placed it
  // and the command still succeeds.
  if (!path) return done_value(dock_action_answer(ui));
  auto resized = apply_dock_action(
      ui, false, Json{{"operation", "resizeSplit"}, {"path", dock::node_path_to_json(*path)}, {"size", Json{{"FixedSecond", 320.0}}}});
  if (!resized) return failed(std::move(resized.error()));
  return done_value(dock_action_answer(ui));
}

// The panel an id opens: the interface's panel ids, and the classic words typed alone.
std::string_view panel_of(std::string_view id, bool no_arguments) {
  // The ui.panel ids match with or without arguments. The short words below count only when typed
  // alone, so that with arguments they go on to later handlers.
  if (id == "ui.panel.layers") return "layers";
  if (id == "ui.panel.properties") return "properties";
  if (id == "ui.panel.razivoduz") return "razivOduz";
  if (id == "ui.panel.assistant") return "assistant";
  if (!no_arguments) return {};
  for (std::string_view word : {"properties", "props", "pr", "ch"})
    if (id == word) return "properties";
  if (id == "qc" || id == "razivoduz") return "razivOduz";
  if (id == "scrivel") return "assistant";
  return {};
}

UiCommandResult panel_command(AppState& app, UiState& ui, std::string_view id, const Json& p) {
  // p is null when the command came without arguments. The two panels with a first size of their
  // own have their own functions; the rest open plainly.
  if (std::string_view word = panel_of(id, p.is_null()); word == "razivOduz") return open_razivoduz(app, ui);
  else if (word == "assistant") return open_assistant_panel(app, ui);
  else if (!word.empty()) return dock_panel(app, ui, "open", word);
  if (id == "ui.toggle.razivoduz")
    return panel_open(ui, "razivOduz") ? dock_panel(app, ui, "close", "razivOduz") : open_razivoduz(app, ui);
  // Only {"on": true} is taken here. contains is asked first because [] on a const JSON object
  // must not be used with a missing key.
  if (id == "ui.toggle.toolsets" && p.is_object() && p.contains("on") && p["on"] == true)
    return dock_panel(app, ui, "open", "toolSets");
  if (id == "ui.dock.reset") {
    // The default arrangement of the workspace in use, not the other one's.
    Arrangement a = default_arrangement(ui.workspace);
    ui.docking = std::move(a.docking);
    ui.show_toolsets = a.show_toolsets;
    ui.show_palettes = a.show_palettes;
    return {Answered::Done, {}, base::JsonValue(dock_action_answer(ui))};
  }
  // An empty result has the kind NotHandled, which lets settings_command try its next handler.
  return {};
}

// The window a command word opens when it comes without arguments; with arguments the
// word is the catalog's command ("-layer" keeps its prompts).
std::string_view manager_page_of(std::string_view id) {
  // Maps a word to the name of a dialog, with several words sharing one, and gives an empty view
  // for a word that opens none. Panel words are tried earlier in panel_command, so a word added to
  // both lists would open the panel.
  if (id == "layer" || id == "la" || id == "layers") return "layers";
  for (std::string_view word : {"lt", "ltype", "linetype"})
    if (id == word) return "linetype";
  if (id == "ptype" || id == "ddptype") return "ptype";
  if (id == "qselect" || id == "qs") return "qselect";
  if (id == "aliasedit") return "aliasedit";
  if (id == "units" || id == "un") return "units";
  if (id == "dsettings" || id == "ds" || id == "se") return "dsettings";
  if (id == "style" || id == "st") return "textstyle";
  if (id == "tablestyle" || id == "ts") return "tablestyle";
  if (id == "mleaderstyle" || id == "mls") return "mleaderstyle";
  if (id == "vports.named") return "namedvports";
  for (std::string_view word : {"dimstyle", "dimstyle.dimension", "d", "dst", "ddim"})
    if (id == word) return "dimstyle";
  if (id == "plot" || id == "print") return "plot";
  if (id == "preview" || id == "pre") return "preview";
  if (id == "pagesetup") return "pagesetup";
  if (id == "stylesmanager") return "stylesmanager";
  if (id == "plotstyle") return "plotstyle";
  if (id == "parameters" || id == "par") return "parameters";
  if (id == "constraintsettings" || id == "csettings") return "csettings";
  return {};
}

// Switches of the stored settings that the shell's flags do not hold.
bool* settings_toggle(UiState& ui, std::string_view id) {
  // Returns a pointer into ui so that one line in the caller can serve all three switches; nullptr
  // means the id is none of them.
  if (id == "ui.toggle.palettes") return &ui.show_palettes;
  if (id == "ui.toggle.toolbar") return &ui.show_toolbar;
  if (id == "ui.toggle.systemcursor") return &ui.system_cursor;
  return nullptr;
}

UiCommandResult settings_command(AppState& app, UiState& ui, std::span<const std::string> candidates,
                                 std::string_view id, const Json& p) {
  // Dock panels and the hatch dialog come first, so the ids they answer never reach the tests
  // below.
  if (UiCommandResult a = panel_command(app, ui, id, p); a.kind != Answered::NotHandled) return a;
  if (UiCommandResult a = hatch_dialog_command(app, ui, id, p); a.kind != Answered::NotHandled) return a;
  if (id == "ui.recent.clear") return ui.recent_files.clear(), done_null();
  // 10 is the length of "ui.recent.". An ending that is not a number is no error here and falls
  // through to the later tests.
  if (id.starts_with("ui.recent."))
    if (std::optional<std::uint64_t> n = recent_number(id.substr(10))) {
      // Numbers count from 0: with three recent files, 0 to 2 open one and 3 fails.
      if (*n >= ui.recent_files.size()) return failed(fmt::format("no recent file {}", *n));
      // The name is copied into a string of its own, so it does not depend on the list's entry
      // while the file opens.
      open_file_from_ui(app, std::string(ui.recent_files[*n]));
      return done_null();
    }
  // With a text this sets the theme, without one it just reports it; ui.animations and
  // ui.saveformat work the same way. An unknown name fails before anything is stored.
  if (id == "ui.theme") {
    if (const std::string* t = text_param(p, "theme")) {
      std::optional<Theme> theme = theme_from_name(*t);
      if (!theme) return failed(fmt::format("unknown theme \"{}\" (system, forest, light or dark)", *t));
      ui.theme = *theme;
    }
    return theme_answer(ui);
  }
  if (std::optional<Theme> theme = theme_of_id(id)) return ui.theme = *theme, theme_answer(ui);
  if (id == "ui.animations") {
    if (const std::string* t = text_param(p, "animations")) {
      std::optional<AnimationPref> pref = parse_animation_pref(*t);
      if (!pref)
        return failed(fmt::format("unknown animations choice \"{}\" (system, on or off)", base::first_chars(*t, 40)));
      return set_animations_choice(app, ui, *pref);
    }
    return done_value(Json{{"animations", name_of(ui.animations)}, {"shown", animations_shown(ui.animations)}});
  }
  if (std::optional<AnimationPref> pref = animations_of_id(id)) return set_animations_choice(app, ui, *pref);
  if (id == "ui.saveformat") {
    if (const std::string* t = text_param(p, "format")) {
      std::optional<SaveFormat> format = save_format_from_name(*t);
      if (!format) return failed(fmt::format("unknown save format \"{}\" (dxf or dwg)", *t));
      return set_save_format(app, ui, *format);
    }
    return done_value(Json{{"saveFormat", name_of(ui.save_format)}});
  }
  if (id == "ui.saveformat.dxf") return set_save_format(app, ui, SaveFormat::Dxf);
  if (id == "ui.saveformat.dwg") return set_save_format(app, ui, SaveFormat::Dwg);
  if (id == "ui.saveversion") {
    // The value may be a number as well as a text: 2018 becomes "2018" before it is looked up.
    if (p.is_object() && p.contains("version")) return set_save_version(app, ui, version_text(p["version"]));
    return done_value(Json{{"saveVersion", ui.save_version}});
  }
  // 15 is the length of "ui.saveversion.". Unlike the theme ids, an unknown ending is answered
  // with Failed and does not go on to the engine.
  if (id.starts_with("ui.saveversion.")) return set_save_version(app, ui, id.substr(15));
  if (id == "ui.language") return set_language(app, ui, candidates, p);
  if (bool* flag = settings_toggle(ui, id)) return apply_on_param(*flag, p), done_null();
  if (id == "ui.hidepalettes") return ui.show_toolsets = ui.show_palettes = false, done_null();
  if (id == "ui.start") return ui.start_tab = true, done_null();
  if (id == "ui.resetpalettes") return reset_palettes(ui), done_null();
  if (id == "ui.dialog.close") return ui.dialog.reset(), done_null();
  // Typed alone it closes the Parameters Manager, and only that one.
  if (id == "parametersclose" && p.is_null()) {
    // An empty dialog compares unequal to the name, so the command also succeeds when nothing is
    // open.
    if (ui.dialog == "parameters") ui.dialog.reset();
    return done_null();
  }
  if (p.is_null() && !exchange_command_of(id).empty()) return run_exchange_command(app, id);
  // If the import cannot be opened, the word is not used up and goes on through the tests below.
  if (p.is_null() && id == "psetupin" && open_page_setup_import(app, ui)) return done_null();
  std::string_view page = p.is_null() ? manager_page_of(id) : std::string_view();
  // Without a drawing there is no sheet to preview: the word is the engine's, which says so.
  if (page == "preview" && !app.session.current_document()) return {};
  // The block dialogs open only over a drawing that has what they show; else the word
  // runs as the command it is.
  if (const std::string_view block = p.is_null() ? block_dialog_of(id) : std::string_view(); !block.empty()) {
    // NotHandled here means that the dialog has nothing to show, and the word goes on as a
    // command.
    if (!prepare_block_dialog(app, block)) return {};
    page = block;
  }
  if (id.starts_with("ui.dialog.") || !page.empty()) {
    // A typed word has its name in page; an id carries it after the 10 characters of "ui.dialog.".
    // "ui.dialog.close" was answered above and so is never taken for a dialog's name.
    const std::string_view name = page.empty() ? id.substr(10) : page;
    // A dialog that is not drawn yet says so rather than open nothing.
    if (!dialog_available(name)) return failed(fmt::format("The {} dialog is not available yet.", name));
    // Compared before ui.dialog is set below; afterwards the two would always be equal. The
    // preview test depends on the old value in the same way.
    app.raise_dialog = ui.dialog == name;  // asked for again: brought to the front
    // Each PLOT starts from the drawing's page setups; each PREVIEW renders again.
    if (name == "plot") note_plot_request();
    if (name == "preview") note_preview_request(ui.dialog == "preview");
    // The manager lists the plot styles folder as it is now, tables copied in meanwhile too.
    if (name == "stylesmanager") engine::clear_plot_style_cache();
    ui.dialog = std::string(name);
    request_repaint(app);
    return done_null();
  }
  return {};
}

}  // namespace

// nullopt means that the id has no on or off state to show, which differs from false, a choice
// that is not the current one.
std::optional<bool> interface_checked_state(const UiState& ui, std::string_view id) {
  if (std::optional<Theme> theme = theme_of_id(id)) return *theme == ui.theme;
  if (std::optional<AnimationPref> pref = animations_of_id(id)) return *pref == ui.animations;
  if (id == "ui.saveformat.dxf" || id == "ui.saveformat.dwg")
    return (id == "ui.saveformat.dwg") == (ui.save_format == SaveFormat::Dwg);
  if (id.starts_with("ui.saveversion.")) return id.substr(15) == ui.save_version;
  if (id == "ui.toggle.palettes") return ui.show_palettes;
  if (id == "ui.toggle.toolbar") return ui.show_toolbar;
  if (id == "ui.toggle.systemcursor") return ui.system_cursor;
  if (id == "ui.toggle.razivoduz") return panel_open(ui, "razivOduz");
  if (id == "xref") return panel_open(ui, "externalReferences");
  // Passing false leaves out the words typed alone, so "ui.panel.properties" has a check state and
  // "pr" has none.
  if (std::string_view word = panel_of(id, false); !word.empty()) return panel_open(ui, word);
  return std::nullopt;
}

void reset_palettes(UiState& ui) {
  // Starts from the defaults and copies over what is to survive. A UiState field not named below
  // goes back to its default, so a new setting that should outlast this command must be added
  // here.
  UiState fresh = default_ui_state();
  fresh.in_window_menu = ui.in_window_menu;
  fresh.save_format = ui.save_format;
  // Moving empties the source, here and for the two moves below, which is fine because ui is
  // replaced as a whole at the end. Do not read these fields from ui in between.
  fresh.save_version = std::move(ui.save_version);
  fresh.animations = ui.animations;
  fresh.theme = ui.theme;
  fresh.interface_language = ui.interface_language;
  fresh.system_cursor = false;
  // The workspace choice: its kind's default arrangement, with the other kind's kept.
  const Arrangement arranged = default_arrangement(ui.workspace);
  // These five come from the arrangement of the workspace in use and must be set after
  // default_ui_state, whose own values they replace.
  fresh.docking = arranged.docking;
  fresh.show_toolsets = arranged.show_toolsets;
  fresh.show_palettes = arranged.show_palettes;
  fresh.show_toolbar = arranged.show_toolbar;
  fresh.show_ribbon = arranged.show_ribbon;
  fresh.workspace = ui.workspace;
  fresh.other_workspace = std::move(ui.other_workspace);
  fresh.ribbon_tab = std::move(ui.ribbon_tab);
  fresh.ribbon_minimized = false;
  ui = std::move(fresh);
}

UiCommandResult interface_command(AppState& app, DesktopSettings& settings, InterfaceCommandState& state,
                                  std::string_view id, const base::JsonValue& params) {
  // Workspace commands are asked first and can use state.prompt, which the caller keeps from one
  // command to the next.
  if (UiCommandResult a = workspace_command(settings, state.prompt, id, params); a.kind != Answered::NotHandled) return a;
  const Json& p = params.get();
  const std::string_view shown_dialog = settings.ui.dialog ? std::string_view(*settings.ui.dialog) : std::string_view();
  // Worked out before options_command runs, since that may change the dialog that shown_dialog
  // points into. Both "options" and a name beginning with "options:" count as open.
  const bool options_open = shown_dialog == "options" || shown_dialog.starts_with("options:");
  // The answer has three levels: no value means the id is not an options command, an error becomes
  // Failed with its text, and a value becomes Done, where JSON null means there is nothing to
  // report.
  if (auto answer = options_command(settings, app.session, id, p)) {
    app.raise_dialog = options_open && p.is_null();  // asked for again: brought to the front
    request_repaint(app);
    if (!*answer) return failed(std::move(answer->error()));
    return (*answer)->is_null() ? done_null() : done_value(std::move(**answer));
  }
  if (id == "textscr") {
    command_line_state(app).history_expanded = true;
    request_repaint(app);
    return done_value(Json{{"on", true}});
  }
  if (id == "ui.cmdline.clear") {
    app.session.history.clear();
    request_repaint(app);
    return done_null();
  }
  if (UiCommandResult a = handle_xref_ui_command(app, settings.ui, id, params); a.kind != Answered::NotHandled) return a;
  UiCommandResult a = settings_command(app, settings.ui, state.locale_candidates, id, p);
  // Failed answers repaint as well, since a command may have changed something before it failed;
  // only an id that nothing here took leaves the frame alone.
  if (a.kind != Answered::NotHandled) request_repaint(app);
  return a;
}

}  // namespace quodra::ui
