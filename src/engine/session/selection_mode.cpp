// Selection modes: the words that start them, the prompts of their steps, the points
// they collect and the area selection of the finished shape.
#include "engine/session/selection_mode.h"

#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/pick/area_select.h"
#include "engine/spatial/shown.h"

namespace quodra::engine {

using Mode = SelectionModeRecord::Mode;

std::optional<SelectionModeRecord> parse_selection_mode(std::string_view word) {
  struct Entry { std::string_view a, b; Mode mode; };
  static constexpr Entry kWords[] = {{"window", "w", Mode::Window},     {"crossing", "c", Mode::Crossing},
                                     {"fence", "f", Mode::Fence},       {"wpolygon", "wp", Mode::WPolygon},
                                     {"cpolygon", "cp", Mode::CPolygon}, {"box", "box", Mode::Box},
                                     {"group", "g", Mode::Group}};
  // A keyword pasted with a no-break space or a tab around it still names its mode.
  word = base::trim_unicode(word);
  for (const Entry& e : kWords)
    if (base::ascii_iequal(word, e.a) || base::ascii_iequal(word, e.b)) return SelectionModeRecord{e.mode, {}};
  return std::nullopt;
}

Prompt selection_mode_prompt(const SelectionModeRecord& r) {
  if (r.mode == Mode::Group) {
    return new_prompt("Enter group name", false, false, true, false, true);
  }
  const bool first = r.points.empty();
  std::string_view text;
  switch (r.mode) {
    case Mode::Fence: text = first ? "Specify first fence point" : "Specify next fence point"; break;
    case Mode::WPolygon:
    case Mode::CPolygon: text = first ? "Specify first polygon point" : "Specify endpoint of line"; break;
    default: text = first ? "Specify first corner" : "Specify opposite corner"; break;
  }
  // The session routes a mode's answers by the command's own selection prompt, so this
  // prompt asks for points only.
  Prompt p = new_prompt(text, true, false, false, false, true);
  if (!first) p.base_point = r.points.back();
  const bool corners = r.mode == Mode::Window || r.mode == Mode::Crossing || r.mode == Mode::Box;
  p.rectangle = !first && corners;
  // Only a fence or polygon has points to take back; a corner box is picked again instead.
  if (!first && !corners) p.keywords = {"Undo"};
  return p;
}

bool add_selection_mode_point(SelectionModeRecord& r, geom::Vec2 p) {
  if (std::isfinite(p.x) && std::isfinite(p.y) && r.points.size() < kMaxSelectionModePoints) r.points.push_back(p);
  const bool corners = r.mode == Mode::Window || r.mode == Mode::Crossing || r.mode == Mode::Box;
  return corners && r.points.size() >= 2;
}

std::optional<std::vector<doc::Handle>> select_by_selection_mode(const SelectionModeRecord& r, const doc::Drawing& drawing,
                                                                 SpaceRef space, double view_rotation) {
  if (r.mode == Mode::Group) return std::nullopt;
  SelectionGesture g{r.points, static_cast<std::uint32_t>(r.mode)};
  if ((r.mode == Mode::WPolygon || r.mode == Mode::CPolygon) && g.points.size() < 3) return std::nullopt;
  if (g.points.size() > 2 && (r.mode == Mode::Window || r.mode == Mode::Crossing || r.mode == Mode::Box))
    g.points.resize(2);
  return select_by_gesture(g, drawing, space, view_rotation);
}

std::optional<std::vector<doc::Handle>> group_members_in_space(const doc::Drawing& drawing, SpaceRef space,
                                                               std::string_view name) {
  std::string_view wanted = base::trim_ascii(name);
  for (const doc::DrawingGroup& g : drawing.groups) {
    if (!base::ascii_iequal(g.name, wanted)) continue;
    std::vector<doc::Handle> out;
    const doc::EntityStore* store = doc::space_entities(drawing, space);
    if (!store) return out;
    for (doc::Handle h : g.members)
      if (const doc::SharedEntity* e = store->find(h); e && *e && entity_is_shown(drawing, **e)) out.push_back(h);
    return out;
  }
  return std::nullopt;
}

}  // namespace quodra::engine
