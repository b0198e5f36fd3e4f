// Draw order operation and its calls.
#include "engine/cmd/order/draw_order.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using Placed = std::pair<std::size_t, doc::Handle>;  // position in draw order, handle
using DrawPositions = std::unordered_map<std::uint64_t, std::size_t>;
using MovedSet = std::unordered_set<std::uint64_t>;

// (position, handle) of each handle the space holds, in the given order, repeats kept.
std::vector<Placed> selected_draw_positions(const std::vector<doc::Handle>& handles, const DrawPositions& position) {
  // A handle the space does not hold, such as one erased or lying on another layout, is skipped
  // without an error. With positions A=0, B=1, C=2, D=3, the handles {D, B, D} give (3, D), (1,
  // B), (3, D); the caller does the sorting and drops the repeats.
  std::vector<Placed> out;
  for (doc::Handle h : handles)
    if (auto it = position.find(h.value); it != position.end()) out.emplace_back(it->second, h);
  return out;
}

// The same for the reference objects, less those that are themselves being moved.
std::vector<Placed> reference_draw_positions(const std::vector<doc::Handle>& references, const MovedSet& moved,
                                             const DrawPositions& position) {
  std::vector<Placed> out;
  for (doc::Handle h : references) {
    // An object cannot be placed relative to itself, so a handle in both lists counts as moved and
    // not as a reference. If this leaves no reference, apply_draw_order refuses the call.
    if (moved.contains(h.value)) continue;
    if (auto it = position.find(h.value); it != position.end()) out.emplace_back(it->second, h);
  }
  return out;
}

// No layout name means model space. This has to choose the same space as current_store, because
// positions are read from one and the edit is made in the other.
doc::Space current_space_of(const Session& session) {
  const std::optional<std::string> layout = current_space(session);
  return layout ? doc::Space::paper(*layout) : doc::Space::model();
}

// Read-only view of the current space, null without a document or drawing. The pointer belongs to
// the drawing as it stands now, so don't keep it across an edit.
const doc::EntityStore* current_store(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  const std::optional<std::string> layout = current_space(session);
  return doc::space_entities(*slot->drawing, layout ? std::optional<std::string_view>(*layout) : std::nullopt);
}

// The handles of the current space's entities that pass the test, in draw order.
template <class F>
std::vector<doc::Handle> space_handles_where(const Session& session, F&& keep) {
  // The handles are gathered into a list first, so the store is reordered only after the walk over
  // it has ended.
  std::vector<doc::Handle> out;
  if (const doc::EntityStore* store = current_store(session))
    store->for_each([&](const doc::Entity& e) {
      if (keep(e)) out.push_back(e.handle);
    });
  return out;
}

HandlerResult moved_result(std::expected<std::size_t, CommandError> moved) {
  if (!moved) return std::unexpected(moved.error());
  return Json{{"moved", *moved}};
}

// `reference`, read as `handles` is, required.
std::expected<std::vector<doc::Handle>, CommandError> reference_arg(const Session& session, const Json& args,
                                                                    std::string_view command_id) {
  // A call without `handles` works on the selection, but a reference has no such fallback: absent
  // or null is refused here. The contains test must also come before the lookup, since a const
  // Json may not be indexed by a missing key.
  if (!args.is_object() || !args.contains("reference") || args["reference"].is_null())
    return std::unexpected(invalid_params(command_id, "`reference` (object handles) is required"));
  // The value is put under the key args_handles reads, so both lists follow the same rules for
  // what counts as a handle.
  return args_handles(session, Json{{"handles", args["reference"]}});
}

// `handles` is read before `reference`, so when both are bad the caller hears about `handles`.
// Nothing is edited until both have been read.
HandlerResult relative_api(Session& session, const Json& args, DrawOrder order, std::string_view command_id) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::expected<std::vector<doc::Handle>, CommandError> reference = reference_arg(session, args, command_id);
  if (!reference) return std::unexpected(reference.error());
  return moved_result(apply_draw_order(session, *handles, order, *reference));
}

// Front and back need no reference, so an empty list is passed. On success the count is dropped
// and the result is JSON null, unlike the {"moved": n} of the relative calls.
HandlerResult end_api(Session& session, const Json& args, DrawOrder order) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::expected<std::size_t, CommandError> moved = apply_draw_order(session, *handles, order, {});
  if (!moved) return std::unexpected(moved.error());
  return Json(nullptr);
}

bool in_category(const doc::Entity& e, AnnotationCategory category) {
  const bool text = e.kind.is<doc::Text>() || e.kind.is<doc::MText>();
  const bool dimension = e.kind.is<doc::Dimension>();
  const bool leader = e.kind.is<doc::Leader>() || e.kind.is<doc::MLeader>();
  switch (category) {
    case AnnotationCategory::Text: return text;
    case AnnotationCategory::Dimensions: return dimension;
    case AnnotationCategory::Leaders: return leader;
    case AnnotationCategory::All: return text || dimension || leader;
  }
  return false;
}

}  // namespace

// Works in two phases: positions, moved objects and anchor are all worked out on the drawing as it
// is, and only then is it made mutable and reordered. Every refusal therefore comes before the
// first change. The result counts the distinct objects found in the current space, including those
// already in the right place.
std::expected<std::size_t, CommandError> apply_draw_order(Session& session, const std::vector<doc::Handle>& handles,
                                                          DrawOrder order,
                                                          const std::vector<doc::Handle>& reference_handles) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::EntityStore* store = current_store(session);
  if (!store) return 0;

  // Numbers the entities from 0 at the back upwards, so that a larger position means drawn later,
  // on top.
  DrawPositions position;
  position.reserve(store->count());
  std::size_t next = 0;
  store->for_each([&](const doc::Entity& e) { position.emplace(e.handle.value, next++); });

  std::vector<Placed> moved = selected_draw_positions(handles, position);
  // Sorting by position makes the moved objects keep their order among themselves, whatever order
  // the caller listed them in. It also brings repeats together, which std::unique needs: (3, D),
  // (1, B), (3, D) becomes (1, B), (3, D).
  std::sort(moved.begin(), moved.end());
  moved.erase(std::unique(moved.begin(), moved.end()), moved.end());

  std::optional<Placed> anchor;
  if (order == DrawOrder::Above || order == DrawOrder::Under) {
    MovedSet moved_set;
    moved_set.reserve(moved.size());
    for (const Placed& m : moved) moved_set.insert(m.second.value);
    const std::vector<Placed> refs = reference_draw_positions(reference_handles, moved_set, position);
    // Tested before the empty check on `moved`, so an above or under call with no usable reference
    // is an error even when there is nothing to move.
    if (refs.empty()) return std::unexpected(CommandError::message("no reference objects"));
    // Above has to clear every reference, so it takes the topmost one; under takes the lowest.
    // With references at 2 and 4, above anchors on 4 and under on 2.
    anchor = order == DrawOrder::Above ? *std::ranges::max_element(refs) : *std::ranges::min_element(refs);
  }
  // Nothing found leaves the drawing as it was, not even copied.
  if (moved.empty()) return 0;

  // From here on only `out` is used, with the handles saved earlier; `store` was taken from the
  // drawing before this call.
  doc::EntityStore* out = doc::space_entities_mut(doc::drawing_make_mut(slot->drawing), current_space_of(session));
  switch (order) {
    case DrawOrder::Back:
      // Each object goes to the very back, so the last one sent ends lowest and the walk must run
      // from the top down. In A B C D E, moving B and D sends D, then B, giving B D A C E.
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) doc::store_send_to_back(*out, it->second);
      break;
    case DrawOrder::Front:
      // The mirror case, walked upwards: the last one brought ends on top. The same B and D give A
      // C E B D.
      for (const Placed& p : moved) doc::store_bring_to_front(*out, p.second);
      break;
    case DrawOrder::Above: {
      // Each object is placed right after the one before it, starting at the anchor. Using the
      // anchor every time would reverse them: with B and D above C, the chain gives A C B D E, not
      // A C D B E.
      doc::Handle after = anchor->second;
      for (const Placed& p : moved) {
        doc::store_move_entity_relative(*out, p.second, after, true);
        after = p.second;
      }
      break;
    }
    case DrawOrder::Under:
      // No chain is needed here, since each object lands directly before the anchor and so after
      // the one placed before it. B and D under C give A B D C E.
      for (const Placed& p : moved) doc::store_move_entity_relative(*out, p.second, anchor->second, false);
      break;
  }
  return moved.size();
}

// Takes every matching object of the current space and ignores the selection. Going through
// apply_draw_order keeps their order among themselves.
HandlerResult bring_annotations_to_front(Session& session, AnnotationCategory category) {
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  const std::vector<doc::Handle> handles =
      space_handles_where(session, [category](const doc::Entity& e) { return in_category(e, category); });
  std::expected<std::size_t, CommandError> moved = apply_draw_order(session, handles, DrawOrder::Front, {});
  if (!moved) return std::unexpected(moved.error());
  return Json{{"moved", *moved}, {"message", std::to_string(*moved) + " object(s) brought to front."}};
}

HandlerResult draworder_api(Session& session, const Json& args) {
  // An absent or null `order` means back.
  DrawOrder order = DrawOrder::Back;
  if (args.is_object() && args.contains("order") && !args["order"].is_null()) {
    const Json& v = args["order"];
    // Case does not matter, so "Front" works. A value that is not a string becomes an empty word,
    // matches nothing and ends in the refusal, which quotes the value as given.
    const std::string word = v.is_string() ? base::ascii_to_lower(v.get_ref<const std::string&>()) : std::string();
    if (word == "front") order = DrawOrder::Front;
    else if (word == "back") order = DrawOrder::Back;
    else if (word == "above") order = DrawOrder::Above;
    else if (word == "under") order = DrawOrder::Under;
    else
      return std::unexpected(invalid_params(
          "draworder", "`order` must be \"front\", \"back\", \"above\" or \"under\", got " + v.dump()));
  }
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::vector<doc::Handle> reference;
  // `reference` is read only for the two orders that use it; with front or back it is ignored,
  // even if malformed.
  if (order == DrawOrder::Above || order == DrawOrder::Under) {
    std::expected<std::vector<doc::Handle>, CommandError> r = reference_arg(session, args, "draworder");
    if (!r) return std::unexpected(r.error());
    reference = std::move(*r);
  }
  return moved_result(apply_draw_order(session, *handles, order, reference));
}

HandlerResult draworder_front_api(Session& session, const Json& args) { return end_api(session, args, DrawOrder::Front); }
HandlerResult draworder_back_api(Session& session, const Json& args) { return end_api(session, args, DrawOrder::Back); }
HandlerResult draworder_above_api(Session& session, const Json& args) {
  return relative_api(session, args, DrawOrder::Above, "draworder.above");
}
HandlerResult draworder_under_api(Session& session, const Json& args) {
  return relative_api(session, args, DrawOrder::Under, "draworder.under");
}

// The arguments are ignored: every hatch in the current space is sent back, selected or not, and
// the hatches keep their order among themselves.
HandlerResult hatchtoback_api(Session& session, const Json&) {
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  const std::vector<doc::Handle> hatches =
      space_handles_where(session, [](const doc::Entity& e) { return e.kind.is<doc::Hatch>(); });
  std::expected<std::size_t, CommandError> moved = apply_draw_order(session, hatches, DrawOrder::Back, {});
  if (!moved) return std::unexpected(moved.error());
  return Json{{"moved", *moved}, {"message", std::to_string(*moved) + " hatch object(s) sent to back."}};
}

HandlerResult texttofront_api(Session& session, const Json& args) {
  // An absent or null `objects` means all three kinds; otherwise the word is read as `order` is in
  // draworder_api.
  AnnotationCategory category = AnnotationCategory::All;
  if (args.is_object() && args.contains("objects") && !args["objects"].is_null()) {
    const Json& v = args["objects"];
    const std::string word =
        v.is_string() ? base::ascii_to_lower(v.get_ref<const std::string&>()) : std::string();
    if (word == "text") category = AnnotationCategory::Text;
    else if (word == "dimensions") category = AnnotationCategory::Dimensions;
    else if (word == "leaders") category = AnnotationCategory::Leaders;
    else if (word == "all") category = AnnotationCategory::All;
    else
      return std::unexpected(invalid_params(
          "texttofront", "`objects` must be \"text\", \"dimensions\", \"leaders\" or \"all\", got " + v.dump()));
  }
  return bring_annotations_to_front(session, category);
}

// This call and the three after it fix the category themselves and ignore their arguments, so an
// `objects` value passed here has no effect.
HandlerResult texttofront_text_api(Session& session, const Json&) {
  return bring_annotations_to_front(session, AnnotationCategory::Text);
}
HandlerResult texttofront_dimensions_api(Session& session, const Json&) {
  return bring_annotations_to_front(session, AnnotationCategory::Dimensions);
}
HandlerResult texttofront_leaders_api(Session& session, const Json&) {
  return bring_annotations_to_front(session, AnnotationCategory::Leaders);
}
HandlerResult texttofront_all_api(Session& session, const Json&) {
  return bring_annotations_to_front(session, AnnotationCategory::All);
}

}  // namespace quodra::engine
