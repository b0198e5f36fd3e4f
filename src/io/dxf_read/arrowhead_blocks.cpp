// Arrowhead blocks from the renderer's arrowhead geometry: every outline as lines,
// every fill triangle as a solid.
#include "io/dxf_read/arrowhead_blocks.h"

#include <algorithm>
#include <array>
#include <set>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/dim_style.h"
#include "render/arrowheads.h"

namespace quodra::io {

namespace {

// Turns arrowhead names into kinds and kinds into entities, then uses both to clear redundant
// blocks from a drawing. A block counts as built in when its name gives a kind and its content
// equals what the renderer's geometry yields for that kind. The drop pass first gathers such
// blocks, then looks for references to them throughout the drawing, and erases those left unshown.
// The position in this table is the kind, so its order must stay in step with render::ArrowKind.
constexpr std::array<std::string_view, 20> kNames = {
    "_ClosedFilled", "_ClosedBlank", "_Closed", "_Dot",    "_DotSmall",  "_DotBlank",  "_Oblique",
    "_ArchTick",     "_Open",        "_Open90", "_Open30", "_Origin",    "_Origin2",   "_Small",
    "_BoxFilled",    "_BoxBlank",    "_DatumFilled", "_DatumBlank", "_Integral", "_None"};

}  // namespace

std::optional<std::pair<std::string, int>> arrowhead_block_name(std::string_view name) {
  std::string_view t = base::trim_ascii(name);
  int kind = int(render::arrow_kind_from_name(t));
  // Kind 0 stands for the filled arrowhead but also comes back for an unknown name such as "Door";
  // the key tells the two apart.
  if (kind == 0) {
    std::string s = render::arrow_name_key(t);
    if (s != "closedfilled" && s != "filled") return std::nullopt;
  }
  if (kind > 19) kind = 19;
  // A spelling is kept only when letters and digits alone follow its underscore: "_closedblank"
  // stays, while "closedblank" and "_Dot!" become "_ClosedBlank" and "_Dot".
  bool own_spelling = t.size() > 1 && t.front() == '_';
  for (char c : t.substr(own_spelling ? 1 : 0))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) own_spelling = false;
  return std::make_pair(own_spelling ? std::string(t) : std::string(kNames[std::size_t(kind)]), kind);
}

std::vector<doc::Entity> arrowhead_block_entities(int kind) {
  if (kind < 0 || kind > 19) return {};
  render::ArrowGeometry g = render::arrowhead_geometry(render::ArrowKind(kind), {0, 0}, {1, 0}, 1.0);
  doc::Common c = doc::default_common();
  c.layer = "0";
  c.color = doc::Color::by_block();
  std::vector<doc::Entity> out;
  // A stroke of n points gives n - 1 lines; no closing line is added from its last point to its
  // first.
  for (const auto& stroke : g.strokes)
    for (std::size_t i = 0; i + 1 < stroke.size(); ++i)
      out.push_back({doc::Handle{}, c, doc::Line{{stroke[i].x, stroke[i].y, 0}, {stroke[i + 1].x, stroke[i + 1].y, 0}}});
  for (std::size_t i = 0; i + 2 < g.fill_triangles.size(); i += 3) {
    const auto &a = g.fill_triangles[i], &b = g.fill_triangles[i + 1], &p = g.fill_triangles[i + 2];
    doc::Solid s;
    // A solid has four corners, so the triangle's third point is given twice.
    s.corners = {doc::Vec3{a.x, a.y, 0}, doc::Vec3{b.x, b.y, 0}, doc::Vec3{p.x, p.y, 0}, doc::Vec3{p.x, p.y, 0}};
    out.push_back({doc::Handle{}, c, s});
  }
  return out;
}

bool is_builtin_arrowhead_block(std::string_view name, const std::vector<const doc::Entity*>& entities) {
  auto arrow = arrowhead_block_name(name);
  if (!arrow) return false;
  std::vector<doc::Entity> built = arrowhead_block_entities(arrow->second);
  // The counts must agree before the loop indexes both lists. Entities are compared by position
  // and without tolerance, so a reordered copy does not match.
  if (built.size() != entities.size()) return false;
  for (std::size_t i = 0; i < built.size(); ++i)
    if (!(entities[i]->kind == built[i].kind) || !(entities[i]->common == built[i].common)) return false;
  return true;
}

std::vector<std::string> override_arrow_block_names(const doc::Dimension& dim) {
  std::vector<std::string> out;
  if (!dim.overrides) return out;
  // Overrides may be keyed by the variable ("DIMBLK1") as well as by the field.
  for (const auto& [key, value] : *dim.overrides) {
    const std::optional<std::string_view> field = doc::dim_style_field_name(key);
    // The prefix takes in every field that starts with "arrowBlock"; values that are not strings
    // are passed over.
    if (field && (field->starts_with("arrowBlock") || *field == "leaderArrowBlock") && value.get().is_string())
      out.push_back(value.get().get<std::string>());
  }
  return out;
}

void drop_builtin_arrowhead_blocks(doc::Drawing& d) {
  // Stricter than arrowhead_block_name: "Open30" has a kind there but is not in the table, so a
  // block of that name stays.
  auto builtin_name = [](std::string_view name) {
    return std::any_of(kNames.begin(), kNames.end(), [&](std::string_view n) { return base::ascii_iequal(n, name); });
  };
  std::vector<std::string> candidates;
  for (const auto& [name, b] : d.blocks) {
    if (!b || b->xref_path || !builtin_name(name) || b->entities.count() > 64) continue;
    std::vector<const doc::Entity*> content;
    b->entities.for_each([&](const doc::Entity& e) { content.push_back(&e); });
    if (is_builtin_arrowhead_block(name, content)) candidates.push_back(name);
  }
  if (candidates.empty()) return;
  // Styles and dimensions keep the arrowhead by name and draw it from its kind; a block
  // reference or a multileader shows the block itself, which then stays.
  std::set<std::string> shown;
  // Names are upper-cased here and at the lookup, so a reference to "_open30" keeps the block
  // "_Open30".
  auto note = [&](const doc::Entity& e) {
    if (const auto* i = e.kind.get_if<doc::Insert>()) shown.insert(base::ascii_to_upper(i->block));
    else if (const auto* m = e.kind.get_if<doc::MLeader>(); m && m->block) shown.insert(base::ascii_to_upper(m->block->block));
  };
  d.model.for_each(note);
  for (const auto& l : d.layouts) l.entities.for_each(note);
  for (const auto& [name, b] : d.blocks) b->entities.for_each(note);
  // Erasing waits until the walks over d.blocks are done, as it would invalidate the entry being
  // visited.
  for (const std::string& name : candidates)
    if (!shown.contains(base::ascii_to_upper(name))) d.blocks.erase(name);
}

}  // namespace quodra::io
