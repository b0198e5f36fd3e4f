// Attribute texts, handle lists, new working-set objects, nested picks, paper spaces.
#include "engine/blocks/nested_picks.h"

#include <cmath>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/args/call_args.h"
#include "engine/pick/hit_geometry.h"

namespace quodra::engine {

std::optional<geom::Affine2> invert_affine(const geom::Affine2& t) {
  const double det = t.det();
  // The negated test also turns away a NaN determinant, which would pass a plain comparison with
  // the limit.
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return std::nullopt;
  geom::Affine2 inv{t.d / det, -t.b / det, -t.c / det, t.a / det, 0, 0};
  // The new translation must bring the old one back to the origin. Scaling by 2 with translation
  // (4, 6) gives an inverse scale of 0.5 and a translation of (-2, -3).
  inv.e = -(inv.a * t.e + inv.c * t.f);
  inv.f = -(inv.b * t.e + inv.d * t.f);
  return inv;
}

std::vector<doc::Entity> attribute_texts(const doc::Entity& reference, const doc::BlockDefinition* block,
                                         std::int64_t attmode) {
  std::vector<doc::Entity> out;
  const auto* ins = reference.kind.get_if<doc::Insert>();
  if (!ins || attmode == 0) return out;
  for (const doc::Attrib& a : ins->attribs) {
    if (a.invisible && attmode != 2) continue;
    std::optional<doc::Common> common;
    if (block)
      block->entities.for_each([&](const doc::Entity& e) {
        // The walk can't be stopped early, so the test for an empty `common` is what makes the
        // first definition with a matching tag win. Tags are compared without regard to case.
        const auto* def = e.kind.get_if<doc::AttDef>();
        if (!common && def && base::ascii_iequal(def->tag, a.tag)) common = e.common;
      });
    // Without a definition the text starts out as ByBlock, so that the steps below fill in the
    // reference's properties.
    if (!common) {
      common = doc::default_common();
      common->color = doc::Color::by_block();
      common->lineweight = doc::Lineweight::by_block();
      common->linetype = "ByBlock";
    }
    doc::Common& c = *common;
    // The attribute's own properties replace the definition's before anything is taken from the
    // reference. In this order an attribute's own layer "0" or ByBlock colour also follows the
    // reference.
    if (a.props.layer) c.layer = *a.props.layer;
    if (a.props.color) c.color = *a.props.color;
    if (a.props.linetype) c.linetype = *a.props.linetype;
    if (a.props.lineweight) c.lineweight = *a.props.lineweight;
    if (c.layer == "0") c.layer = reference.common.layer;
    if (c.color == doc::Color::by_block()) c.color = reference.common.color;
    if (c.lineweight == doc::Lineweight::by_block()) c.lineweight = reference.common.lineweight;
    if (base::ascii_iequal(c.linetype, "ByBlock")) c.linetype = reference.common.linetype;
    if (std::optional<doc::MText> m = doc::attrib_mtext(a))
      out.push_back(doc::Entity{doc::Handle{0}, std::move(c), std::move(*m)});
    else
      out.push_back(doc::Entity{doc::Handle{0}, std::move(c), a.text});
  }
  return out;
}

std::expected<std::vector<doc::Handle>, CommandError> json_handle_list(const nlohmann::json& list, std::string_view command,
                                                                       std::string_view argument) {
  std::vector<doc::Handle> out;
  for (const nlohmann::json& v : list) {
    auto h = json_value_as_handle(v);
    if (!h)
      return std::unexpected(
          CommandError::invalid_params(std::string(command), fmt::format("`{}`: {} is not an object handle", argument, v.dump())));
    out.push_back(*h);
  }
  return out;
}

std::vector<doc::Handle> new_working_set_handles(const doc::EntityStore& space, std::uint64_t mark,
                                                 const doc::ReferenceEdit& edit) {
  std::vector<doc::Handle> out;
  space.for_each([&](const doc::Entity& e) {
    // Handles grow as objects are made, so one below the mark belongs to an object that was there
    // before the edit.
    if (e.handle.value < mark || e.handle == edit.reference) return;
    for (const doc::Handle w : edit.working_set)
      if (w == e.handle) return;
    for (const auto& p : edit.placed)
      if (p[2] == e.handle.value) return;
    for (const auto& o : edit.originals)
      if (o[0] == e.handle.value) return;
    out.push_back(e.handle);
  });
  return out;
}

std::optional<std::pair<doc::Handle, double>> nearest_pickable_entity(const doc::Drawing& d, const doc::EntityStore& space,
                                                                      geom::Vec2 point, double radius,
                                                                      const geom::Affine2& transform) {
  const std::optional<geom::Affine2> inv = invert_affine(transform);
  if (!inv) return std::nullopt;
  const geom::Vec2 p = inv->apply(point);
  // The radius shrinks by the square root of the area scale: scaling by 2 both ways has
  // determinant 4 and halves it. Scaling by 4 and 1 halves it too, so under unequal scales the
  // search area is only an approximation. The floor keeps the divisor from vanishing when a tiny
  // determinant still has an inverse.
  const double r = radius / std::max(std::sqrt(std::fabs(transform.det())), 1e-12);
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(r)) return std::nullopt;
  std::optional<std::pair<doc::Handle, double>> best;
  space.for_each([&](const doc::Entity& e) {
    if (!e.common.visible || e.kind.get_if<doc::AttDef>()) return;
    const double dist = entity_pick_distance(d, e, p.x, p.y, r / 4);
    // Written as a negation so that a NaN distance is rejected as well.
    if (!(dist <= r)) return;
    if (!best || dist < best->second) best = {e.handle, dist};
  });
  return best;
}

std::vector<std::pair<std::string, doc::EntityStore>> take_layout_paper_spaces(std::vector<doc::DrawingLayout>& layouts) {
  std::vector<std::pair<std::string, doc::EntityStore>> out;
  // The exchange puts a newly made store in each layout, so the layouts stay usable and don't hold
  // a moved-from value.
  for (doc::DrawingLayout& l : layouts) out.emplace_back(l.name, std::exchange(l.entities, doc::new_entity_store()));
  return out;
}

}  // namespace quodra::engine
