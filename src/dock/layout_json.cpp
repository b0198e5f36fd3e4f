/*
 * Converts the docking model, its floating windows, and the placement, target and location records
 * to JSON and back. Writers build the value directly; readers describe a record by a table of
 * field rules and let `read_record` call back with the index of each field found. The first
 * failure ends a read, and its text is handed up unchanged through `put` and the enclosing
 * records. Node trees recurse through `read_node`, which counts the depth, while groups, columns,
 * entries and windows are read by the public function for their type.
 */
#include "dock/layout_json.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/overloads.h"
#include "dock/dock_place.h"
#include "dock/json_fields.h"

namespace quodra::dock {

using namespace json_fields;

namespace {

// In the four tables from here to SIZE_NAMES the position is the enumerator's numeric value:
// writers index with it and readers cast the found position back. An order that differs from the
// enumeration would exchange names without any error.
constexpr std::string_view AXIS_NAMES[] = {"Horizontal", "Vertical"};
constexpr std::string_view SIDE_NAMES[] = {"Start", "End"};
constexpr std::string_view ZONE_NAMES[] = {"Center", "Left", "Right", "Top", "Bottom"};
constexpr std::string_view SIZE_NAMES[] = {"Ratio", "FixedFirst", "FixedSecond"};
// For nodes, placements and targets the readers branch on the position in the table, while the
// writers spell the name out again. A new kind therefore needs its name here, a branch in the
// reader and a writer using the same spelling.
constexpr std::string_view NODE_NAMES[] = {"Split", "Tabs", "Stack", "Dock"};
constexpr std::string_view PLACEMENT_NAMES[] = {"Tab", "Split", "SplitSized", "Group", "Column", "Edge"};
constexpr std::string_view TARGET_NAMES[] = {"At", "NewDock", "Float"};

// There is no bounds check: `e` must be an enumerator that has a name in `names`.
template <class E>
Json name_json(std::span<const std::string_view> names, E e) {
  return std::string(names[static_cast<std::size_t>(e)]);
}

// Builds the one-key object that `read_enum` takes apart again, such as {"Ratio": 0.25}.
Json variant_json(std::string_view name, Json data) {
  Json o = Json::object();
  o[std::string(name)] = std::move(data);
  return o;
}

// The order is kept, because `active` is stored as an index beside such a list.
Json panels_json(const std::vector<Panel>& panels) {
  Json a = Json::array();
  for (Panel p : panels) a.push_back(panel_to_json(p));
  return a;
}

Read<std::vector<Panel>> read_panels(const Json& v) {
  return read_list<Panel>(v, [](const Json& e) { return panel_from_json(e); });
}

// Null means no panel; a value that is present but unreadable is still an error and does not turn
// into an empty optional.
Read<std::optional<Panel>> read_optional_panel(const Json& v) {
  if (v.is_null()) return std::optional<Panel>();
  auto p = panel_from_json(v);
  if (!p) return std::unexpected(p.error());
  return std::optional<Panel>(*p);
}

Read<std::size_t> read_index(const Json& v) {
  auto n = read_unsigned(v, "usize");
  if (!n) return std::unexpected(n.error());
  return static_cast<std::size_t>(*n);
}

Read<std::optional<DockRect>> read_optional_rect(const Json& v) {
  if (v.is_null()) return std::optional<DockRect>();
  auto r = dock_rect_from_json(v);
  if (!r) return std::unexpected(r.error());
  return std::optional<DockRect>(*r);
}

// The cast relies on `names` being the table that belongs to `E`; a table of another enumeration
// would compile just as well.
template <class E>
Read<E> read_unit(const Json& v, std::span<const std::string_view> names) {
  auto i = read_unit_enum(v, names);
  if (!i) return std::unexpected(i.error());
  return static_cast<E>(*i);
}

// Declared ahead because `read_split` and `read_node` call each other.
Read<DockNode> read_node(const Json& v, std::size_t depth);

Read<DockNode> read_split(const Json& data, std::size_t depth) {
  // The order of this table is the order of elements in array form and also the numbering of the
  // switch below, so the two change together. In object form the keys arrive in byte order, axis,
  // first, second, size, so a bad `first` is reported before a bad `size`.
  static constexpr FieldRule fields[] = {
      {"axis", Missing::Required}, {"size", Missing::Required}, {"first", Missing::Required}, {"second", Missing::Required}};
  node::Split s;
  auto r = read_record(data, fields, "Split", [&](std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: return put(s.axis, split_axis_from_json(x));
      case 1: return put(s.size, split_size_from_json(x));
      // Assigns through the pointer, which relies on a default-built Split already holding both
      // child nodes. Each child is read one level deeper than this split.
      case 2: return put(*s.first, read_node(x, depth + 1));
      default: return put(*s.second, read_node(x, depth + 1));
    }
  });
  if (!r) return std::unexpected(r.error());
  return DockNode(std::move(s));
}

Read<DockNode> read_node(const Json& v, std::size_t depth) {
  // Tested before the value is looked at, so the recursion is bounded whatever the input holds.
  // The root counts as 1: a tree of exactly MAX_DEPTH levels passes, and a node one level below
  // that is refused.
  if (depth > MAX_DEPTH) return std::unexpected(fmt::format("dock tree nests deeper than {} levels", MAX_DEPTH));
  auto e = read_enum(v, NODE_NAMES);
  if (!e) return std::unexpected(e.error());
  // Node kinds all carry named fields, so a bare "Tabs" or {"Tabs": []} is refused here, before a
  // branch is chosen.
  auto data = struct_variant_data(*e);
  if (!data) return std::unexpected(data.error());
  const Json& d = **data;
  switch (e->variant) {
    case 0: return read_split(d, depth);
    case 1: {
      static constexpr FieldRule fields[] = {{"panels", Missing::Required}, {"active", Missing::Required}};
      node::Tabs t;
      auto r = read_record(d, fields, "Tabs", [&](std::size_t i, const Json& x) -> Read<void> {
        return i == 0 ? put(t.panels, read_panels(x)) : put(t.active, read_index(x));
      });
      if (!r) return std::unexpected(r.error());
      return DockNode(std::move(t));
    }
    case 2: {
      static constexpr FieldRule fields[] = {{"entries", Missing::Required}};
      node::Stack s;
      auto r = read_record(d, fields, "Stack", [&](std::size_t, const Json& x) -> Read<void> {
        // One unreadable entry fails the whole list, and with it the node; entries are not
        // skipped.
        return put(s.entries, read_list<StackEntry>(x, [](const Json& e) { return stack_entry_from_json(e); }));
      });
      if (!r) return std::unexpected(r.error());
      return DockNode(std::move(s));
    }
    // `read_enum` returns a position within the four names, so after 0, 1 and 2 only Dock is left.
    default: {
      static constexpr FieldRule fields[] = {{"side", Missing::Required}, {"columns", Missing::Required}};
      node::Dock k;
      auto r = read_record(d, fields, "Dock", [&](std::size_t i, const Json& x) -> Read<void> {
        if (i == 0) return put(k.side, column_side_from_json(x));
        return put(k.columns, read_list<DockColumn>(x, [](const Json& c) { return dock_column_from_json(c); }));
      });
      if (!r) return std::unexpected(r.error());
      return DockNode(std::move(k));
    }
  }
}

// Written as a pair without keys: an open entry without a height becomes [true, null].
Json stack_location_json(const std::optional<StackLocation>& s) {
  if (!s) return nullptr;
  return Json::array({s->open, optional_f32_json(s->height)});
}

Read<std::optional<StackLocation>> read_stack_location(const Json& v) {
  if (v.is_null()) return std::optional<StackLocation>();
  StackLocation s;
  // The two readers are matched by position, so their order must stay that of the array written
  // above. Both elements must be given; [true] alone fails with "invalid length 1".
  auto r = read_pair(
      v, [&](const Json& x) { return put(s.open, read_bool(x)); },
      [&](const Json& x) { return put(s.height, read_optional_f32(x)); });
  if (!r) return std::unexpected(r.error());
  return std::optional<StackLocation>(s);
}

// `width` has to be finite to be read back, since null is accepted only for `iconic_width`.
Json column_location_json(const ColumnLocation& c) {
  return Json{{"side", name_json(SIDE_NAMES, c.side)},
              {"width", f32_json(c.width)},
              {"iconic", c.iconic},
              {"iconic_width", optional_f32_json(c.iconic_width)}};
}

Read<ColumnLocation> read_column_location(const Json& v) {
  // For `iconic_width`, Optional means that an object may leave the key out, while the array form
  // must still hold a fourth element, null if there is no value.
  static constexpr FieldRule fields[] = {{"side", Missing::Required},
                                         {"width", Missing::Required},
                                         {"iconic", Missing::Required},
                                         {"iconic_width", Missing::Optional}};
  ColumnLocation c;
  auto r = read_record(v, fields, "ColumnLocation", [&](std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: return put(c.side, column_side_from_json(x));
      case 1: return put(c.width, read_f32(x));
      case 2: return put(c.iconic, read_bool(x));
      default: return put(c.iconic_width, read_optional_f32(x));
    }
  });
  if (!r) return std::unexpected(r.error());
  return c;
}

// Null can stand at three places with different meanings: for the whole value when there is no
// group, for `height`, and for `column` when the group remembers no column.
Json group_location_json(const std::optional<GroupLocation>& g) {
  if (!g) return nullptr;
  return Json{{"minimized", g->minimized},
              {"height", optional_f32_json(g->height)},
              {"column", g->column ? column_location_json(*g->column) : Json(nullptr)}};
}

Read<std::optional<GroupLocation>> read_group_location(const Json& v) {
  if (v.is_null()) return std::optional<GroupLocation>();
  static constexpr FieldRule fields[] = {
      {"minimized", Missing::Required}, {"height", Missing::Optional}, {"column", Missing::Optional}};
  GroupLocation g;
  auto r = read_record(v, fields, "GroupLocation", [&](std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: return put(g.minimized, read_bool(x));
      case 1: return put(g.height, read_optional_f32(x));
      default:
        // Null is handled by hand because `read_column_location` expects a record and would refuse
        // it.
        if (x.is_null()) {
          g.column.reset();
          return {};
        }
        return put(g.column, read_column_location(x));
    }
  });
  if (!r) return std::unexpected(r.error());
  return std::optional<GroupLocation>(std::move(g));
}

}  // namespace

// A rectangle travels as its corners (`dock_rect_from_corners` reads them). The sum is
// taken in double, so that a rectangle made from corners gives those corners back: a
// window dragged or resized expects the model it moved to come back the same through the
// layout's JSON every frame.
Json dock_rect_to_json(const DockRect& r) {
  // The sum is rounded to float once, at the end. A rectangle at 10, 20 with width 100 and height
  // 50 is written as [10, 20, 110, 70].
  const auto far = [](float at, float extent) { return static_cast<float>(double(at) + double(extent)); };
  return Json::array({f32_json(r.x), f32_json(r.y), f32_json(far(r.x, r.width)), f32_json(far(r.y, r.height))});
}

// Expects exactly four numbers. These are corners, not an origin with an extent, so they must pass
// through `dock_rect_from_corners` and cannot be copied into the fields.
JsonRead<DockRect> dock_rect_from_json(const Json& v) {
  auto a = read_floats<4>(v);
  if (!a) return std::unexpected(a.error());
  return dock_rect_from_corners(*a);
}

Json split_size_to_json(const SplitSize& s) { return variant_json(SIZE_NAMES[static_cast<std::size_t>(s.kind)], f32_json(s.value)); }

// {"Ratio": 0.25} gives variant 0 with the value 0.25. A bare "Ratio" fails for want of data, and
// {"Ratio": null} only at `read_f32`.
JsonRead<SplitSize> split_size_from_json(const Json& v) {
  auto e = read_enum(v, SIZE_NAMES);
  if (!e) return std::unexpected(e.error());
  auto data = newtype_variant_data(*e);
  if (!data) return std::unexpected(data.error());
  auto f = read_f32(**data);
  if (!f) return std::unexpected(f.error());
  return SplitSize{static_cast<SizeKind>(e->variant), *f};
}

JsonRead<SplitAxis> split_axis_from_json(const Json& v) { return read_unit<SplitAxis>(v, AXIS_NAMES); }
JsonRead<ColumnSide> column_side_from_json(const Json& v) { return read_unit<ColumnSide>(v, SIDE_NAMES); }
JsonRead<DockZone> dock_zone_from_json(const Json& v) { return read_unit<DockZone>(v, ZONE_NAMES); }

// Recurses through both children of a split. The visitor has no catch-all, so a node kind added to
// the variant stops the build here, whereas the default branch of `read_node` would give no such
// warning.
Json dock_node_to_json(const DockNode& n) {
  return std::visit(base::Overloads{
                        [](const node::Split& s) {
                          return variant_json("Split", Json{{"axis", name_json(AXIS_NAMES, s.axis)},
                                                            {"size", split_size_to_json(s.size)},
                                                            {"first", dock_node_to_json(*s.first)},
                                                            {"second", dock_node_to_json(*s.second)}});
                        },
                        [](const node::Tabs& t) {
                          return variant_json("Tabs", Json{{"panels", panels_json(t.panels)}, {"active", t.active}});
                        },
                        [](const node::Stack& s) {
                          Json entries = Json::array();
                          for (const auto& e : s.entries) entries.push_back(stack_entry_to_json(e));
                          return variant_json("Stack", Json{{"entries", std::move(entries)}});
                        },
                        [](const node::Dock& d) {
                          Json columns = Json::array();
                          for (const auto& c : d.columns) columns.push_back(dock_column_to_json(c));
                          return variant_json("Dock", Json{{"side", name_json(SIDE_NAMES, d.side)},
                                                           {"columns", std::move(columns)}});
                        },
                    },
                    n.v);
}

// Starts the depth count at 1. Floating windows read their `root` through this function too, so
// each window has the full MAX_DEPTH for itself.
JsonRead<DockNode> dock_node_from_json(const Json& v) { return read_node(v, 1); }

Json dock_group_to_json(const DockGroup& g) {
  return Json{{"panels", panels_json(g.panels)},
              {"active", g.active},
              {"minimized", g.minimized},
              {"height", optional_f32_json(g.height)}};
}

JsonRead<DockGroup> dock_group_from_json(const Json& v) {
  // `minimized` and `height` may be missing in both forms: {"panels": [], "active": 0} and [[], 0]
  // are complete records, and the fields left out keep the values of a default DockGroup. The
  // writer above still gives all four.
  static constexpr FieldRule fields[] = {{"panels", Missing::Required},
                                         {"active", Missing::Required},
                                         {"minimized", Missing::Default},
                                         {"height", Missing::Default}};
  DockGroup g;
  auto r = read_record(v, fields, "Group", [&](std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: return put(g.panels, read_panels(x));
      case 1: return put(g.active, read_index(x));
      case 2: return put(g.minimized, read_bool(x));
      default: return put(g.height, read_optional_f32(x));
    }
  });
  if (!r) return std::unexpected(r.error());
  return g;
}

Json dock_column_to_json(const DockColumn& c) {
  Json groups = Json::array();
  for (const auto& g : c.groups) groups.push_back(dock_group_to_json(g));
  return Json{{"groups", std::move(groups)},
              {"width", f32_json(c.width)},
              {"iconic", c.iconic},
              {"iconic_width", optional_f32_json(c.iconic_width)}};
}

JsonRead<DockColumn> dock_column_from_json(const Json& v) {
  // The last two fields may be left out, so an array can end after `width`; [groups, width, true]
  // sets `iconic` and leaves `iconic_width` at its default.
  static constexpr FieldRule fields[] = {{"groups", Missing::Required},
                                         {"width", Missing::Required},
                                         {"iconic", Missing::Default},
                                         {"iconic_width", Missing::Default}};
  DockColumn c;
  auto r = read_record(v, fields, "Column", [&](std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: return put(c.groups, read_list<DockGroup>(x, [](const Json& g) { return dock_group_from_json(g); }));
      case 1: return put(c.width, read_f32(x));
      case 2: return put(c.iconic, read_bool(x));
      default: return put(c.iconic_width, read_optional_f32(x));
    }
  });
  if (!r) return std::unexpected(r.error());
  return c;
}

Json stack_entry_to_json(const StackEntry& e) {
  return Json{{"panel", panel_to_json(e.panel)}, {"open", e.open}, {"height", optional_f32_json(e.height)}};
}

JsonRead<StackEntry> stack_entry_from_json(const Json& v) {
  // `height` is Optional and not Default, which matters only for arrays: [panel, true] fails with
  // "invalid length 2, expected struct StackEntry with 3 elements", while an object without the
  // key is accepted.
  static constexpr FieldRule fields[] = {
      {"panel", Missing::Required}, {"open", Missing::Required}, {"height", Missing::Optional}};
  StackEntry e;
  auto r = read_record(v, fields, "StackEntry", [&](std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: return put(e.panel, panel_from_json(x));
      case 1: return put(e.open, read_bool(x));
      default: return put(e.height, read_optional_f32(x));
    }
  });
  if (!r) return std::unexpected(r.error());
  return e;
}

Json monitor_to_json(const Monitor& m) {
  return Json{{"name", m.name ? Json(*m.name) : Json(nullptr)},
              {"rect", dock_rect_to_json(m.rect)},
              {"scale", f32_json(m.scale)}};
}

JsonRead<Monitor> monitor_from_json(const Json& v) {
  static constexpr FieldRule fields[] = {
      {"name", Missing::Optional}, {"rect", Missing::Required}, {"scale", Missing::Required}};
  Monitor m;
  auto r = read_record(v, fields, "Monitor", [&](std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0:
        // A missing key and a null both mean an unnamed monitor; in array form the null must be
        // there to keep `rect` and `scale` at their positions.
        if (x.is_null()) {
          m.name.reset();
          return {};
        }
        return put(m.name, read_string(x));
      case 1: return put(m.rect, dock_rect_from_json(x));
      default: return put(m.scale, read_f32(x));
    }
  });
  if (!r) return std::unexpected(r.error());
  return m;
}

// A plain pair of numbers without keys; on reading, a third number fails with "invalid length 3,
// expected fewer elements in array".
Json monitor_size_to_json(const MonitorSize& s) { return Json::array({f32_json(s.first), f32_json(s.second)}); }

JsonRead<MonitorSize> monitor_size_from_json(const Json& v) {
  auto a = read_floats<2>(v);
  if (!a) return std::unexpected(a.error());
  return MonitorSize{(*a)[0], (*a)[1]};
}

Json dock_window_to_json(const DockWindow& w) {
  Json o = Json::object();
  o["id"] = w.id;
  o["rect"] = dock_rect_to_json(w.rect);
  // A window that is just one set of tabs gets a short form, with `panels` and `active` directly
  // in the window object. Minimized and native windows must stay out of it, because this branch
  // returns before those keys are written; `monitor` and `monitor_size` also appear only in the
  // long form.
  if (const node::Tabs* t = w.root.tabs(); t && !w.minimized && !w.native) {
    o["panels"] = panels_json(t->panels);
    o["active"] = t->active;
    return o;
  }
  o["root"] = dock_node_to_json(w.root);
  // Values that are not set leave their key out instead of writing null; the reader takes either
  // as absent.
  if (w.native) o["native"] = dock_rect_to_json(*w.native);
  if (w.monitor) o["monitor"] = monitor_to_json(*w.monitor);
  if (w.monitor_size) o["monitor_size"] = monitor_size_to_json(*w.monitor_size);
  if (w.minimized) o["minimized"] = true;
  return o;
}

JsonRead<DockWindow> dock_window_from_json(const Json& v) {
  // The positions in this table are used as numbers twice below, in the null test and in the
  // switch, so a field put in the middle changes both. In array form the record must reach at
  // least `rect`, six elements, with null for the tree forms not used.
  static constexpr FieldRule fields[] = {
      {"id", Missing::Default},          {"root", Missing::Optional},   {"groups", Missing::Optional},
      {"panels", Missing::Optional},     {"active", Missing::Default},  {"rect", Missing::Required},
      {"native", Missing::Default},      {"monitor", Missing::Default}, {"monitor_size", Missing::Default},
      {"minimized", Missing::Default}};
  // These are kept apart from `w` until the whole record is read, because only then is it known
  // which of the three tree forms was given and whether there was an identifier.
  std::optional<std::uint64_t> id;
  std::optional<DockNode> root;
  std::optional<std::vector<DockGroup>> groups;
  std::optional<std::vector<Panel>> panels;
  std::size_t active = 0;
  DockWindow w;
  auto r = read_record(v, fields, "Repr", [&](std::size_t i, const Json& x) -> Read<void> {
    // 4, 5 and 9 are `active`, `rect` and `minimized`: they have no empty state, so a null goes on
    // to their readers and is refused there. For the tree forms a null counts as not given.
    if (x.is_null() && i != 4 && i != 5 && i != 9) return {};  // an optional value given as null
    switch (i) {
      case 0: return put(id, read_unsigned(x, "u64"));
      case 1: return put(root, dock_node_from_json(x));
      case 2: return put(groups, read_list<DockGroup>(x, [](const Json& g) { return dock_group_from_json(g); }));
      case 3: return put(panels, read_panels(x));
      case 4: return put(active, read_index(x));
      case 5: return put(w.rect, dock_rect_from_json(x));
      case 6: return put(w.native, dock_rect_from_json(x));
      case 7: return put(w.monitor, monitor_from_json(x));
      case 8: return put(w.monitor_size, monitor_size_from_json(x));
      default: return put(w.minimized, read_bool(x));
    }
  });
  if (!r) return std::unexpected(r.error());
  // `root`, `groups` and `panels` are three ways to write the same tree, so exactly one must hold
  // a value. A window with both `root` and `panels` counts 2 and is reported as a repeated `root`;
  // one with {"root": null} alone counts 0 and is reported as missing it.
  const int trees = int(root.has_value()) + int(groups.has_value()) + int(panels.has_value());
  if (trees == 0) return std::unexpected(missing_field("root"));
  if (trees > 1) return std::unexpected(std::string("duplicate field `root`"));
  if (root) {
    w.root = std::move(*root);
  } else if (panels) {
    // `active` belongs to this form only; beside `root` or `groups` it is read and checked for
    // type but has no effect.
    w.root = make_tabs(std::move(*panels), active);
  } else {
    // Must come before the next two steps: the result of `groups_to_tree` is dereferenced at once,
    // and `all_of` is true for an empty list, which would minimize the window.
    if (groups->empty()) return std::unexpected(invalid_length(0, "at least one group"));
    w.root = *groups_to_tree(*groups);
    // Two groups that are both minimized make a minimized window. With one of them open,
    // `w.minimized` keeps what its own key said, or the default.
    if (std::all_of(groups->begin(), groups->end(), [](const DockGroup& g) { return g.minimized; }))
      w.minimized = true;
  }
  // Done last, so that a record that fails uses up no identifier. A stored identifier is taken as
  // it is; repeats are settled by `dock_layout_from_json`, which sees the windows together.
  w.id = id ? *id : next_dock_window_id();
  return w;
}

// `floating` is written even when empty, because the reader requires the key; an empty main area
// is written as a null `root`.
Json dock_layout_to_json(const DockModel& m) {
  Json floating = Json::array();
  for (const auto& w : m.floating) floating.push_back(dock_window_to_json(w));
  return Json{{"root", m.root ? dock_node_to_json(*m.root) : Json(nullptr)}, {"floating", std::move(floating)}};
}

JsonRead<DockModel> dock_layout_from_json(const Json& v) {
  static constexpr FieldRule fields[] = {{"root", Missing::Optional}, {"floating", Missing::Required}};
  DockModel m;
  auto r = read_record(v, fields, "Layout", [&](std::size_t i, const Json& x) -> Read<void> {
    if (i == 0) {
      if (x.is_null()) {
        m.root.reset();
        return {};
      }
      return put(m.root, dock_node_from_json(x));
    }
    // Tested on the raw array, before any window is read, so an oversized list costs no work.
    // Exactly MAX_WINDOWS is allowed, and a value that is no array falls through to `read_list`
    // for its type error.
    if (x.is_array() && x.size() > MAX_WINDOWS)
      return std::unexpected(fmt::format("more than {} floating windows", MAX_WINDOWS));
    return put(m.floating, read_list<DockWindow>(x, [](const Json& w) { return dock_window_from_json(w); }));
  });
  if (!r) return std::unexpected(r.error());
  // Windows are told apart by their identifiers: a stored layout that repeats one (edited
  // by hand, or joined from two) keeps both windows, the later with a fresh identifier.
  std::unordered_set<std::uint64_t> seen;
  // `insert` reports false for an identifier already seen. It is a loop because the fresh
  // identifier may be taken as well and must be inserted in its turn. With 5, 5, 6 the second
  // window is renewed; should it be given 6, the third becomes the repeat and is renewed too.
  for (DockWindow& w : m.floating)
    while (!seen.insert(w.id).second) w.id = next_dock_window_id();
  return m;
}

// Split and Edge carry a bare zone name, {"Split": "Left"}, while the other four carry an object,
// as in {"Tab": {"before": null}}. The reader has to separate these two shapes before it looks at
// the data.
Json dock_placement_to_json(const DockPlacement& p) {
  return std::visit(
      base::Overloads{
          [](const placement::Tab& t) {
            return variant_json("Tab", Json{{"before", t.before ? panel_to_json(*t.before) : Json(nullptr)}});
          },
          [](const placement::Split& s) { return variant_json("Split", name_json(ZONE_NAMES, s.zone)); },
          [](const placement::SplitSized& s) {
            return variant_json("SplitSized", Json{{"zone", name_json(ZONE_NAMES, s.zone)},
                                                   {"size", split_size_to_json(s.size)},
                                                   {"outer", split_size_to_json(s.outer)}});
          },
          [](const placement::Group& g) {
            return variant_json("Group", Json{{"below", g.below}, {"height", optional_f32_json(g.height)}});
          },
          [](const placement::Column& c) { return variant_json("Column", Json{{"after", c.after}}); },
          [](const placement::Edge& e) { return variant_json("Edge", name_json(ZONE_NAMES, e.zone)); },
      },
      p);
}

JsonRead<DockPlacement> dock_placement_from_json(const Json& v) {
  auto e = read_enum(v, PLACEMENT_NAMES);
  if (!e) return std::unexpected(e.error());
  // Split and Edge, whose data is a single zone. They must be settled before
  // `struct_variant_data`, which would refuse the zone's string because it is not an object.
  if (e->variant == 1 || e->variant == 5) {
    auto data = newtype_variant_data(*e);
    if (!data) return std::unexpected(data.error());
    auto zone = dock_zone_from_json(**data);
    if (!zone) return std::unexpected(zone.error());
    if (e->variant == 1) return placement::Split{*zone};
    return placement::Edge{*zone};
  }
  auto data = struct_variant_data(*e);
  if (!data) return std::unexpected(data.error());
  const Json& d = **data;
  switch (e->variant) {
    case 0: {
      static constexpr FieldRule fields[] = {{"before", Missing::Optional}};
      placement::Tab t;
      // The table has one field, so the index is not needed. {"Tab": {}} and {"Tab": {"before":
      // null}} give the same placement.
      auto r = read_record(d, fields, "Tab", [&](std::size_t, const Json& x) { return put(t.before, read_optional_panel(x)); });
      if (!r) return std::unexpected(r.error());
      return t;
    }
    case 2: {
      // Both sizes must be given and neither may be null, unlike the `height` of a Group, which an
      // object can leave out.
      static constexpr FieldRule fields[] = {
          {"zone", Missing::Required}, {"size", Missing::Required}, {"outer", Missing::Required}};
      placement::SplitSized s;
      auto r = read_record(d, fields, "SplitSized", [&](std::size_t i, const Json& x) -> Read<void> {
        switch (i) {
          case 0: return put(s.zone, dock_zone_from_json(x));
          case 1: return put(s.size, split_size_from_json(x));
          default: return put(s.outer, split_size_from_json(x));
        }
      });
      if (!r) return std::unexpected(r.error());
      return s;
    }
    case 3: {
      static constexpr FieldRule fields[] = {{"below", Missing::Required}, {"height", Missing::Optional}};
      placement::Group g;
      auto r = read_record(d, fields, "Group", [&](std::size_t i, const Json& x) -> Read<void> {
        return i == 0 ? put(g.below, read_bool(x)) : put(g.height, read_optional_f32(x));
      });
      if (!r) return std::unexpected(r.error());
      return g;
    }
    // Only Column arrives here: 1 and 5 have returned above, and 0, 2 and 3 have their own cases.
    default: {
      static constexpr FieldRule fields[] = {{"after", Missing::Required}};
      placement::Column c;
      auto r = read_record(d, fields, "Column", [&](std::size_t, const Json& x) { return put(c.after, read_bool(x)); });
      if (!r) return std::unexpected(r.error());
      return c;
    }
  }
}

Json dock_target_to_json(const DockTarget& t) {
  return std::visit(base::Overloads{
                        [](const target::At& a) {
                          return variant_json("At", Json{{"anchor", panel_to_json(a.anchor)},
                                                         {"placement", dock_placement_to_json(a.placement)}});
                        },
                        [](const target::NewDock& n) {
                          return variant_json("NewDock", Json{{"side", name_json(SIDE_NAMES, n.side)}});
                        },
                        [](const target::Float& f) {
                          return variant_json("Float", Json{{"rect", f.rect ? dock_rect_to_json(*f.rect) : Json(nullptr)}});
                        },
                    },
                    t);
}

// The three kinds all carry an object, so `struct_variant_data` can run before the branch; a bare
// "Float" is refused although its only field may be missing.
JsonRead<DockTarget> dock_target_from_json(const Json& v) {
  auto e = read_enum(v, TARGET_NAMES);
  if (!e) return std::unexpected(e.error());
  auto data = struct_variant_data(*e);
  if (!data) return std::unexpected(data.error());
  const Json& d = **data;
  if (e->variant == 0) {
    static constexpr FieldRule fields[] = {{"anchor", Missing::Required}, {"placement", Missing::Required}};
    target::At a;
    auto r = read_record(d, fields, "At", [&](std::size_t i, const Json& x) -> Read<void> {
      // The placement is itself an enumeration value, so the JSON nests: {"At": {"anchor": …,
      // "placement": {"Split": "Left"}}}. Its errors come out in their own wording, without the
      // name of the enclosing target.
      return i == 0 ? put(a.anchor, panel_from_json(x)) : put(a.placement, dock_placement_from_json(x));
    });
    if (!r) return std::unexpected(r.error());
    return a;
  }
  if (e->variant == 1) {
    static constexpr FieldRule fields[] = {{"side", Missing::Required}};
    target::NewDock n;
    auto r = read_record(d, fields, "NewDock", [&](std::size_t, const Json& x) { return put(n.side, column_side_from_json(x)); });
    if (!r) return std::unexpected(r.error());
    return n;
  }
  // Only Float is left. {"Float": {}} and {"Float": {"rect": null}} both leave `rect` empty, while
  // a rectangle that cannot be read fails the target.
  static constexpr FieldRule fields[] = {{"rect", Missing::Optional}};
  target::Float f;
  auto r = read_record(d, fields, "Float", [&](std::size_t, const Json& x) { return put(f.rect, read_optional_rect(x)); });
  if (!r) return std::unexpected(r.error());
  return f;
}

// The seven keys are written whatever the content. Null stands for an absent value, except for
// `sibling`, which becomes an empty array, because its reader does not accept null.
Json dock_location_to_json(const DockLocation& l) {
  return Json{{"floating", l.floating ? dock_rect_to_json(*l.floating) : Json(nullptr)},
              {"anchor", l.anchor ? panel_to_json(*l.anchor) : Json(nullptr)},
              {"placement", dock_placement_to_json(l.placement)},
              {"size", l.size ? split_size_to_json(*l.size) : Json(nullptr)},
              {"stack", stack_location_json(l.stack)},
              {"sibling", panels_json(l.sibling)},
              {"group", group_location_json(l.group)}};
}

JsonRead<DockLocation> dock_location_from_json(const Json& v) {
  // `sibling` and `group` may be missing from the end, so the shortest array has five elements,
  // with null for an absent floating rectangle, anchor, size or stack. `placement` has no empty
  // form and must be given.
  static constexpr FieldRule fields[] = {{"floating", Missing::Optional}, {"anchor", Missing::Optional},
                                         {"placement", Missing::Required}, {"size", Missing::Optional},
                                         {"stack", Missing::Optional},     {"sibling", Missing::Default},
                                         {"group", Missing::Default}};
  DockLocation l;
  auto r = read_record(v, fields, "Location", [&](std::size_t i, const Json& x) -> Read<void> {
    switch (i) {
      case 0: return put(l.floating, read_optional_rect(x));
      case 1: return put(l.anchor, read_optional_panel(x));
      case 2: return put(l.placement, dock_placement_from_json(x));
      case 3:
        // Null is caught here because `split_size_from_json` wants a variant and would answer it
        // with a type error.
        if (x.is_null()) {
          l.size.reset();
          return {};
        }
        return put(l.size, split_size_from_json(x));
      case 4: return put(l.stack, read_stack_location(x));
      case 5: return put(l.sibling, read_panels(x));
      default: return put(l.group, read_group_location(x));
    }
  });
  if (!r) return std::unexpected(r.error());
  return l;
}

}  // namespace quodra::dock
