/*
 * Converts dock changes to JSON and back, as an object with one key, the change's name, holding an
 * object of its fields. Each change type has one table of fields, and both directions walk that
 * table, so they agree on keys. Writing picks the name by the variant's index; reading finds the
 * index from the name and jumps to the reader for that type. Failures travel back as error strings
 * in std::expected.
 */
#include "dock/change_json.h"

#include <nlohmann/json.hpp>

#include "dock/json_fields.h"
#include "dock/layout_json.h"

namespace quodra::dock {

using namespace json_fields;

namespace {

// The order must match the alternatives of DockChange, because writing indexes this list with
// change.index() and reading turns a position in it back into a type. The assertion below compares
// only the lengths, so two swapped names would still compile and give the wrong change. The names
// are also the JSON keys, so renaming one makes saved data with the old name unreadable.
constexpr std::string_view CHANGE_NAMES[] = {
    "Move",        "Float",         "Close",         "Activate",     "Open",         "OpenAt",      "MoveFloating",
    "ResizeSplit", "ResizeWindowSplit", "SetStackOpen", "ResizeStack", "MoveGroup", "MoveColumn", "MoveWindow",
    "CloseGroup",  "CloseWindow",   "CloseOthers",   "SetMinimized", "SetIconic",    "ResizeColumn", "ResizeGroup",
    "ResizeIconic", "SetNative",    "SetMonitor",    "MovePanel"};
static_assert(std::size(CHANGE_NAMES) == std::variant_size_v<DockChange>);

// An absent value is written as an explicit null, so the key is still present in the output.
template <class T>
Json optional_json(const std::optional<T>& v, Json (*write)(const T&)) {
  return v ? write(*v) : Json(nullptr);
}
// Has exactly the signature that optional_json() takes as a function pointer.
Json panel_value(const Panel& p) { return panel_to_json(p); }

// One field of a change: its key, whether null (or a missing key) is allowed, and how
// it is read into the change and written from it.
template <class C>
struct Field {
  std::string_view key;
  bool optional;
  // Plain function pointers are enough because the lambdas in the tables capture nothing; they get
  // the change as an argument.
  Read<void> (*read)(C&, const Json&);
  Json (*write)(const C&);
};

// Null is a successful read that clears the value, which differs from a failed one. Anything else
// goes through read, whose error is passed on by way of put.
template <class T, class R>
Read<void> put_optional(std::optional<T>& out, const Json& v, R (*read)(const Json&)) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  return put(out, read(v));
}

Read<Panel> read_panel(const Json& v) { return panel_from_json(v); }

// These macros expect the change type to have a member of the fixed name, such as c.panel here.
// They take the bare type name and add change:: themselves.
#define PANEL_FIELD(C) Field<change::C>{"panel", false, [](change::C& c, const Json& v) { return put(c.panel, read_panel(v)); }, \
                                        [](const change::C& c) { return panel_to_json(c.panel); }}
#define TARGET_FIELD(C) Field<change::C>{"to", false, [](change::C& c, const Json& v) { return put(c.to, dock_target_from_json(v)); }, \
                                         [](const change::C& c) { return dock_target_to_json(c.to); }}
#define RECT_FIELD(C) Field<change::C>{"rect", false, [](change::C& c, const Json& v) { return put(c.rect, dock_rect_from_json(v)); }, \
                                       [](const change::C& c) { return dock_rect_to_json(c.rect); }}
#define ANCHOR_FIELD(C) Field<change::C>{"anchor", false, [](change::C& c, const Json& v) { return put(c.anchor, read_panel(v)); }, \
                                         [](const change::C& c) { return panel_to_json(c.anchor); }}
#define PLACEMENT_FIELD(C)                                                                                                        \
  Field<change::C>{"placement", false, [](change::C& c, const Json& v) { return put(c.placement, dock_placement_from_json(v)); }, \
                   [](const change::C& c) { return dock_placement_to_json(c.placement); }}
#define PATH_FIELD(C) Field<change::C>{"path", false, [](change::C& c, const Json& v) { return put(c.path, node_path_from_json(v)); }, \
                                       [](const change::C& c) { return node_path_to_json(c.path); }}
#define SIZE_FIELD(C) Field<change::C>{"size", false, [](change::C& c, const Json& v) { return put(c.size, split_size_from_json(v)); }, \
                                       [](const change::C& c) { return split_size_to_json(c.size); }}
// The member's name is also turned into the JSON key, so renaming the member changes the format.
// SetStackOpen's open, for example, is stored under "open".
#define BOOL_FIELD(C, name) Field<change::C>{#name, false, [](change::C& c, const Json& v) { return put(c.name, read_bool(v)); }, \
                                             [](const change::C& c) { return Json(c.name); }}
#define OPTIONAL_F32_FIELD(C, name)                                                                            \
  Field<change::C>{#name, true, [](change::C& c, const Json& v) { return put(c.name, read_optional_f32(v)); }, \
                   [](const change::C& c) { return optional_f32_json(c.name); }}

// Declared without a general definition, so a change type that lacks a FIELDS entry breaks the
// build instead of being written with no fields. The specializations have to come before the first
// use in read_change().
template <class C>
std::span<const Field<C>> fields_of();

// The array is static because the returned span only points at it; a local array would be gone
// once the function returns.
#define FIELDS(C, ...)                                       \
  template <>                                                \
  std::span<const Field<change::C>> fields_of<change::C>() { \
    static const Field<change::C> f[] = {__VA_ARGS__};       \
    return f;                                                \
  }

// A member that is not listed in its row is neither written nor read, so a new member needs an
// entry here too. Optional fields differ by change: Open accepts a null anchor where Move and
// OpenAt require one, and SetNative accepts a null rect where Float and MoveFloating do not.
FIELDS(Move, PANEL_FIELD(Move), ANCHOR_FIELD(Move), PLACEMENT_FIELD(Move))
FIELDS(Float, PANEL_FIELD(Float), RECT_FIELD(Float))
FIELDS(Close, PANEL_FIELD(Close))
FIELDS(Activate, PANEL_FIELD(Activate))
FIELDS(Open, PANEL_FIELD(Open),
       (Field<change::Open>{"anchor", true, [](change::Open& c, const Json& v) { return put_optional(c.anchor, v, read_panel); },
                            [](const change::Open& c) { return optional_json(c.anchor, panel_value); }}))
FIELDS(OpenAt, PANEL_FIELD(OpenAt), ANCHOR_FIELD(OpenAt), PLACEMENT_FIELD(OpenAt))
FIELDS(MoveFloating, PANEL_FIELD(MoveFloating), RECT_FIELD(MoveFloating))
FIELDS(ResizeSplit, PATH_FIELD(ResizeSplit), SIZE_FIELD(ResizeSplit))
FIELDS(ResizeWindowSplit, PANEL_FIELD(ResizeWindowSplit), PATH_FIELD(ResizeWindowSplit), SIZE_FIELD(ResizeWindowSplit))
FIELDS(SetStackOpen, PANEL_FIELD(SetStackOpen), BOOL_FIELD(SetStackOpen, open))
FIELDS(ResizeStack, PANEL_FIELD(ResizeStack), OPTIONAL_F32_FIELD(ResizeStack, height))
FIELDS(MoveGroup, PANEL_FIELD(MoveGroup), TARGET_FIELD(MoveGroup))
FIELDS(MoveColumn, PANEL_FIELD(MoveColumn), TARGET_FIELD(MoveColumn))
FIELDS(MoveWindow, PANEL_FIELD(MoveWindow), TARGET_FIELD(MoveWindow))
FIELDS(CloseGroup, PANEL_FIELD(CloseGroup))
FIELDS(CloseWindow, PANEL_FIELD(CloseWindow))
FIELDS(CloseOthers, PANEL_FIELD(CloseOthers))
FIELDS(SetMinimized, PANEL_FIELD(SetMinimized), BOOL_FIELD(SetMinimized, minimized))
FIELDS(SetIconic, PANEL_FIELD(SetIconic), BOOL_FIELD(SetIconic, iconic))
FIELDS(ResizeColumn, PANEL_FIELD(ResizeColumn),
       (Field<change::ResizeColumn>{"width", false, [](change::ResizeColumn& c, const Json& v) { return put(c.width, read_f32(v)); },
                                    [](const change::ResizeColumn& c) { return f32_json(c.width); }}))
FIELDS(ResizeGroup, PANEL_FIELD(ResizeGroup), OPTIONAL_F32_FIELD(ResizeGroup, height))
FIELDS(ResizeIconic, PANEL_FIELD(ResizeIconic), OPTIONAL_F32_FIELD(ResizeIconic, width))
FIELDS(SetNative, PANEL_FIELD(SetNative),
       (Field<change::SetNative>{"rect", true,
                                 [](change::SetNative& c, const Json& v) { return put_optional(c.rect, v, dock_rect_from_json); },
                                 [](const change::SetNative& c) { return optional_json(c.rect, dock_rect_to_json); }}))
FIELDS(SetMonitor, PANEL_FIELD(SetMonitor),
       (Field<change::SetMonitor>{"monitor", true,
                                  [](change::SetMonitor& c, const Json& v) { return put_optional(c.monitor, v, monitor_from_json); },
                                  [](const change::SetMonitor& c) { return optional_json(c.monitor, monitor_to_json); }}),
       (Field<change::SetMonitor>{
           "monitor_size", true,
           [](change::SetMonitor& c, const Json& v) { return put_optional(c.monitor_size, v, monitor_size_from_json); },
           [](const change::SetMonitor& c) { return optional_json(c.monitor_size, monitor_size_to_json); }}))
FIELDS(MovePanel, PANEL_FIELD(MovePanel), TARGET_FIELD(MovePanel))

#undef PANEL_FIELD
#undef TARGET_FIELD
#undef RECT_FIELD
#undef ANCHOR_FIELD
#undef PLACEMENT_FIELD
#undef PATH_FIELD
#undef SIZE_FIELD
#undef BOOL_FIELD
#undef OPTIONAL_F32_FIELD
#undef FIELDS

template <class C>
Read<DockChange> read_change(const Json& data) {
  // Rules are built in the order of the fields, since read_record() reports a field by its
  // position and that position selects the reader in fields[i]. Sorting or skipping one of the two
  // lists would send values to the wrong member.
  auto fields = fields_of<C>();
  std::vector<FieldRule> rules;
  for (const auto& f : fields) rules.push_back({f.key, f.optional ? Missing::Optional : Missing::Required});
  // Value-initialized, so an optional field that is never read keeps its default. On an error c is
  // discarded and no half-filled change gets out.
  C c{};
  auto r = read_record(data, rules, "", [&](std::size_t i, const Json& x) { return fields[i].read(c, x); });
  if (!r) return std::unexpected(r.error());
  return DockChange(std::move(c));
}

// Turns an index known at run time into a type known at compile time: the pack expands to one
// read_change per alternative, in variant order. "Close" has position 2 in the names, so
// readers[2] is called. The index is not checked here and must be below the number of
// alternatives.
template <std::size_t... I>
Read<DockChange> read_variant(std::size_t which, const Json& data, std::index_sequence<I...>) {
  using Reader = Read<DockChange> (*)(const Json&);
  static constexpr Reader readers[] = {&read_change<std::variant_alternative_t<I, DockChange>>...};
  return readers[which](data);
}

}  // namespace

Json node_path_to_json(const NodePath& p) {
  // Starting from an explicit array makes an empty path come out as [] and not as null.
  Json a = Json::array();
  // Any nonzero step becomes true, so a path of 0, 1, 2 is written as false, true, true and reads
  // back as 0, 1, 1.
  for (auto step : p) a.push_back(step != 0);
  return a;
}

// The elements must be booleans; the error of an element that is not goes back through
// read_list().
std::expected<NodePath, std::string> node_path_from_json(const Json& v) {
  return read_list<std::uint8_t>(v, [](const Json& e) -> Read<std::uint8_t> {
    auto b = read_bool(e);
    if (!b) return std::unexpected(b.error());
    return static_cast<std::uint8_t>(*b ? 1 : 0);
  });
}

// The visit supplies the type that selects the field table, while the name comes from the index of
// the same variant. A Close becomes {"Close": {"panel": ...}}.
Json dock_change_to_json(const DockChange& change) {
  return std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        Json fields = Json::object();
        for (const auto& f : fields_of<C>()) fields[std::string(f.key)] = f.write(c);
        Json o = Json::object();
        o[std::string(CHANGE_NAMES[change.index()])] = std::move(fields);
        return o;
      },
      change);
}

// Works from the outside in: the name first, then the object under it, then the fields. Each step
// returns its own error at once, so the later ones can rely on a known name and on data being
// there.
std::expected<DockChange, std::string> dock_change_from_json(const Json& v) {
  auto e = read_enum(v, CHANGE_NAMES);
  if (!e) return std::unexpected(e.error());
  auto data = struct_variant_data(*e);
  if (!data) return std::unexpected(data.error());
  // The first star opens the expected, the second follows the pointer in it. The sequence covers
  // all alternatives, so each index that the name list can yield has a reader.
  return read_variant(e->variant, **data, std::make_index_sequence<std::variant_size_v<DockChange>>{});
}

}  // namespace quodra::dock
