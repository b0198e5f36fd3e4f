/*
 * Runs the dialog that edits the user's command aliases, shown in one list with the built-in ones.
 * It works on a copy: `edited` starts equal to `loaded`, the form and Remove change `edited`
 * alone, and OK or Apply sends the difference between the two through the "aliasedit" command.
 * Within a frame the list is drawn first, because it tells the buttons whether the selected row is
 * shown; then come the buttons, the form, the complaint and the answer row. The state lives in the
 * app from the first frame until the dialog closes.
 */
#include "ui/dialogs/aliases/alias_editor.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/utf8.h"
#include "engine/session/alias_file.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "ui/look/framed_group.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// Takes off blanks and leading stars: " **line " gives "line", and a lone "*" gives an empty text.
std::string trimmed_command(std::string_view text) {
  std::string_view t = base::trim_ascii(text);
  while (!t.empty() && t.front() == '*') t.remove_prefix(1);
  return std::string(base::trim_ascii(t));
}

// Holds just the differences. With a=line, b=circle loaded and a=arc, c=copy edited, `set` gets a
// and c and `remove` gets b; an alias left as it was appears in neither.
Json changes_of(const AliasEditorState& s) {
  Json set = Json::object();
  for (const auto& [alias, command] : s.edited)
    if (auto it = s.loaded.find(alias); it == s.loaded.end() || it->second != command) set[alias] = command;
  Json remove = Json::array();
  for (const auto& [alias, command] : s.loaded)
    if (!s.edited.contains(alias)) remove.push_back(alias);
  return Json{{"set", std::move(set)}, {"remove", std::move(remove)}};
}

AliasEditorState fresh_state(engine::Session& session) {
  LoadedAliases loaded = load_aliases(session);
  AliasEditorState s;
  s.file = std::move(loaded.file);
  // Copied here before the move below; the other way round the copy would be taken from a map
  // already moved from.
  s.edited = loaded.aliases;
  s.loaded = std::move(loaded.aliases);
  return s;
}

// The selection counts only while its row is shown; Edit also takes a built-in row,
// whose edit becomes the user's own alias over it.
void alias_row_buttons(AppState& app, AliasEditorState& s, const AliasMap& builtin) {
  const auto button = [&](const char* label, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    const bool clicked = gui::Button(tr_string(label).c_str());
    observe_last_item(app.control, tr_string(label), "button", enabled);
    ImGui::EndDisabled();
    return clicked && enabled;
  };
  // A copy, so Remove can still use the name after the selection is cleared. The list must have
  // been drawn earlier in this frame, since that is what sets selection_shown.
  const std::optional<std::string> shown = s.selection_shown ? s.selected : std::nullopt;
  // Opening the form, empty or on the selection, starts it without an earlier complaint.
  if (button("Add\xE2\x80\xA6", true)) {
    s.form = AliasEntryForm{};
    s.error.reset();
  }
  ImGui::SameLine();
  if (button("Edit\xE2\x80\xA6", shown.has_value())) {
    const auto user = s.edited.find(*shown);
    const bool own = user != s.edited.end();
    // A shown row comes from one of the two maps, so a name that isn't the user's own is found in
    // `builtin`; the lookup has no other check.
    const std::string& command = own ? user->second : builtin.find(*shown)->second;
    // A built-in alias edited becomes an entry of the user's own over it.
    s.form = AliasEntryForm{{base::ascii_to_upper(*shown), base::ascii_to_upper(command)},
                            own ? std::optional(*shown) : std::nullopt};
    s.error.reset();
  }
  ImGui::SameLine();
  // Works on the user's own entries only. When the removed one lay over a built-in alias, that one
  // is listed again from the next frame.
  if (button("Remove", shown && s.edited.contains(*shown))) {
    s.edited.erase(*shown);
    s.selected.reset();
  }
}

}  // namespace

AliasMap builtin_aliases(const engine::Catalog& catalog) {
  AliasMap out;
  for (const engine::CommandSpec& command : catalog.entries)
    for (std::string_view alias : command.aliases) {
      std::string lower = base::ascii_to_lower(alias);
      const engine::CommandSpec* same = engine::find_command(catalog, lower);
      // An alias spelled like a command's own id is left out. The id is compared as well, because
      // finding some command by that word isn't enough to skip it.
      if (same && same->id == lower) continue;
      out.emplace(std::move(lower), std::string(command.id));  // the first command keeps it
    }
  return out;
}

// Built-in names are kept in lower case and the search compares exact bytes, so " LI " must become
// "li" to match.
std::string prepared_alias_filter(std::string_view typed) {
  return base::ascii_to_lower(base::trim_unicode(typed));
}

// Each name appears once, the user's entry standing in for a built-in one of the same name. The
// sort is needed to mix the two groups into one order.
std::vector<std::string> alias_row_names(const AliasMap& user, const AliasMap& builtin) {
  std::vector<std::string> out;
  out.reserve(user.size() + builtin.size());
  for (const auto& [alias, command] : user) out.push_back(alias);
  for (const auto& [alias, command] : builtin)
    if (!user.contains(alias)) out.push_back(alias);
  std::sort(out.begin(), out.end());
  return out;
}

// Run with an empty object, the command serves as a query. A failed run or an answer of another
// shape gives the same empty result as having no aliases, and an entry whose command isn't a
// string is passed over.
LoadedAliases load_aliases(engine::Session& session) {
  LoadedAliases out;
  const engine::HandlerResult r = engine::run_command_handler(session, "aliasedit", Json::object());
  if (!r || !r->is_object()) return out;
  if (auto it = r->find("aliases"); it != r->end() && it->is_object())
    for (const auto& [alias, command] : it->items())
      if (command.is_string()) out.aliases.emplace(alias, command.get<std::string>());
  if (auto it = r->find("file"); it != r->end() && it->is_string()) out.file = it->get<std::string>();
  return out;
}

// All checks come before the first change to `edited`, so a refused entry leaves the list
// untouched and the form open for correction.
void commit_alias_entry(AliasEditorState& s) {
  if (!s.form) return;
  const auto fail = [&](std::string message) { s.error = std::move(message); };
  const AliasFormState& f = s.form->fields;
  // Tested ahead of the name check so that a blank field gets its own message.
  if (base::trim_ascii(f.alias).empty()) return fail(tr_string("Type an alias name."));
  const std::expected<std::string, std::string> alias = engine::check_alias_name(f.alias);
  if (!alias) return fail(alias.error());
  const std::string command_text = trimmed_command(f.command);
  if (command_text.empty()) return fail(tr_string("Choose the command the alias starts."));
  // The command is looked up from the text as typed; the trimmed one serves for the blank test and
  // the message.
  const std::optional<std::string> command = engine::alias_target_command(f.command);
  if (!command) return fail(tr_fill("{command} is an unknown command.", {{"command", base::ascii_to_upper(command_text)}}));
  const std::optional<std::string>& editing = s.form->editing;
  // A new entry counts as renamed, and so does a built-in alias being overridden. Editing "li" and
  // keeping its name passes the next test; changing it to a name already in the list is refused
  // rather than overwriting that entry.
  const bool renamed = !editing || *editing != *alias;
  if (renamed && s.edited.contains(*alias))
    return fail(tr_fill("{alias} is already defined; select it and use Edit.", {{"alias", base::ascii_to_upper(*alias)}}));
  std::size_t after = s.edited.size() + (s.edited.contains(*alias) ? 0 : 1);
  // A rename takes one away again: 10 entries, plus the new name, minus the old, stay 10. The old
  // name is looked up because Remove can have deleted it while the form was open.
  if (editing && renamed && s.edited.contains(*editing)) --after;
  if (after > kMaxEditedAliases) return fail(tr_fill("More than {n} aliases.", {{"n", std::to_string(kMaxEditedAliases)}}));
  // Without this a rename would leave the old alias behind as a second entry.
  if (editing) s.edited.erase(*editing);
  s.edited[*alias] = *command;
  s.selected = *alias;
  // The list of this frame is already drawn, so the scroll happens in a later one; if the filter
  // hides the row, the request waits until it is shown.
  s.reveal_selected = true;
  // `f` and `editing` refer into the form, so it can go only after their last use.
  s.form.reset();
  s.error.reset();
}

bool apply_alias_changes(AppState& app, AliasEditorState& s) {
  const Json changes = changes_of(s);
  // Nothing to send counts as success, so OK closes the dialog without running the command.
  if (changes["set"].empty() && changes["remove"].empty()) return true;
  const std::expected<base::JsonValue, std::string> r = run_command_from_ui(app, "aliasedit", base::JsonValue(changes));
  // Read again whether the command succeeded or not, so that the next difference is taken against
  // what is then in force. `edited` stays as it is, and after a failure the user's changes are
  // still there to retry.
  LoadedAliases reloaded = load_aliases(app.session);
  s.loaded = std::move(reloaded.aliases);
  s.file = std::move(reloaded.file);
  if (!r) {
    s.error = r.error();
    return false;
  }
  s.error.reset();
  return true;
}

// Every entry of `names` must be in `user` or `builtin`, as the lookups below rely on it. The
// caller clears selection_shown beforehand; here it is only set.
void alias_rows_body(AppState& app, const std::vector<std::string>& names, const AliasMap& user,
                     const AliasMap& builtin, AliasEditorState& s) {
  const std::string filter = prepared_alias_filter(s.filter);
  const ImVec4 weak = ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled);
  // The headings stand out in the theme's accent, as the other managers' grids do.
  const ImVec4 strong = ImGui::ColorConvertU32ToFloat4(packed(theme_palette()[palette_index::kAccent]));
  // The headings are an ordinary first row, so they scroll away with the list.
  ImGui::TableNextRow();
  for (const char* heading : {"Alias", "Command", ""}) {
    ImGui::TableNextColumn();
    ImGui::TextColored(strong, "%s", tr_string(heading).c_str());
  }
  for (const std::string& name : names) {
    const auto mine = user.find(name);
    const bool built_in = mine == user.end();
    const std::string& command = built_in ? builtin.find(name)->second : mine->second;
    // A match in either column keeps the row: "li" also shows an alias "x" that starts "line".
    if (!filter.empty() && name.find(filter) == std::string::npos && command.find(filter) == std::string::npos)
      continue;
    const bool selected = s.selected && *s.selected == name;
    if (selected) s.selection_shown = true;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    const std::string shown = base::ascii_to_upper(name);
    // Covers the alias and command cells; the pop before the third column has the same condition,
    // so the two stay paired.
    if (built_in) ImGui::PushStyleColor(ImGuiCol_Text, weak);
    if (selected && s.reveal_selected) {
      ImGui::SetScrollHereY(0.5f);
      // Done once, or the list would jump back to this row in each frame and couldn't be scrolled.
      s.reveal_selected = false;
    }
    ImGui::PushID(name.c_str());
    // The row's `selected` was worked out before the click. If no selected row was shown until
    // now, Edit and Remove become available in the next frame.
    if (gui::Selectable(shown.c_str(), selected)) s.selected = name;
    ImGui::PopID();
    observe_last_item(app.control, shown, "row", true, selected);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(base::ascii_to_upper(command).c_str());
    if (built_in) ImGui::PopStyleColor();
    ImGui::TableNextColumn();
    if (built_in)
      ImGui::TextUnformatted(tr_string("built-in").c_str());
    else if (builtin.contains(name))
      ImGui::TextUnformatted(tr_string("overrides built-in").c_str());
  }
}

namespace {

// The row of the dialog's answer; each flag is set when its button was pressed this frame.
struct OkCancelApply {
  bool ok = false, cancel = false, apply = false;
};

OkCancelApply dialog_ok_cancel_apply(AppState& app) {
  const auto button = [&](const char* label) {
    const bool clicked = gui::Button(tr_string(label).c_str());
    observe_last_item(app.control, tr_string(label), "button");
    ImGui::SameLine();
    return clicked;
  };
  OkCancelApply b;
  b.ok = button("OK");
  b.cancel = button("Cancel");
  b.apply = button("Apply");
  // Each button leaves the cursor on its own line for the next one; this ends the row after the
  // last.
  ImGui::NewLine();
  return b;
}

void alias_filter_row(AppState& app, std::string& filter) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Filter"));
  ImGui::SameLine();
  edit_text_field("##filter", filter);
  observe_last_item(app.control, tr_string("Filter"), "textbox");
}

OkCancelApply alias_editor_body(AppState& app, AliasEditorState& s, const AliasMap& builtin) {
  ImGui::TextWrapped("%s", s.file ? tr_fill("Alias file: {file}", {{"file", *s.file}}).c_str()
                                  : tr_string("No alias file loaded. REINIT replaces these aliases with a file's.").c_str());
  alias_filter_row(app, s.filter);
  // Cleared ahead of the list and set again by the selected row. If the table isn't drawn or the
  // filter hides that row, Edit and Remove stay disabled.
  s.selection_shown = false;
  // Room for the form is kept while it is closed too, so that opening it moves nothing;
  // a taller dialog leaves the list at its most and the room below it empty.
  const float below = 150.0f + 3 * ImGui::GetFrameHeightWithSpacing() + 8;
  // With rows of 24 points, 230 are kept below: 400 available leave 170 for the list and 250 leave
  // the minimum of 80, unless the maximum is lower.
  const float list_height = std::min(kAliasListMaxHeight, std::max(80.0f, ImGui::GetContentRegionAvail().y - below));
  if (ImGui::BeginTable("alias_rows", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY, ImVec2(0, list_height))) {
    alias_rows_body(app, alias_row_names(s.edited, builtin), s.edited, builtin, s);
    ImGui::EndTable();
  }
  alias_row_buttons(app, s, builtin);
  if (s.form) {
    framed_group(kAliasFormMargin, theme_palette()[palette_index::kBorder], [&] { alias_form_body(app, s.form->fields); });
    // Handled after the group is drawn, because both outcomes can destroy the form its body was
    // using. Save goes before discard.
    if (s.form->fields.save)
      commit_alias_entry(s);
    else if (s.form->fields.discard) {
      s.form.reset();
      s.error.reset();
    }
  }
  // Drawn after the form, so a refusal from this frame shows at once; a failed OK or Apply is
  // handled after the body and shows in the next.
  if (s.error) {
    ImGui::PushStyleColor(ImGuiCol_Text, packed(theme_palette()[palette_index::kWarning]));
    ImGui::TextUnformatted(s.error->c_str());
    ImGui::PopStyleColor();
  }
  ImGui::Separator();
  return dialog_ok_cancel_apply(app);
}

}  // namespace

void show_alias_editor(AppState& app, UiState&, bool& keep_open) {
  // The aliases are read once per opening; later frames go on with the same edits.
  if (!app.alias_editor) app.alias_editor = std::make_shared<AliasEditorState>(fresh_state(app.session));
  AliasEditorState& s = *app.alias_editor;
  const AliasMap builtin = builtin_aliases(*app.session.catalog);
  OkCancelApply pressed;
  // The toolkit takes the window's identity from the part after "###", so its place and size
  // survive a change of language.
  const std::string title = tr_string("Command Aliases") + "###aliasedit_dialog";
  ImGui::SetNextWindowSize({480, 460}, ImGuiCond_FirstUseEver);
  if (gui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, tr_string("Command Aliases"), "dialog");
    pressed = alias_editor_body(app, s, builtin);
  }
  // Needed even when the window is collapsed or hidden and its body was skipped; in that case no
  // button counts as pressed.
  ImGui::End();
  const auto [ok, cancel, apply] = pressed;
  // OK closes only when the changes were taken; after a failure the dialog stays open with the
  // message.
  if (ok) {
    if (apply_alias_changes(app, s) || cancel)
      keep_open = false;
    else if (apply)
      apply_alias_changes(app, s);
  } else if (cancel) {
    // Nothing has to be undone: edits not yet applied exist only in the state dropped below.
    keep_open = false;
  } else if (apply) {
    apply_alias_changes(app, s);
  }
  // Also reached when the window's own close button cleared the flag. It stays last because `s`
  // refers to this state, and the next opening then reads the aliases afresh.
  if (!keep_open) app.alias_editor.reset();
}

}  // namespace quodra::ui
