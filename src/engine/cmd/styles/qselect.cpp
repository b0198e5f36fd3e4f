// Quick select. It reads the drawing and changes only the selection; every argument is
// checked before the selection is touched, so a refused call leaves it as it was.
#include "engine/cmd/styles/qselect.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/args/loose_key.h"
#include "engine/forms/entity_names.h"
#include "engine/names/wildcard.h"
#include "engine/properties/object_description.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "engine/spatial/shown.h"
#include "engine/units/unit_parse.h"
#include "text/unicode.h"

namespace quodra::engine {

namespace {

// Filters objects by type, layer, colour and one property, then replaces, extends or inverts the
// selection with the result. qselect_candidates supplies the handles for both calls, from the
// current selection or from the space being worked in. qselect_api reads its arguments, sorts the
// candidates into matched and unmatched, and sets the selection once at the end; qselect_info_api
// only counts types and collects property names. Both use qselect_entity_properties, so the names
// offered are names that can be queried. In comparisons the object's value stands on the left and
// decides whether numbers or texts are compared.
constexpr std::string_view kQselectName = "qselect";
// Bounds the scan of a space; objects past this count are left out without an error. A selection
// used as the source is not cut.
constexpr std::size_t kMaxCandidates = 2'000'000;

enum class Op { Equal, NotEqual, Greater, Less, Wildcard };

// Blanks around the operator and ASCII case are ignored in the lookup, while the error quotes the
// text as given.
std::expected<Op, CommandError> parse_operator(std::string_view given) {
  const std::string t = base::ascii_to_lower(base::trim_unicode(given));
  auto any = [&](std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), t) != words.end();
  };
  if (any({"=", "==", "eq", "equals"})) return Op::Equal;
  if (any({"!=", "<>", "ne", "notequal", "not equal"})) return Op::NotEqual;
  if (any({">", "gt", "greater", "greater than"})) return Op::Greater;
  if (any({"<", "lt", "less", "less than"})) return Op::Less;
  if (any({"*", "like", "wildcard", "wildcard match"})) return Op::Wildcard;
  return std::unexpected(
      invalid_params(kQselectName, fmt::format("unknown operator `{}` (use =, !=, >, <, *)", given)));
}

// The wanted name and the listed names both pass through this key, so they must go on sharing it
// to be found.
std::string property_key(std::string_view name) { return loose_key(name); }

// Booleans count as 1 and 0, and strings are read as distances. Null, arrays, objects, unreadable
// strings and values that are not finite give no number.
std::optional<double> value_as_number(const Json& v) {
  std::optional<double> n;
  if (v.is_boolean()) n = v.get<bool>() ? 1.0 : 0.0;
  else if (v.is_number()) n = v.get<double>();
  else if (v.is_string()) n = parse_distance(base::trim_unicode(v.get_ref<const std::string&>()));
  return n && std::isfinite(*n) ? n : std::nullopt;
}

// Strings are returned bare, as dump() would put quotes around them. A float goes through fmt,
// which writes 0.0 as "0" where dump() writes "0.0".
std::string value_as_text(const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? "Yes" : "No";
  if (v.is_string()) return v.get<std::string>();
  // A typed 0 reaches here as the number 0.0; it must still match the layer named "0".
  if (v.is_number_float()) return fmt::format("{}", v.get<double>());
  return v.dump();
}

// `a` is the object's value and `b` the wanted one, and the order matters: only a number in `a`
// leads to a numeric comparison. If `b` cannot be read as a number, both are compared as text.
bool values_equal(const Json& a, const Json& b) {
  // The tolerance grows with the values but is never below 1e-9. At 1000 it is 1e-6, so 1000 and
  // 1000.0000005 are equal; at 0.5 a difference of 5e-7 is not.
  if (a.is_number())
    if (std::optional<double> x = value_as_number(a), y = value_as_number(b); x && y)
      return std::fabs(*x - *y) <= 1e-9 * std::max({1.0, std::fabs(*x), std::fabs(*y)});
  const std::string ta = value_as_text(a), tb = value_as_text(b);
  // Texts are values, not names: only ASCII case and the blanks around the typed one
  // are forgiven, so Wall-2 and Wall2 stay two layers.
  if (base::ascii_iequal(ta, base::trim_unicode(tb))) return true;
  // Texts that differ are still equal when both can be read as colours and give the same one.
  const std::optional<doc::Color> ca = doc::parse_color(ta), cb = doc::parse_color(tb);
  return ca && cb && *ca == *cb;
}

bool compare_values(const Json& a, Op op, const Json& b) {
  switch (op) {
    case Op::Equal: return values_equal(a, b);
    case Op::NotEqual: return !values_equal(a, b);
    // The wanted value is the pattern and the object's value is matched as text, so a number such
    // as 2.5 is tested as "2.5".
    case Op::Wildcard: return wildcard_match(base::trim_unicode(value_as_text(b)), value_as_text(a));
    case Op::Greater:
    case Op::Less: {
      std::optional<double> x, y;
      // Both sides are read as numbers only for a numeric property. Otherwise the lowered texts
      // decide: a length of 10 is greater than 9, but a layer named "10" is less than one named
      // "9", since "1" sorts before "9".
      if (a.is_number()) x = value_as_number(a), y = value_as_number(b);
      if (x && y) return op == Op::Greater ? *x > *y : *x < *y;
      const std::string ta = text::unicode_lower(value_as_text(a)), tb = text::unicode_lower(value_as_text(b));
      return op == Op::Greater ? ta > tb : ta < tb;
    }
  }
  return false;
}

// No type, a blank one, "*", "all" and "multiple" let every object through. Anything else must
// equal the display name or the DXF name, without wildcards.
bool entity_type_matches(const doc::Entity& e, const std::optional<std::string_view>& type) {
  if (!type) return true;
  const std::string_view t = base::trim_unicode(*type);
  if (t.empty() || t == "*" || base::ascii_iequal(t, "all") || base::ascii_iequal(t, "multiple")) return true;
  return base::ascii_iequal(t, entity_display_name(e.kind)) || base::ascii_iequal(t, entity_dxf_name(e.kind));
}

// Appends the pair when its value is a scalar and its key is new.
void push_scalar_property(std::vector<std::pair<std::string, Json>>& list, std::string name, const Json& value) {
  if (!value.is_boolean() && !value.is_number() && !value.is_string()) return;
  // The common properties come round again in the sorted pass over the record, and this drops the
  // repeat. It also lets a key of the record win over a geometry member of the same name.
  if (find_property_by_key(list, property_key(name))) return;
  list.emplace_back(std::move(name), value);
}

// The object's description as the properties call gives it: the common properties
// first, then the other keys in byte order, then the geometry's members, points split
// into their X, Y and Z.
std::vector<std::pair<std::string, Json>> qselect_entity_properties(const doc::Drawing& d, const doc::Entity& e) {
  std::vector<std::pair<std::string, Json>> list;
  // The bounds take no part in quick select: they are not worth laying the object out.
  const base::JsonValue description = entity_properties_json(d, e, false);
  const Json& record = description.get();
  if (!record.is_object()) return list;
  for (const char* key : {"type", "layer", "color", "linetype", "lineweight", "ltscale", "handle", "visible"})
    if (auto it = record.find(key); it != record.end()) push_scalar_property(list, key, *it);
  std::vector<std::string> keys;
  for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys)
    if (key != "bounds" && key != "geometry") push_scalar_property(list, key, record[key]);
  auto geometry = record.find("geometry");
  if (geometry == record.end() || !geometry->is_object()) return list;
  keys.clear();
  for (auto it = geometry->begin(); it != geometry->end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    if (key == "type") continue;
    const Json& v = (*geometry)[key];
    // A point is flattened one level: a member `center` with x 1 and y 2 is listed as centerX 1
    // and centerY 2. Arrays take the other branch, where push_scalar_property leaves them out.
    if (v.is_object()) {
      for (const char* axis : {"x", "y", "z"})
        if (auto m = v.find(axis); m != v.end()) push_scalar_property(list, key + base::ascii_to_upper(axis), *m);
    } else {
      push_scalar_property(list, key, v);
    }
  }
  return list;
}

std::expected<std::vector<doc::Handle>, CommandError> qselect_candidates(Session& session, const Json& args) {
  const std::string apply = base::ascii_to_lower(arg_str(args, "applyTo").value_or("drawing"));
  // Any word that begins with "sel" means the current selection, and so does "current"; other
  // words mean the whole space. This return comes before the drawing is checked, so the callers
  // check it themselves.
  if ((apply.size() >= 3 && apply.starts_with("sel")) || apply == "current") return selection_handles(session);
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  // An active viewport on a sheet means that work goes on in model space, so model space is
  // searched then and also when no layout is current.
  const bool model = active_viewport(*slot).has_value() || !d.current_layout;
  const doc::EntityStore* store = doc::space_entities(d, model ? std::nullopt : std::optional<std::string_view>(*d.current_layout));
  std::vector<doc::Handle> out;
  if (store)
    store->for_each([&](const doc::Entity& e) {
      if (out.size() < kMaxCandidates && !is_sheet_viewport(e)) out.push_back(e.handle);
    });
  return out;
}

// Reads the selection back from the session, so the answer reports what is held after
// set_selection.
Json selection_result(const Session& session) {
  Json handles = Json::array();
  const std::vector<doc::Handle> selected = selection_handles(session);
  for (doc::Handle h : selected) handles.push_back(doc::handle_hex(h));
  return Json{{"handles", std::move(handles)},
              {"message", fmt::format("{} item(s) selected", selected.size())},
              {"selected", selected.size()}};
}

}  // namespace

HandlerResult qselect_api(Session& session, const Json& given) {
  const Json none = Json::object();
  const Json& args = given.is_object() ? given : none;
  const std::optional<std::string_view> type = arg_str(args, "type");
  Op op = Op::Equal;
  if (const std::optional<std::string_view> o = arg_str(args, "operator")) {
    std::expected<Op, CommandError> parsed = parse_operator(*o);
    if (!parsed) return std::unexpected(parsed.error());
    op = *parsed;
  }
  const std::optional<std::string_view> property = arg_str(args, "property");
  std::optional<Json> value;
  if (auto it = args.find("value"); it != args.end()) value = *it;
  if (property && !value) {
    // Only the wildcard operator can do without a value. It then gets "*", which asks merely that
    // the object has the property.
    if (op != Op::Wildcard) return std::unexpected(invalid_params(kQselectName, "`value` is required with `property`"));
    value = Json("*");
  }
  std::string mode = "new";
  if (const std::optional<std::string_view> m = arg_str(args, "mode")) {
    mode = base::ascii_to_lower(*m);
    if (mode == "include") mode = "new";
    if (mode != "new" && mode != "append" && mode != "exclude")
      return std::unexpected(
          invalid_params(kQselectName, fmt::format("unknown mode `{}` (use new, append or exclude)", mode)));
  }
  const std::optional<std::string_view> layer = arg_str(args, "layer");
  std::optional<Json> color;
  // A null colour means no colour filter.
  if (auto it = args.find("color"); it != args.end() && !it->is_null()) color = *it;

  std::expected<std::vector<doc::Handle>, CommandError> handles = qselect_candidates(session, args);
  if (!handles) return std::unexpected(handles.error());
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  const std::string wanted_key = property ? property_key(*property) : std::string();

  std::vector<doc::Handle> matched, unmatched;
  for (doc::Handle h : *handles) {
    const doc::SharedEntity* found = doc::entity_by_handle(d, h);
    // A handle whose object is not found goes into neither list, so no mode adds it.
    if (!found || !*found) continue;
    const doc::Entity& e = **found;
    // An object of another type goes into neither list, so `exclude` inverts within the type
    // alone. With three lines and two circles, type LINE and a layer that matches one line, it
    // selects the other two lines and no circle.
    if (!entity_type_matches(e, type)) continue;
    bool pass = !layer || base::ascii_iequal(e.common.layer, *layer);
    // The colour filter tests for equality whatever `operator` says; the operator applies to
    // `property` only.
    if (pass && color) pass = compare_values(Json(doc::color_display_name(e.common.color)), Op::Equal, *color);
    if (pass && property) {
      // Answered from the entity's kind, without building its description.
      if (wanted_key == "objecttype") {
        pass = compare_values(Json(std::string(entity_display_name(e.kind))), op, *value);
      } else {
        // Building the description is the costly part, so it is left to objects that have passed
        // the other filters.
        const auto properties = qselect_entity_properties(d, e);
        const auto* found = find_property_by_key(properties, wanted_key);
        // An object without the property fails under every operator, even "!=": asking for a
        // radius other than 5 does not pick up lines. It counts as unmatched, so `exclude` does
        // select it.
        pass = found && compare_values(found->second, op, *value);
      }
    }
    (pass ? matched : unmatched).push_back(h);
  }

  std::vector<doc::Handle> next;
  if (mode == "exclude") {
    next = std::move(unmatched);
  } else if (mode == "append") {
    next = selection_handles(session);
    // Seeded with the present selection, so each handle is added once and the old order stays: 1,
    // 2 with matches 2, 3 becomes 1, 2, 3.
    std::unordered_set<doc::Handle> have(next.begin(), next.end());
    for (doc::Handle h : matched)
      if (have.insert(h).second) next.push_back(h);
  } else {
    next = std::move(matched);
  }
  set_selection(session, std::move(next));
  return selection_result(session);
}

Json type_counts_json(const std::vector<std::pair<std::string, std::size_t>>& counts) {
  Json types = Json::array();
  for (const auto& [name, n] : counts) types.push_back(Json{{"count", n}, {"type", name}});
  return types;
}

// The type counts cover all candidates found, whatever `type` says, while the property names come
// only from objects of the wanted type.
HandlerResult qselect_info_api(Session& session, const Json& given) {
  const Json none = Json::object();
  const Json& args = given.is_object() ? given : none;
  std::expected<std::vector<doc::Handle>, CommandError> handles = qselect_candidates(session, args);
  if (!handles) return std::unexpected(handles.error());
  const std::optional<std::string_view> type = arg_str(args, "type");
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<std::pair<std::string, std::size_t>> counts;
  std::vector<std::string> names;
  for (doc::Handle h : *handles) {
    const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, h);
    if (!found || !*found) continue;
    const doc::Entity& e = **found;
    const std::string display(entity_display_name(e.kind));
    auto c = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == display; });
    if (c == counts.end()) counts.emplace_back(display, 1);
    else ++c->second;
    // The limit is tested before an object's names are added, so the list can end above 200: at
    // 199, an object with five new names brings it to 204. Counting goes on after the limit is
    // reached.
    if (!entity_type_matches(e, type) || names.size() >= 200) continue;
    for (const auto& [name, v] : qselect_entity_properties(*slot->drawing, e))
      if (name != "handle" && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  // Each display name occurs once, so sorting the pairs orders the types by name.
  std::sort(counts.begin(), counts.end());
  // This counts candidate handles, including those whose object was not found, so it can exceed
  // the sum over the types.
  return Json{{"count", handles->size()},
              {"operators", Json::array({"=", "!=", ">", "<", "*"})},
              {"properties", names},
              {"types", type_counts_json(counts)}};
}

}  // namespace quodra::engine
