/*
 * Draws the table rows for recovery copies and reports the pressed buttons through an output
 * struct instead of acting on them, so the list isn't changed while it is being walked. The text
 * helpers depend on their arguments alone, with the current time passed in as seconds and 0
 * meaning that there is no clock. Discarding takes two passes: Discard hands out the copy's path,
 * and once the caller passes that path back as the one being confirmed, the row offers Delete and
 * Keep.
 */
#include "ui/documents/recovery_rows.h"

#include <imgui.h>

#include <fmt/format.h>

#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/failure.h"

namespace quodra::ui {

std::string relative_time_text(std::uint64_t now, std::uint64_t then) {
  // The values are unsigned, so subtracting a later time would wrap round to an enormous age; such
  // a copy gets age 0 instead.
  const std::uint64_t d = then > now ? 0 : now - then;
  if (d < 60) return "just now";
  if (d < 3600) return fmt::format("{} min ago", d / 60);
  if (d < 86400) return fmt::format("{} h ago", d / 3600);
  // One day has its own branch for the singular wording. It ends at 172800 s, where the division
  // below first gives 2.
  if (d < 172800) return "1 day ago";
  return fmt::format("{} days ago", d / 86400);
}

std::string utc_date_time_text(std::uint64_t seconds) {
  // Past the range of a signed count the calendar has nothing sensible to say: the
  // latest second it can name stands for it.
  const std::int64_t s = seconds > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(seconds);
  const UtcTime t = utc_time(s);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute);
}

std::string path_to_string_lossy(std::string_view path) {
  std::string_view p = path;
  while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.remove_suffix(1);
  const std::size_t cut = p.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? p : p.substr(cut + 1);
  // Trimming has already turned "C:\" into "C:", so a two-character name ending in a colon is
  // taken as a drive and the untrimmed path is returned.
  const bool drive = name.size() == 2 && name[1] == ':';
  if (name.empty() || name == ".." || name == "." || drive) return std::string(path);
  return std::string(name);
}

// Adding 1023 before dividing could overflow for sizes near the top of the range; testing the
// remainder can't. 1025 bytes give 1 + 1 = 2.
std::uint64_t kilobytes_rounded_up(std::uint64_t bytes) { return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0); }

std::string recovery_time_cell(std::uint64_t now, std::uint64_t saved, std::uint64_t bytes) {
  const std::string when = now != 0 ? relative_time_text(now, saved) : utc_date_time_text(saved) + " UTC";
  return fmt::format("{} \xC2\xB7 {} KB", when, kilobytes_rounded_up(bytes));
}

std::string recovery_saved_tooltip(std::uint64_t saved) { return "Autosaved " + utc_date_time_text(saved) + " UTC"; }

void recovery_list_rows(std::span<const engine::RecoverableAutosave> copies,
                        const std::optional<std::string>& confirming, std::uint64_t now, RecoveryRowRequests& out) {
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const engine::RecoverableAutosave& copy = copies[i];
    // ImGui derives a button's id from its label, and the labels repeat from row to row. The
    // pushed index keeps them apart and must be popped once per row.
    ImGui::PushID(static_cast<int>(i));
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    const std::string name = copy.drawing.empty() ? path_to_string_lossy(copy.path) : copy.drawing;
    ImGui::TextUnformatted(name.c_str());
    ImGui::TableNextColumn();
    ImGui::TextDisabled("%s", recovery_time_cell(now, copy.modified, copy.bytes).c_str());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", recovery_saved_tooltip(copy.modified).c_str());
    ImGui::TableNextColumn();
    // Listed for the control channel with the drawing's name, as every row has them.
    const auto button = [&](std::string_view label) {
      // The button shows the translated label, while the entry listed below keeps the untranslated
      // one, so that lookups by name don't depend on the language.
      const bool clicked = gui::Button(tr_string(label).c_str());
      observe_item_here(fmt::format("{} {}", label, name), "button");
      return clicked;
    };
    // Matched by path, not by row number, so the question stays with its copy when other rows come
    // or go.
    if (confirming && *confirming == copy.path) {
      ImGui::TextUnformatted(tr_string("Delete this recovery copy? This cannot be undone.").c_str());
      ImGui::TableNextColumn();
      // The index refers to the span given for this frame, so the caller has to use it before
      // changing the list.
      if (button("Delete")) out.discard = i;
      ImGui::SameLine();
      if (button("Keep")) out.keep = true;
    } else {
      if (button("Open")) out.open = i;
      ImGui::TableNextColumn();
      if (button("Discard")) out.confirm = copy.path;
    }
    ImGui::PopID();
  }
}

}  // namespace quodra::ui
