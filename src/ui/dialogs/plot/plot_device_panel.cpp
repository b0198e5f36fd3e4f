/*
 * Draws the rows of a plot settings form in immediate mode and turns the user's edits into data
 * for the caller. The settings come in read-only: an edit leaves as one key with a JSON value in
 * the caller's `change` slot, and the widgets show it once the caller passes in updated settings.
 * Plot offsets and plot window corners are the exception, being written straight into the caller's
 * variables. Rows need an open two-column table, so `plot_settings_grid` opens it and runs a
 * callback in which the panel and the corner rows can be drawn.
 */
#include "ui/dialogs/plot/plot_device_panel.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "render/paper_sizes.h"
#include "ui/cmdline/scale_text.h"
#include "ui/look/combo_box.h"
#include "ui/look/dialog_text_fields.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/shell/page_command.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

constexpr float kListWidth = 190;
// Millimetres in either direction. Going past it brings up an error row but does not clamp the
// stored offset.
constexpr double kOffsetLimit = 100000;

// Row helpers for a single draw of the panel. `change` refers to the caller's slot, so the struct
// must not outlive the call that made it.
struct PanelRows {
  AppState& app;
  std::string id;
  std::optional<PlotFormChange>& change;

  // The slot holds one change: a second report in the same draw replaces the first, and a draw
  // without an edit leaves the slot as it was.
  void report(std::string key, Json value) { change = PlotFormChange{std::move(key), base::JsonValue(std::move(value))}; }
  // ImGui hides the text from "##" on but still hashes it, so panel "a" and "paper" give
  // "##a_paper", an invisible label that stays distinct between panels.
  std::string salt(std::string_view what) const { return "##" + id + "_" + std::string(what); }
  // A text field's key within the panel's scope, so that the same field of another
  // page setup or plot target keeps its typing apart.
  std::uint64_t key(const char* what, int index = 0) const {
    // Hashes panel id, field name and index in turn. Both pushes must be popped before returning,
    // or the ids of all widgets drawn afterwards would shift.
    ImGui::PushID(id.c_str());
    ImGui::PushID(what);
    const ImGuiID k = ImGui::GetID(reinterpret_cast<const void*>(static_cast<std::intptr_t>(index)));
    ImGui::PopID();
    ImGui::PopID();
    return k;
  }

  void label(const char* text) { plot_grid_row(text); }
  void hover(const char* text) {
    // Tests the item drawn last, so it has to follow its widget directly. Disabled items count
    // too, which lets a tip explain why a control is greyed out.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tr(text));
  }
  void check(const char* caption, bool shown, const char* key, const char* tip, bool enabled = true) {
    label("");
    ImGui::BeginDisabled(!enabled);
    // ImGui toggles this copy, not the setting. The tick therefore changes for good only when the
    // caller has applied the reported value.
    bool on = shown;
    if (gui::Checkbox(tr(caption), &on)) report(key, on);
    ImGui::EndDisabled();
    observe_last_item(app.control, tr_string(caption), "checkbox", enabled, shown);
    if (tip) hover(tip);
  }
  // A list of texts with the current one marked; a pick of another reports it.
  template <typename Shown>
  void list(const char* caption, const std::string& salt_text, const std::string& current_label,
            const std::vector<std::string>& entries, const std::string& current, const char* key, Shown shown,
            bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    const bool open = begin_combo_box(salt(salt_text).c_str(), current_label.c_str(), {.width = kListWidth});
    if (open) {
      for (const std::string& e : entries) {
        const bool selected = e == current;
        // Picking the entry that is already current reports nothing, so no needless change reaches
        // the caller. When `current` is missing from `entries`, no entry is marked, yet the closed
        // box still shows its label.
        if (gui::Selectable(shown(e).c_str(), selected) && !selected) report(key, e);
        observe_last_item(app.control, e, "item", true, selected);
      }
      end_combo_box();
    } else {
      observe_last_item(app.control, tr_string(caption), "combo", enabled);
    }
    ImGui::EndDisabled();
  }
};

bool blank_or_none(std::string_view device) { return base::trim_unicode(device).empty() || device == "None"; }

// Both pointers in the binding must be non-null; the panel checks this before calling.
void offset_rows(PanelRows& rows, const PlotOffsetBinding& b) {
  rows.label("Plot offset");
  const bool supported = b.mode == OffsetMode::Supported;
  ImGui::BeginDisabled(!supported);
  gui::Checkbox(tr("Center the plot"), b.center);
  ImGui::EndDisabled();
  observe_last_item(rows.app.control, tr_string("Center the plot"), "checkbox", supported, *b.center);
  rows.hover(supported ? "Center the plotted model bounds on the printable area"
                       : "Model-space offset placement is not supported by SVG");
  // Worked out after the checkbox has been drawn, so ticking it greys out the two fields in the
  // same frame.
  const bool editable = supported && !*b.center;
  for (int axis = 0; axis < 2; ++axis) {
    rows.label(axis == 0 ? "X offset (mm)" : "Y offset (mm)");
    const std::string caption = tr_string(axis == 0 ? "X offset (mm)" : "Y offset (mm)");
    ImGui::BeginDisabled(!editable);
    // Each axis has its typing kept under its own key: Tab from one field into the other
    // must not hand the text over.
    if (std::optional<std::string> typed = dialog_text_field(rows.app.control, rows.key("plot_offset", axis),
                                                             format_field_number((*b.offset_mm)[axis]), caption))
      if (auto v = base::parse_decimal_real(base::trim_unicode(*typed)); v && std::isfinite(*v)) (*b.offset_mm)[axis] = *v;
    ImGui::EndDisabled();
    observe_last_item(rows.app.control, caption, "field", editable);
    rows.hover("Distance from the printable area's lower-left corner; values range from \u2212100000 to 100000 mm");
  }
  // The limit itself is allowed: 100000 passes and 100000.5 does not. The error row appears just
  // while the fields are editable, because centred or unsupported offsets cannot be corrected
  // here.
  auto out_of_range = [](double v) { return !std::isfinite(v) || std::abs(v) > kOffsetLimit; };
  if (editable && (out_of_range((*b.offset_mm)[0]) || out_of_range((*b.offset_mm)[1]))) {
    rows.label("");
    const ImVec4 error = ImGui::ColorConvertU32ToFloat4(packed(theme_palette()[palette_index::kError]));
    ImGui::TextColored(error, "%s", tr("Offsets must be within \u00b1100000 mm"));
  }
}

}  // namespace

std::vector<std::string> standard_paper_names() {
  std::vector<std::string> out;
  for (const render::PaperSize& p : render::PAPER_SIZES) out.emplace_back(p.name);
  return out;
}

std::vector<std::string> paper_choices(const doc::PlotSettings& settings, std::span<const doc::PlotterConfig> devices) {
  // A device that is set but not among `devices` is treated like no device and gets the standard
  // papers. A known device gives its own list, even an empty one.
  const doc::PlotterConfig* config = blank_or_none(settings.device) ? nullptr : device_named(devices, settings.device);
  if (!config) return standard_paper_names();
  std::vector<std::string> out;
  for (const doc::DevicePaper& p : config->papers) out.push_back(p.name);
  return out;
}

// A name of blanks only, or none in any letter case, means no table; any other name,
// blanks included, is taken as it stands, so " none " is a table name.
bool plot_style_table_chosen(std::string_view name) {
  return !base::trim_unicode(name).empty() && !base::ascii_iequal(name, "none");
}

void plot_device_panel(AppState& app, std::string_view panel_id, const doc::PlotSettings& s,
                       const PlotPanelOptions& options, const PlotPanelSources& sources,
                       const std::optional<PlotOffsetBinding>& offsets, std::optional<PlotFormChange>& change) {
  PanelRows rows{app, std::string(panel_id), change};
  // Device.
  rows.label("Printer/plotter");
  {
    const bool none = blank_or_none(s.device);
    const std::string shown = none ? tr_string("None") : doc::canonical_plot_device_name(s.device);
    if (begin_combo_box(rows.salt("device").c_str(), shown.c_str(), {.width = kListWidth})) {
      // The stored word stays "None" in every language; just the label is translated.
      if (gui::Selectable(tr("None"), none) && !none) rows.report("device", "None");
      observe_last_item(app.control, tr_string("None"), "item", true, none);
      rows.hover("PDF on the paper chosen below");
      for (const doc::PlotterConfig& c : sources.devices) {
        const bool selected = !none && doc::same_plot_device(c.name, s.device);
        const std::string label = doc::canonical_plot_device_name(c.name);
        // Reports the configuration's own name, although the list shows the canonical one.
        if (gui::Selectable(label.c_str(), selected) && !selected) rows.report("device", c.name);
        observe_last_item(app.control, label, "item", true, selected);
        if (ImGui::IsItemHovered())
          ImGui::SetTooltip("%s (%s)", c.description.c_str(), std::string(doc::plot_output_name(c.output)).c_str());
      }
      end_combo_box();
    } else {
      observe_last_item(app.control, tr_string("Printer/plotter"), "combo");
    }
  }
  // Paper.
  rows.label("Paper size");
  rows.list("Paper size", "paper", s.paper, paper_choices(s, sources.devices), s.paper, "paper",
            [](const std::string& e) { return e; });
  // Orientation.
  rows.label("Orientation");
  // A click on the active button also returns true, so the old value is tested before reporting.
  if (gui::RadioButton(tr("Portrait"), !s.landscape) && s.landscape) rows.report("landscape", false);
  observe_last_item(app.control, tr_string("Portrait"), "radio", true, !s.landscape);
  ImGui::SameLine();
  if (gui::RadioButton(tr("Landscape"), s.landscape) && !s.landscape) rows.report("landscape", true);
  observe_last_item(app.control, tr_string("Landscape"), "radio", true, s.landscape);
  // Plot area.
  rows.label("Plot area");
  // With a single plot area there is nothing to choose and the list is disabled.
  rows.list("Plot area", "area", plot_area_label(s.plot_area), options.plot_areas, s.plot_area, "plotArea",
            [](const std::string& e) { return plot_area_label(e); }, options.plot_areas.size() > 1);
  rows.check("Fit to paper", s.scale_to_fit, "scaleToFit", nullptr);
  if (offsets && offsets->center && offsets->offset_mm) offset_rows(rows, *offsets);
  if (options.show_scale) {
    rows.label("Scale");
    ImGui::BeginDisabled(s.scale_to_fit);
    // Text that does not parse as a scale reports nothing, and the setting keeps its value.
    if (auto typed = dialog_text_field(app.control, rows.key("scale"), format_field_number(s.scale), tr_string("Scale")))
      if (auto scale = parse_scale_text(*typed)) rows.report("scale", *scale);
    ImGui::EndDisabled();
    observe_last_item(app.control, tr_string("Scale"), "field", !s.scale_to_fit);
    rows.hover("Paper units per drawing unit, or a ratio such as 1:50");
  }
  rows.check("Scale lineweights", options.scale_lineweights, "scaleLineweights", "Scale lineweights with the plot scale");
  if (options.show_center) rows.check("Center the plot", s.center, "center", nullptr);
  // Plotting with plot styles forces this on: with `lineweights` false and plot styles on, the box
  // is ticked and greyed, while the stored setting stays false.
  rows.check("Plot object lineweights", s.lineweights || options.plot_with_plot_styles, "lineweights",
             options.plot_with_plot_styles ? "Plotting with plot styles plots lineweights" : nullptr,
             !options.plot_with_plot_styles);
  rows.check("Plot transparency", s.plot_transparency, "plotTransparency",
             "Plot objects with their transparency (PLOTTRANSPARENCYOVERRIDE can override it)");
  rows.check("Plot with plot styles", options.plot_with_plot_styles, "plotWithPlotStyles",
             "Plot with the plot style table's colours, linetypes and lineweights");
  // Plot style table.
  rows.label("Plot style table");
  {
    const bool chosen = plot_style_table_chosen(s.plot_style_table);
    std::vector<std::string> entries{"None"};
    for (const std::string& n : sources.plot_style_tables) entries.push_back(n);
    // Blank names and other spellings of none are folded to "None", so the first entry is marked
    // for them.
    const std::string current = chosen ? s.plot_style_table : std::string("None");
    rows.list("Plot style table", "styles", chosen ? s.plot_style_table : tr_string("None"), entries, current,
              "plotStyleTable", [](const std::string& e) { return e == "None" ? tr_string("None") : e; });
    ImGui::SameLine();
    ImGui::BeginDisabled(!chosen);
    // Uses the same slot as the settings, but this key is a request to open the table, not a new
    // value.
    if (gui::Button(tr("Edit..."))) rows.report("editPlotStyleTable", s.plot_style_table);
    ImGui::EndDisabled();
    observe_last_item(app.control, tr_string("Edit..."), "button", chosen);
    rows.hover("Edit this table in the Plot Style Manager");
  }
  if (options.show_display_plot_styles)
    rows.check("Display plot styles", s.show_plot_styles, "displayPlotStyles",
               "Show the layout with its plot style table applied");
}

// `rows` runs at once, and not at all when ImGui declines to draw the table.
void plot_settings_grid(std::string_view id, const std::function<void()>& rows) {
  // 10 points between the columns, 6 between the rows.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 3});
  const std::string name(id);
  const bool table = ImGui::BeginTable(name.c_str(), 2, ImGuiTableFlags_SizingFixedFit);
  ImGui::PopStyleVar();
  if (!table) return;
  rows();
  ImGui::EndTable();
}

// Leaves the cursor in the second column, so the next widget becomes the row's value. An empty
// label keeps the first column blank, as checkbox rows need.
void plot_grid_row(const char* label) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::AlignTextToFramePadding();
  if (*label) ImGui::TextUnformatted(tr(label));
  ImGui::TableSetColumnIndex(1);
}

// `window` holds X and Y of one corner, then of the other; `first` is 0 or 2, so 2 edits elements
// 2 and 3. Corners are stored as typed, without sorting. Returns true when a number was entered.
bool plot_window_corner_row(AppState& app, std::array<double, 4>& window, int first) {
  const char* caption = first == 0 ? "First corner" : "Opposite corner";
  bool changed = false;
  plot_grid_row(caption);
  for (int i = first; i < first + 2; ++i) {
    if (i == first) ImGui::AlignTextToFramePadding();
    else ImGui::SameLine();
    ImGui::TextUnformatted(i == first ? "X" : "Y");
    // Keeps the index within the four elements whatever `first` is.
    if (i < 0 || i > 3) continue;
    ImGui::SameLine();
    // The element index makes the id, so the four fields stay apart when both corners are shown in
    // one table.
    const std::string id = fmt::format("##plot_window{}", i);
    const NumberEntry e = number_field(id.c_str(), window[i], 90);
    observe_last_item(app.control, fmt::format("{} {}", caption, i == first ? "X" : "Y"), "field");
    if (e.kind != NumberEntry::Kind::Value) continue;
    window[i] = e.value;
    changed = true;
  }
  return changed;
}

}  // namespace quodra::ui
