// The Block Attribute Manager: the blocks that define attributes, the definitions of the
// chosen one, and the edits, moves, removals and synchronisation of them, each one
// `battman` call. The window reads the drawing afresh every frame.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/blocks/block_space_walks.h"
#include "engine/session/session.h"
#include "ui/dialogs/blocks/block_dialog_widgets.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/combo_box.h"
#include "ui/look/dialog_pieces.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/pickers/choice_lists.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/page_command.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// One grid row, copied out of an attribute definition. Because it holds copies, the window can use
// it without keeping pointers into the block's entity store.
struct AttributeSummary {
  std::string tag, prompt, default_value, layer;
  double height = 0;
  bool invisible = false, constant = false;
};

// Keeps the order in which the block stores its entities. The grid shows that order, and Move Up
// and Move Down are enabled by position in it.
std::vector<AttributeSummary> attribute_summaries(const doc::BlockDefinition& b) {
  std::vector<AttributeSummary> out;
  b.entities.for_each([&](const doc::Entity& e) {
    if (const doc::AttDef* a = e.kind.get_if<doc::AttDef>())
      out.push_back({a->tag, a->prompt, a->text.value, e.common.layer, a->text.height, a->invisible, a->constant});
  });
  return out;
}

// Looks only at the store's own entities and ignores ASCII case, so an Insert of "door" counts for
// "DOOR". Inserts nested in other blocks are added by count_block_references.
std::uint64_t count_in(const doc::EntityStore& store, std::string_view name) {
  std::uint64_t n = 0;
  store.for_each([&](const doc::Entity& e) {
    if (const doc::Insert* i = e.kind.get_if<doc::Insert>(); i && base::ascii_iequal(i->block, name)) ++n;
  });
  return n;
}

// A text field that hands its text over only when it loses focus with a different text.
std::optional<std::string> committed_text(AppState& app, const char* id, const std::string& current,
                                          const char* caption) {
  // Text being typed has to outlive the frame, since the caller passes the drawing's value afresh
  // on each call. It is kept per ImGui ID, and the caller pushes block and tag as an ID scope, so
  // a half-typed text does not turn up in the same field of another attribute.
  std::map<unsigned, std::string>& buffers = block_dialogs(app).field_buffers;
  const ImGuiID key = ImGui::GetID(id);
  auto it = buffers.find(key);
  std::string text = it != buffers.end() ? it->second : current;
  ImGui::SetNextItemWidth(180);
  const std::string widget = fmt::format("##{}te", id);
  edit_text_field(widget.c_str(), text);
  observe_last_item(app.control, tr_string(caption), "textbox");
  if (ImGui::IsItemActive()) {
    buffers[key] = text;
    return std::nullopt;
  }
  // When the focus goes, the buffer is dropped whether or not the text changed, so the field falls
  // back to the drawing's value. With "A" as the current text, leaving "B" returns "B" once, while
  // leaving "A" returns nothing and no command is sent.
  const bool lost = ImGui::IsItemDeactivated();
  if (it != buffers.end()) buffers.erase(key);
  if (lost && text != current) return text;
  return std::nullopt;
}

}  // namespace

// Null entries, names starting with '*' and blocks without an attribute definition are passed
// over. Sorting on the upper-case form puts "bolt" before "Door", where byte order would put 'D'
// first; the stable sort leaves names that fold alike in the order of d.blocks.
std::vector<std::string> attribute_block_names(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (const auto& [name, block] : d.blocks) {
    if (!block || name.starts_with('*')) continue;
    bool has = false;
    block->entities.for_each([&](const doc::Entity& e) { has = has || e.kind.get_if<doc::AttDef>(); });
    if (has) out.push_back(name);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const std::string& a, const std::string& b) { return base::ascii_to_upper(a) < base::ascii_to_upper(b); });
  return out;
}

// Sums the drawing's own spaces and the inserts inside other blocks: 2 in model space, 1 on a
// layout and 3 in other blocks give 6.
std::uint64_t count_block_references(const doc::Drawing& d, std::string_view name) {
  std::uint64_t n = count_in(d.model, name);
  for (const auto& l : d.layouts) n += count_in(l.entities, name);
  // While the Block Editor is open the drawing's own spaces are set aside there.
  if (const doc::BlockEditorSaved* saved = d.block_editor_saved.get()) {
    n += count_in(saved->model, name);
    for (const auto& [layout, store] : saved->layouts) n += count_in(store, name);
  }
  return n + engine::references_in_other_blocks(d, name);
}

// Adds the flag to a JSON object and hands other values back untouched, since indexing an array or
// a string by key throws in nlohmann::json.
Json battman_request(Json params, bool sync) {
  if (params.is_object()) params["sync"] = sync;
  return params;
}

// Drawing the window only notes the wanted change in pending; the command runs after End, once
// block, tag and checkbox are stored. Running it midway would change the drawing while its layers
// are still being read. pending holds a single request, so one frame sends at most one command.
void show_block_attribute_manager(AppState& app, UiState&, bool& keep_open) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  std::string& stored_block = block_dialogs(app).battman_block;
  std::string& stored_tag = block_dialogs(app).battman_tag;
  std::optional<Json> pending;
  const engine::DocumentSlot* slot = app.session.current_document();
  // ImGui wants an End for each Begin even when the window is collapsed, so this path and the
  // early returns below call it too.
  if (!translated_window("Block Attribute Manager", &keep_open, {460, 420})) {
    ImGui::End();
    return;
  }
  observe_current_window(app.control, tr_string("Block Attribute Manager"), "dialog");
  DialogWidgets w{app};
  const Palette palette = theme_palette();
  if (!slot || !slot->drawing) {
    ImGui::TextUnformatted(tr("Open a drawing first."));
    ImGui::End();
    return;
  }
  const doc::Drawing& d = *slot->drawing;
  const std::vector<std::string> names = attribute_block_names(d);
  if (names.empty()) {
    stored_block.clear();
    ImGui::TextUnformatted(tr("This drawing has no blocks with attributes."));
    observe_last_item(app.control, tr_string("This drawing has no blocks with attributes."), "text");
    ImGui::End();
    return;
  }
  // The remembered block may have lost its last attribute or belong to another drawing; then the
  // first listed name takes its place. names is not empty here, so front() is valid.
  std::string block = std::find(names.begin(), names.end(), stored_block) != names.end() ? stored_block : names.front();
  doc::SharedBlock def = doc::block_by_name(d, block);
  std::vector<AttributeSummary> rows = def ? attribute_summaries(*def) : std::vector<AttributeSummary>{};
  const ImGuiID apply_id = ImGui::GetID("battman_apply");
  bool apply = storage->GetBool(apply_id, true);
  std::optional<std::string> tag, renamed;
  // Tags are compared exactly, and a remembered tag that is gone gives way to the first row. If
  // two rows bear the same tag, both light up in the grid, but the edit fields show the first of
  // them.
  for (const AttributeSummary& r : rows)
    if (r.tag == stored_tag) tag = r.tag;
  if (!tag && !rows.empty()) tag = rows.front().tag;
  const auto selected = std::find_if(rows.begin(), rows.end(), [&](const AttributeSummary& r) { return tag && r.tag == *tag; });
  const std::size_t at = static_cast<std::size_t>(selected - rows.begin());

  w.label(tr("Block:"));
  if (begin_combo_box("battman_blocks", block.c_str(), {180.0f, std::nullopt})) {
    const bool had_tag = tag.has_value();
    battman_block_list(names, block, tag);
    // A block chosen, the same one too, starts again from its first attribute.
    if (had_tag && !tag) stored_tag.clear();
    end_combo_box();
  }
  observe_last_item(app.control, tr_string("Block:"), "combobox");
  ImGui::SameLine();
  w.coloured(palette[palette_index::kSecondaryText],
             tr_fill("Found in drawing: {refs}", {{"refs", std::to_string(count_block_references(d, block))}}));
  ImGui::Separator();
  // Grows with the rows up to a limit: 3 rows give 24 + 66 = 90 and 7 give 178, while from 8 on
  // the height stays at 180 and the rows scroll.
  ImGui::BeginChild("battman_rows", {0, std::min(180.0f, 24.0f + 22.0f * static_cast<float>(rows.size()))});
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {8, 2});
  if (ImGui::BeginTable("battman_grid", 4, ImGuiTableFlags_RowBg)) {
    // The headings stand out in the theme's accent, as the other managers' grids do.
    for (const char* h : {"Tag", "Prompt", "Default", "Modes"}) {
      ImGui::TableNextColumn();
      w.coloured(palette[palette_index::kAccent], tr(h));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const AttributeSummary& r = rows[i];
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      // The index keeps the widget IDs apart when two rows have the same tag text.
      ImGui::PushID(static_cast<int>(i));
      if (gui::Selectable(r.tag.c_str(), tag && *tag == r.tag)) tag = r.tag;
      observe_last_item(app.control, r.tag, "option", true, tag && *tag == r.tag);
      ImGui::PopID();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(r.prompt.c_str());
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(r.default_value.c_str());
      ImGui::TableNextColumn();
      const std::string modes = std::string(r.invisible ? "I" : "") + (r.constant ? "C" : "");
      w.coloured(palette[palette_index::kSecondaryText], modes);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
  const bool has_tag = selected != rows.end();
  const auto button = [&](const char* caption, bool enabled, const char* action) {
    ImGui::BeginDisabled(!enabled);
    const bool clicked = gui::Button(tr(caption));
    ImGui::EndDisabled();
    observe_last_item(app.control, tr_string(caption), "button", enabled);
    if (clicked && enabled) {
      Json p{{"name", block}, {"action", action}};
      // Sync concerns the whole block, so it carries no tag and goes out with sync set whatever
      // the checkbox says. The other actions name the tag and follow the checkbox.
      if (std::string_view(action) != "sync") p["tag"] = *tag;
      pending = battman_request(std::move(p), std::string_view(action) == "sync" || apply);
    }
    ImGui::SameLine();
  };
  button("Sync", true, "sync");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Bring every reference in line with these definitions"));
  button("Move Up", has_tag && at > 0, "up");
  button("Move Down", has_tag && at + 1 < rows.size(), "down");
  button("Remove", has_tag, "remove");
  // Each button leaves a SameLine behind it; this ends the row so that the separator starts below.
  ImGui::NewLine();
  ImGui::Separator();
  if (has_tag) {
    const AttributeSummary& r = *selected;
    draw_prompt_title(tr_fill("Edit attribute {tag}", {{"tag", r.tag}}));
    // Builds an edit of one property, for example
    // {"name":"DOOR","action":"edit","tag":"SIZE","height":2.5,"sync":true}. It is addressed to
    // the tag as it stood before a rename typed in this frame.
    const auto edit = [&](const char* key, Json value) {
      pending = battman_request(Json{{"name", block}, {"action", "edit"}, {"tag", r.tag}, {key, std::move(value)}}, apply);
    };
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {5, 3});  // 10 by 6 between cells
    if (ImGui::BeginTable("battman_edit", 2)) {
      const std::string scope = block + "/" + r.tag;
      ImGui::PushID(scope.c_str());
      grid_label_cell("Tag");
      if (auto t = committed_text(app, "battman_tag", r.tag, "Tag")) {
        edit("newTag", *t);
        // Remembered trimmed and in upper case, " size " as "SIZE". The lookup near the top
        // compares exactly, so this has to be the spelling the drawing holds after the command, or
        // the first row is selected instead.
        renamed = base::ascii_to_upper(base::trim_unicode(*t));
      }
      grid_label_cell("Prompt");
      if (auto t = committed_text(app, "battman_prompt", r.prompt, "Prompt")) edit("prompt", *t);
      grid_label_cell("Default");
      if (auto t = committed_text(app, "battman_default", r.default_value, "Default")) edit("default", *t);
      grid_label_cell("Mode");
      // The checkboxes work on copies. The drawing changes through the command alone, so after a
      // refused edit the next frame shows the old state again.
      bool invisible = r.invisible, constant = r.constant;
      if (w.check("Invisible", invisible)) edit("invisible", invisible);
      ImGui::SameLine();
      if (w.check("Constant", constant)) edit("constant", constant);
      grid_label_cell("Height");
      if (auto t = committed_text(app, "battman_height", format_field_number(r.height), "Height")) {
        const std::string trimmed(base::trim_unicode(*t));
        char* end = nullptr;
        const double h = std::strtod(trimmed.c_str(), &end);
        // The whole text has to be one positive finite number: "2.5" is sent, while "2.5mm",
        // "inf", "0" and an empty text are dropped without a message and the field shows the
        // stored height again.
        if (!trimmed.empty() && end == trimmed.c_str() + trimmed.size() && std::isfinite(h) && h > 0) edit("height", h);
      }
      grid_label_cell("Layer");
      if (begin_combo_box("battman_layer", r.layer.c_str(), {180.0f, std::nullopt})) {
        std::vector<std::string> layers;
        for (const auto& l : d.layers) layers.push_back(l.name);
        PageCommandSlot slot;
        battman_layer_list(layers, BattmanAttributeRow{block, r.tag, r.layer}, apply, slot);
        if (slot) pending = slot->params.get();
        end_combo_box();
      }
      observe_last_item(app.control, tr_string("Layer"), "combobox");
      ImGui::PopID();
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
  }
  ImGui::Separator();
  w.check("Apply changes to existing references", apply);
  ImGui::End();
  stored_block = block;
  if (tag) stored_tag = *tag;
  storage->SetBool(apply_id, apply);
  // A renamed attribute stays selected under its new tag; a refused rename keeps the old.
  if (pending && run_command_from_ui(app, "battman", base::JsonValue(std::move(*pending))) && renamed)
    stored_tag = *renamed;
}

}  // namespace quodra::ui
