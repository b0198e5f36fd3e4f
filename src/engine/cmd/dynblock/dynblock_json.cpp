// JSON forms of dynamic-block models, grips, property rows and values. Objects are
// nlohmann's sorted maps, so keys come out in byte order as everywhere else.
#include "engine/cmd/dynblock/dynblock_json.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/overloads.h"
#include "engine/forms/color_json.h"

namespace quodra::engine {

namespace {

using Json = nlohmann::json;

// Turns dynamic block models, grips, property rows and parameter values into JSON without changing
// them. The public functions build the outer objects and leave the details to the helpers above
// them, which start an object with its `type` and then add the fields of whichever variant
// alternative is held. Plain reals pass through `real`, so an infinite or undefined number is
// written as null. Points have two forms, an object with named coordinates and a bare array, and
// each caller picks the one its readers expect.
Json real(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
Json point3(const doc::Vec3& p) { return std::move(point3_to_json(p).get()); }
// The object form, used for the corners of a stretch frame.
Json point2(const doc::Vec2& p) { return std::move(point2_object_to_json(p).get()); }
// The array form, such as [105, 0], used for grips; it has the same shape as the `to` argument of
// the grip call.
Json xy(const doc::Vec2& p) { return std::move(point2_to_json(p).get()); }

// The array with one hexadecimal text appended per handle, in list order.
Json handles_json_array(Json array, const std::vector<doc::Handle>& hs) {
  for (doc::Handle h : hs) array.push_back(doc::handle_hex(h));
  return array;
}

// A stretch action's vertex lists come out in ascending handle order, whatever order the
// file gave them in; the stored list itself stays in the file's order.
Json stretch_vertices_json(const std::vector<doc::StretchVertices>& vertices) {
  // Pointers are sorted in place of the lists, so no vertex list is copied just for ordering and
  // the model keeps its own order.
  std::vector<const doc::StretchVertices*> sorted;
  sorted.reserve(vertices.size());
  for (const doc::StretchVertices& v : vertices) sorted.push_back(&v);
  // Compares handles as numbers, not as text: 0x51 comes before 0x100, though "100" would sort
  // first as text. Being stable, the sort keeps entries with equal handles in stored order.
  std::ranges::stable_sort(sorted, {}, [](const doc::StretchVertices* v) { return v->handle; });
  Json out = Json::array();
  // Each entry is a pair of hexadecimal handle and vertex indices, so handle 16 with index -1
  // becomes ["10", [-1]].
  for (const doc::StretchVertices* v : sorted) out.push_back(Json::array({doc::handle_hex(v->handle), v->indices}));
  return out;
}

// `type` is set before the visit, so it is there for every alternative. The visit has no
// catch-all, so a new alternative needs its own overload here before the code builds.
Json parameter_kind_json(const doc::ParameterKind& k) {
  Json o{{"type", std::string(doc::parameter_kind_name(k))}};
  std::visit(base::Overloads{
                 [&](const doc::LinearParam& p) {
                   o["base"] = point3(p.base);
                   o["end"] = point3(p.end);
                   o["label"] = p.label;
                   o["description"] = p.description;
                   Json list = Json::array();
                   // Copied one by one so that each number passes through `real`; assigning the
                   // whole list would skip that.
                   for (double v : p.values.list) list.push_back(real(v));
                   o["values"] = Json{{"flags", p.values.flags},
                                      {"minimum", real(p.values.minimum)},
                                      {"maximum", real(p.values.maximum)},
                                      {"increment", real(p.values.increment)},
                                      {"list", std::move(list)}};
                   o["fromMidpoint"] = p.from_midpoint;
                 },
                 [&](const doc::TwoPointParam& p) {
                   o["base"] = point3(p.base);
                   o["end"] = point3(p.end);
                 },
                 [&](const doc::PointParam& p) {
                   o["at"] = point3(p.at);
                   o["label"] = p.label;
                   o["description"] = p.description;
                 },
                 [&](const doc::VisibilityParam& p) {
                   o["at"] = point3(p.at);
                   o["label"] = p.label;
                   o["description"] = p.description;
                   o["controlled"] = handles_json_array(Json::array(), p.controlled);
                   // States keep their stored order, and so do the handles inside them, unlike the
                   // vertex lists of a stretch action.
                   Json states = Json::array();
                   for (const doc::VisibilityState& s : p.states)
                     states.push_back(Json{{"name", s.name},
                                           {"visible", handles_json_array(Json::array(), s.visible)},
                                           {"active", handles_json_array(Json::array(), s.active)}});
                   o["states"] = std::move(states);
                 },
                 [&](const doc::LookupParam& p) {
                   o["at"] = point3(p.at);
                   o["label"] = p.label;
                   o["description"] = p.description;
                 },
                 [&](const doc::BasePointParam& p) { o["at"] = point3(p.at); },
                 [&](const doc::OtherParam& p) { o["dxfType"] = p.dxf_type; },
             },
             k);
  return o;
}

// Works as parameter_kind_json does. A plain action has no fields of its own, so its object holds
// `type` and nothing else.
Json action_kind_json(const doc::ActionKind& k) {
  Json o{{"type", std::string(doc::action_kind_name(k))}};
  std::visit(base::Overloads{
                 [&](const doc::StretchAction& a) {
                   Json frame = Json::array();
                   for (const doc::Vec2& p : a.frame) frame.push_back(point2(p));
                   o["frame"] = std::move(frame);
                   o["vertices"] = stretch_vertices_json(a.vertices);
                   o["multiplier"] = real(a.multiplier);
                   o["angleOffset"] = real(a.angle_offset);
                 },
                 [&](const doc::LookupAction& a) {
                   Json columns = Json::array();
                   // One object per column, in stored order; the rows are then written as the
                   // model holds them.
                   for (const doc::LookupColumn& c : a.columns)
                     columns.push_back(Json{{"node", c.node}, {"property", c.property}, {"lookup", c.lookup}, {"unmatched", c.unmatched}});
                   o["columns"] = std::move(columns);
                   o["rows"] = a.rows;
                 },
                 [&](const doc::MoveAction& a) {
                   o["multiplier"] = real(a.multiplier);
                   o["angleOffset"] = real(a.angle_offset);
                 },
                 [](const doc::PlainAction&) {},
                 [&](const doc::OtherAction& a) { o["dxfType"] = a.dxf_type; },
             },
             k);
  return o;
}

}  // namespace

Json dynamic_block_model_json(const doc::DynamicBlockModel& model) {
  Json parameters = Json::array(), actions = Json::array();
  for (const doc::DynamicParameter& p : model.parameters) {
    Json e{{"node", p.node},
           {"handle", doc::handle_hex(p.handle)},
           {"element", p.element},
           {"showProperties", p.show_properties},
           {"kind", parameter_kind_json(p.kind)}};
    // The key is left out when there are no grips, so a reader has to test for it before use.
    if (!p.grips.empty()) e["grips"] = p.grips;
    parameters.push_back(std::move(e));
  }
  for (const doc::DynamicAction& a : model.actions) {
    Json connections = Json::array();
    // Each connection is a pair, [node, property], in which the position tells the two apart.
    for (const doc::ActionConnection& c : a.connections) connections.push_back(Json::array({c.node, c.property}));
    actions.push_back(Json{{"node", a.node},
                           {"handle", doc::handle_hex(a.handle)},
                           {"name", a.name},
                           {"at", point3(a.at)},
                           {"selection", handles_json_array(Json::array(), a.selection)},
                           {"connections", std::move(connections)},
                           {"kind", action_kind_json(a.kind)}});
  }
  // All three keys are present even when their lists are empty.
  return Json{{"parameters", std::move(parameters)}, {"actions", std::move(actions)}, {"other", model.other}};
}

Json dynamic_grip_json(const doc::DynamicGrip& g) {
  Json o{{"node", g.node},
         {"part", std::string(doc::grip_part_name(g.part))},
         {"shape", std::string(doc::grip_shape_name(g.shape))},
         {"at", xy(g.at)},
         {"dir", xy(g.dir)},
         {"property", g.property}};
  // Left out when empty, unlike the `choices` of a property row.
  if (!g.choices.empty()) o["choices"] = g.choices;
  return o;
}

Json dynamic_property_json(const doc::DynamicBlockProperty& p) {
  // `choices` carries the property's options and is written even when there are none, so rows have
  // the same keys throughout.
  return Json{{"name", p.name}, {"value", p.value}, {"choices", p.options}, {"editable", p.editable}};
}

Json parameter_value_json(const doc::ParameterValue& v) {
  using V = doc::ParameterValue;
  // `type` tells a reader which other keys to expect. A position set to x = 8 gives type "point"
  // with the coordinates 8, 0, 0, while a pair of points has `base` and `end`.
  return std::visit(base::Overloads{
                        [](const V::Text& t) { return Json{{"type", "text"}, {"value", t.text}}; },
                        [](const V::Point& p) { return Json{{"type", "point"}, {"at", point3(p.p)}}; },
                        [](const V::TwoPoints& t) { return Json{{"type", "points"}, {"base", point3(t.base)}, {"end", point3(t.end)}}; },
                    },
                    v.v);
}

}  // namespace quodra::engine
