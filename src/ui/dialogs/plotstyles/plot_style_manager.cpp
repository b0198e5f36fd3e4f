#include "ui/dialogs/plotstyles/plot_style_manager.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/plot_style_lookup.h"
#include "doc/plot_style_table.h"
#include "engine/session/session.h"
#include "ui/control/observe_ui.h"
#include "ui/documents/file_dialogs.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// What the window keeps between frames while it is open.
struct PlotStyleManagerState {
  std::string table;  // the table being edited; empty: the first listed
  StylePicks picks;
  std::string typing;                          // the field being typed into, if any
  std::string buffer;                          // and its text
  std::string message;                         // the last refusal, shown in the window
  std::string notice;                          // the last file written or read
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

// A whole number typed into a field, or the text itself for the command to refuse.
Json typed_number(std::string_view text) {
  std::string_view t = base::trim_ascii(text);
  long long v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec == std::errc() && end == t.data() + t.size()) return v;
  return std::string(t);
}

std::string lineweight_text(const std::optional<std::uint16_t>& lw) {
  return lw ? fmt::format("{:.2f}", *lw / 100.0) : std::string();
}

// The text field of one style property: shows the first picked style's value (or the
// varies marker), and sends the typed text when the field is left after an edit.
void style_field_row(AppState& app, const char* label, const std::string& shown, bool varies,
                     const std::function<Json(std::string_view)>& value_of, std::string_view field,
                     const std::string& table, std::span<const std::string> names) {
  PlotStyleManagerState& s = kept_style_manager();
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(label);
  ImGui::TableNextColumn();
  const std::string id = fmt::format("##psm_{}", field);
  const bool mine = s.typing == field;
  char text[256];
  std::snprintf(text, sizeof text, "%s", (mine ? s.buffer : varies ? std::string() : shown).c_str());
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint(id.c_str(), varies ? "*VARIES*" : "", text, sizeof text);
  observe_last_item(app, label, "textbox");
  if (ImGui::IsItemActive()) {
    s.typing = std::string(field);
    s.buffer = text;
  } else if (mine) {
    s.typing.clear();
  }
  // Escape on a mixed field leaves it empty: that is not a value (type "object" to clear).
  if (ImGui::IsItemDeactivatedAfterEdit() && (varies ? text[0] != 0 : std::string_view(text) != shown))
    (void)run_styles_call(app, plot_style_set_args(table, names, field, value_of(text)));
}

void style_property_grid(AppState& app, const doc::PlotStyleTable& t, const std::string& table) {
  PlotStyleManagerState& s = kept_style_manager();
  std::vector<const doc::PlotStyle*> picked;
  std::vector<std::string> names;
  for (std::size_t i : s.picks.picked)
    if (i < t.styles.size()) {
      picked.push_back(&t.styles[i]);
      names.push_back(t.styles[i].name);
    }
  if (picked.empty()) {
    ImGui::TextDisabled("Pick a style to edit it");
    return;
  }
  auto varies = [&](auto get) {
    return std::any_of(picked.begin(), picked.end(), [&](const doc::PlotStyle* p) { return get(*p) != get(*picked[0]); });
  };
  if (!ImGui::BeginTable("psm_properties", 2, ImGuiTableFlags_SizingStretchProp)) return;
  const doc::PlotStyle& first = *picked[0];
  style_field_row(app, "Color", plot_style_color_text(first.color), varies([](auto& p) { return p.color; }),
                  plot_style_color_value, "color", table, names);
  style_field_row(app, "Pen", std::to_string(first.pen), varies([](auto& p) { return p.pen; }), typed_number, "pen",
                  table, names);
  style_field_row(app, "Virtual pen", std::to_string(first.virtual_pen), varies([](auto& p) { return p.virtual_pen; }),
                  typed_number, "virtualPen", table, names);
  style_field_row(app, "Screening", std::to_string(first.screening), varies([](auto& p) { return p.screening; }),
                  typed_number, "screening", table, names);
  style_field_row(app, "Lineweight (mm)", lineweight_text(first.lineweight),
                  varies([](auto& p) { return p.lineweight; }), plot_style_lineweight_value, "lineweight", table, names);
  style_field_row(app, "Linetype", first.linetype.value_or(""), varies([](auto& p) { return p.linetype; }),
                  [](std::string_view v) { return v.empty() ? Json(nullptr) : Json(std::string(v)); }, "linetype", table,
                  names);
  style_field_row(app, "Description", first.description, varies([](auto& p) { return p.description; }),
                  [](std::string_view v) { return Json(std::string(v)); }, "description", table, names);
  ImGui::EndTable();
}

void style_list(AppState& app, const doc::PlotStyleTable& t) {
  PlotStyleManagerState& s = kept_style_manager();
  if (!ImGui::BeginChild("psm_styles", {170, 300}, true)) return ImGui::EndChild();
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(t.styles.size()));
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const auto index = static_cast<std::size_t>(i);
      const bool on = std::ranges::find(s.picks.picked, index) != s.picks.picked.end();
      ImGui::PushID(i);
      if (ImGui::Selectable(t.styles[index].name.c_str(), on)) {
        const ImGuiIO& io = ImGui::GetIO();
        pick_style(s.picks, index, t.styles.size(), io.KeyShift, io.KeyCtrl);
        s.typing.clear();
      }
      observe_last_item(app, t.styles[index].name, "listitem", true, on);
      ImGui::PopID();
    }
  ImGui::EndChild();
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
                                                   : Json{{"action", "load"}, {"path", *path}};
    if (auto done = run_styles_call(a, args)) {
      s.notice = (kind == FileDialogKind::Save ? "Saved " : "Loaded ") + *path;
      if (kind == FileDialogKind::Open && done->contains("name") && done->at("name").is_string()) {
        s.table = done->at("name").get<std::string>();
        s.picks = {};
      }
    } else {
      s.notice.clear();
    }
  });
}

void table_buttons(AppState& app, const std::string& table) {
  PlotStyleManagerState& s = kept_style_manager();
  auto made = [&](const std::optional<Json>& done) {
    if (done && done->contains("name") && done->at("name").is_string()) {
      s.table = done->at("name").get<std::string>();
      s.picks = {};
    }
  };
  if (ImGui::Button("New CTB")) made(run_styles_call(app, Json{{"action", "new"}, {"kind", "colorDependent"}}));
  observe_last_item(app, "New CTB", "button");
  ImGui::SameLine();
  if (ImGui::Button("New STB")) made(run_styles_call(app, Json{{"action", "new"}, {"kind", "named"}}));
  observe_last_item(app, "New STB", "button");
  ImGui::SameLine();
  ImGui::BeginDisabled(table.empty());
  if (ImGui::Button("Copy")) made(run_styles_call(app, Json{{"action", "new"}, {"from", table}}));
  observe_last_item(app, "Copy", "button", !table.empty());
  ImGui::SameLine();
  if (ImGui::Button("Delete") && run_styles_call(app, Json{{"action", "delete"}, {"name", table}})) {
    s.table.clear();
    s.picks = {};
  }
  observe_last_item(app, "Delete", "button", !table.empty());
  ImGui::EndDisabled();
  if (app.services.choose_file) {
    ImGui::SameLine();
    if (ImGui::Button("Load...")) choose_table_file(app, FileDialogKind::Open, table);
    observe_last_item(app, "Load...", "button");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Add a plot style table file to the drawing");
    ImGui::SameLine();
    ImGui::BeginDisabled(table.empty());
    if (ImGui::Button("Save As...")) choose_table_file(app, FileDialogKind::Save, table);
    observe_last_item(app, "Save As...", "button", !table.empty());
    ImGui::EndDisabled();
  }
}

}  // namespace

void pick_style(StylePicks& picks, std::size_t index, std::size_t count, bool run, bool toggle) {
  if (index >= count) return;
  if (run && picks.anchor && *picks.anchor < count) {
    const std::size_t lo = std::min(*picks.anchor, index), hi = std::max(*picks.anchor, index);
    picks.picked.clear();
    for (std::size_t i = lo; i <= hi; ++i) picks.picked.push_back(i);
    return;  // the anchor stays, so a further run starts from it again
  }
  if (toggle) {
    auto at = std::ranges::lower_bound(picks.picked, index);
    if (at != picks.picked.end() && *at == index) picks.picked.erase(at);
    else picks.picked.insert(at, index);
  } else {
    picks.picked = {index};
  }
  picks.anchor = index;
}

Json plot_style_set_args(std::string_view table, std::span<const std::string> styles, std::string_view field,
                         const Json& value) {
  Json args{{"action", "set"}, {"name", std::string(table)}, {"style", Json{{std::string(field), value}}}};
  if (styles.size() == 1) args["style"]["name"] = styles[0];
  else args["styles"] = Json(std::vector<std::string>(styles.begin(), styles.end()));
  return args;
}

std::string plot_style_color_text(const std::optional<doc::Rgb>& color) {
  return color ? fmt::format("#{:02x}{:02x}{:02x}", color->r, color->g, color->b) : std::string();
}

Json plot_style_color_value(std::string_view text) {
  std::string_view t = base::trim_ascii(text);
  if (t.empty() || base::ascii_iequal(t, "object")) return nullptr;
  return std::string(t);
}

Json plot_style_lineweight_value(std::string_view text) {
  std::string_view t = base::trim_ascii(text);
  if (t.empty() || base::ascii_iequal(t, "object")) return nullptr;
  double mm = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), mm);
  if (ec == std::errc() && end == t.data() + t.size()) return mm;
  return std::string(t);
}

void show_plot_style_manager(AppState& app, UiState&, bool& keep_open) {
  PlotStyleManagerState& s = kept_style_manager();
  const engine::DocumentSlot* slot = app.session.current_document();
  ImGui::SetNextWindowSize({640, 0}, ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Plot Style Manager###stylesmanager_dialog", &keep_open, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app, "Plot Style Manager", "dialog");
    if (!slot || !slot->drawing) {
      ImGui::TextDisabled("Open a drawing to manage its plot style tables");
    } else {
      const doc::Drawing& d = *slot->drawing;
      const std::vector<std::string> names = doc::all_plot_style_table_names(d);
      if (std::ranges::none_of(names, [&](const std::string& n) { return base::ascii_iequal(n, s.table); })) {
        s.table = names.empty() ? std::string() : names.front();
        s.picks = {};
      }
      if (ImGui::BeginChild("psm_tables", {180, 330}, true)) {
        for (const std::string& n : names) {
          const bool on = base::ascii_iequal(n, s.table);
          if (ImGui::Selectable(n.c_str(), on) && !on) {
            s.table = n;
            s.picks = {};
            s.typing.clear();
          }
          observe_last_item(app, n, "listitem", true, on);
        }
      }
      ImGui::EndChild();
      ImGui::SameLine();
      ImGui::BeginGroup();
      const std::optional<doc::PlotStyleTable> t =
          s.table.empty() ? std::nullopt : doc::resolve_plot_style_table(d, s.table);
      if (t) {
        ImGui::Text("%s (%zu styles)", t->name.c_str(), t->styles.size());
        style_list(app, *t);
        ImGui::SameLine();
        ImGui::BeginGroup();
        style_property_grid(app, *t, t->name);
        ImGui::EndGroup();
      }
      ImGui::EndGroup();
      table_buttons(app, t ? t->name : std::string());
      if (!s.message.empty()) {
        ImGui::PushTextWrapPos(0);
        ImGui::TextColored(kStyleManagerWarning, "%s", s.message.c_str());
        ImGui::PopTextWrapPos();
        observe_last_item(app, s.message, "notice");
      } else if (!s.notice.empty()) {
        ImGui::TextDisabled("%s", s.notice.c_str());
        observe_last_item(app, s.notice, "status");
      }
    }
    if (ImGui::Button("Close")) keep_open = false;
    observe_last_item(app, "Close", "button");
  }
  ImGui::End();
  if (!keep_open) s = {};
}

}  // namespace quodra::ui
