/*
 * Draws the dialog that picks a plot style for the selection or for new objects, and switches the
 * layout's named table. The picked name outlives the frame in a static, while the current value,
 * the table and the list are read anew from the session each time. Clicks only fill in command
 * arguments, which run once the window has ended: a style waits for OK, a table goes out in the
 * frame it is chosen. A drawing in colour-dependent mode gets an explanation and an OK button
 * instead of the list.
 */
#include "ui/dialogs/plotstyles/current_plot_style.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/plot_style_lookup.h"
#include "engine/cmd/pagesetup/plot_style_command.h"
#include "engine/session/session.h"
#include "engine/sysvars/drawing_helpers.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// The picked name while the window is open; none: start from the current value.
std::optional<std::string>& kept_plot_style_pick() {
  // Returned by reference, so the window fills and clears it in place; it is reset on closing, or
  // the next opening would start from an old pick.
  static std::optional<std::string> kept;
  return kept;
}

// The theme's secondary (22nd) and faint (23rd) text colours.
ImVec4 current_style_colour(std::size_t index) { return ImGui::ColorConvertU32ToFloat4(packed(theme_palette()[index])); }

}  // namespace

std::string selection_plot_style(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                                 const std::string& current) {
  if (handles.empty()) return current;
  std::optional<std::string> value;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing, h);
    // Skips a handle that finds no entity as well as an entry that holds no object.
    if (!e || !*e) continue;
    const std::string& style = (*e)->common.plot_style();
    // The first object found sets the spelling, and later ones are only compared with it: "Ink"
    // then "INK" gives "Ink", while "Ink" then "Pencil" stops at once with "*VARIES*".
    if (!value) value = style;
    else if (!base::ascii_iequal(*value, style)) return "*VARIES*";
  }
  return value.value_or("ByLayer");
}

void show_current_plot_style(AppState& app, UiState&, bool& keep_open) {
  std::optional<std::string>& pick = kept_plot_style_pick();
  const engine::DocumentSlot* slot = app.session.current_document();
  const bool selected = slot && slot->drawing && !slot->selection.empty();
  const char* name = selected ? "Select Plot Style" : "Current Plot Style";
  // ImGui takes the window's identity from the part after "###", so position and size survive a
  // change of heading or language.
  const std::string title = fmt::format("{}###Plot Style Dialog", tr(name));
  ImGui::SetNextWindowSize({340, 420}, ImGuiCond_FirstUseEver);
  bool close = false;
  std::optional<nlohmann::json> plotstyle, pagesetup;
  if (gui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, name, "dialog");
    if (!slot || !slot->drawing) {
      ImGui::TextUnformatted(tr("Open a drawing first."));
    } else if (engine::plot_style_mode(*slot->drawing) == engine::PlotStyleMode::ColorDependent) {
      ImGui::TextWrapped("%s", tr("This drawing uses colour-dependent plot styles: objects print by their colour."));
      ImGui::TextColored(current_style_colour(21), "%s", tr("CONVERTPSTYLES converts it to named plot styles."));
      // This OK only closes the window; no command is prepared on this branch.
      close = gui::Button(tr("OK"));
      observe_last_item(app.control, tr_string("OK"), "button");
    } else {
      const doc::Drawing& d = *slot->drawing;
      const std::string current = selection_plot_style(d, slot->selection, engine::current_plot_style(app.session));
      // Filled once per opening. If the selection changes while the window stays open, the current
      // value follows it but the pick does not.
      if (!pick) pick = current;
      // Without a table the list offers just ByLayer and ByBlock.
      const std::optional<doc::PlotStyleTable> table = engine::current_layout_plot_style_table(app.session);
      std::vector<std::string> offered{"ByLayer", "ByBlock"};
      if (table)
        for (const doc::PlotStyle& s : table->styles) offered.push_back(s.name);
      ImGui::TextUnformatted(tr("Plot styles"));
      // As high as its entries, up to 220 points; a longer list scrolls.
      const float rows = static_cast<float>(offered.size()) * ImGui::GetTextLineHeightWithSpacing();
      // The padding is counted twice, for top and bottom. With rows of 17 points and a padding of
      // 8, ten entries give 170 + 16 = 186 points, while twenty would give 356 and are held at
      // 220.
      const float list_height = std::min(220.0f, rows + 2 * ImGui::GetStyle().WindowPadding.y);
      if (ImGui::BeginChild("plotstyle_list", {0, list_height}, true))
        for (const std::string& n : offered) {
          const bool on = base::ascii_iequal(n, *pick);
          if (gui::Selectable(n.c_str(), on)) pick = n;
          observe_last_item(app.control, n, "listitem", true, on);
        }
      // Belongs outside the if: ImGui wants EndChild even when BeginChild returns false.
      ImGui::EndChild();
      ImGui::Separator();
      ImGui::TextUnformatted(tr("Active plot style table"));
      ImGui::SameLine();
      const std::string shown = table ? table->name : tr_string("None");
      // The pagesetup call names a layout, so without a current one the table is shown as plain
      // text and cannot be switched.
      if (!slot->current_layout) {
        ImGui::TextColored(current_style_colour(21), "%s", shown.c_str());
      } else {
        ImGui::SetNextItemWidth(180);
        if (gui::BeginCombo("##plotstyle_table", shown.c_str())) {
          for (const std::string& n : doc::plot_style_table_names(d)) {
            auto t = doc::find_plot_style_table(d, n);
            // Tables of the other kind are left out, as is a listed name whose table cannot be
            // found.
            if (!t || t->kind != doc::PlotStyleKind::Named) continue;
            // Takes effect without OK, so Cancel does not take a table change back.
            if (gui::Selectable(n.c_str(), base::ascii_iequal(n, shown)))
              pagesetup = nlohmann::json{{"layout", *slot->current_layout}, {"plotStyleTable", n}};
          }
          ImGui::EndCombo();
        }
        observe_last_item(app.control, tr_string("Active plot style table"), "combobox");
      }
      const std::string tab = slot->current_layout ? *slot->current_layout : tr_string("Model");
      ImGui::TextColored(current_style_colour(21), "%s", tr_fill("Attached to: {tab}", {{"tab", tab}}).c_str());
      if (selected) {
        ImGui::TextUnformatted(tr_fill("Original: {name}", {{"name", current}}).c_str());
        ImGui::TextUnformatted(tr_fill("New: {name}", {{"name", *pick}}).c_str());
      }
      const bool listed = std::ranges::any_of(offered, [&](const std::string& n) { return base::ascii_iequal(n, *pick); });
      if (table && !listed)
        ImGui::TextColored(current_style_colour(22), "%s",
                           tr_fill("\"{style}\" is not in this table: it prints as Normal.", {{"style", *pick}}).c_str());
      ImGui::Dummy({0, 6});
      if (gui::Button(tr("OK"))) {
        close = true;
        // An unchanged pick sends nothing, and case does not count as a change: "INK" over "Ink"
        // just closes. "*VARIES*" stands for a mixed selection and is no style, so OK leaves such
        // objects as they are.
        if (!base::ascii_iequal(*pick, current) && *pick != "*VARIES*") {
          nlohmann::json handles = nlohmann::json::array();
          // Handles travel as upper-case hexadecimal text without a prefix, so 419 becomes "1A3";
          // with nothing selected the array stays empty.
          for (doc::Handle h : slot->selection) handles.push_back(fmt::format("{:X}", h.value));
          plotstyle = nlohmann::json{{"name", *pick}, {"handles", handles}};
        }
      }
      observe_last_item(app.control, tr_string("OK"), "button");
      ImGui::SameLine();
      if (gui::Button(tr("Cancel"))) close = true;
      observe_last_item(app.control, tr_string("Cancel"), "button");
    }
  }
  ImGui::End();
  // The calls run after the window: they may change the drawing the window read.
  if (plotstyle) (void)run_command_from_ui(app, "plotstyle", base::JsonValue(*plotstyle));
  if (pagesetup) (void)run_command_from_ui(app, "pagesetup", base::JsonValue(*pagesetup));
  if (close) keep_open = false;
  // Tests keep_open rather than close, because the title bar's close button clears keep_open
  // directly.
  if (!keep_open) pick.reset();
}

}  // namespace quodra::ui
