/*
 * Looks the selected handles up once, sorts the found objects into groups by kind, and works out
 * the texts the palette shows for them. The cached entry point compares the drawing and handles
 * with those of the last call and rebuilds the summary when either differs. The header text is
 * then made from the summary alone, without going back to the drawing.
 */
#include "ui/palettes/properties/selection_summary.h"

#include <fmt/format.h>

#include "doc/drawing_lookup.h"
#include "ui/look/translation.h"

namespace quodra::ui {

SelectionSummary summarise_selection(std::shared_ptr<const doc::Drawing> drawing, std::vector<doc::Handle> handles) {
  SelectionSummary s;
  s.drawing = std::move(drawing);
  s.handles = std::move(handles);
  s.handle_texts = handle_texts(s.handles);
  s.found.reserve(s.handles.size());
  // Maps a kind's tag to its index in `groups`, -1 meaning no group yet. Kinds met in the order A,
  // B, A give A index 0 and B index 1, and the third object joins group 0.
  std::array<int, doc::kKindCount> group_of;
  group_of.fill(-1);
  for (std::size_t i = 0; i < s.handles.size(); ++i) {
    const doc::SharedEntity* e = doc::entity_by_handle(*s.drawing, s.handles[i]);
    if (!e) continue;
    if (i == 0) s.first_found = true;
    s.found.push_back(e->get());
    const auto tag = static_cast<std::size_t>((*e)->kind.tag());
    // A tag beyond the table shares the last slot, which keeps the index in bounds.
    const std::size_t slot = tag < group_of.size() ? tag : group_of.size() - 1;
    if (group_of[slot] < 0) {
      group_of[slot] = static_cast<int>(s.groups.size());
      s.groups.push_back({kind_name((*e)->kind.tag()), {}});
    }
    // Indexed by `i`, not by the position in `found`, which falls behind once a handle is not
    // found.
    s.groups[static_cast<std::size_t>(group_of[slot])].handles.push_back(s.handle_texts[i]);
  }
  s.total = s.found.size();
  // One handle that is not found makes both flags false. The test for a non-empty total comes
  // before `front()`.
  const auto only = [&](doc::KindTag tag) {
    return s.total == s.handles.size() && s.groups.size() == 1 && s.total > 0 && s.found.front()->kind.tag() == tag;
  };
  s.all_viewports = only(doc::KindTag::Viewport);
  s.all_attdefs = only(doc::KindTag::AttDef);
  s.color = common_color(s.found, *s.drawing);
  // The handles were found once above; each row compares the objects whose values
  // differ from the first one's by their texts.
  const auto common = [&](std::string (*text)(const doc::Entity&), auto value) {
    return common_text_of_found(s.found, text, [value](const doc::Entity& a, const doc::Entity& b) {
      return value(a) == value(b);
    });
  };
  s.layer = common(layer_text, [](const doc::Entity& e) { return std::string_view(e.common.layer); });
  s.linetype = common(linetype_text, [](const doc::Entity& e) { return std::string_view(e.common.linetype); });
  s.ltscale = common(ltscale_text, [](const doc::Entity& e) { return e.common.ltscale(); });
  s.plot_style = common(plot_style_text, [](const doc::Entity& e) { return std::string_view(e.common.plot_style()); });
  s.lineweight = common(lineweight_text, [](const doc::Entity& e) { return e.common.lineweight; });
  s.transparency = common(transparency_text, [](const doc::Entity& e) { return e.common.transparency; });
  return s;
}

const SelectionSummary& cached_selection_summary(const std::shared_ptr<const doc::Drawing>& drawing,
                                                 std::span<const doc::Handle> handles) {
  static SelectionSummary last;
  // The summary shares ownership of its drawing, so a new drawing cannot reuse that address and
  // pass for the old one. The returned reference is to the one static record, which a later call
  // for another selection overwrites.
  if (last.drawing != drawing || !std::equal(last.handles.begin(), last.handles.end(), handles.begin(), handles.end()))
    last = summarise_selection(drawing, {handles.begin(), handles.end()});
  return last;
}

// Counts found objects, not handles: two of one kind and one of another give "All (3)" before
// translation. The zero test goes first because `groups` is then empty.
std::string selection_header_text(const SelectionSummary& summary) {
  if (summary.total == 0) return tr("No selection");
  if (summary.total == 1) return std::string(tr(summary.groups.front().kind));
  const std::string_view name = summary.groups.size() == 1 ? tr(summary.groups.front().kind) : tr("All");
  return fmt::format("{} ({})", name, summary.total);
}

}  // namespace quodra::ui
