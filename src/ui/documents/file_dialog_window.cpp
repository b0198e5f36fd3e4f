// The in-window file dialog, for systems without a dialog program: a path field, the
// entries of one folder filtered by the chosen type, and the two buttons.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "base/ascii.h"
#include "base/utf8.h"
#include "ui/documents/file_dialogs.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

namespace fs = std::filesystem;

// list_folder stops once this many entries are kept. The stop comes before sorting, so in a larger
// folder the rows are the first 2000 kept in directory order.
constexpr std::size_t kMaxListed = 2000;

bool matches(const FileFilter& filter, const fs::path& name) {
  // The name is lowercased and the extension is not, so filters must hold lowercase extensions:
  // "Plan.DWG" becomes "plan.dwg" and matches "dwg".
  const std::string lower = base::ascii_to_lower(name.filename().string());
  for (const std::string& ext : filter.extensions)
    if (ext == "*" || lower.ends_with("." + ext)) return true;
  return false;
}

struct Entry {
  std::string name;
  bool folder = false;
};

// A folder that cannot be read gives an empty or shortened list, not an exception. A null filter
// keeps all names that do not start with a dot, and folders pass whatever the filter says.
std::vector<Entry> list_folder(const std::string& folder, const FileFilter* filter) {
  std::vector<Entry> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end && out.size() < kMaxListed; it.increment(ec)) {
    const bool dir = it->is_directory(ec);
    const std::string name = base::utf8_lossy(it->path().filename().string());
    if (name.starts_with('.')) continue;
    if (!dir && filter && !matches(*filter, it->path())) continue;
    out.push_back(Entry{name, dir});
  }
  std::ranges::sort(out, [](const Entry& a, const Entry& b) {
    // Folders come first, then names in byte order, so "Zoo" sorts before "attic".
    if (a.folder != b.folder) return a.folder;
    return a.name < b.name;
  });
  return out;
}

}  // namespace

void FileDialogs::draw() {
  if (!in_window_) return;
  InWindow& w = *in_window_;
  const bool save = w.request.kind == FileDialogKind::Save;
  // ImGui takes the window's identity from the part after "###", so a changed title still names
  // the same window.
  const std::string title =
      (w.request.title.empty() ? std::string(save ? "Save" : "Open") : w.request.title) + "###qz_file_dialog";
  ImGui::SetNextWindowSize(ImVec2(560, 420), ImGuiCond_Appearing);
  bool keep = true;
  // ImGui wants End even when Begin returns false.
  if (!gui::Begin(title.c_str(), &keep, ImGuiWindowFlags_NoCollapse)) {
    ImGui::End();
    if (!keep) cancel();
    return;
  }
  std::array<char, 4096> field{};
  std::strncpy(field.data(), w.path_field.c_str(), field.size() - 1);
  ImGui::SetNextItemWidth(-1);
  const bool entered = gui::InputText("##qz_file_path", field.data(), field.size(), ImGuiInputTextFlags_EnterReturnsTrue);
  w.path_field = field.data();

  if (!w.request.filters.empty()) {
    // The check for an empty list above keeps size() - 1 from wrapping around.
    w.filter = std::min(w.filter, w.request.filters.size() - 1);
    if (begin_combo_box("qz_file_type", w.request.filters[w.filter].label.c_str())) {
      for (std::size_t i = 0; i < w.request.filters.size(); ++i)
        if (gui::Selectable(w.request.filters[i].label.c_str(), i == w.filter)) w.filter = i;
      end_combo_box();
    }
  }
  ImGui::TextUnformatted(w.browsing.c_str());
  // Both results wait until the widgets are finished, because w.browsing is still read in the loop
  // and choose() destroys the object w refers to.
  std::optional<std::string> go_to;
  std::optional<std::string> picked;
  if (ImGui::BeginChild("##qz_file_list", ImVec2(0, -ImGui::GetFrameHeightWithSpacing()), true)) {
    if (gui::Selectable("..")) go_to = fs::path(w.browsing).parent_path().string();
    const FileFilter* filter = w.request.filters.empty() ? nullptr : &w.request.filters[w.filter];
    for (const Entry& e : list_folder(w.browsing, filter)) {
      const std::string label = e.folder ? e.name + "/" : e.name;
      if (gui::Selectable(label.c_str(), false, ImGuiSelectableFlags_AllowDoubleClick)) {
        const std::string full = (fs::path(w.browsing) / e.name).string();
        if (e.folder) go_to = full;
        else {
          w.path_field = full;
          // One click on a file just fills the path field; a double click also answers the dialog.
          if (ImGui::IsMouseDoubleClicked(0)) picked = full;
        }
      }
    }
  }
  ImGui::EndChild();
  const bool ok = gui::Button(save ? "Save" : "Open") || entered;
  ImGui::SameLine();
  const bool cancelled = gui::Button(tr("Cancel"));
  ImGui::End();
  // A double-clicked file wins over the button or Enter, and those win over cancelling. Pressing
  // the button with an empty field leaves the dialog open.
  if (go_to) w.browsing = *go_to;
  if (picked) choose(*picked);
  else if (ok && !w.path_field.empty()) choose(w.path_field);
  else if (cancelled || !keep) cancel();
}

}  // namespace quodra::ui
