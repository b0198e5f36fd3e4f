// The REVCLOUD command and the `revcloud` structured call.
#include "engine/cmd/draw/revcloud_command.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/input_point.h"
#include "engine/cmd/draw/revcloud_geometry.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/entities/entity_replace.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Turns picked points, a freehand stroke or a chosen object into a closed polyline of arcs,
// through prompts or in a single call. The interactive command keeps its points, mode, style and
// arc length between steps; three asking flags divert the next input to a side question, and
// otherwise it goes to main_input. Both routes build the cloud with make_cloud, add it to the
// current space and, for an object, call replace_source last. A boundary refused for lack of area
// leaves the picked points in place, so the user can go on. The names here are indexed by
// RevCloudMode and must keep its order.
constexpr const char* kModeNames[] = {"Rectangular", "Polygonal", "Freehand"};

// Previews of clouds this large show the plain path: the arcs would only be noise.
constexpr std::size_t kPreviewCloudLimit = 2000;

// Goes round the box from a by way of b.x, so (0,0) and (4,2) give (0,0), (4,0), (4,2), (0,2).
// Other corner pairs can come out clockwise, which revision_cloud_vertices corrects.
std::vector<geom::Vec2> box_corners(geom::Vec2 a, geom::Vec2 b) { return {a, {b.x, a.y}, b, {a.x, b.y}}; }

// The cloud of the boundary in the chosen style, or none when it encloses no area.
std::optional<doc::LwPolyline> make_cloud(std::span<const geom::Vec2> boundary, double arc_length, bool per_edge,
                                          bool reverse, bool calligraphy) {
  auto v = revision_cloud_vertices(boundary, arc_length, per_edge, reverse);
  if (!v) return std::nullopt;
  // The widths follow the requested arc length, even where revision_cloud_vertices raised it to
  // limit the number of arcs.
  if (calligraphy) calligraphy_widths(*v, arc_length);
  return cloud_polyline(std::move(*v));
}

// The new cloud takes over the properties of the object it replaces, which then goes.
std::expected<void, CommandError> replace_source(Session& session, doc::Handle cloud, doc::Handle source) {
  // The source must still be present here, because its common properties are read from it. Its
  // removal comes last, once the new cloud has taken them over.
  auto entity = require_current_entity(session, source);
  if (!entity) return std::unexpected(entity.error());
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  if (auto r = replace_entity_common(d, cloud, entity->common); !r)
    return std::unexpected(command_error_from_display(r.error()));
  doc::remove_entity_by_handle(d, source);
  return {};
}

}  // namespace

// The default is read from the drawing when the command is created; after that, only the arc
// length question changes it for this run.
RevCloudCommand::RevCloudCommand(const Session& session, RevCloudMode mode)
    : arc_length_(revcloud_default_arc_length(session)), mode_(mode) {}

StepResult RevCloudCommand::revcloud_start(Session& session) {
  // Argument 0 is printed twice because one arc length serves as both minimum and maximum. Normal
  // can be fixed text, as calligraphy_ starts false and only input changes it.
  session_echo_string(session, fmt::format("Minimum arc length: {0:.4f}   Maximum arc length: {0:.4f}   Style: Normal   Type: {1}",
                                           arc_length_, kModeNames[static_cast<int>(mode_)]));
  return Step::Continue;
}

// The questions are tested in the same order as in revcloud_input: arc length, style, object. The
// two orders have to agree, or the text shown would not match the branch that takes the answer.
Prompt RevCloudCommand::revcloud_prompt(Session&) {
  if (asking_arc_length_)
    return prompt_with_default_string(new_prompt("Specify minimum length of arc", false, true, false, false, true),
                                      fmt::format("{:.4f}", arc_length_));
  if (asking_style_) {
    Prompt p = new_prompt("Select arc style", false, false, false, false, true);
    p.keywords = {"Normal", "Calligraphy"};
    p.default_keyword = "Normal";
    return p;
  }
  if (asking_object_) return new_prompt("Select object", true, false, false, false, true);
  const std::size_t n = points_.size();
  static constexpr const char* kFirst[] = {"Specify first corner point", "Specify start point", "Specify first point"};
  Prompt p = new_prompt(kFirst[static_cast<int>(mode_)], true, false, false, false, true);
  // A freehand cloud is also drawn in one drag: the canvas hands the stroke over whole.
  p.accepts_path = mode_ == RevCloudMode::Freehand;
  // The options are offered until the first point exists. main_input does not test for this itself
  // and would accept a mode keyword later too.
  if (n == 0) {
    p.keywords = {"Arc length", "Object", "Rectangular", "Polygonal", "Freehand", "Style"};
    p.default_keyword = "Object";
    return p;
  }
  switch (mode_) {
    case RevCloudMode::Rectangular:
      p.text = "Specify opposite corner";
      // The first corner stays the anchor even when a refused second corner is still in points_.
      p.base_point = points_.front();
      p.rectangle = true;
      break;
    case RevCloudMode::Polygonal:
      p.text = "Specify next point";
      p.base_point = points_.back();
      // Offered from the second point on, although main_input also accepts Undo for a single
      // point.
      if (n >= 2) p.keywords = {"Undo"};
      break;
    case RevCloudMode::Freehand:
      p.text = "Guide crosshairs along cloud path";
      p.base_point = points_.back();
      break;
  }
  return p;
}

// Works on a copy, so the cursor that the preview passes as extra never enters points_. In
// rectangular mode the first two points become four corners; a lone corner is returned as it is
// and is then refused for having no area.
std::vector<geom::Vec2> RevCloudCommand::revcloud_boundary(std::optional<geom::Vec2> extra) const {
  std::vector<geom::Vec2> pts = points_;
  if (extra) pts.push_back(*extra);
  if (mode_ == RevCloudMode::Rectangular && pts.size() >= 2) return box_corners(pts[0], pts[1]);
  return pts;
}

// Picked shapes get whole arcs on each edge, so their corners stay arc ends; a freehand path can
// have many short edges and is measured as one length instead. The refusal keeps points_ and the
// command running, whereas Done ends it.
StepResult RevCloudCommand::finish_revcloud(Session& session) {
  std::optional<doc::LwPolyline> cloud =
      make_cloud(revcloud_boundary(std::nullopt), arc_length_, mode_ != RevCloudMode::Freehand, false, calligraphy_);
  if (!cloud) return step_error("The revision cloud needs at least three points enclosing an area.");
  auto h = add_entity_to_current_space(session, std::move(*cloud));
  if (!h) return std::unexpected(h.error());
  session_echo(session, "Revision cloud finished.");
  return Step::Done;
}

// Runs the arcs along the whole outline, since a flattened curve has many short edges and counting
// per edge would put at least one arc on each. After a refused object asking_object_ is still set,
// so another can be picked. The cloud must be added before replace_source, which needs its handle.
StepResult RevCloudCommand::cloud_object(Session& session, doc::Handle handle) {
  auto outline = revcloud_object_outline(session, handle);
  if (!outline) return std::unexpected(outline.error());
  std::optional<doc::LwPolyline> cloud = make_cloud(*outline, arc_length_, false, false, calligraphy_);
  if (!cloud) return no_area_step_failure();
  auto h = add_entity_to_current_space(session, std::move(*cloud));
  if (!h) return std::unexpected(h.error());
  if (auto r = replace_source(session, *h, handle); !r) return std::unexpected(r.error());
  session_echo(session, "Revision cloud finished.");
  return Step::Done;
}

StepResult RevCloudCommand::revcloud_input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (asking_arc_length_) {
    // A refused value returns before the flag is cleared, so the question is asked again. Input
    // other than text skips this block and closes the question with the old length.
    if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
      std::optional<double> d = parse_distance(tx->text);
      if (!d || !std::isfinite(*d) || !(*d > 0)) return step_error("Requires a positive value.");
      DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      // Set only after the drawing has been checked, so that the member and REVCLOUDARCLEN change
      // together. Through revcloud_default_arc_length the header value becomes the default of the
      // next cloud in this drawing.
      arc_length_ = *d;
      doc::set_drawing_header_var(slot->drawing, "REVCLOUDARCLEN", *d);
    }
    asking_arc_length_ = false;
    return Step::Continue;
  }
  if (asking_style_) {
    const std::string* text = nullptr;
    if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) text = &kw->text;
    if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) text = &tx->text;
    // Only the first letter counts, in either case: "C" or "calligraphy" selects the calligraphy
    // style, other or empty text the normal one.
    if (text) calligraphy_ = !text->empty() && base::ascii_lower(text->front()) == 'c';
    asking_style_ = false;
    return Step::Continue;
  }
  if (asking_object_) {
    std::optional<doc::Handle> h;
    // A point still has to be resolved to an object, while a pick already carries its handle.
    // Enter cancels the whole command; other input leaves the question open.
    if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
      h = pick_object_at_point(session, pt->x, pt->y);
    } else if (const auto* pk = std::get_if<CommandInput::Pick>(&in.v)) {
      h = pk->pick.handle;
    } else {
      return std::holds_alternative<CommandInput::Enter>(in.v) ? Step::Cancel : Step::Continue;
    }
    if (!h) return step_error("*Invalid selection*");
    return cloud_object(session, *h);
  }
  return main_input(session, in);
}

StepResult RevCloudCommand::main_input(Session& session, const CommandInput& in) {
  // A stroke is the path as far as it goes: its points follow those picked before, and
  // the release closes the cloud. One that encloses no area leaves the points for more.
  if (const auto* stroke = std::get_if<CommandInput::Points>(&in.v); stroke && mode_ == RevCloudMode::Freehand) {
    for (geom::Vec2 q : stroke->points) {
      // Tested before each push, so the list can reach 20001 points and the rest of the stroke is
      // dropped.
      if (points_.size() > kMaxCloudArcs) break;
      if (geom::is_finite(q)) points_.push_back(q);
    }
    return finish_revcloud(session);
  }
  const std::optional<geom::Vec2> p = input_point(in);
  if (p) {
    points_.push_back(*p);
    // A rectangle finishes on its second corner. Points picked in the other modes wait for Enter,
    // until the 20001st point finishes the cloud by itself.
    if ((mode_ == RevCloudMode::Rectangular && points_.size() == 2) || points_.size() > kMaxCloudArcs)
      return finish_revcloud(session);
    return Step::Continue;
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    const std::string& k = kw->text;
    // The empty test is needed because pop_back on an empty vector is undefined.
    if (k == "Undo" && !points_.empty()) points_.pop_back();
    if (k == "Style") asking_style_ = true;
    if (k == "Object") asking_object_ = true;
    if (k == "Arc length") asking_arc_length_ = true;
    // A new mode reinterprets the points already stored; they are not cleared.
    if (k == "Rectangular") mode_ = RevCloudMode::Rectangular;
    if (k == "Polygonal") mode_ = RevCloudMode::Polygonal;
    if (k == "Freehand") mode_ = RevCloudMode::Freehand;
    return Step::Continue;
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    // A boundary that is still too small, such as a single rectangle corner, is refused in
    // finish_revcloud and its points are kept.
    if (!points_.empty()) return finish_revcloud(session);
    asking_object_ = true;  // Enter at the first prompt takes its default, Object
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> RevCloudCommand::revcloud_preview(Session&, geom::Vec2 cursor) {
  if (points_.empty() || asking_object_) return {};
  // Calls the vertex builder directly, so the preview leaves out calligraphy widths. With arcs of
  // 0.5, a box from (0,0) to (500,500) has 1000 arcs on each edge, 4000 in all, and falls through
  // to the plain path, as does a boundary without area.
  auto v = revision_cloud_vertices(revcloud_boundary(cursor), arc_length_, mode_ != RevCloudMode::Freehand, false);
  if (v && v->size() < kPreviewCloudLimit) return {cloud_polyline(std::move(*v))};
  doc::LwPolyline path;
  for (geom::Vec2 q : points_) path.vertices.push_back({q, 0, 0, 0});
  path.vertices.push_back({cursor, 0, 0, 0});
  return {path};
}

// Takes the first usable boundary in the order p1 with p2, points, freehand, handle, and ignores
// the later ones. With a handle the cloud replaces that object. Incomplete arguments fall through
// the chain, so p1 alone ends in the message that lists the choices.
HandlerResult revcloud_api(Session& session, const Json& args) {
  auto fail = [](const char* m) { return std::unexpected(invalid_params("revcloud", m)); };
  double arc_length = 0;
  bool reverse = false, calligraphy = false;
  if (args.is_object()) {
    // A missing or non-numeric value leaves 0, which the test below turns into the default of the
    // drawing.
    if (auto it = args.find("arcLength"); it != args.end() && it->is_number()) arc_length = it->get<double>();
    reverse = arg_bool(args, "reverse", false);
    // Unlike the prompt, the call wants the whole word, in any letter case; "callig" gives the
    // normal style.
    if (std::optional<std::string_view> st = arg_str(args, "style"))
      calligraphy = st->size() == 11 && base::ascii_to_lower(*st) == "calligraphy";
  }
  if (!std::isfinite(arc_length) || !(arc_length > 0)) arc_length = revcloud_default_arc_length(session);

  std::vector<geom::Vec2> boundary;
  bool per_edge = true;
  // Filled only in the test of the handle branch; it decides at the end whether an object is
  // replaced.
  std::optional<doc::Handle> source;
  const std::optional<geom::Vec2> p1 = arg_point(args, "p1"), p2 = arg_point(args, "p2");
  if (p1 && p2) {
    boundary = box_corners(*p1, *p2);
  } else if (auto pts = arg_points(args, "points")) {
    boundary = std::move(*pts);
  } else if (auto free = arg_points(args, "freehand")) {
    boundary = std::move(*free);
    per_edge = false;
  } else if (auto it = args.is_object() ? args.find("handle") : args.end();
             it != args.end() && (source = json_value_as_handle(*it))) {
    auto outline = revcloud_object_outline(session, *source);
    if (!outline) return std::unexpected(outline.error());
    boundary = std::move(*outline);
    per_edge = false;
  } else {
    return fail("give {p1, p2}, {points}, {freehand} or {handle}");
  }
  // Counts the points as given, before repeats are removed. Exactly 20000 still pass.
  if (boundary.size() > kMaxCloudArcs) return fail("too many points");
  std::optional<doc::LwPolyline> cloud = make_cloud(boundary, arc_length, per_edge, reverse, calligraphy);
  if (!cloud) return fail("the boundary needs an area");
  auto h = add_entity_to_current_space(session, std::move(*cloud));
  if (!h) return std::unexpected(h.error());
  if (source)
    if (auto r = replace_source(session, *h, *source); !r) return std::unexpected(r.error());
  return created_handle_json(*h);
}

}  // namespace quodra::engine
