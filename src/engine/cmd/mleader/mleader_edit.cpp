// Leader lines added to and removed from stored multileaders, and the rules every
// multileader edit shares.
#include "engine/cmd/mleader/mleader_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Every change here follows one path: the handle is looked up in the current drawing, its kind and
// layer are checked, and only then is the drawing made mutable and the entity edited through
// doc::edit_entity. The structured call parses its JSON completely before it reaches the same add
// and remove functions that the interactive commands use, so both give the same refusals. Leaders
// are addressed by position in the multileader's list, so picked points are first turned into
// positions. Pointers returned by the lookups are borrowed from the drawing and must not be kept
// across an edit.
constexpr std::string_view kEdit = "mleaderedit";

// Edits go through the entity's own copy, so undo snapshots keep the old multileader.
template <class Edit>
std::expected<void, CommandError> edit_mleader(Session& session, doc::Handle handle, Edit&& edit) {
  // An entity of another kind is left unchanged and still counts as success, because `edit` is
  // just not called. A caller that must refuse such a handle checks it first, as
  // add_leaders_to_mleader does.
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  auto r = doc::edit_entity(d, handle, [&](doc::Entity& e) {
    if (auto* m = e.kind.get_if<doc::MLeader>()) edit(*m);
  });
  if (!r) return std::unexpected(command_error_from_display(r.error()));
  return {};
}

// Add and remove refuse what they cannot edit with the same words.
std::expected<void, CommandError> editable_mleader(const Session& session, doc::Handle handle) {
  const doc::Entity* e = find_current_entity(session, handle);
  if (!e || !e->kind.get_if<doc::MLeader>())
    return std::unexpected(invalid_params_str(kEdit, "`handle` is not a multileader"));
  // The document and its drawing can be dereferenced without a test because find_current_entity
  // returns null when either is absent.
  if (is_on_locked_layer(*session.current_document()->drawing, *e))
    return std::unexpected(invalid_params_str(kEdit, "the multileader is on a locked layer"));
  return {};
}

double segment_distance(geom::Vec2 p, geom::Vec2 a, geom::Vec2 b) {
  const geom::Vec2 ab{b.x - a.x, b.y - a.y};
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  // t is the position of p's projection along the segment, 0 at a and 1 at b. A segment of zero
  // length would divide by zero, so it takes t = 0 and the result is the distance to a.
  double t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0;
  // Clamping keeps the nearest point on the segment rather than on its endless line. For a =
  // (0,0), b = (10,0), p = (13,4), t is 130/100 = 1.3, cut to 1, and the distance is hypot(3,4) =
  // 5.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * ab.x), p.y - (a.y + t * ab.y));
}

// JSON numbers may be stored as signed even when they are not negative, so both forms are
// accepted. A floating value such as 2.0 is refused although it is whole.
bool is_whole_index(const Json& v) {
  return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

// Reads one number or an array of them: 3 gives {3}, [0,2] gives {0,2}. An absent or null `index`
// gives an empty list rather than an error, since the leaders may be named by `points` instead.
// Range is not checked here but in remove_leaders_from_mleader, which knows the leader count.
std::expected<std::vector<std::size_t>, CommandError> index_arg(const Json& args) {
  std::vector<std::size_t> out;
  // The contains test must come before the subscript, because reading a missing key of a const
  // JSON object is undefined.
  if (!args.is_object() || !args.contains("index") || args["index"].is_null()) return out;
  const Json& v = args["index"];
  if (is_whole_index(v)) return std::vector<std::size_t>{v.get<std::size_t>()};
  if (!v.is_array()) return std::unexpected(invalid_params_str(kEdit, "`index` must be a non-negative whole number"));
  for (const Json& e : v) {
    if (!is_whole_index(e))
      return std::unexpected(invalid_params_str(kEdit, "`index` must be non-negative whole numbers"));
    out.push_back(e.get<std::size_t>());
  }
  return out;
}

}  // namespace

const doc::Entity* find_current_entity(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle);
  // Two things can be null here: the lookup result and the shared entity it points to. The caller
  // gets a plain pointer that owns nothing.
  return e && *e ? e->get() : nullptr;
}

const doc::MLeader* find_current_mleader(const Session& session, doc::Handle handle) {
  const doc::Entity* e = find_current_entity(session, handle);
  return e ? e->kind.get_if<doc::MLeader>() : nullptr;
}

bool is_on_locked_layer(const doc::Drawing& drawing, const doc::Entity& entity) {
  const doc::Layer* layer = doc::layer_by_name(drawing, entity.common.layer);
  // An entity whose layer name is not found in the drawing counts as unlocked.
  return layer && layer->locked;
}

std::vector<GatheredMleader> gather_mleaders(const Session& session, const std::vector<doc::Handle>& handles,
                                             std::optional<doc::Handle> reference, bool need_block) {
  std::vector<GatheredMleader> out;
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return out;
  for (const doc::Handle h : handles) {
    // With no reference given, this comparison is false for each handle, so nothing is left out by
    // it.
    if (h == reference) continue;
    // Repeats are found by scanning what was already gathered, which keeps the first-met order
    // without a second container. The cost grows with the square of the list: 10000 distinct
    // multileaders take about 50 million comparisons.
    if (std::any_of(out.begin(), out.end(), [&](const GatheredMleader& g) { return g.handle == h; })) continue;
    const doc::Entity* e = find_current_entity(session, h);
    if (!e || is_on_locked_layer(*slot->drawing, *e)) continue;
    const doc::MLeader* m = e->kind.get_if<doc::MLeader>();
    if (!m || (need_block && !m->block)) continue;
    // The multileader is copied, so later edits to the drawing do not change the gathered data.
    out.push_back({h, *m});
  }
  return out;
}

bool keyword_matches(std::string_view answer, std::string_view keyword) {
  const std::string a = base::ascii_to_lower(base::trim_ascii(answer));
  // An empty answer must be refused explicitly, since each string starts with the empty one and a
  // blank line would otherwise match the first keyword tried. For "Remove leaders", " RE " matches
  // and "rx" does not.
  if (a.empty() || a.size() > keyword.size()) return false;
  return base::ascii_to_lower(keyword).starts_with(a);
}

std::expected<void, CommandError> add_leaders_to_mleader(Session& session, doc::Handle handle,
                                                         const std::vector<geom::Vec2>& points) {
  // Checked before edit_mleader so that a refused call never asks for a mutable drawing.
  if (auto ok = editable_mleader(session, handle); !ok) return ok;
  return edit_mleader(session, handle, [&](doc::MLeader& m) {
    for (const geom::Vec2& p : points) m.leaders.push_back({{p.x, p.y, 0}});
  });
}

std::expected<void, CommandError> remove_leaders_from_mleader(Session& session, doc::Handle handle,
                                                              const std::vector<std::size_t>& indices) {
  if (auto ok = editable_mleader(session, handle); !ok) return ok;
  // The lookup cannot be null after editable_mleader has accepted the handle. The count is copied
  // out, so no pointer into the drawing is held when it is made mutable below.
  const std::size_t count = find_current_mleader(session, handle)->leaders.size();
  // The whole list is checked before anything is removed, so a bad index leaves the multileader as
  // it was. With 3 leaders, {0, 3} is refused because valid positions are 0 to 2.
  for (const std::size_t i : indices)
    if (i >= count) return std::unexpected(invalid_params(kEdit, fmt::format("no leader {} (the multileader has {})", i, count)));
  DocumentSlot* slot = session.current_document();
  auto r = doc::edit_entity(doc::drawing_make_mut(slot->drawing), handle, doc::remove_mleader_leaders(indices));
  if (!r) return std::unexpected(command_error_from_display(r.error()));
  return {};
}

std::optional<std::size_t> nearest_leader_index(const doc::MLeader& mleader, geom::Vec2 point) {
  std::optional<std::size_t> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < mleader.leaders.size(); ++i) {
    std::vector<geom::Vec2> path;
    for (const geom::Vec3& v : mleader.leaders[i]) path.push_back(v.xy());
    // The landing closes each path, so a leader stored as a single arrowhead point still has one
    // segment to measure. A leader without vertices has no segment, keeps an infinite distance and
    // is never chosen.
    path.push_back(mleader.landing.xy());
    double d = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
      const double s = segment_distance(point, path[k], path[k + 1]);
      // A NaN distance from unusable coordinates is skipped, so the leader's other segments still
      // count.
      if (!std::isnan(s)) d = std::min(d, s);
    }
    // The strict comparison makes the earlier leader win a tie.
    if (std::isfinite(d) && d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

std::expected<void, CommandError> move_mleader_content(Session& session, doc::Handle handle, geom::Vec2 delta) {
  return edit_mleader(session, handle, [&](doc::MLeader& m) {
    m.landing.x += delta.x;
    m.landing.y += delta.y;
    // Text and block are tested separately, so whichever content is present keeps its offset from
    // the landing.
    if (m.text) {
      m.text->insert.x += delta.x;
      m.text->insert.y += delta.y;
    }
    if (m.block) {
      m.block->insert.x += delta.x;
      m.block->insert.y += delta.y;
    }
  });
}

HandlerResult mleaderedit_api(Session& session, const Json& args) {
  std::optional<doc::Handle> handle =
      args.is_object() && args.contains("handle") ? json_handle_plus(args["handle"]) : std::nullopt;
  // When `handle` gives no usable value, the call falls back to the general handle arguments and
  // takes just the first of them.
  if (!handle) {
    std::expected<std::vector<doc::Handle>, CommandError> hs = args_handles(session, args);
    if (!hs) return std::unexpected(hs.error());
    if (hs->empty()) return std::unexpected(invalid_params_str(kEdit, "`handle` (a multileader) is required"));
    handle = hs->front();
  }

  std::vector<geom::Vec2> points;
  if (args.is_object() && args.contains("points") && !args["points"].is_null()) {
    std::optional<std::vector<geom::Vec2>> p = arg_points(args, "points");
    if (!p) return std::unexpected(invalid_params_str(kEdit, "`points` must be [[x,y]...]"));
    if (p->size() > kMaxMleaderEdits) return std::unexpected(invalid_params_str(kEdit, "too many points"));
    points = std::move(*p);
  }

  // Adding is the default, so a call without `mode` needs `points`.
  bool remove = false;
  if (const std::optional<std::string_view> mode = arg_str(args, "mode")) {
    const std::string lower = base::ascii_to_lower(*mode);
    if (lower != "add" && lower != "remove")
      return std::unexpected(invalid_params_str(kEdit, "`mode` must be \"add\" or \"remove\""));
    remove = lower == "remove";
  }

  if (!remove) {
    if (points.empty()) return std::unexpected(invalid_params_str(kEdit, "`points` (arrowhead locations) is required"));
    if (auto r = add_leaders_to_mleader(session, *handle, points); !r) return std::unexpected(r.error());
    return Json{{"added", points.size()}};
  }

  // Fetched before the edit because the points below are measured against the leaders as they are
  // now.
  const doc::MLeader* m = find_current_mleader(session, *handle);
  if (!m) return std::unexpected(invalid_params_str(kEdit, "`handle` is not a multileader"));
  std::expected<std::vector<std::size_t>, CommandError> indices = index_arg(args);
  if (!indices) return std::unexpected(indices.error());
  // All points become positions before any leader is removed, so each position refers to the same
  // numbering. A point with no leader at a finite distance adds nothing.
  for (const geom::Vec2& p : points)
    if (std::optional<std::size_t> i = nearest_leader_index(*m, p)) indices->push_back(*i);
  if (indices->empty())
    return std::unexpected(invalid_params_str(kEdit, "`points` or `index` (the leaders to remove) is required"));
  std::sort(indices->begin(), indices->end());
  // Erasing repeats relies on the sort above. If `index` is [2,0] and a point is nearest leader 2,
  // the list goes from {2,0,2} to {0,2}, and the reply reports 2 removed.
  indices->erase(std::unique(indices->begin(), indices->end()), indices->end());
  if (auto r = remove_leaders_from_mleader(session, *handle, *indices); !r) return std::unexpected(r.error());
  return Json{{"removed", indices->size()}};
}

HandlerResult mleaderedit_add_api(Session& session, const Json& args) {
  return mleaderedit_api(session, json_with_mode(args, "add"));
}

HandlerResult mleaderedit_remove_api(Session& session, const Json& args) {
  return mleaderedit_api(session, json_with_mode(args, "remove"));
}

}  // namespace quodra::engine
