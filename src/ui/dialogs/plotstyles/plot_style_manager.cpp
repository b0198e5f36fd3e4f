#include "ui/dialogs/plotstyles/plot_style_manager.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <functional>
#include <utility>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/linetype.h"
#include "doc/plot_style_lookup.h"
#include "doc/plot_style_table.h"
#include "engine/session/session.h"
#include "ui/dialogs/plotstyles/plot_style_props.h"
#include "ui/documents/file_dialogs.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/shell/page_command.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// What the window keeps between frames while it is open.
struct PlotStyleManagerState {
  std::string table;  // the table being edited; empty: the first listed
  NameListSelection picks;  // the picked styles, by name
  std::string picks_table;  // the table whose styles `picks` names
  std::string new_style;    // the name typed for a style to add to a named table
  std::string message;                         // the last refusal of a button, shown in the window
  std::string notice;                          // the last file written or read
  std::optional<PlotStyleRefusal> refusal;     // the last refusal of a field, shown beside it
  // The dialog that opened the manager to edit one of its tables, reopened when the
  // manager closes, and the frame in which the manager last kept it.
  std::string back;
  int back_frame = 0;
};

// The one call a frame's rows leave, run after the window is drawn; `field` names the
// field whose refusal is shown beside it.
struct PlotStyleManagerCall {
  std::string command = "stylesmanager";
  std::string field;
  base::JsonValue params;
};

PlotStyleManagerState& kept_style_manager() {
  static PlotStyleManagerState kept;
  return kept;
}

const ImVec4 kStyleManagerWarning{0.92f, 0.36f, 0.30f, 1.0f};

// Runs one stylesmanager call; a refusal becomes the window's message.
std::optional<Json> run_styles_call(AppState& app, const Json& args) {
  PlotStyleManagerState& s = kept_style_manager();
  auto done = run_command_from_ui(app, "stylesmanager", base::JsonValue(args));
  if (!done) {
    s.message = done.error();
    return std::nullopt;
  }
  s.message.clear();
  return done->get();
}

ImVec4 manager_palette_colour(std::size_t index) { return ImGui::ColorConvertU32ToFloat4(packed(theme_palette()[index])); }

// The chosen table's description, and a word on where an edit of it lands.
void description_row(AppState& app, const doc::Drawing& d, const doc::PlotStyleTable& t,
                     std::optional<PlotStyleManagerCall>& call) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Table description"));
  ImGui::SameLine();
  if (auto text = committed_text_field(app, "pstyle_table_desc", t.description, "", tr("Table description")))
    call = PlotStyleManagerCall{"stylesmanager", "table.description",
                                Json{{"action", "set"}, {"name", t.name}, {"description", *text}}};
  plot_style_refusal_line(app, kept_style_manager().refusal, "table.description");
  const bool own = std::ranges::any_of(d.plot_style_tables, [&](const doc::PlotStyleTable& o) { return base::ascii_iequal(o.name, t.name); });
  if (!own) {
    ImGui::PushStyleColor(ImGuiCol_Text, manager_palette_colour(22));
    ImGui::TextUnformatted(doc::builtin_plot_style_table(t.name) ? tr("A built-in table: editing it keeps an edited copy in the drawing.")
                                   : tr("A table from the plot styles folder: editing it keeps an edited copy in the drawing."));
    ImGui::PopStyleColor();
  }
}

// The current layout's table and plot style display, for a layout tab.
void layout_row(AppState& app, const doc::DrawingLayout& layout, const std::string& selected,
                std::optional<PlotStyleManagerCall>& call) {
  const std::string& used = layout.plot_settings.plot_style_table;
  const std::string line = tr_fill("Layout {name}: {table}", {{"name", layout.name}, {"table", used.empty() ? tr_string("None") : used}});
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(manager_palette_colour(21), "%s", line.c_str());
  observe_last_item_as(app.control, ImGui::GetID("pstyle_layout_line"), line, "label");
  ImGui::SameLine();
  const bool differs = !selected.empty() && !base::ascii_iequal(base::trim_ascii(used), selected);
  ImGui::BeginDisabled(!differs);
  if (gui::Button(tr("Use for this layout")))
    call = PlotStyleManagerCall{"pagesetup", "layout", Json{{"layout", layout.name}, {"plotStyleTable", selected}}};
  observe_last_item(app.control, tr_string("Use for this layout"), "button", differs);
  ImGui::EndDisabled();
  ImGui::SameLine();
  bool shown = layout.plot_settings.show_plot_styles;
  if (gui::Checkbox(tr("Display plot styles"), &shown))
    call = PlotStyleManagerCall{"pagesetup", "layout", Json{{"layout", layout.name}, {"displayPlotStyles", shown}}};
  observe_last_item(app.control, tr_string("Display plot styles"), "checkbox", true, layout.plot_settings.show_plot_styles);
  plot_style_refusal_line(app, kept_style_manager().refusal, "layout");
}

// Runs the frame's call; a refusal is kept for the field it came from.
void run_manager_call(AppState& app, const PlotStyleManagerCall& call) {
  PlotStyleManagerState& s = kept_style_manager();
  auto done = run_command_from_ui(app, call.command, call.params);
  if (!done) {
    s.refusal = PlotStyleRefusal{call.field, done.error()};
    return;
  }
  s.refusal.reset();
  s.message.clear();
}

void hover_text(const char* text);

// The table's styles: picked one at a time, in runs or all at once. A named table can
// also gain a style by name and lose any but Normal; a colour-dependent table always
// holds its 255 styles, so it offers neither.
void style_list(AppState& app, const doc::PlotStyleTable& t, std::optional<PlotStyleManagerCall>& call) {
  PlotStyleManagerState& s = kept_style_manager();
  ImGui::BeginGroup();
  const ObservedGroup group("pstyle_styles", tr_string("Plot styles"));
  ImGui::PushItemWidth(180);
  ImGui::TextUnformatted(tr("Plot styles"));
  // A text has no id of its own: the heading gets one, so it does not take the place of
  // another text of the window among the observed controls.
  observe_last_item_as(app.control, ImGui::GetID("pstyle_heading"), tr_string("Plot styles"), "heading");
  hover_text("Shift-click picks a run of styles, Ctrl-click adds or removes one; an edit sets them all");
  std::vector<std::string> names;
  names.reserve(t.styles.size());
  for (const doc::PlotStyle& style : t.styles) names.push_back(style.name);
  const std::vector<std::size_t> picked = picked_style_indices(s.picks, t);
  const float row = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
  const float high = std::min(330.0f, row * static_cast<float>(t.styles.size()) + 2 * ImGui::GetStyle().WindowPadding.y);
  if (ImGui::BeginChild("pstyle_list", {180, high}, true)) {
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(t.styles.size()), row);
    while (clipper.Step())
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const bool on = std::ranges::binary_search(picked, index);
        ImGui::PushID(i);
        // Each row stands one widget high, so the rows lie `row` apart as the box is sized.
        if (gui::Selectable(t.styles[index].name.c_str(), on, 0, ImVec2(0, ImGui::GetFrameHeight()))) {
          const ImGuiIO& io = ImGui::GetIO();
          select_name_in_list(s.picks, names, index, io.KeyCtrl, io.KeyShift);
        }
        observe_last_item(app.control, t.styles[index].name, "listitem", true, on);
        ImGui::PopID();
      }
  }
  ImGui::EndChild();
  if (gui::Button(tr("Select all"))) s.picks.selected = names;
  observe_last_item(app.control, tr_string("Select all"), "button");
  if (t.kind == doc::PlotStyleKind::Named) {
    ImGui::Separator();
    ImGui::SetNextItemWidth(110);
    edit_text_field("##pstyle_new", s.new_style, 0, tr("New style"));
    observe_last_item(app.control, tr_string("New style"), "textbox");
    hover_text("New style");
    ImGui::SameLine();
    const std::string added(base::trim_unicode(s.new_style));
    ImGui::BeginDisabled(added.empty());
    if (gui::Button(tr("Add")) && !added.empty()) {
      call = PlotStyleManagerCall{"stylesmanager", "style.add",
                                  base::JsonValue(Json{{"action", "set"}, {"name", t.name}, {"style", {{"name", added}}}})};
      s.new_style.clear();
    }
    observe_last_item(app.control, tr_string("Add"), "button", !added.empty());
    ImGui::EndDisabled();
    const bool removable = s.picks.selected.size() == 1 && !base::ascii_iequal(s.picks.selected.front(), "Normal");
    ImGui::BeginDisabled(!removable);
    if (gui::Button(tr("Remove")) && removable)
      call = PlotStyleManagerCall{
          "stylesmanager", "style.remove",
          base::JsonValue(Json{{"action", "set"}, {"name", t.name}, {"removeStyle", s.picks.selected.front()}})};
    observe_last_item(app.control, tr_string("Remove"), "button", removable);
    ImGui::EndDisabled();
    plot_style_refusal_line(app, s.refusal, "style.add");
    plot_style_refusal_line(app, s.refusal, "style.remove");
  }
  ImGui::PopItemWidth();
  ImGui::EndGroup();
}

void choose_table_file(AppState& app, FileDialogKind kind, const std::string& table) {
  if (!app.services.choose_file) return;
  FileDialogRequest request;
  request.kind = kind;
  request.title = kind == FileDialogKind::Save ? "Save Plot Style Table" : "Load Plot Style Table";
  request.filters = {{"Plot style tables", {"ctb", "stb"}}};
  request.file_name = table;
  (void)app.services.choose_file(app, request, [kind, table](AppState& a, const std::optional<std::string>& path) {
    if (!path) return;
    PlotStyleManagerState& s = kept_style_manager();
    const Json args = kind == FileDialogKind::Save ? Json{{"action", "save"}, {"name", table}, {"path", *path}}
                                                   : plot_style_load_params(*path);
    if (auto done = run_styles_call(a, args)) {
      if (kind == FileDialogKind::Save) {
        s.notice.clear();
        engine::session_echo(a.session, "Saved plot style table " + table + " to " + *path);
        return;
      }
      s.notice = "Loaded " + *path;
      if (done->contains("name") && done->at("name").is_string()) {
        s.table = done->at("name").get<std::string>();
      }
    } else {
      s.notice.clear();
    }
  });
}

// A button's hover text, translated.
void hover_text(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(text));
}

// The table's buttons. A table made by Copy or New shows up in the list, and the one
// the user was looking at stays selected; only the drawing's own tables can be deleted.
void table_buttons(AppState& app, const std::string& table, bool own) {
  PlotStyleManagerState& s = kept_style_manager();
  ImGui::SameLine();
  ImGui::BeginDisabled(table.empty());
  if (gui::Button(tr("Copy"))) (void)run_styles_call(app, Json{{"action", "new"}, {"from", table}});
  observe_last_item(app.control, tr_string("Copy"), "button", !table.empty());
  hover_text("Keep an editable copy of this table in the drawing");
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (gui::Button(tr("New CTB"))) (void)run_styles_call(app, Json{{"action", "new"}, {"kind", "colorDependent"}});
  observe_last_item(app.control, tr_string("New CTB"), "button");
  ImGui::SameLine();
  if (gui::Button(tr("New STB"))) (void)run_styles_call(app, Json{{"action", "new"}, {"kind", "named"}});
  observe_last_item(app.control, tr_string("New STB"), "button");
  if (app.services.choose_file) {
    ImGui::SameLine();
    if (gui::Button(tr("Load..."))) choose_table_file(app, FileDialogKind::Open, table);
    observe_last_item(app.control, tr_string("Load..."), "button");
    hover_text("Add a plot style table file to the drawing");
    ImGui::SameLine();
    ImGui::BeginDisabled(table.empty());
    if (gui::Button(tr("Save As..."))) choose_table_file(app, FileDialogKind::Save, table);
    observe_last_item(app.control, tr_string("Save As..."), "button", !table.empty());
    hover_text("Write this table to a file");
    ImGui::EndDisabled();
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(!own);
  if (gui::Button(tr("Delete")) && run_styles_call(app, Json{{"action", "delete"}, {"name", table}})) s.table.clear();
  observe_last_item(app.control, tr_string("Delete"), "button", own);
  ImGui::EndDisabled();
}

// The table chooser and the buttons that make, load, save and delete tables.
void table_row(AppState& app, const std::vector<std::string>& names, const std::string& table, bool own) {
  PlotStyleManagerState& s = kept_style_manager();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Plot style table"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200);
  if (gui::BeginCombo("##pstyle_table", s.table.c_str())) {
    for (const std::string& n : names) {
      const bool on = base::ascii_iequal(n, s.table);
      if (gui::Selectable(n.c_str(), on)) s.table = n;
      observe_item_here(n, "option", true, on);
    }
    ImGui::EndCombo();
  }
  observe_last_item(app.control, tr_string("Plot style table"), "combobox");
  table_buttons(app, table, own);
}

// A table chosen anew starts with its first style picked; a picked style that is gone
// from the table drops out of the picks, the others keeping their order.
void follow_picked_table(PlotStyleManagerState& s, const doc::PlotStyleTable& t) {
  if (!base::ascii_iequal(s.picks_table, t.name)) {
    s.picks_table = t.name;
    s.picks = {};
    if (!t.styles.empty()) s.picks = {{t.styles.front().name}, t.styles.front().name};
  }
  std::erase_if(s.picks.selected, [&](const std::string& name) {
    return std::ranges::none_of(t.styles, [&](const doc::PlotStyle& style) { return base::ascii_iequal(style.name, name); });
  });
}

}  // namespace

std::vector<std::size_t> picked_style_indices(const NameListSelection& picks, const doc::PlotStyleTable& table) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < table.styles.size(); ++i) {
    const std::string& name = table.styles[i].name;
    if (std::ranges::any_of(picks.selected, [&](const std::string& n) { return base::ascii_iequal(n, name); }))
      out.push_back(i);
  }
  return out;
}

std::vector<std::string> plot_style_linetype_names(const doc::Drawing& drawing) {
  std::vector<std::string> names;
  for (const doc::Linetype& l : drawing.linetypes) names.push_back(l.name);
  for (const doc::Linetype& l : doc::standard_linetypes())
    if (std::ranges::none_of(drawing.linetypes, [&](const doc::Linetype& o) { return base::ascii_iequal(o.name, l.name); }))
      names.push_back(l.name);
  return names;
}

Json plot_style_load_params(const std::string& path) {
  Json args{{"action", "load"}, {"path", path}};
  // A table file keeps the name it was saved under; a table written as text names itself.
  const std::string file = base::utf8_lossy(std::filesystem::path(path).filename().string());
  const std::string_view ext = file.size() >= 4 ? std::string_view(file).substr(file.size() - 4) : std::string_view();
  if (base::ascii_iequal(ext, ".ctb") || base::ascii_iequal(ext, ".stb")) args["name"] = file;
  return args;
}

void open_plot_style_manager_at(UiState& ui, std::string_view table, std::string_view back) {
  PlotStyleManagerState& s = kept_style_manager();
  s.table = std::string(table);
  s.back = std::string(back);
  s.back_frame = ImGui::GetFrameCount();
  ui.dialog = "stylesmanager";
}

void show_plot_style_manager(AppState& app, UiState& ui, bool& keep_open) {
  PlotStyleManagerState& s = kept_style_manager();
  // The dialog to go back to is kept only while the manager is shown frame after frame.
  const int frame = ImGui::GetFrameCount();
  if (!s.back.empty() && std::max(0, frame - s.back_frame) < 2) s.back_frame = frame;
  else s.back.clear();
  const engine::DocumentSlot* slot = app.session.current_document();
  std::optional<PlotStyleManagerCall> call;
  ImGui::SetNextWindowSize({760, 520}, ImGuiCond_FirstUseEver);
  // The window keeps one identity, and so one place, whatever the interface language.
  const std::string title = tr_string("Plot Style Manager");
  if (gui::Begin((title + "###stylesmanager_dialog").c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, title, "dialog");
    if (!slot || !slot->drawing) {
      ImGui::TextUnformatted(tr("Open a drawing first."));
      observe_last_item(app.control, tr_string("Open a drawing first."), "text");
    } else {
      const doc::Drawing& d = *slot->drawing;
      const std::vector<std::string> names = doc::plot_style_table_names(d);
      const doc::DrawingLayout* layout = slot->current_layout ? doc::layout_by_name(d, *slot->current_layout) : nullptr;
      const auto listed = [&](std::string_view name) {
        return std::ranges::any_of(names, [&](const std::string& n) { return base::ascii_iequal(n, name); });
      };
      // A table that is gone gives way to the current layout's, else to the first listed.
      if (!listed(s.table)) {
        const std::string used = layout ? std::string(base::trim_ascii(layout->plot_settings.plot_style_table)) : std::string();
        s.table = !used.empty() && listed(used) ? used : names.empty() ? std::string() : names.front();
      }
      // The chosen name keeps the spelling it was given; the table it names is found in any case.
      const std::optional<doc::PlotStyleTable> t =
          s.table.empty() ? std::nullopt : doc::find_plot_style_table(d, s.table);
      const std::string selected = t ? s.table : std::string();
      const bool own = t && std::ranges::any_of(d.plot_style_tables, [&](const doc::PlotStyleTable& o) {
                         return base::ascii_iequal(o.name, t->name);
                       });
      table_row(app, names, selected, own);
      if (!s.message.empty()) {
        ImGui::PushTextWrapPos(0);
        ImGui::TextColored(kStyleManagerWarning, "%s", s.message.c_str());
        ImGui::PopTextWrapPos();
        observe_last_item_as(app.control, ImGui::GetID("pstyle_message"), s.message, "notice");
      } else if (!s.notice.empty()) {
        ImGui::TextDisabled("%s", s.notice.c_str());
        observe_last_item_as(app.control, ImGui::GetID("pstyle_message"), s.notice, "status");
      }
      if (layout) layout_row(app, *layout, selected, call);
      ImGui::Separator();
      if (t) {
        follow_picked_table(s, *t);
        description_row(app, d, *t, call);
        ImGui::Separator();
        ImGui::Text("%s (%zu styles)", t->name.c_str(), t->styles.size());
        style_list(app, *t, call);
        ImGui::SameLine(0, 12);
        ImGui::BeginGroup();
        const std::vector<std::string> linetypes = plot_style_linetype_names(d);
        if (auto edit = plot_style_props_column(app, *t, picked_style_indices(s.picks, *t), linetypes, s.refusal))
          call = PlotStyleManagerCall{"stylesmanager", std::move(edit->field), std::move(edit->params)};
        ImGui::EndGroup();
        ImGui::Separator();
        if (show_prompt_row(PromptRow::PlotStyleManagerClose, {}, prompt_accent()) == RowAnswer::Close) keep_open = false;
      } else {
        ImGui::TextUnformatted(tr("No plot style tables."));
      }
    }
  }
  ImGui::End();
  if (call) run_manager_call(app, *call);
  if (keep_open) return;
  // The chosen table, its picked styles and the typed style name stay for the next time
  // the manager opens.
  const std::string back = std::exchange(s.back, {});
  s = PlotStyleManagerState{.table = std::move(s.table), .picks = std::move(s.picks), .picks_table = std::move(s.picks_table),
                            .new_style = std::move(s.new_style)};
  if (!back.empty()) ui.dialog = back;
}

}  // namespace quodra::ui
