// Text reach per block entity and per block, cached by definition and depth.
#include "render/near/block_margins.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "doc/extents/text_boxes.h"
#include "doc/header_vars.h"
#include "render/text_boxes.h"

namespace quodra::render {

namespace {

using geom::Extents;
using geom::Vec2;

// One bad coordinate spoils the whole quad; the reach functions then treat the text as having no
// reach.
bool quad_finite(const TextQuad& q) {
  return std::all_of(q.begin(), q.end(), [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

Extents quad_box(const TextQuad& q) {
  Extents b;
  for (Vec2 p : q) b.add(p);
  return b;
}

// ATTMODE as an integer: 1 when missing or not an integer.
std::int64_t attmode(const doc::Drawing& d) {
  const doc::HeaderValue* v = doc::header_var(d.header, "ATTMODE");
  return v ? doc::header_value_as_int(*v).value_or(1) : 1;
}

// Off or frozen; a name the table lacks counts as shown.
bool named_layer_hidden(const doc::Drawing& d, std::string_view name) {
  const doc::Layer* l = doc::layer_by_name(d, name);
  return l && (!l->on || l->frozen);
}

// A block member that is not drawn: invisible, or on a hidden layer other than "0"
// (which takes the reference's layer when drawn).
bool member_hidden(const doc::Drawing& d, const doc::Entity& e) {
  if (!e.common.visible) return true;
  return e.common.layer != "0" && named_layer_hidden(d, e.common.layer);
}

std::optional<TextQuad> to_quad(const std::optional<TextCorners>& c) {
  if (!c) return std::nullopt;
  return TextQuad{(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
}

// The attribute's layer: its own, else that of the block's first definition of its tag.
std::string_view attrib_layer(const doc::Attrib& a, const doc::BlockDefinition* block) {
  // The view points into the attribute or into the block's entity, so both must outlive its use;
  // attribute_reach holds the block for that long. Tags are compared without regard to ASCII case,
  // and with no match the answer is "0", which attribute_reach never treats as hidden.
  if (a.props.layer) return *a.props.layer;
  if (!block) return "0";
  for (const doc::SharedChunk& c : block->entities.chunks())
    for (const doc::SharedEntity& e : c->entities)
      if (const auto* def = e->kind.get_if<doc::AttDef>(); def && base::ascii_iequal(def->tag, a.tag))
        return e->common.layer;
  return "0";
}

}  // namespace

double max_margin(double a, double b) {
  // std::max alone would depend on the order of its arguments: max(1, NaN) gives 1 but max(NaN, 1)
  // gives NaN, and an unknown reach could get lost.
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  return std::max(a, b);
}

double quad_overhang(const TextQuad& quad, const Extents& box) {
  if (!quad_finite(quad)) return 0;
  // No finite margin can make an empty box hold the text; the infinity makes entity_near_box and
  // insert_outside_window give up on bounding it.
  if (box.is_empty()) return std::numeric_limits<double>::infinity();
  // Starting at 0 keeps the result from going negative for a quad well inside. A quad reaching x =
  // 4 against a box ending at 3.7 gives 0.3.
  double out = 0;
  for (Vec2 p : quad)
    out = std::max({out, box.min.x - p.x, p.x - box.max.x, box.min.y - p.y, p.y - box.max.y});
  return out;
}

TextReach text_reach(const TextQuad& quad, const Extents& box) {
  if (!quad_finite(quad)) return {};
  // Empty extents are sorted out before quad_overhang is asked, so a single text never yields its
  // infinity here.
  if (!box.is_empty()) return {Extents{}, quad_overhang(quad, box)};
  return {quad_box(quad), 0.0};
}

// Returns none for kinds other than the two text kinds. The rotation is cleared on a copy, so the
// drawing's entity stays as it is, and the copy is made only when there is a rotation to clear.
std::optional<TextQuad> text_entity_box(const doc::Drawing& d, const doc::Entity& entity, const doc::EntityKind& text) {
  const bool flat = doc::anno_po_flag(entity.common);
  if (const auto* t = text.get_if<doc::Text>()) {
    if (flat && t->rotation != 0) {
      doc::Text copy = *t;
      copy.rotation = 0;
      return to_quad(text_corners(d, copy));
    }
    return to_quad(text_corners(d, *t));
  }
  if (const auto* m = text.get_if<doc::MText>()) {
    if (flat && m->rotation != 0) {
      doc::MText copy = *m;
      copy.rotation = 0;
      return to_quad(mtext_corners(d, copy));
    }
    return to_quad(mtext_corners(d, *m));
  }
  return std::nullopt;
}

double scaled_by_reference(const doc::Insert& ins, double margin) {
  // Keeps zero at zero even when a scale is infinite or NaN.
  if (margin == 0) return 0;
  const double c = std::cos(ins.rotation), s = std::sin(ins.rotation), sx = ins.scale.x, sy = ins.scale.y;
  // The squares add up to sx² + sy², as the sine and cosine parts cancel out. Scales 3 and 4 turn
  // a margin of 2 into 10 at any rotation.
  const double m[4] = {sx * c, sx * s, -sy * s, sy * c};
  return margin * std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3]);
}

// Measures each shown attribute against the same extents and keeps the largest margin. Boxes are
// gathered only when the extents are empty; otherwise the returned box stays empty.
TextReach attribute_reach(const doc::Drawing& d, const doc::Insert& ins, const Extents& extents) {
  TextReach out;
  const std::int64_t mode = attmode(d);
  if (mode == 0 || ins.attribs.empty()) return out;
  const doc::SharedBlock block = doc::block_by_name(d, ins.block);
  for (const doc::Attrib& a : ins.attribs) {
    // Mode 2 shows attributes marked invisible as well; in other modes they are skipped.
    if (a.invisible && mode != 2) continue;
    const std::string_view layer = attrib_layer(a, block.get());
    if (layer != "0" && named_layer_hidden(d, layer)) continue;
    std::optional<TextQuad> q;
    // A multiline value takes precedence over the attribute's single-line text.
    if (const std::optional<doc::MText> m = doc::attrib_mtext(a)) q = to_quad(mtext_corners(d, *m));
    else q = to_quad(text_corners(d, a.text));
    if (!q) continue;
    const TextReach r = text_reach(*q, extents);
    if (!r.box.is_empty()) out.box = geom::extents_union(out.box, r.box);
    out.margin = max_margin(out.margin, r.margin);
  }
  return out;
}

// Walks the members once, recursing into references and dimensions one level deeper. It keeps two
// results apart: a record per entity against that entity's extents, and one margin for the block
// against the union of all of them.
std::shared_ptr<const BlockTextMargins> block_text_margins(const doc::Drawing& d, const doc::BlockDefinition& def,
                                                           std::uint64_t depth, doc::BlockExtentsCache& scratch,
                                                           NearContext& ctx, BlockMarginsTable& table) {
  const BlockDepthKey key{&def, depth};
  const bool known = ctx.known_blocks.contains(&def);
  if (known) {
    // The lock covers the lookup only. The nested calls below lock the same mutex, so holding it
    // across the build would deadlock.
    std::lock_guard lock(ctx.margins_mu);
    if (auto it = ctx.margins_cache.find(key); it != ctx.margins_cache.end()) return it->second;
  } else if (auto it = table.find(key); it != table.end()) {
    return it->second;
  }

  // Built with no lock held: nested blocks take the lock themselves.
  auto built = std::make_shared<BlockTextMargins>();
  built->entries.reserve(def.entities.count());
  Extents geometry, text;
  double margin = 0;
  const std::int64_t mode = attmode(d);
  def.entities.for_each([&](const doc::Entity& e) {
    TextReach record;
    if (member_hidden(d, e)) {
      // Hidden members still get a blank record, because entity_near_box finds records by
      // position.
      built->entries.push_back(record);
      return;
    }
    if (const auto* att = e.kind.get_if<doc::AttDef>()) {
      // Inside a block only constant definitions are drawn with their own text; the others show
      // through a reference's attributes, which attribute_reach measures.
      if (mode == 0 || !att->constant || (att->invisible && mode != 2)) {
        built->entries.push_back(record);
        return;
      }
      Extents a;
      if (const auto corners = doc::attrib_extents(*att)) a = quad_box({(*corners)[0], (*corners)[1], (*corners)[2], (*corners)[3]});
      doc::EntityKind shown = doc::Text(att->text);
      if (auto m = doc::attrib_mtext(*att)) shown = std::move(*m);
      if (const auto q = text_entity_box(d, e, shown)) {
        // The same text is measured twice: against the entity's extents for the per-entity record,
        // and against the attribute's own box, which is what joins `geometry`, for the block's
        // margin.
        record = text_reach(*q, doc::entity_extents_at_scale(d, e, depth, false, scratch));
        const TextReach whole = text_reach(*q, a);
        if (!whole.box.is_empty()) text = geom::extents_union(text, whole.box);
        margin = max_margin(margin, whole.margin);
      }
      if (!a.is_empty()) geometry = geom::extents_union(geometry, a);
      built->entries.push_back(record);
      return;
    }
    const Extents ext = doc::entity_extents_at_scale(d, e, depth, false, scratch);
    if (e.kind.is<doc::Text>() || e.kind.is<doc::MText>()) {
      if (const auto q = text_entity_box(d, e)) record = text_reach(*q, ext);
    } else if (const auto* ins = e.kind.get_if<doc::Insert>()) {
      // Stops the recursion for blocks nested too deeply or in a cycle; beyond it the record stays
      // blank.
      if (depth < doc::kMaxExtentsDepth) {
        double nested = 0;
        if (const doc::SharedBlock b = doc::block_by_name(d, ins->block))
          nested = scaled_by_reference(*ins, block_text_margins(d, *b, depth + 1, scratch, ctx, table)->margin);
        // Attributes are already placed in this block's coordinates and are not scaled, unlike the
        // nested margin. Both are measured from the same extents, so the larger one covers both.
        record = attribute_reach(d, *ins, ext);
        record.margin = max_margin(record.margin, nested);
      }
    } else if (const auto* dim = e.kind.get_if<doc::Dimension>()) {
      if (dim->block && depth < doc::kMaxExtentsDepth)
        if (const doc::SharedBlock b = doc::block_by_name(d, *dim->block))
          record.margin = block_text_margins(d, *b, depth + 1, scratch, ctx, table)->margin;
    }
    if (!ext.is_empty()) geometry = geom::extents_union(geometry, ext);
    if (!record.box.is_empty()) text = geom::extents_union(text, record.box);
    margin = max_margin(margin, record.margin);
    built->entries.push_back(record);
  });
  // Texts without extents can be measured only now that the union of the geometry is final. If no
  // member had extents, the margin becomes +inf.
  if (!text.is_empty())
    margin = max_margin(margin, quad_overhang({text.min, Vec2{text.max.x, text.min.y}, text.max, Vec2{text.min.x, text.max.y}},
                                              geometry));
  built->margin = margin;

  if (known) {
    std::lock_guard lock(ctx.margins_mu);
    // A result another thread stored meanwhile wins, so that all callers share it.
    return ctx.margins_cache.try_emplace(key, std::move(built)).first->second;
  }
  return table.try_emplace(key, std::move(built)).first->second;
}

double insert_extents_margin(NearContext& ctx, const doc::Drawing& d, const doc::Entity& entity,
                             const Extents& extents) {
  if (extents.is_empty()) return 0;
  // Declared out here so that the scaled copy outlives the reference `e` taken below.
  std::optional<doc::Entity> scaled;
  if (!entity.common.anno_scales().empty()) {
    const doc::AnnoVisibility shown = doc::shown_at_anno_scale(d, entity);
    // Nothing is shown at the current annotation scale, so no text can stick out.
    if (shown.kind == doc::AnnoVisibility::Kind::Hidden) return 0;
    if (shown.kind == doc::AnnoVisibility::Kind::Scaled && shown.factor != 1.0)
      scaled = doc::entity_at_anno_ratio(entity, shown.factor);
  }
  const doc::Entity& e = scaled ? *scaled : entity;
  const auto* ins = e.kind.get_if<doc::Insert>();
  if (!ins) return 0;
  doc::BlockExtentsCache scratch;
  BlockMarginsTable table;
  double nested = 0;
  if (const doc::SharedBlock b = doc::block_by_name(d, ins->block))
    nested = scaled_by_reference(*ins, block_text_margins(d, *b, 1, scratch, ctx, table)->margin);
  // Only the margin is needed: with extents that are not empty, attribute_reach leaves its box
  // empty.
  return max_margin(nested, attribute_reach(d, *ins, extents).margin);
}

}  // namespace quodra::render
