// Reading a dynamic block's evaluation graph from the stored objects into its model.
#include "doc/dynamic/dynamic_model.h"

#include <cmath>
#include <unordered_set>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/dynamic/dynamic_kept.h"

namespace quodra::doc {

namespace {

// Unreadable text gives 0, the same as a missing group does in `next_int`.
std::int32_t int_of(std::string_view text) { return base::parse_int32(base::trim_unicode(text)).value_or(0); }

// Infinite and NaN values become 0 too, so coordinates and factors read through here are finite.
double real_of(std::string_view text) {
  auto v = base::parse_real(base::trim_unicode(text));
  return v && std::isfinite(*v) ? *v : 0.0;
}

}  // namespace

// The budget limits the total number of groups looked at, since each miss scans to the end of the
// record: 100 groups allow 2624 visits. Once it is spent, searches find nothing and the readers
// return defaults. A miss costs at least one visit, so repeated misses at the end use it up as
// well. The cursor only views the tags, which must outlive it.
PairCursor::PairCursor(std::span<const RawTag> tags) : tags_(tags), budget_(1024 + 16 * tags.size()) {}

// Searches forward from the current position and passes over groups with other codes; a hit moves
// just behind the found group. Calls must therefore follow the order of the groups: in 70, 71,
// 330, asking for 330 first makes 71 unreachable.
const RawTag* PairCursor::find(std::int32_t code) {
  if (visits_ >= budget_) return nullptr;
  std::size_t i = pos_;
  for (; i < tags_.size(); ++i)
    if (tags_[i].code == code) {
      visits_ += i - pos_ + 1;
      pos_ = i + 1;
      return &tags_[i];
    }
  // A miss leaves the position where it was: a group a record lacks (one a file
  // variant never writes) is read as its default, and the records after it still read.
  visits_ += std::max<std::size_t>(i - pos_, 1);
  return nullptr;
}

std::int32_t PairCursor::next_int(std::int32_t code) {
  const RawTag* t = find(code);
  return t ? int_of(t->value) : 0;
}

double PairCursor::next_real(std::int32_t code) {
  const RawTag* t = find(code);
  return t ? real_of(t->value) : 0.0;
}

std::string PairCursor::next_text(std::int32_t code) {
  const RawTag* t = find(code);
  return t ? t->value : std::string();
}

// An unreadable handle gives none, but the cursor has still moved past its group.
std::optional<Handle> PairCursor::next_handle(std::int32_t code) {
  const RawTag* t = find(code);
  return t ? parse_hex_handle(t->value) : std::nullopt;
}

// Missing and unreadable handles are left out, so the result can be shorter than `n`.
std::vector<Handle> PairCursor::next_handles(std::int32_t code, std::int32_t n) {
  std::vector<Handle> out;
  for (std::size_t i = 0, k = count(n); i < k; ++i)
    if (auto h = next_handle(code)) out.push_back(*h);
  return out;
}

// For `first` 1010 the coordinates are groups 1010, 1020 and 1030. The third is taken only when it
// comes next; searching for it could run on into a later point's group. A flat point gets z 0 and
// the cursor stays where it is.
Vec3 PairCursor::point(std::int32_t first) {
  Vec3 p;
  p.x = next_real(first);
  p.y = next_real(first + 10);
  if (pos_ < tags_.size() && tags_[pos_].code == first + 20) p.z = real_of(tags_[pos_++].value);
  return p;
}

// Limits a count from the file to the groups left, so a damaged one cannot cause huge loops:
// 1000000 with 12 groups left gives 12, and a negative count gives 0. Call it after reading the
// count, when the position is right.
std::size_t PairCursor::count(std::int32_t n) const {
  if (visits_ >= budget_ || n <= 0) return 0;
  return std::min<std::size_t>(std::size_t(n), tags_.size() - std::min(pos_, tags_.size()));
}

// `n` is used as given, so the caller limits it with `count`. Each state's two handle lists have
// their own counts, read just before them.
std::vector<VisibilityState> read_visibility_states(PairCursor& c, std::size_t n) {
  std::vector<VisibilityState> out;
  for (std::size_t i = 0; i < n; ++i) {
    VisibilityState st;
    st.name = c.next_text(303);
    st.visible = c.next_handles(332, c.next_int(94));
    st.active = c.next_handles(333, c.next_int(95));
    out.push_back(std::move(st));
  }
  return out;
}

std::vector<LookupColumn> read_lookup_columns(PairCursor& c, std::size_t n) {
  std::vector<LookupColumn> out;
  for (std::size_t i = 0; i < n; ++i) {
    // Moves to the start of the next column; the text of the 303 group itself is not used.
    c.find(303);
    LookupColumn col;
    col.node = c.next_int(94);
    col.lookup = c.next_int(282) != 0;
    col.unmatched = c.next_text(305);
    col.property = c.next_text(304);
    out.push_back(std::move(col));
  }
  return out;
}

namespace {

bool ends_with_upper(std::string_view upper, std::string_view suffix) {
  return upper.size() >= suffix.size() && upper.substr(upper.size() - suffix.size()) == suffix;
}

// A missing section gives an empty span, from which a cursor reads defaults. `found` lets a caller
// tell a missing section from an empty one.
std::span<const RawTag> section(const std::vector<TagSection>& s, std::string_view name, bool* found = nullptr) {
  for (const TagSection& t : s)
    if (t.name.size() == name.size() && base::ascii_iequal(t.name, name)) {
      if (found) *found = true;
      return t.tags;
    }
  if (found) *found = false;
  return {};
}

// `type` must be in upper case. A type not handled here is kept by name as `OtherParam`, so the
// parameter still appears in the model.
ParameterKind parameter_kind(const std::string& type, const std::vector<TagSection>& s) {
  using T = TwoPointParam::Type;
  if (type == "BLOCKLINEARPARAMETER") {
    LinearParam p;
    std::tie(p.base, p.end) = read_two_point_params(s);
    PairCursor c(section(s, "AcDbBlockLinearParameter"));
    p.label = c.next_text(305);
    p.description = c.next_text(306);
    // This setting is in a different section, so it needs a cursor of its own and leaves `c` in
    // place.
    p.from_midpoint = PairCursor(section(s, "AcDbBlock2PtParameter")).next_int(177) == 1;
    // Passes the 307 group first, so that the value set is read from the groups behind it.
    c.find(307);
    p.values.flags = c.next_int(96);
    p.values.minimum = c.next_real(141);
    p.values.maximum = c.next_real(142);
    p.values.increment = c.next_real(143);
    // Unreadable list values are dropped instead of read through `next_real`, which would add a 0
    // to the permitted values.
    for (std::size_t i = 0, n = c.count(c.next_int(175)); i < n; ++i)
      if (const RawTag* t = c.find(144)) {
        auto v = base::parse_real(base::trim_unicode(t->value));
        if (v && std::isfinite(*v)) p.values.list.push_back(*v);
      }
    return p;
  }
  for (auto [name, t] : {std::pair{"BLOCKPOLARPARAMETER", T::Polar}, {"BLOCKXYPARAMETER", T::Xy},
                         {"BLOCKROTATIONPARAMETER", T::Rotation}, {"BLOCKALIGNMENTPARAMETER", T::Alignment},
                         {"BLOCKFLIPPARAMETER", T::Flip}})
    if (type == name) {
      TwoPointParam p{t, {}, {}};
      std::tie(p.base, p.end) = read_two_point_params(s);
      return p;
    }
  // Both kinds use the same group codes and differ in the section that holds them.
  if (type == "BLOCKPOINTPARAMETER" || type == "BLOCKLOOKUPPARAMETER") {
    const bool point = type == "BLOCKPOINTPARAMETER";
    PairCursor c(section(s, point ? "AcDbBlockPointParameter" : "AcDbBlockLookupParameter"));
    std::string label = c.next_text(303);
    std::string description = c.next_text(304);
    if (point) return PointParam{read_one_point_param(s), std::move(label), std::move(description)};
    return LookupParam{read_one_point_param(s), std::move(label), std::move(description)};
  }
  if (type == "BLOCKVISIBILITYPARAMETER") {
    VisibilityParam p;
    p.at = read_one_point_param(s);
    PairCursor c(section(s, "AcDbBlockVisibilityParameter"));
    p.label = c.next_text(301);
    p.description = c.next_text(302);
    // The controlled handles come before the state count, so they must be read first with the
    // shared cursor.
    p.controlled = c.next_handles(331, c.next_int(93));
    p.states = read_visibility_states(c, c.count(c.next_int(92)));
    return p;
  }
  if (type == "BLOCKBASEPOINTPARAMETER") return BasePointParam{read_one_point_param(s)};
  return OtherParam{type};
}

// Gives the node numbers of the parameter's grips. A non-empty two-point section decides alone;
// otherwise the one-point section is tried, and with neither the list is empty.
std::vector<std::int32_t> parameter_grips(const std::vector<TagSection>& s) {
  bool found = false;
  std::span<const RawTag> two = section(s, "AcDbBlock2PtParameter", &found);
  std::vector<std::int32_t> grips;
  if (found && !two.empty()) {
    PairCursor c(two);
    // Both points are read just to move the cursor behind them, to the grip count.
    c.point(1010);
    c.point(1011);
    std::int32_t n = c.next_int(170);
    // At most two grips are taken: a count of 4 reads the first two 91 groups, and a negative
    // count reads none.
    for (std::size_t i = 0, k = c.count(std::min(n, 2)); i < k; ++i) grips.push_back(c.next_int(91));
    return grips;
  }
  std::span<const RawTag> one = section(s, "AcDbBlock1PtParameter", &found);
  if (!found) return grips;
  PairCursor c(one);
  c.point(1010);
  // Does not use `next_int`, whose 0 for a missing group would look like a node number.
  if (const RawTag* t = c.find(93))
    if (auto v = base::parse_int32(base::trim_unicode(t->value))) grips.push_back(*v);
  return grips;
}

// Fills `conns` for move and stretch actions and leaves it untouched for the other kinds. `type`
// must be in upper case.
ActionKind action_kind(const std::string& type, const std::vector<TagSection>& s, std::vector<ActionConnection>& conns) {
  using T = PlainAction::Type;
  if (type == "BLOCKMOVEACTION") {
    std::span<const RawTag> tags = section(s, "AcDbBlockMoveAction");
    PairCursor c(tags);
    MoveAction m;
    m.multiplier = c.next_real(140);
    m.angle_offset = c.next_real(141);
    conns = read_action_connections(tags);
    return m;
  }
  if (type == "BLOCKSTRETCHACTION") {
    std::span<const RawTag> tags = section(s, "AcDbBlockStretchAction");
    // The connections are searched from the start of the section, independent of the cursor `c`.
    conns = read_action_connections(tags);
    PairCursor c(tags);
    StretchAction a;
    for (std::size_t i = 0, n = c.count(c.next_int(72)); i < n; ++i) {
      double x = c.next_real(1011);
      double y = c.next_real(1021);
      a.frame.push_back({x, y});
    }
    for (std::size_t i = 0, m = c.count(c.next_int(73)); i < m; ++i) {
      std::optional<Handle> h = c.next_handle(331);
      // The search for the next 331 group runs over this entry's vertex count and indices, so the
      // following entries still read correctly.
      if (!h) continue;
      StretchVertices v{*h, {}};
      for (std::size_t j = 0, k = c.count(c.next_int(74)); j < k; ++j) v.indices.push_back(c.next_int(94));
      a.vertices.push_back(std::move(v));
    }
    // Moves behind the 75 group, so that the multiplier and angle are taken from what follows it.
    c.find(75);
    a.multiplier = c.next_real(140);
    a.angle_offset = c.next_real(141);
    return a;
  }
  if (type == "BLOCKLOOKUPACTION") {
    std::span<const RawTag> tags = section(s, "AcDbBlockLookupAction");
    PairCursor c(tags);
    std::size_t rows = c.count(c.next_int(92));
    std::size_t cols = c.count(c.next_int(93));
    c.find(301);
    std::vector<std::string> cells;
    // Cells are stored row by row: 3 rows of 2 columns make 6 groups. The product of two limited
    // counts can still be large, so it is limited again by the number of groups. A missing cell
    // reads as empty text.
    for (std::size_t i = 0, n = std::min(tags.size(), rows * cols); i < n; ++i) cells.push_back(c.next_text(302));
    LookupAction a;
    // Keeps the step of the loop below above zero when there are no columns.
    const std::size_t width = std::max<std::size_t>(cols, 1);
    // The last row may come out shorter: 5 cells at width 2 give rows of 2, 2 and 1. Users of the
    // rows must check their length.
    for (std::size_t i = 0; i < cells.size(); i += width)
      a.rows.emplace_back(cells.begin() + std::ptrdiff_t(i), cells.begin() + std::ptrdiff_t(std::min(cells.size(), i + width)));
    // The column descriptions follow the cells, so they are read with the same cursor and only
    // after them.
    a.columns = read_lookup_columns(c, cols);
    return a;
  }
  for (auto [name, t] : {std::pair{"BLOCKSCALEACTION", T::Scale}, {"BLOCKROTATEACTION", T::Rotate},
                         {"BLOCKFLIPACTION", T::Flip}, {"BLOCKARRAYACTION", T::Array},
                         {"BLOCKPOLARSTRETCHACTION", T::PolarStretch}})
    if (type == name) return PlainAction{t};
  return OtherAction{type};
}

}  // namespace

// The 1010 point must be read before the 1011 point because the cursor moves only forward. Without
// the section both are the origin.
std::pair<Vec3, Vec3> read_two_point_params(const std::vector<TagSection>& s) {
  PairCursor c(section(s, "AcDbBlock2PtParameter"));
  Vec3 a = c.point(1010);
  Vec3 b = c.point(1011);
  return {a, b};
}

Vec3 read_one_point_param(const std::vector<TagSection>& s) { return PairCursor(section(s, "AcDbBlock1PtParameter")).point(1010); }

// The result has two entries in fixed order, from groups 92 with 301 and 93 with 302. Each group
// is searched from the start of `tags` and its first occurrence counts; a missing one leaves node
// 0 or an empty name.
std::vector<ActionConnection> read_action_connections(std::span<const RawTag> tags) {
  auto first = [&](std::int32_t code) -> const RawTag* {
    for (const RawTag& t : tags)
      if (t.code == code) return &t;
    return nullptr;
  };
  std::vector<ActionConnection> out;
  for (auto [ic, tc] : {std::pair{92, 301}, std::pair{93, 302}}) {
    const RawTag* i = first(ic);
    const RawTag* t = first(tc);
    out.push_back({i ? int_of(i->value) : 0, t ? t->value : std::string()});
  }
  return out;
}

// Splits at the 100 groups, which give the sections their names and are not part of them. Groups
// before the first one form a section with an empty name: 5, 100 "A", 70, 100 "B" gives "" with
// the 5, "A" with the 70 and an empty "B". The sections view `tags`, which must outlive them.
std::vector<TagSection> split_tag_sections(std::span<const RawTag> tags) {
  std::vector<TagSection> out;
  std::size_t start = 0;
  std::string_view name;
  // The extra pass at `tags.size()` closes the last section.
  for (std::size_t i = 0; i <= tags.size(); ++i) {
    if (i < tags.size() && tags[i].code != 100) continue;
    out.push_back({name, tags.subspan(start, i - start)});
    if (i < tags.size()) {
      name = tags[i].value;
      start = i + 1;
    }
  }
  return out;
}

// Goes from the block record's extension dictionary to its graph entry, then to the graph, then to
// the node objects the graph lists. A broken link before the nodes gives none; a graph without
// usable nodes gives an empty model.
std::optional<DynamicBlockModel> read_dynamic_block(const Drawing& d, std::string_view block_name) {
  auto xdict = block_record_xdictionary(d, block_name);
  if (!xdict) return std::nullopt;
  const ObjectIndex index = index_objects_by_handle(*d.objects);
  auto x = index.find(xdict->value);
  if (x == index.end()) return std::nullopt;
  const std::vector<RawTag>& xt = x->second->tags;
  std::optional<Handle> graph_handle;
  for (std::size_t i = 0; i < xt.size(); ++i)
    if (xt[i].code == 3 && base::ascii_iequal(xt[i].value, "ACAD_ENHANCEDBLOCK")) {
      // The first entry with this name decides. If no 350 or 360 group follows it, the block has
      // no model, even if the name occurs again.
      if (i + 1 >= xt.size() || (xt[i + 1].code != 350 && xt[i + 1].code != 360)) return std::nullopt;
      graph_handle = parse_hex_handle(xt[i + 1].value);
      break;
    }
  if (!graph_handle) return std::nullopt;
  auto g = index.find(graph_handle->value);
  if (g == index.end() || !base::ascii_iequal(g->second->type, "ACAD_EVALUATION_GRAPH")) return std::nullopt;

  DynamicBlockModel model;
  std::vector<TagSection> gs = split_tag_sections(g->second->tags);
  std::vector<const StoredObject*> nodes;
  std::unordered_set<std::uint64_t> seen;
  std::size_t parsed = 0;
  for (const RawTag& t : section(gs, "AcDbEvalGraph")) {
    if (t.code != 360) continue;
    auto h = parse_hex_handle(t.value);
    if (!h) continue;
    // Repeated handles and handles without an object count toward this limit too, so it bounds the
    // work on the list itself.
    if (++parsed > 10000) break;
    // A node listed twice is taken once, at its first place; the model's lists follow the order of
    // the graph.
    if (!seen.insert(h->value).second) continue;
    if (auto n = index.find(h->value); n != index.end()) nodes.push_back(n->second);
  }
  for (const StoredObject* o : nodes) {
    std::vector<TagSection> s = split_tag_sections(o->tags);
    // Each section gets a fresh cursor, so the order of the sections within the object does not
    // matter.
    const std::int32_t node = PairCursor(section(s, "AcDbEvalExpr")).next_int(90);
    std::string element;
    for (const RawTag& t : section(s, "AcDbBlockElement"))
      if (t.code == 300) {
        element = t.value;
        break;
      }
    const std::string type = base::ascii_to_upper(o->type);
    // The end of the type name sorts the nodes, so kinds without a reader of their own still land
    // in the right list.
    if (ends_with_upper(type, "PARAMETER")) {
      DynamicParameter p;
      p.node = node;
      p.handle = o->handle;
      p.element = std::move(element);
      p.show_properties = PairCursor(section(s, "AcDbBlockParameter")).next_int(280) != 0;
      p.grips = parameter_grips(s);
      p.kind = parameter_kind(type, s);
      model.parameters.push_back(std::move(p));
    } else if (ends_with_upper(type, "ACTION")) {
      DynamicAction a;
      a.node = node;
      a.handle = o->handle;
      a.name = std::move(element);
      PairCursor c(section(s, "AcDbBlockAction"));
      // Passes the 70 group first; the count of selected handles is looked for behind it.
      c.find(70);
      a.selection = c.next_handles(330, c.next_int(71));
      a.at = c.point(1010);
      a.kind = action_kind(type, s, a.connections);
      model.actions.push_back(std::move(a));
    } else {
      // Grips are listed here by type as well as in `grip_nodes`.
      model.other.push_back(o->type);
      if (ends_with_upper(type, "GRIP")) model.grip_nodes.push_back({node, o->handle});
    }
  }
  return model;
}

// The first parameter with the number wins; objects without a readable number share node 0. The
// pointer goes into the given vector and is valid only while that vector is unchanged.
const DynamicParameter* find_parameter(const std::vector<DynamicParameter>& parameters, std::int32_t node) {
  for (const DynamicParameter& p : parameters)
    if (p.node == node) return &p;
  return nullptr;
}

// Ignores ASCII case but does not trim, unlike the comparison of lookup table cells. The pointer
// goes into `states`.
const VisibilityState* find_state_by_name(const std::vector<VisibilityState>& states, std::string_view name) {
  for (const VisibilityState& s : states)
    if (base::ascii_iequal(s.name, name)) return &s;
  return nullptr;
}

// The view points into `k`, which must outlive it. Kinds that keep no label give an empty view.
std::string_view parameter_label(const ParameterKind& k) {
  if (const auto* p = std::get_if<LinearParam>(&k)) return p->label;
  if (const auto* p = std::get_if<PointParam>(&k)) return p->label;
  if (const auto* p = std::get_if<VisibilityParam>(&k)) return p->label;
  if (const auto* p = std::get_if<LookupParam>(&k)) return p->label;
  return {};
}

std::string_view parameter_kind_name(const ParameterKind& k) {
  if (const auto* t = std::get_if<TwoPointParam>(&k)) {
    static constexpr std::string_view kNames[] = {"polar", "xy", "rotation", "alignment", "flip"};
    return kNames[std::size_t(t->type)];
  }
  // Indexed by the position in the `ParameterKind` variant, so a new or moved alternative needs
  // the same change here. The empty name is the slot of `TwoPointParam`, which is answered above
  // from its own type.
  static constexpr std::string_view kNames[] = {"linear", "", "point", "visibility", "lookup", "basePoint", "other"};
  return kNames[k.index()];
}

std::string_view action_kind_name(const ActionKind& k) {
  if (const auto* t = std::get_if<PlainAction>(&k)) {
    static constexpr std::string_view kNames[] = {"scale", "rotate", "flip", "array", "polarStretch"};
    return kNames[std::size_t(t->type)];
  }
  // Follows the order of the alternatives in `ActionKind`; the empty slot belongs to
  // `PlainAction`, which has already returned.
  static constexpr std::string_view kNames[] = {"stretch", "lookup", "move", "", "other"};
  return kNames[k.index()];
}

}  // namespace quodra::doc
