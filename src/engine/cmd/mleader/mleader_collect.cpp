// The collect operation and its structured call.
#include "engine/cmd/mleader/mleader_collect.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/common.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/grips.h"
#include "doc/entity_edits.h"
#include "doc/extents/extents.h"
#include "engine/args/call_args.h"
#include "engine/cmd/mleader/mleader_edit.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// JSON arguments are checked first, then plain values go to the collecting function, which works
// in two phases. It first measures each gathered block and computes new insertion points from a
// running cursor and row offset, without touching the drawing. It then rewrites the first
// multileader, removes the others and adds their blocks as separate references. The edits go
// through the session's current slot, so the drawing pointer saved before the first edit is what a
// failure restores.
constexpr std::string_view kCollect = "mleadercollect";

struct BlockBox {
  double w = 0, h = 0;
  geom::Vec2 centre;
};

// A block that draws nothing measures 0 and is placed by its insertion point.
BlockBox measure(const doc::Drawing& d, const doc::Insert& block) {
  // The extents function takes an entity, so the block is wrapped in a temporary one with handle 0
  // that is not added to the drawing.
  const doc::Entity probe = doc::new_entity_with_defaults(block, doc::Handle{0});
  const geom::Extents box = doc::entity_extents(d, probe);
  const geom::Vec2 mid{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
  // The midpoint is tested as well as emptiness, because a non-finite centre would be subtracted
  // from the insertion point and spoil the block's position.
  if (box.is_empty() || !std::isfinite(mid.x) || !std::isfinite(mid.y)) return {0, 0, block.insert.xy()};
  return {box.max.x - box.min.x, box.max.y - box.min.y, mid};
}

std::expected<std::optional<double>, CommandError> spacing_arg(const Json& args) {
  if (!args.contains("spacing") || args["spacing"].is_null()) return std::nullopt;
  const Json& v = args["spacing"];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
    return std::unexpected(invalid_params_str(kCollect, "`spacing` must be a non-negative number"));
  const double s = v.get<double>();
  // Negative zero passes the check above, so it is turned into plain 0 here.
  return s == 0 ? 0.0 : s;
}

}  // namespace

HandlerResult collect_mleaders(Session& session, const std::vector<doc::Handle>& handles, geom::Vec2 location,
                               MleaderCollectMode mode, double width, std::optional<double> spacing) {
  const std::vector<GatheredMleader> gathered = gather_mleaders(session, handles, std::nullopt, true);
  if (gathered.size() > kMaxMleaderEdits) return std::unexpected(invalid_params_str(kCollect, "too many multileaders"));
  if (gathered.size() < 2)
    return std::unexpected(invalid_params_str(kCollect, "need two or more multileaders with block content"));
  DocumentSlot* slot = session.current_document();
  const doc::Drawing& d = *slot->drawing;
  double gap = 0.09;
  // The test is on presence, not value: an explicit spacing of 0 packs the blocks edge to edge and
  // does not fall back to the style.
  if (spacing) {
    gap = *spacing;
  } else if (const doc::MLeaderStyle* st = doc::mleader_style_by_name(d, gathered.front().data.style)) {
    gap = st->landing_gap;
  }

  double cursor = 0, row_offset = 0, row_height = 0;
  std::vector<doc::Insert> placed;
  for (const GatheredMleader& g : gathered) {
    const BlockBox b = measure(d, *g.data.block);
    // The row_height test lets Vertical break after a block of zero width when the gap is 0, where
    // the cursor would still be 0. In Wrap, cursor > 0 keeps a block wider than the limit from
    // leaving an empty row before it. With unit blocks, gap 0.5 and width 3, the second ends at
    // 2.5 and stays, while the third would end at 4 and starts a row at offset -1.5.
    const bool new_row = mode == MleaderCollectMode::Vertical ? cursor > 0 || row_height > 0
                         : mode == MleaderCollectMode::Wrap   ? cursor > 0 && cursor + b.w > width
                                                              : false;
    if (new_row) {
      row_offset -= row_height + gap;
      row_height = 0;
      cursor = 0;
    }
    doc::Insert ins = *g.data.block;
    // The insertion point moves by the distance between the wanted and the measured centre, so it
    // need not lie at any particular spot of the block. A 1 by 1 block centred at x 5.5 with the
    // cursor at 1.5 and location 0 shifts by 1.5 + 0.5 - 5.5 = -3.5 and then spans 1.5 to 2.5.
    ins.insert.x += location.x + cursor + b.w / 2 - b.centre.x;
    // Rows grow downwards and the blocks of a row share their top edge, at location.y for the
    // first row.
    ins.insert.y += location.y + row_offset - b.h / 2 - b.centre.y;
    placed.push_back(std::move(ins));
    cursor += b.w + gap;
    if (!std::isnan(b.h)) row_height = std::max(row_height, b.h);
  }

  doc::MLeader merged = gathered.front().data;
  merged.leaders.clear();
  for (const GatheredMleader& g : gathered)
    merged.leaders.insert(merged.leaders.end(), g.data.leaders.begin(), g.data.leaders.end());
  merged.landing.x = location.x;
  merged.landing.y = location.y;
  merged.dogleg = 0;
  merged.text.reset();
  // This is a copy, and the loop that moves from `placed` starts at index 1.
  merged.block = placed.front();

  // All or nothing: once the others are deleted, a block that cannot be placed (a
  // missing layout, say) would take its content with it, so any failure puts the
  // drawing back as it was.
  const DrawingPtr before = slot->drawing;
  // Once editing has begun, every error return has to pass through here, or a half-finished
  // collection would remain.
  auto fail = [&](CommandError e) -> HandlerResult {
    slot->drawing = before;
    return std::unexpected(std::move(e));
  };
  const doc::Handle first = gathered.front().handle;
  // Taken by value before the edits, because the entity it comes from is about to be changed.
  const doc::Common common = find_current_entity(session, first)->common;
  doc::Drawing& w = doc::drawing_make_mut(slot->drawing);
  if (auto r = doc::edit_entity(w, first, doc::set_entity_mleader(std::move(merged))); !r)
    return fail(command_error_from_display(r.error()));
  for (std::size_t i = 1; i < gathered.size(); ++i)
    if (auto r = remove_current_entity(session, gathered[i].handle); !r) return fail(r.error());

  Json blocks = Json::array();
  for (std::size_t i = 1; i < placed.size(); ++i) {
    std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(session, std::move(placed[i]));
    if (!h) return fail(h.error());
    // The new reference takes over the first multileader's common properties, such as its layer.
    auto set = doc::edit_entity(doc::drawing_make_mut(slot->drawing), *h, doc::set_entity_common(common));
    if (!set) return fail(command_error_from_display(set.error()));
    blocks.push_back(doc::handle_hex(*h));
  }
  return Json{{"handle", doc::handle_hex(first)}, {"blocks", std::move(blocks)}, {"collected", gathered.size()}};
}

HandlerResult mleadercollect_api(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::expected<geom::Vec2, CommandError> at = require_point_arg(args, "at", kCollect);
  if (!at) return std::unexpected(at.error());
  std::optional<double> spacing;
  MleaderCollectMode mode = MleaderCollectMode::Horizontal;
  double width = 0;
  // The optional arguments are looked up by key, which needs an object.
  if (args.is_object()) {
    std::expected<std::optional<double>, CommandError> s = spacing_arg(args);
    if (!s) return std::unexpected(s.error());
    spacing = *s;
    if (const std::optional<std::string_view> m = arg_str(args, "mode")) {
      const std::string lower = base::ascii_to_lower(*m);
      if (lower == "vertical") {
        mode = MleaderCollectMode::Vertical;
      } else if (lower == "wrap") {
        // `width` is read for wrap alone, so the other modes ignore even an unusable value.
        const Json* w = args.contains("width") ? &args["width"] : nullptr;
        if (!w || !w->is_number() || !std::isfinite(w->get<double>()) || !(w->get<double>() > 0))
          return std::unexpected(invalid_params_str(kCollect, "`width` (a positive number) is required for wrap"));
        mode = MleaderCollectMode::Wrap;
        width = w->get<double>();
      } else if (lower != "horizontal") {
        return std::unexpected(invalid_params_str(kCollect, "`mode` must be horizontal, vertical or wrap"));
      }
    }
  }
  return collect_mleaders(session, *handles, *at, mode, width, spacing);
}

}  // namespace quodra::engine
