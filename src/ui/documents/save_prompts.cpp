/*
 * Builds what each prompt says as a plain layout value and paints such values with ImGui. The
 * layout builders only choose texts, widths and a button row, so they need no window; the painter
 * needs a current one and returns an answer only in a frame where a button was pressed. The
 * summary of object kinds is made separately and reaches the save-loss layout as finished text.
 * Nothing is remembered here between frames, so a caller keeps its own prompt state and draws
 * again each frame.
 */
#include "ui/documents/save_prompts.h"

#include <imgui.h>

#include <fmt/format.h>

#include "base/utf8.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/menus/entry_lists.h"

namespace quodra::ui {

namespace {

// Shared by the text question and the close prompt, which therefore have the same width, title and
// buttons and differ only in their lines.
PromptLayout save_prompt_layout(std::vector<PromptLine> lines) {
  return {360, tr("Quodra"), std::move(lines), PromptRow::SaveChanges};
}

}  // namespace

PromptLayout text_save_question_layout() { return save_prompt_layout({{tr("Save the changes to this text?")}}); }

PromptLayout close_prompt_layout(const std::string& name) {
  return save_prompt_layout({{tr_fill("Save changes to {name}?", {{"name", name}})},
                             {tr("Your changes will be lost if you don't save them."), true}});
}

PromptLayout save_failed_layout(const std::string& message) {
  // The 4 in the second line is extra space above it, which sets it apart from the save's message.
  return {440,
          tr("The drawing was not saved"),
          {{message}, {tr("Your changes are still in the open drawing."), true, 4}},
          PromptRow::SaveFailed};
}

PromptLayout lisp_load_layout(const std::string& name, const std::string& folder) {
  PromptLayout layout{440, tr_fill("Load the LISP file {name}?", {{"name", name}}), {}, PromptRow::LispLoad};
  layout.lines.push_back({tr("A LISP file is a program. It can change your drawings and write files on this computer.")});
  if (!folder.empty()) layout.lines.push_back({tr_fill("Folder: {folder}", {{"folder", folder}}), true});
  layout.lines.push_back({tr("Load it only if you trust where it came from."), true});
  return layout;
}

// The two causes of loss are independent: when both apply, both blocks appear, unread records
// first. When neither does, the title and buttons remain.
PromptLayout save_loss_layout(const SaveLossTexts& t) {
  PromptLayout layout{420, tr_fill("Saving {name} will remove content", {{"name", t.name}}), {}, PromptRow::SaveLoss};
  if (t.records_left_out > 0) {
    layout.lines.push_back({tr_fill("Part of this file could not be read when it was opened (records left out: "
                                    "{count}). That part is still in the file, and saving removes it.",
                                    {{"count", fmt::format("{}", t.records_left_out)}})});
    layout.lines.push_back({tr("Use Save As to keep the file as it is."), true});
  }
  if (!t.objects.empty()) {
    layout.lines.push_back({tr_fill("This format can't keep these objects yet: {objects}.", {{"objects", t.objects}})});
    layout.lines.push_back({tr("DXF keeps them. Use Save As to keep them in the drawing."), true});
  }
  // A new file replaces nothing, so it gets no line about a backup. For an existing one
  // backup_kept is tested first; backups_on matters only when no backup will be made, and tells a
  // file that doesn't look whole from backups being switched off.
  if (t.target_exists) {
    std::string line =
        t.backup_kept ? tr_fill("The current file is kept as {name} until the next save.", {{"name", t.backup_name}})
        : t.backups_on
            ? tr_fill("The current file doesn't look whole, so {name} stays as it is and the current file will be "
                      "replaced.",
                      {{"name", t.backup_name}})
            : std::string(tr("Backup copies are off, so the current file will be replaced."));
    layout.lines.push_back({std::move(line), true});
  }
  return layout;
}

std::string summarize_object_types(const std::map<std::string, std::uint64_t>& counts) {
  constexpr std::size_t kShownKinds = 8;
  std::string out;
  std::size_t n = 0;
  for (const auto& [name, count] : counts) {
    // The count is compared before it is raised, so eight kinds are written and the ninth ends the
    // loop. Nine kinds then give "1 more types", while exactly eight add nothing.
    if (n++ == kShownKinds) break;
    if (!out.empty()) out += ", ";
    out += object_count_entry(name, count);
  }
  if (counts.size() > kShownKinds)
    out += ", " + tr_fill("{count} more types", {{"count", fmt::format("{}", counts.size() - kShownKinds)}});
  return out;
}

void draw_prompt_title(const std::string& title) {
  const ImU32 text = packed(theme_palette()[palette_index::kText]);
  ImGui::PushStyleColor(ImGuiCol_Text, text);
  ImGui::TextUnformatted(title.c_str());
  ImGui::PopStyleColor();
  // Bold: the toolkit has one weight, so the title is struck again a pixel to the right.
  // The copy follows where the line was placed, not the cursor before it: a table cell
  // lowers its first line to the row's text baseline. The item's own width wraps the
  // copy where the line wrapped.
  const ImVec2 at = ImGui::GetItemRectMin();
  // A null font and size 0 stand for the current font and size. Drawing straight to the draw list
  // adds no item, so the second strike takes no room in the layout and the line below stays where
  // it was.
  ImGui::GetWindowDrawList()->AddText(nullptr, 0, ImVec2(at.x + 1, at.y), text, title.c_str(), nullptr,
                                      ImGui::GetItemRectSize().x + 1);
}

PromptLayout open_failed_layout(std::span<const std::string> messages, std::size_t more) {
  PromptLayout layout{420, tr("Quodra"), {}, PromptRow::OpenFailedOk};
  // The open command's own words, as it gave them.
  for (const std::string& m : messages) layout.lines.push_back({m});
  if (more > 0)
    layout.lines.push_back({tr_fill("{n} more files could not be opened; the command line lists them.",
                                    {{"n", fmt::format("{}", more)}}),
                            true});
  return layout;
}

void close_prompt_body(AppState& app, const std::string& title, std::optional<RowAnswer>& answer) {
  // The answer is written only on a press, so a frame without one leaves the caller's value as it
  // was.
  if (std::optional<RowAnswer> row = draw_prompt_body(app, close_prompt_layout(title))) answer = row;
}

std::optional<RowAnswer> draw_prompt_body(AppState& app, const PromptLayout& layout) {
  const Palette palette = theme_palette();
  const ImU32 text = packed(palette[palette_index::kText]);
  const ImU32 secondary = packed(palette[palette_index::kSecondaryText]);
  // The body keeps its width whatever its texts: long lines wrap.
  ImGui::Dummy(ImVec2(layout.width, 0));
  // The wrap position is measured from the window's left edge, not from the cursor, so the
  // cursor's offset is added to the width.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + layout.width);
  draw_prompt_title(layout.title);
  ImGui::Dummy(ImVec2(0, 4));
  for (const PromptLine& line : layout.lines) {
    // Even a Dummy of no height would add item spacing above the line, so none is made when no gap
    // is asked for.
    if (line.gap_before > 0) ImGui::Dummy(ImVec2(0, line.gap_before));
    ImGui::PushStyleColor(ImGuiCol_Text, line.secondary ? secondary : text);
    // Lines can hold file names and error messages. Passed as an argument, a percent sign in them
    // is shown as it is instead of being read as a format.
    ImGui::TextWrapped("%s", line.text.c_str());
    ImGui::PopStyleColor();
    // Texts have no id of their own: each line is listed under one made from it.
    observe_last_item_as(app.control, ImGui::GetID(line.text.c_str()), line.text, "text");
  }
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 10));
  // The row gets the same width as the text, so its buttons end at the body's right edge.
  return show_prompt_row(layout.row, {}, save_prompt_accent(), layout.width);
}

}  // namespace quodra::ui
