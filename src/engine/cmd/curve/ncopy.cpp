/*
 * Flattens a block reference into plain objects and adds them to the current space as independent
 * entities. The structured call and the typed command share one path: nested_objects_of_reference
 * walks the blocks and places each object where it appears, nearest_object narrows the list to one
 * when there is a point, and add_nested_copies moves the objects and writes them to the drawing.
 * The command gathers one object per pick until Enter, then takes a base point and a second point,
 * and adds the whole list at once.
 */
#include "engine/cmd/curve/ncopy.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "engine/args/call_args.h"
#include "engine/forms/entity_names.h"
#include "engine/pick/hit_geometry.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Appends to out in block order, going into each nested reference where it stands. The depth limit
// ends a block that holds itself: with one line in it, such a block gives sixteen lines. The count
// limit stops blocks that hold several references to each other, where the number of objects
// multiplies at each level. A missing block adds nothing and is not an error.
void collect_nested_objects(const doc::Drawing& d, const doc::Insert& ref, const geom::Affine2& parent,
                            std::uint32_t depth, std::vector<NestedObject>& out) {
  if (depth >= kMaxNestingDepth || out.size() >= kMaxNestedObjects) return;
  doc::SharedBlock block = doc::block_by_name(d, ref.block);
  if (!block) return;
  // The reference's own transform applies first, then the parent's. A point (0, 0) in a block
  // placed at (5, 5), inside one placed at (10, 0) with scale 2 and a quarter turn, goes to (5,
  // 5), (10, 10), (−10, 10) and at last (0, 10).
  const geom::Affine2 t =
      geom::affine2_compose(parent, doc::insert_transform(ref, {block->base_point.x, block->base_point.y}));
  block->entities.for_each([&](const doc::Entity& e) {
    if (e.kind.get_if<doc::AttDef>()) return;
    if (const auto* inner = e.kind.get_if<doc::Insert>()) {
      collect_nested_objects(d, *inner, t, depth + 1, out);
      return;
    }
    // The block's entity is shared by all references to the block, so the transform has to work on
    // a copy.
    NestedObject o{e.common, e.kind};
    doc::transform_entity(o.geometry, t);
    out.push_back(std::move(o));
  });
}

// The object nearest the point by the distance to its curves; the earlier on a tie.
std::size_t nearest_object(const doc::Drawing& d, const std::vector<NestedObject>& objects, Vec2 p) {
  // Each candidate gets an empty handle because it is not in the drawing. The fallback 0 is no
  // valid index into an empty list, so callers check for that first.
  return nearest_entity(
             d, objects.size(),
             [&](std::size_t i) { return doc::Entity{{}, objects[i].common, objects[i].geometry}; }, p)
      .value_or(0);
}

// Starting from an array makes an empty list come out as [] and not as null.
Json handles_json(const std::vector<doc::Handle>& handles) {
  Json out = Json::array();
  for (doc::Handle h : handles) out.push_back(doc::handle_hex(h));
  return out;
}

}  // namespace

// The walk starts at depth 0 with the identity, so the results are in the coordinates of the space
// that holds this reference. An empty result is no error here; each caller words its own message.
std::expected<std::vector<NestedObject>, CommandError> nested_objects_of_reference(const Session& session,
                                                                                    doc::Handle handle) {
  auto e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  const auto* ref = e->kind.get_if<doc::Insert>();
  if (!ref) return std::unexpected(CommandError::message("Select a block reference."));
  std::vector<NestedObject> out;
  collect_nested_objects(*session.current_document()->drawing, *ref, geom::Affine2::identity(), 0, out);
  return out;
}

std::expected<std::vector<doc::Handle>, CommandError> add_nested_copies(Session& session,
                                                                        const std::vector<NestedObject>& objects,
                                                                        Vec2 delta) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::optional<std::string> layout = current_space(session);
  const doc::Space space = layout ? doc::Space::paper(*layout) : doc::Space::model();
  // Checked before anything is written, so a layout that is gone leaves the drawing as it was.
  if (layout && !doc::space_entities(*slot->drawing, *layout))
    return std::unexpected(CommandError::message("no such space"));
  // The copies are added to working, and the slot receives it by assignment once the loop is over.
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  std::vector<doc::Handle> made;
  for (const NestedObject& o : objects) {
    // The caller's list is left as it is, so the same objects can be added again with another
    // displacement.
    doc::EntityKind g = o.geometry;
    doc::transform_entity(g, geom::Affine2{1, 0, 0, 1, delta.x, delta.y});
    // The properties go in as the block stores them, so a by-block colour stays by-block on the
    // independent copy.
    auto h = doc::add_entity(d, space, o.common, std::move(g));
    if (!h) {
      slot->drawing = std::move(working);
      return std::unexpected(command_error_from_display(h.error()));
    }
    made.push_back(*h);
  }
  slot->drawing = std::move(working);
  return made;
}

HandlerResult ncopy_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params("ncopy", "`handle` (block reference) is required"));
  // Only the first handle is used; further ones are ignored.
  auto objects = nested_objects_of_reference(session, handles->front());
  if (!objects) return std::unexpected(objects.error());
  // A pick that cannot be read as a point is passed over, and all the nested objects are copied.
  if (args.is_object() && args.contains("pick") && !objects->empty())
    if (std::optional<Vec2> p = json_point2(args.at("pick"))) {
      // The chosen object is moved into a new one-element list before that list replaces the old
      // one.
      const std::size_t k = nearest_object(*session.current_document()->drawing, *objects, *p);
      *objects = {std::move((*objects)[k])};
    }
  if (objects->empty()) return std::unexpected(CommandError::message("The block reference has no nested objects."));
  // A readable delta wins; otherwise from and to count only as a pair. With neither, the copies
  // land exactly where the objects appear.
  Vec2 delta{0, 0};
  if (args.is_object()) {
    const auto point = [&](const char* key) { return args.contains(key) ? json_point2(args.at(key)) : std::nullopt; };
    if (std::optional<Vec2> d = point("delta")) delta = *d;
    else if (std::optional<Vec2> from = point("from"), to = point("to"); from && to) delta = *to - *from;
  }
  auto made = add_nested_copies(session, *objects, delta);
  if (!made) return std::unexpected(made.error());
  return Json{{"handles", handles_json(*made)}};
}

namespace {

// The stage follows from two fields: picking objects while finished_ is false, then waiting for
// base_, then for the second point. prompt and input test them in the same order and must stay in
// step.
class NestedCopyCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "NCOPY"; }

  StepResult start(Session& session) override { return start_clearing_selection(session); }

  Prompt prompt(Session&) override {
    if (!finished_)
      return prompt_with_keywords(new_prompt("Select nested objects to copy or", true, false, false, false, true),
                                  {"Settings"});
    if (!base_)
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Specify base point or", true, false, false, false, true),
                               {"Displacement", "Multiple"}),
          "Displacement");
    Prompt p = new_prompt("Specify second point or <use first point as displacement>", true, false, false, false, true);
    p.base_point = base_;
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const bool keyword = std::holds_alternative<CommandInput::Keyword>(in.v);
    if (!finished_) {
      if (point) return pick(session, {point->x, point->y});
      if (keyword) {
        session_echo(session, "Insert mode: Copy (nested objects are copied as independent objects).");
        return Step::Continue;
      }
      // Enter with nothing picked cancels, so the later stages can count on at least one object.
      if (enter) {
        if (objects_.empty()) return Step::Cancel;
        finished_ = true;
      }
      return Step::Continue;
    }
    if (!base_) {
      if (point) base_ = Vec2{point->x, point->y};
      else if (enter || keyword) return copy(session, {0, 0});
      return Step::Continue;
    }
    if (point) return copy(session, Vec2{point->x, point->y} - *base_);
    // The base point itself serves as the displacement: a base of (3, 4) moves the copies by 3 and
    // 4.
    if (enter) return copy(session, *base_);
    return Step::Continue;
  }

  // Nothing is drawn until there is a base point to measure from.
  std::vector<doc::EntityKind> preview(Session&, Vec2 c) override {
    if (!base_ || !geom::is_finite(c)) return {};
    std::vector<doc::EntityKind> out;
    const Vec2 d = c - *base_;
    for (std::size_t i = 0; i < objects_.size() && i < kPreviewLimit; ++i) {
      doc::EntityKind g = objects_[i].geometry;
      doc::transform_entity(g, geom::Affine2{1, 0, 0, 1, d.x, d.y});
      out.push_back(std::move(g));
    }
    return out;
  }

 private:
  // Limits what is redrawn at each cursor move; the copy itself still takes all the picked
  // objects.
  static constexpr std::size_t kPreviewLimit = 500;

  // The pick finds the whole reference in the drawing first, then the nearest object inside it.
  // Each failure returns before objects_ changes, so earlier picks are kept.
  StepResult pick(Session& session, Vec2 p) {
    std::optional<doc::Handle> h = pick_object_at_point(session, p.x, p.y);
    if (!h) return std::unexpected(CommandError::message("*Invalid selection*"));
    auto nested = nested_objects_of_reference(session, *h);
    if (!nested) return std::unexpected(nested.error());
    if (nested->empty()) return std::unexpected(CommandError::message("Nothing nested there."));
    NestedObject& o = (*nested)[nearest_object(*session.current_document()->drawing, *nested, p)];
    // The name has to be read before the object is moved into objects_ below.
    session_echo(session, "Nested object: " + std::string(entity_display_name(o.geometry)));
    if (objects_.size() < kMaxNestedObjects) objects_.push_back(std::move(o));
    return Step::Continue;
  }

  StepResult copy(Session& session, Vec2 delta) {
    auto made = add_nested_copies(session, objects_, delta);
    if (!made) return std::unexpected(made.error());
    return Step::Done;
  }

  std::optional<Vec2> base_;
  // Not checked for duplicates: an object picked twice is copied twice.
  std::vector<NestedObject> objects_;
  bool finished_ = false;
};

}  // namespace

std::expected<CommandPtr, CommandError> ncopy_command_factory(Session&) {
  return std::make_unique<NestedCopyCommand>();
}

}  // namespace quodra::engine
