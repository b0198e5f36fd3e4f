/*
 * Reads dock operations and requests from JSON and turns an operation into the step that carries
 * it out on a model. Reading finds the operation's word, uses its position to pick a row of FORMS,
 * fills a Fields with the values that row names, and lets build make the typed operation. Later,
 * operation_change looks at the model and returns either a DockChange or a RestorePanel, without
 * changing the model itself. Errors in the JSON come back as text, and errors against the model as
 * a DockError.
 */
#include "dock/dock_operation.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/overloads.h"
#include "dock/change_json.h"
#include "dock/dock_helpers.h"
#include "dock/drop_target.h"
#include "dock/json_fields.h"
#include "dock/layout_json.h"

namespace quodra::dock {

using namespace json_fields;

namespace {

struct OperationForm {
  std::string_view word;
  std::string_view variant;
  // The order matters for the array form, where key i takes element i + 1.
  std::vector<std::string_view> keys;  ///< in declared order
  // Optional keys must therefore come last. For `move` it is 2 of 4, so `zone` and `before` may be
  // left out.
  std::size_t required;                ///< the first `required` keys must be given
};

// A row's position is the operation's number. OPERATION_WORDS and the cases in build use the same
// numbers, so the three must be changed together; reordering one alone would read the fields of
// one operation and build another.
const OperationForm FORMS[] = {
    {"open", "Open", {"panel"}, 1},
    {"close", "Close", {"panel"}, 1},
    {"activate", "Activate", {"panel"}, 1},
    {"float", "Float", {"panel", "rect"}, 2},
    {"moveFloating", "MoveFloating", {"panel", "rect"}, 2},
    {"move", "Move", {"panel", "target", "zone", "before"}, 2},
    {"setStackOpen", "SetStackOpen", {"panel", "open"}, 2},
    {"resizeStack", "ResizeStack", {"panel", "height"}, 2},
    {"resizeSplit", "ResizeSplit", {"path", "size"}, 2},
};
constexpr std::string_view OPERATION_WORDS[] = {"open",         "close", "activate",     "float",      "moveFloating",
                                                "move",         "setStackOpen", "resizeStack", "resizeSplit"};

// Matching is by exact case, so `Left` and `left` are both listed. Each position here must have
// its zone at the same position in ZONE_OF_WORD: `left` is at 4, and so is its MoveZone::Left.
constexpr std::string_view ZONE_WORDS[] = {"tab",   "Center", "center", "Left",   "left",  "Right", "right",
                                           "Top",   "top",    "Bottom", "bottom", "above", "below"};
constexpr MoveZone ZONE_OF_WORD[] = {MoveZone::Tab,   MoveZone::Center, MoveZone::Center, MoveZone::Left,
                                     MoveZone::Left,  MoveZone::Right,  MoveZone::Right,  MoveZone::Top,
                                     MoveZone::Top,   MoveZone::Bottom, MoveZone::Bottom, MoveZone::Above,
                                     MoveZone::Below};

// Every field any operation has; each operation reads the ones it names.
struct Fields {
  std::optional<Panel> panel, target;
  // A null zone and an absent one both leave this empty, and move_placement then uses its
  // fallback.
  std::optional<MoveZone> zone;
  // The outer optional tells whether the key was given, the inner one whether it named a panel. An
  // explicit null must stay distinct from an absent key, since move_placement makes a tab
  // placement for the first and goes by the zone for the second.
  std::optional<std::optional<Panel>> before;
  std::optional<DockRect> rect;
  std::optional<bool> open;
  // The outer optional only records that the field was read; build unwraps that one and passes the
  // inner optional on.
  std::optional<std::optional<float>> height;
  std::optional<NodePath> path;
  std::optional<SplitSize> size;
};

Read<Panel> read_panel_or_null(const Json& v) { return panel_from_json(v, /*empty_object_as_null=*/true); }

// Takes null, a word, or a map with the word as its single key and null or an empty object as its
// value. So `left` and {"left": {}} both give MoveZone::Left.
Read<std::optional<MoveZone>> read_zone(const Json& v) {
  if (v.is_null()) return std::optional<MoveZone>();
  // Views a string owned by `v`, which outlives this call, so nothing is copied.
  std::string_view word;
  if (v.is_string()) {
    word = v.get_ref<const std::string&>();
  } else if (v.is_object()) {
    // This has to come before begin() is read, as an empty object has no first member.
    if (v.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
    const Json& data = v.begin().value();
    if (!data.is_null() && !(data.is_object() && data.empty())) return std::unexpected(invalid_type(data, "unit"));
    word = v.begin().key();
  } else {
    return std::unexpected(invalid_type(v, "string or map"));
  }
  for (std::size_t i = 0; i < std::size(ZONE_WORDS); ++i)
    if (ZONE_WORDS[i] == word) return std::optional<MoveZone>(ZONE_OF_WORD[i]);
  return std::unexpected(unknown_variant(word, ZONE_WORDS));
}

// The key must be one listed in FORMS, which both callers ensure. The last line takes whatever is
// left to be `size`, so a key added to the table needs its own branch here.
Read<void> read_field(Fields& f, std::string_view key, const Json& v) {
  if (key == "panel") return put(f.panel, read_panel_or_null(v));
  if (key == "target") return put(f.target, read_panel_or_null(v));
  if (key == "zone") return put(f.zone, read_zone(v));
  if (key == "before") {
    if (v.is_null()) {
      // Assigning std::nullopt instead would clear the outer optional and make the null look like
      // an absent key.
      f.before = std::optional<Panel>();
      return {};
    }
    return put(f.before, read_panel_or_null(v));
  }
  if (key == "rect") {
    auto a = read_floats<4>(v, "4 elements in sequence");
    if (!a) return std::unexpected(a.error());
    f.rect = dock_rect_from_corners(*a);
    return {};
  }
  if (key == "open") return put(f.open, read_bool(v));
  if (key == "height") return put(f.height, read_optional_f32(v));
  if (key == "path") return put(f.path, node_path_from_json(v));
  return put(f.size, split_size_from_json(v));
}

// Returns the position of the word, which the caller uses as the row of FORMS and passes to build.
Read<std::size_t> read_word(const Json& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "variant identifier"));
  const std::string& word = v.get_ref<const std::string&>();
  for (std::size_t i = 0; i < std::size(OPERATION_WORDS); ++i)
    if (OPERATION_WORDS[i] == word) return i;
  return std::unexpected(unknown_variant(word, OPERATION_WORDS));
}

// The caller must have checked that the required fields were read, because they are unwrapped here
// without a test. Only `zone` and `before` go through as optionals. The path is moved out, so `f`
// is good for one call.
DockOperation build(std::size_t which, Fields& f) {
  switch (which) {
    case 0: return operation::Open{*f.panel};
    case 1: return operation::Close{*f.panel};
    case 2: return operation::Activate{*f.panel};
    case 3: return operation::Float{*f.panel, *f.rect};
    case 4: return operation::MoveFloating{*f.panel, *f.rect};
    case 5: return operation::Move{*f.panel, *f.target, f.zone, f.before};
    case 6: return operation::SetStackOpen{*f.panel, *f.open};
    case 7: return operation::ResizeStack{*f.panel, *f.height};
    default: return operation::ResizeSplit{std::move(*f.path), *f.size};
  }
}

std::string elements(std::size_t n) { return fmt::format("{} element{}", n, n == 1 ? "" : "s"); }

}  // namespace

// Accepts an object with an `operation` member or an array that starts with the word. For example,
// {"operation": "open", "panel": "layers"} and ["open", "layers"] give the same result.
std::expected<DockOperation, std::string> dock_operation_from_json(const Json& v) {
  Fields f;
  std::optional<std::size_t> which;
  if (v.is_object()) {
    // Members are held back until the loop ends, since `operation` may come after them and the row
    // that gives them meaning is not known before. The views and pointers refer into `v`.
    std::vector<std::pair<std::string_view, const Json*>> members;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() == "operation") {
        auto w = read_word(it.value());
        if (!w) return std::unexpected(w.error());
        which = *w;
      } else {
        members.emplace_back(it.key(), &it.value());
      }
    }
    if (!which) return std::unexpected(missing_field("operation"));
    const OperationForm& form = FORMS[*which];
    std::vector<bool> seen(form.keys.size(), false);
    // Members that the operation does not name are skipped without an error, and their values are
    // not looked at.
    for (const auto& [key, value] : members)
      for (std::size_t i = 0; i < form.keys.size(); ++i)
        if (form.keys[i] == key) {
          if (auto r = read_field(f, key, *value); !r) return std::unexpected(r.error());
          seen[i] = true;
        }
    // Runs after the values are read, so a bad value is reported ahead of a missing key. Of
    // several missing keys, the first in declared order is named.
    for (std::size_t i = 0; i < form.required; ++i)
      if (!seen[i]) return std::unexpected(missing_field(form.keys[i]));
  } else if (v.is_array()) {
    if (v.empty()) return std::unexpected(missing_field("operation"));
    auto w = read_word(v[0]);
    if (!w) return std::unexpected(w.error());
    which = *w;
    const OperationForm& form = FORMS[*which];
    const std::size_t given = v.size() - 1;
    // Reads only elements that have a key; a wrong count is refused afterwards, so a bad value is
    // reported first. ["move", "layers"] has 1 value where 2 are required and fails, while
    // ["open", "layers", "canvas"] has 2 where only 1 is allowed.
    for (std::size_t i = 0; i < given && i < form.keys.size(); ++i)
      if (auto r = read_field(f, form.keys[i], v[i + 1]); !r) return std::unexpected(r.error());
    if (given < form.required)
      return std::unexpected(invalid_length(
          given, fmt::format("struct variant DockOperation::{} with {}", form.variant, elements(form.keys.size()))));
    if (given > form.keys.size())
      return std::unexpected(invalid_length(given, fmt::format("{} in sequence", elements(form.keys.size()))));
  } else {
    return std::unexpected(invalid_type(v, "internally tagged enum DockOperation"));
  }
  return build(*which, f);
}

std::expected<DockRequest, std::string> dock_request_from_json(const Json& v) {
  // An `action` member decides the matter: only its value is read, and an `operation` beside it is
  // ignored. Arrays go to the operation reader.
  if (v.is_object() && v.contains("action")) {
    auto c = dock_change_from_json(v.at("action"));
    if (!c) return std::unexpected(c.error());
    return DockRequest(std::move(*c));
  }
  auto op = dock_operation_from_json(v);
  if (!op) return std::unexpected(op.error());
  return DockRequest(std::move(*op));
}

std::expected<DockPlacement, DockError> move_placement(const DockModel& model, Panel target,
                                                       std::optional<MoveZone> zone,
                                                       const std::optional<std::optional<Panel>>& before,
                                                       MoveZone fallback) {
  // The fallback takes part in the check below, so `before` without a zone is accepted only if the
  // fallback is Tab or Center.
  const MoveZone z = zone.value_or(fallback);
  // With `before` given, Center means a tab placement too. Without it, Center gives a split
  // placement with DockZone::Center instead.
  if (before) {
    if (z != MoveZone::Tab && z != MoveZone::Center) return std::unexpected(DockError::WrongKind);
    return placement::Tab{*before};
  }
  switch (z) {
    case MoveZone::Tab: return placement::Tab{};
    case MoveZone::Center: return placement::Split{DockZone::Center};
    case MoveZone::Above: return placement::Group{false, std::nullopt};
    case MoveZone::Below: return placement::Group{true, std::nullopt};
    default: break;
  }
  // The switch has already returned for the other zones, which leaves Bottom for the last arm.
  // Only these four sides need the model to find their placement.
  const DockZone dz = z == MoveZone::Left ? DockZone::Left
                      : z == MoveZone::Right ? DockZone::Right
                      : z == MoveZone::Top   ? DockZone::Top
                                             : DockZone::Bottom;
  return placement_for_zone(model, target, dz, /*mirror=*/false);
}

// Only a move can fail here, through its placement. Close, float and the resizing operations
// become changes without a look at the model, so a panel that is not in it goes unnoticed at this
// point.
std::expected<OperationStep, DockError> operation_change(const DockModel& model, const DockOperation& op) {
  using R = std::expected<OperationStep, DockError>;
  // Open and activate show a panel in the layout, and bring back one that is not.
  auto show = [&](Panel p) -> R {
    // RestorePanel is not a DockChange, so callers have to handle both kinds of step.
    if (!dock_contains_panel(model, p)) return RestorePanel{p};
    return DockChange(change::Activate{p});
  };
  return std::visit(
      base::Overloads{
          [&](const operation::Open& o) -> R { return show(o.panel); },
          [&](const operation::Activate& o) -> R { return show(o.panel); },
          [](const operation::Close& o) -> R { return DockChange(change::Close{o.panel}); },
          [](const operation::Float& o) -> R { return DockChange(change::Float{o.panel, o.rect}); },
          [](const operation::MoveFloating& o) -> R { return DockChange(change::MoveFloating{o.panel, o.rect}); },
          [&](const operation::Move& o) -> R {
            auto p = move_placement(model, o.target, o.zone, o.before);
            if (!p) return std::unexpected(p.error());
            return DockChange(change::Move{o.panel, o.target, std::move(*p)});
          },
          [](const operation::SetStackOpen& o) -> R { return DockChange(change::SetStackOpen{o.panel, o.open}); },
          [](const operation::ResizeStack& o) -> R { return DockChange(change::ResizeStack{o.panel, o.height}); },
          [](const operation::ResizeSplit& o) -> R { return DockChange(change::ResizeSplit{o.path, o.size}); },
      },
      op);
}

}  // namespace quodra::dock
