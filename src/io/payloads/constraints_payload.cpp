// Constraints payload: records read strictly from objects or positional arrays, written
// compact in declared key order.
#include "io/payloads/constraints_payload.h"
#include "io/payloads/json_payload.h"

#include <algorithm>
#include <array>
#include <ranges>

#include "base/ascii.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

namespace {

using pj::Json;
using pj::Record;
using pj::Status;

// The stored kind names by type; a distance is stored as an object naming its direction.
constexpr std::array<std::string_view, doc::ConstraintKind::kTypeCount> kKindNames = {
    "coincident", "collinear", "concentric", "fix",   "parallel", "perpendicular", "horizontal", "vertical",
    "tangent",    "smooth",    "symmetric",  "equal", "distance", "angular",       "radius",     "diameter",
};
// Indexed by the value of doc::DistanceDirection. The list of names in kind_from_json repeats this
// order and must be changed together with it, since the index found there is cast back to the
// enum.
constexpr std::array<std::string_view, 3> kDirections = {"aligned", "horizontal", "vertical"};

Json distance_dir_to_json(doc::DistanceDirection direction) {
  return Json(kDirections[static_cast<std::size_t>(direction)]);
}

// A kind other than a distance becomes a plain string such as "parallel", while a vertical
// distance becomes {"distance":"vertical"}, because the type alone would lose the direction.
Json constraint_kind_to_json(doc::ConstraintKind kind) {
  if (kind.type() != doc::ConstraintKind::Distance) return Json(kKindNames[kind.type()]);
  Json j = Json::object();
  j["distance"] = distance_dir_to_json(kind.direction());
  return j;
}

// Takes a kind as a string or as an object with exactly one member. "radius" and {"radius":null}
// both give the radius kind, {"radius":5} is refused, and a distance needs the object form with
// its direction.
std::expected<doc::ConstraintKind, std::string> kind_from_json(const Json& v) {
  const std::string* name = nullptr;
  const Json* data = nullptr;
  // `name` and `data` point into `v` and are not copies, so they are good as long as `v` is.
  if (v.is_string()) name = &v.get_ref<const std::string&>();
  else if (v.is_object() && v.size() == 1) {
    name = &v.begin().key();
    data = &v.begin().value();
  }
  if (name && *name == "distance" && data) {
    auto o = pj::read_enum(*data, {"aligned", "horizontal", "vertical"}, "distance");
    if (!o) return std::unexpected(o.error());
    return doc::ConstraintKind::distance(static_cast<doc::DistanceDirection>(*o));
  }
  // Distance is passed over in the search, so a bare "distance" or {"distance":null} ends in the
  // error below instead of yielding a distance without a direction. The index found is cast to the
  // type, which ties the order of kKindNames to that enum.
  if (name && (!data || data->is_null()))
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
      if (i != doc::ConstraintKind::Distance && *name == kKindNames[i])
        return doc::ConstraintKind(static_cast<doc::ConstraintKind::Type>(i));
  return std::unexpected(std::string("\"kind\" is not a constraint kind"));
}

// In the order of the alternatives of doc::Sub's variant, since sub_to_json picks the name by the
// variant's index. sub_from_json repeats the names and relies on 5 being "vertex" and 6 "segment".
constexpr std::string_view kSubNames[] = {"whole", "start", "end", "mid", "center", "vertex", "segment"};

std::expected<doc::Sub, std::string> sub_from_json(const Json& v) {
  auto r = Record::open(v, {"kind", "index"}, "a reference part");
  if (!r) return std::unexpected(r.error());
  auto k = r->need(0);
  if (!k) return std::unexpected(k.error());
  // The positional form must have its second place even for a part that takes no index: ["start"]
  // is refused, whereas the object {"kind":"start"} is accepted.
  if (r->from_array() && !r->at(1)) return std::unexpected(std::string("a reference part array needs its index"));
  auto kind = pj::read_enum(**k, {"whole", "start", "end", "mid", "center", "vertex", "segment"}, "kind");
  if (!kind) return std::unexpected(kind.error());
  // Kinds 5 and 6, vertex and segment, are the ones that carry an index, and for them it is
  // required: {"kind":"vertex","index":3} reads as vertex 3, {"kind":"vertex"} fails.
  if (*kind >= 5) {
    std::uint32_t index = 0;
    auto i = r->need(1);
    if (!i) return std::unexpected(i.error());
    QUODRA_PJ_TRY(pj::read_uint_as(*i, index, "index"));
    if (*kind == 5) return doc::Sub{doc::Sub::Vertex{index}};
    return doc::Sub{doc::Sub::Segment{index}};
  }
  // An index on another part is refused, not ignored, so {"kind":"mid","index":2} fails.
  // sub_to_json therefore must not write one for such parts.
  if (r->given(1)) return std::unexpected(std::string("\"index\" belongs only to a vertex or a segment"));
  // The numbers are positions in the name list above; 0, "whole", is what reaches the default
  // branch.
  switch (*kind) {
    case 1: return doc::Sub{doc::Sub::Start{}};
    case 2: return doc::Sub{doc::Sub::End{}};
    case 3: return doc::Sub{doc::Sub::Mid{}};
    case 4: return doc::Sub{doc::Sub::Center{}};
    default: return doc::Sub{doc::Sub::Whole{}};
  }
}

Json sub_to_json(const doc::Sub& s) {
  Json j = Json::object();
  j["kind"] = kSubNames[s.v.index()];
  // At most one of these two tests succeeds, as the variant holds a single alternative. For the
  // other parts the object keeps just its "kind".
  if (const auto* x = std::get_if<doc::Sub::Vertex>(&s.v)) j["index"] = x->index;
  if (const auto* x = std::get_if<doc::Sub::Segment>(&s.v)) j["index"] = x->index;
  return j;
}

// "id", "kind" and "refs" must be given, while "name" and "expr" may be missing and then keep
// their initial values. A fault in one reference refuses the whole constraint.
std::expected<doc::Constraint, std::string> constraint_from_json(const Json& v) {
  auto r = Record::open(v, {"id", "kind", "refs", "name", "expr"}, "a constraint");
  if (!r) return std::unexpected(r.error());
  doc::Constraint c;
  auto id = r->need(0);
  if (!id) return std::unexpected(id.error());
  QUODRA_PJ_TRY(pj::read_uint_as(*id, c.id, "id"));
  auto kind = r->need(1);
  if (!kind) return std::unexpected(kind.error());
  auto k = kind_from_json(**kind);
  if (!k) return std::unexpected(k.error());
  c.kind = *k;
  auto refs = r->need(2);
  if (!refs) return std::unexpected(refs.error());
  QUODRA_PJ_TRY(pj::read_each(*refs, "refs", [&](const Json& e) -> Status {
    auto g = Record::open(e, {"handle", "sub"}, "a reference");
    if (!g) return std::unexpected(g.error());
    auto h = g->need(0);
    if (!h) return std::unexpected(h.error());
    doc::GeomRef ref;
    // Handles are stored in this payload as JSON integers over the full 64-bit range, not as
    // hexadecimal text.
    QUODRA_PJ_TRY(pj::read_uint(*h, UINT64_MAX, ref.handle.value, "handle"));
    // Without "sub" the reference keeps the part a new doc::GeomRef starts with.
    if (const Json* s = g->at(1)) {
      auto sub = sub_from_json(*s);
      if (!sub) return std::unexpected(sub.error());
      ref.sub = *sub;
    }
    c.refs.push_back(ref);
    return {};
  }));
  QUODRA_PJ_TRY(pj::read_text(r->at(3), c.name, "name"));
  QUODRA_PJ_TRY(pj::read_text(r->at(4), c.expr, "expr"));
  return c;
}

Status read_constraints(const Json* v, std::vector<doc::Constraint>& out) {
  return pj::read_each(v, "constraints", [&](const Json& e) -> Status {
    auto c = constraint_from_json(e);
    if (!c) return std::unexpected(c.error());
    out.push_back(std::move(*c));
    return {};
  });
}

Status read_parameters(const Json* v, std::vector<doc::Parameter>& out) {
  return pj::read_each(v, "parameters", [&](const Json& e) -> Status {
    auto r = Record::open(e, {"name", "expr", "description"}, "a parameter");
    if (!r) return std::unexpected(r.error());
    doc::Parameter p;
    // Name and expression are both looked up before either is read, so a missing expression is
    // reported ahead of a name of the wrong type. The description may be left out.
    auto n = r->need(0);
    if (!n) return std::unexpected(n.error());
    auto x = r->need(1);
    if (!x) return std::unexpected(x.error());
    QUODRA_PJ_TRY(pj::read_text(*n, p.name, "name"));
    QUODRA_PJ_TRY(pj::read_text(*x, p.expr, "expr"));
    QUODRA_PJ_TRY(pj::read_text(r->at(2), p.description, "description"));
    out.push_back(std::move(p));
    return {};
  });
}

Status read_handles(const Json* v, std::vector<doc::Handle>& out, std::string_view key) {
  // A missing list leaves the caller's handles as they are, while a given one replaces them. The
  // test must come before clear(), or a payload without the key would wipe what was there.
  if (!v) return {};
  out.clear();
  return pj::read_each(v, key, [&](const Json& e) -> Status {
    doc::Handle h;
    QUODRA_PJ_TRY(pj::read_uint(&e, UINT64_MAX, h.value, key));
    out.push_back(h);
    return {};
  });
}

// Reads over the settings already in `s`: a key that is missing keeps its value. The numbers
// passed to at() are positions in the key list, so a key inserted in the middle shifts the ones
// after it.
Status read_settings(const Json& v, doc::ParametricSettings& s) {
  auto r = Record::open(v, {"infer", "distanceTolerance", "angleTolerance", "autoTypes", "barsVisible",
                            "barExceptions", "dimsVisible", "dimExceptions", "barTransparency"},
                        "the constraint settings");
  if (!r) return std::unexpected(r.error());
  QUODRA_PJ_TRY(pj::read_bool(r->at(0), s.infer, "infer"));
  QUODRA_PJ_TRY(pj::read_real(r->at(1), s.distance_tolerance, "distanceTolerance"));
  QUODRA_PJ_TRY(pj::read_real(r->at(2), s.angle_tolerance, "angleTolerance"));
  QUODRA_PJ_TRY(pj::read_text_list(r->at(3), s.auto_types, "autoTypes"));
  QUODRA_PJ_TRY(pj::read_bool(r->at(4), s.bars_visible, "barsVisible"));
  QUODRA_PJ_TRY(read_handles(r->at(5), s.bar_exceptions, "barExceptions"));
  QUODRA_PJ_TRY(pj::read_bool(r->at(6), s.dims_visible, "dimsVisible"));
  QUODRA_PJ_TRY(read_handles(r->at(7), s.dim_exceptions, "dimExceptions"));
  QUODRA_PJ_TRY(pj::read_uint_as(r->at(8), s.bar_transparency, "barTransparency"));
  return {};
}

Status read_parametric(const Json& v, doc::ParametricModel& m) {
  auto r = Record::open(v, {"parameters", "settings"}, "the parametric model");
  if (!r) return std::unexpected(r.error());
  QUODRA_PJ_TRY(read_parameters(r->at(0), m.parameters));
  // Without "settings" the model keeps the settings it came with, and the same holds for each
  // setting missing inside the object.
  if (const Json* s = r->at(1)) QUODRA_PJ_TRY(read_settings(*s, m.settings));
  return {};
}

Json geom_ref_to_json(const doc::GeomRef& g) {
  Json j = Json::object();
  j["handle"] = g.handle.value;
  j["sub"] = sub_to_json(g.sub);
  return j;
}

// Leaves out external references, anonymous blocks, names starting with '*' and blocks with
// neither constraints nor parameters. apply_block_parametrics turns away the first three as well,
// so what is written here can also be applied.
bool block_qualifies(const std::string& name, const doc::BlockDefinition& b) {
  return !b.xref_path && !b.anonymous && !name.starts_with('*') && (!b.constraints.empty() || !b.parameters.empty());
}

}  // namespace

// An empty list is still written, as []. The reference `a` points into `object`, which must not
// gain another member while the array is being filled.
void write_constraint_list(Json& object, std::string_view key, const std::vector<doc::Constraint>& list) {
  Json& a = object[std::string(key)] = Json::array();
  for (const doc::Constraint& c : list) a.push_back(constraint_to_json(c));
}

void write_parameter_list(Json& object, std::string_view key, const std::vector<doc::Parameter>& list) {
  Json& a = object[std::string(key)] = Json::array();
  for (const doc::Parameter& p : list) {
    Json j = Json::object();
    j["name"] = p.name;
    j["expr"] = p.expr;
    j["description"] = p.description;
    a.push_back(std::move(j));
  }
}

// Writes the bare integer values, the form read_handles expects.
void write_handle_list(Json& object, std::string_view key, const std::vector<doc::Handle>& list) {
  Json& a = object[std::string(key)] = Json::array();
  for (doc::Handle h : list) a.push_back(h.value);
}

void write_parametric(Json& object, std::string_view key, const std::vector<doc::Parameter>& parameters,
                      const doc::ParametricSettings& s) {
  // `j` and `set` are references into the tree being built. The parameters are completed before
  // "settings" is added to `j`, and from then on only `set` grows, so neither reference is left
  // pointing at a moved value.
  Json& j = object[std::string(key)] = Json::object();
  write_parameter_list(j, "parameters", parameters);
  Json& set = j["settings"] = Json::object();
  set["infer"] = s.infer;
  set["distanceTolerance"] = s.distance_tolerance;
  set["angleTolerance"] = s.angle_tolerance;
  pj::write_text_list(set, "autoTypes", s.auto_types);
  set["barsVisible"] = s.bars_visible;
  write_handle_list(set, "barExceptions", s.bar_exceptions);
  set["dimsVisible"] = s.dims_visible;
  write_handle_list(set, "dimExceptions", s.dim_exceptions);
  set["barTransparency"] = s.bar_transparency;
}

namespace {

// The named blocks of their own with a constraint model, in block-name order.
std::vector<BlockParametric> parametric_blocks(const doc::Drawing& d,
                                               const std::unordered_set<const doc::BlockDefinition*>* blocks_left_out) {
  // Constraints and parameters are copied out, so the drawing's blocks are not touched.
  std::vector<BlockParametric> out;
  for (const auto& [name, b] : d.blocks) {  // the map's order is byte order
    // The null test has to come first, as block_qualifies dereferences the block. Blocks to leave
    // out are matched by address, not by name, and a null set leaves out none.
    if (!b || !block_qualifies(name, *b) || (blocks_left_out && blocks_left_out->contains(b.get()))) continue;
    out.push_back({name, b->constraints, b->parameters});
  }
  return out;
}

// Both lists are written even when one is empty; a block with parameters alone still gets
// "constraints":[].
Json write_block_parametric_json(const BlockParametric& b) {
  Json j = Json::object();
  j["name"] = b.name;
  write_constraint_list(j, "constraints", b.constraints);
  write_parameter_list(j, "parameters", b.parameters);
  return j;
}

}  // namespace

// Name and expression are written even when empty, although the reader would accept a constraint
// without them.
Json constraint_to_json(const doc::Constraint& c) {
  Json j = Json::object();
  j["id"] = c.id;
  j["kind"] = constraint_kind_to_json(c.kind);
  j["refs"] = Json::array();
  for (const doc::GeomRef& g : c.refs) j["refs"].push_back(geom_ref_to_json(g));
  j["name"] = c.name;
  j["expr"] = c.expr;
  return j;
}

std::expected<ConstraintsPayload, std::string> parse_constraints_payload(std::string_view text) {
  // The stored text is written by us without a byte-order mark; one in front means the
  // text was altered, and the JSON parser would otherwise pass over it unseen.
  if (text.starts_with("\xEF\xBB\xBF"))
    return std::unexpected(std::string("the constraints payload starts with a byte-order mark"));
  // A constraint model never nests deep: 128 levels are already refused.
  auto root = pj::parse_strict(text, kPayloadTextCap, 127);
  if (!root) return std::unexpected(root.error());
  auto r = Record::open(*root, {"version", "constraints", "parametric", "blocks"}, "the constraints payload");
  if (!r) return std::unexpected(r.error());
  ConstraintsPayload p;
  // The version is the one required member: {"version":1} reads as a payload with no constraints,
  // the initial parametric model and no blocks. Its value is passed on to the caller without being
  // compared here.
  auto ver = r->need(0);
  if (!ver) return std::unexpected(ver.error());
  QUODRA_PJ_TRY(pj::read_uint_as(*ver, p.version, "version"));
  QUODRA_PJ_TRY(read_constraints(r->at(1), p.constraints));
  if (const Json* m = r->at(2)) QUODRA_PJ_TRY(read_parametric(*m, p.parametric));
  // The writer leaves out "blocks" when no block qualifies, so a missing list is a normal case. In
  // an entry only the name is required. Names are not looked up or checked for repeats here;
  // matching them to blocks is left to apply_block_parametrics.
  QUODRA_PJ_TRY(pj::read_each(r->at(3), "blocks", [&](const Json& e) -> Status {
    auto b = Record::open(e, {"name", "constraints", "parameters"}, "a block's constraint model");
    if (!b) return std::unexpected(b.error());
    BlockParametric bp;
    auto n = b->need(0);
    if (!n) return std::unexpected(n.error());
    QUODRA_PJ_TRY(pj::read_text(*n, bp.name, "name"));
    QUODRA_PJ_TRY(read_constraints(b->at(1), bp.constraints));
    QUODRA_PJ_TRY(read_parameters(b->at(2), bp.parameters));
    p.blocks.push_back(std::move(bp));
    return {};
  }));
  return p;
}

std::optional<std::string> constraints_payload_text(const doc::Drawing& d,
                                                    const std::unordered_set<const doc::BlockDefinition*>* blocks_left_out) {
  // The blocks are gathered first because they count in the test that follows: a drawing with
  // nothing of its own but one constrained block still needs a payload.
  Json blocks = Json::array();
  for (const BlockParametric& b : parametric_blocks(d, blocks_left_out)) blocks.push_back(write_block_parametric_json(b));
  // All four parts must be at their defaults for there to be no text. One changed setting is
  // enough to write the payload, with its empty lists included.
  if (d.constraints.empty() && d.parametric.parameters.empty() &&
      d.parametric.settings == doc::default_parametric_settings() && blocks.empty())
    return std::nullopt;
  Json root = Json::object();
  root["version"] = 1;
  write_constraint_list(root, "constraints", d.constraints);
  write_parametric(root, "parametric", d.parametric.parameters, d.parametric.settings);
  if (!blocks.empty()) root["blocks"] = std::move(blocks);
  // The tolerances are reals whatever their value: a whole one keeps its fraction part.
  static constexpr std::string_view kRealKeys[] = {"distanceTolerance", "angleTolerance"};
  return pj::compact(root, kRealKeys);
}

void apply_block_parametrics(doc::Drawing& d, std::vector<BlockParametric> blocks) {
  // Upper-cased name to block name; of names equal but for case the later one in byte
  // order wins.
  std::map<std::string, std::string> by_upper;
  upper_name_index(std::views::keys(d.blocks), by_upper);
  for (BlockParametric& bp : blocks) {
    // The payload's name is folded the same way as the index keys, so "Door" finds a block called
    // "DOOR". A name with no match is skipped and the remaining entries are still applied.
    auto it = by_upper.find(base::ascii_to_upper(bp.name));
    if (it == by_upper.end()) continue;
    // at() finds the block because the name came from the keys of d.blocks and the loop adds or
    // removes no block.
    doc::SharedBlock& shared = d.blocks.at(it->second);
    // The '*' test looks at the drawing's own block name, and a null block is ruled out before its
    // members are read.
    if (!shared || shared->xref_path || shared->anonymous || it->second.starts_with('*')) continue;
    // The definition is held through a shared pointer type, so the change goes through
    // make_block_unique and not straight into what `shared` refers to.
    doc::BlockDefinition& b = doc::make_block_unique(shared);
    // Both lists are replaced, not merged: an entry without "constraints" empties the block's
    // constraints. When two entries name the same block, the later one stands.
    b.constraints = std::move(bp.constraints);
    b.parameters = std::move(bp.parameters);
  }
}

std::optional<std::vector<std::string>> constraints_payload_chunks(
    const doc::Drawing& d, const std::unordered_set<const doc::BlockDefinition*>* blocks_left_out) {
  // The same blocks are left out as for the text itself, and a drawing with nothing to store gives
  // nullopt, not an empty list.
  auto text = constraints_payload_text(d, blocks_left_out);
  if (!text) return std::nullopt;
  return payload_text_chunks(*text);
}

}  // namespace quodra::io
