// What a reference of a dynamic block shows: its source block and kept values, its
// custom properties and its parameter grips.
#include <cmath>
#include <unordered_set>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/header_vars.h"
#include "fmt/format.h"

namespace quodra::doc {

namespace {

using V = ParameterValue;

// Null when the handle names no entity or names one that is not an Insert. The pointer leads into
// the drawing, so it must not outlive the entity there.
const Insert* reference_of(const Drawing& d, Handle h) {
  const SharedEntity* e = entity_by_handle(d, h);
  return e && *e ? (*e)->kind.get_if<Insert>() : nullptr;
}

// Reads the point numbered `which`, counting from 0, by taking that occurrence of each code. For
// 10, 20, 10, 20 with the values 1, 2, 5, 6, asking for point 1 gives (5, 6, 0). A missing,
// unreadable or infinite x or y gives no point, while a bad z reads as 0.
std::optional<Vec3> object_point(const StoredObject& o, int which) {
  auto nth = [&](std::int32_t code) -> std::optional<double> {
    int seen = 0;
    for (const RawTag& t : o.tags)
      if (t.code == code && seen++ == which) {
        auto v = base::parse_real(base::trim_unicode(t.value));
        if (!v || !std::isfinite(*v)) return std::nullopt;
        return *v;
      }
    return std::nullopt;
  };
  auto x = nth(10), y = nth(20);
  if (!x || !y) return std::nullopt;
  return Vec3{*x, *y, nth(30).value_or(0.0)};
}

// Works out the value's type from the groups present. Text is tested first because a lookup or
// visibility record also holds a location, which would otherwise be taken for the value. With no
// text, two points make a linear value and one makes a point value.
std::optional<V> enhanced_block_value(const StoredObject& o) {
  for (const RawTag& t : o.tags)
    if (t.code == 1) return V{V::Text{t.value}};
  auto a = object_point(o, 0);
  if (!a) return std::nullopt;
  if (auto b = object_point(o, 1)) return V{V::TwoPoints{*a, *b}};
  return V{V::Point{*a}};
}

// Measured in the block's own units, in three dimensions; a scale is applied by the caller where
// one is wanted.
double distance_of(const V::TwoPoints& t) {
  return std::hypot(std::hypot(t.end.x - t.base.x, t.end.y - t.base.y), t.end.z - t.base.z);
}

// The value of one property of one parameter as a lookup table compares it.
std::optional<std::string> dynamic_property_value(const std::vector<DynamicParameter>& parameters, const ParameterValues& values,
                                                  std::int32_t node, std::string_view property) {
  // A kept value comes first, then the definition's default. A kept value of the wrong type is
  // ignored as if absent, and an unknown parameter or property has no value, so a table row that
  // needs it cannot match.
  const DynamicParameter* p = find_parameter(parameters, node);
  if (!p) return std::nullopt;
  const V* v = nullptr;
  if (auto it = values.find(node); it != values.end()) v = &it->second;
  const std::string name = base::ascii_to_lower(property);
  const auto* text = v ? std::get_if<V::Text>(&v->v) : nullptr;
  if (const auto* vis = std::get_if<VisibilityParam>(&p->kind); vis && name == "visibilitystate") {
    if (text) return text->text;
    if (vis->states.empty()) return std::nullopt;
    return vis->states.front().name;
  }
  if (std::holds_alternative<LookupParam>(p->kind) && name == "lookupstring") {
    if (text) return text->text;
    // A lookup has no default in the definition, so without a kept text there is nothing to
    // compare.
    return std::nullopt;
  }
  if (const auto* lin = std::get_if<LinearParam>(&p->kind); lin && (name == "distance" || name == "updateddistance")) {
    const auto* tp = v ? std::get_if<V::TwoPoints>(&v->v) : nullptr;
    // The distance is not multiplied by the reference's scale, unlike the one
    // dynamic_block_properties displays, so table cells are compared in block units.
    return plain_real_text(distance_of(tp ? *tp : V::TwoPoints{lin->base, lin->end}));
  }
  return std::nullopt;
}

// Finds which label the lookup tables give for the current values. With rows (10, Small) and (20,
// Large), a distance of 20 gives Large, and 15 gives the column's `unmatched` text. When several
// tables serve the parameter, they must all agree.
DynamicBlockProperty lookup_property(const DynamicBlockModel& model, const DynamicParameter& p, const ParameterValues& values) {
  DynamicBlockProperty out;
  out.name = std::string(parameter_label(p.kind));
  std::string unmatched = "Custom";
  std::optional<std::string> result;
  bool first = true, qualified = false, editable = true;
  for (const DynamicAction& a : model.actions) {
    const auto* t = std::get_if<LookupAction>(&a.kind);
    if (!t || t->columns.empty() || t->rows.empty()) continue;
    std::optional<std::size_t> j;
    // Only a table with a lookup column for this very parameter takes part; the first such column
    // is the one used.
    for (std::size_t c = 0; c < t->columns.size() && !j; ++c)
      if (t->columns[c].lookup && t->columns[c].node == p.node) j = c;
    if (!j) continue;
    qualified = true;
    for (const LookupColumn& c : t->columns) {
      const std::string prop = base::ascii_to_lower(c.property);
      // One column with another property, in any table that takes part, makes the whole property
      // read-only, since dynamic_property_value cannot supply a value for it.
      if (prop != "distance" && prop != "updateddistance" && prop != "visibilitystate" && prop != "lookupstring") editable = false;
    }
    unmatched = t->columns[*j].unmatched;
    // Options gather from all tables taking part, in row order and without repeats. A row too
    // short to reach the column offers none.
    for (const auto& row : t->rows)
      if (*j < row.size() && std::find(out.options.begin(), out.options.end(), row[*j]) == out.options.end())
        out.options.push_back(row[*j]);
    std::optional<std::string> answer;
    for (const auto& row : t->rows) {
      bool matches = true;
      for (std::size_t k = 0; k < t->columns.size() && matches; ++k) {
        const LookupColumn& c = t->columns[k];
        if (c.lookup) continue;
        // A row that ends before this column gets no value, and the test on the next line then
        // stops before it reads row[k].
        auto value = k < row.size() ? dynamic_property_value(model.parameters, values, c.node, c.property) : std::nullopt;
        matches = value && lookup_texts_agree(row[k], *value);
      }
      if (matches) {
        // The first matching row ends the search even when it is too short to hold an answer.
        if (*j < row.size()) answer = row[*j];
        break;
      }
    }
    // Once two tables disagree, or one has no answer, the result is cleared and cannot come back,
    // because every later comparison needs it to be set.
    if (first) result = answer;
    else if (!(result && answer && *result == *answer)) result.reset();
    first = false;
  }
  out.value = result ? *result : unmatched;
  out.editable = qualified && editable;
  return out;
}

}  // namespace

// Finds the dynamic block behind a reference in one of two ways. Without a stored representation,
// the block it inserts must itself be dynamic, and there are no kept values. With one, the
// representation names the source block, and a broken link gives nothing instead of falling back
// on the inserted block.
std::optional<DynamicBlockSource> dynamic_block_source(const Drawing& d, Handle reference) {
  const Insert* ins = reference_of(d, reference);
  if (!ins) return std::nullopt;
  const ObjectIndex index = d.objects ? index_objects_by_handle(*d.objects) : ObjectIndex{};
  std::optional<Handle> rep;
  if (d.objects)
    if (auto x = entity_xdictionary(*d.objects, reference)) rep = stored_dictionary_entry(index, *x, "AcDbBlockRepresentation");
  if (!rep) {
    if (!read_dynamic_block(d, ins->block)) return std::nullopt;
    SharedBlock b = block_by_name(d, ins->block);
    // Prefers the name as the block itself spells it, since the reference may spell it with
    // different case.
    return DynamicBlockSource{b ? b->name : ins->block, {}};
  }
  auto data = stored_dictionary_entry(index, *rep, "AcDbRepData");
  if (!data) return std::nullopt;
  auto obj = index.find(data->value);
  if (obj == index.end()) return std::nullopt;
  std::optional<Handle> record;
  // Only the first 340 group counts. If it holds no valid handle, the reference has no source.
  for (const RawTag& t : obj->second->tags)
    if (t.code == 340) {
      record = parse_hex_handle(t.value);
      break;
    }
  if (!record) return std::nullopt;
  auto name = block_record_name(d, *record);
  SharedBlock b = name ? block_by_name(d, *name) : nullptr;
  if (!b || !read_dynamic_block(d, b->name)) return std::nullopt;
  DynamicBlockSource out{b->name, {}};
  // Kept values are optional: if either dictionary is missing, the source is still returned and
  // readers fall back on the definition.
  if (auto cache = stored_dictionary_entry(index, *rep, "AppDataCache"))
    if (auto data_dict = stored_dictionary_entry(index, *cache, "ACAD_ENHANCEDBLOCKDATA")) {
      auto entries = stored_dictionary_entries(index, *data_dict);
      // Bounds the work on a drawing with a huge dictionary; entries after the first 10000 are
      // ignored.
      if (entries.size() > 10000) entries.resize(10000);
      for (const auto& [entry, h] : entries) {
        auto id = base::parse_int32(base::trim_unicode(entry));
        auto o = index.find(h.value);
        if (!id || o == index.end()) continue;
        // When two entry names read as the same number, the later one that holds a value wins.
        // Records with no readable value are skipped, so the parameter shows its default.
        if (auto v = enhanced_block_value(*o->second)) out.node_values.insert_or_assign(*id, std::move(*v));
      }
    }
  return out;
}

// Lists the custom properties in graph order, each with its current value as text. Lengths and
// coordinates are multiplied by the reference's scale, so they describe the block as inserted.
std::optional<DynamicBlockProperties> dynamic_block_properties(const Drawing& d, Handle reference) {
  auto source = dynamic_block_source(d, reference);
  if (!source) return std::nullopt;
  const Insert* ins = reference_of(d, reference);
  auto model = read_dynamic_block(d, source->block_name);
  if (!ins || !model) return std::nullopt;
  // The sign is dropped so that a mirrored reference still shows positive lengths: a distance of 5
  // under an X scale of -2 gives 10.
  const double sx = std::fabs(ins->scale.x), sy = std::fabs(ins->scale.y);
  const Vec2 base = block_base(d, source->block_name);
  // Uses the drawing's LUPREC for the number of decimals, held between 0 and 8, and 4 when it is
  // absent or not a number. With a setting of 2, 2.5 becomes "2.50".
  auto fixed = [&](double v) {
    std::int64_t prec = 4;
    if (const HeaderValue* h = header_var(d.header, "LUPREC"))
      if (auto n = header_value_as_int(*h)) prec = std::clamp<std::int64_t>(*n, 0, 8);
    return fmt::format("{:.{}f}", v, int(prec));
  };
  DynamicBlockProperties out{source->block_name, {}};
  for (const DynamicParameter& p : model->parameters) {
    if (!p.show_properties) continue;
    const V* v = nullptr;
    if (auto it = source->node_values.find(p.node); it != source->node_values.end()) v = &it->second;
    if (const auto* lin = std::get_if<LinearParam>(&p.kind)) {
      const auto* tp = v ? std::get_if<V::TwoPoints>(&v->v) : nullptr;
      DynamicBlockProperty prop{lin->label, fixed(distance_of(tp ? *tp : V::TwoPoints{lin->base, lin->end}) * sx), {}, true};
      // The list is offered only when its flag is set; otherwise the options stay empty. The
      // entries go through the same scaling and rounding as the value, so the texts can be
      // compared.
      if (lin->values.flags & 8)
        for (double x : lin->values.list) prop.options.push_back(fixed(x * sx));
      out.properties.push_back(std::move(prop));
    } else if (const auto* pt = std::get_if<PointParam>(&p.kind)) {
      const auto* vp = v ? std::get_if<V::Point>(&v->v) : nullptr;
      const Vec3 at = vp ? vp->p : pt->at;
      // Coordinates are relative to the block's base point and ignore the reference's rotation.
      // With the base at x 1, the point at x 4 and an X scale of 2, the value is 6.
      out.properties.push_back({pt->label + " X", fixed((at.x - base.x) * sx), {}, true});
      out.properties.push_back({pt->label + " Y", fixed((at.y - base.y) * sy), {}, true});
    } else if (const auto* vis = std::get_if<VisibilityParam>(&p.kind)) {
      // Falls back on the first state, and on an empty text when there are no states.
      DynamicBlockProperty prop{vis->label, dynamic_property_value(model->parameters, source->node_values, p.node, "VisibilityState").value_or(""), {}, true};
      for (const VisibilityState& s : vis->states) prop.options.push_back(s.name);
      out.properties.push_back(std::move(prop));
    } else if (std::holds_alternative<LookupParam>(p.kind)) {
      out.properties.push_back(lookup_property(*model, p, source->node_values));
    }
  }
  return out;
}

// The enum value is the index into the table, so a new part must get its name at the matching
// position. grip_part_from_name uses these same names for reading.
std::string_view grip_part_name(GripPart p) {
  static constexpr std::string_view kNames[] = {"base", "end", "at"};
  return kNames[std::size_t(p)];
}

// Indexed by the enum value, so the order of names must follow the order of the enum.
std::string_view grip_shape_name(GripShape s) {
  static constexpr std::string_view kNames[] = {"linear", "point", "list"};
  return kNames[std::size_t(s)];
}

// The reverse of grip_part_name, ignoring surrounding white space and ASCII case. The lengths must
// be equal too, and any other text gives no part.
std::optional<GripPart> grip_part_from_name(std::string_view text) {
  text = base::trim_unicode(text);
  for (GripPart p : {GripPart::Base, GripPart::End, GripPart::At})
    if (base::ascii_iequal(text, grip_part_name(p)) && text.size() == grip_part_name(p).size()) return p;
  return std::nullopt;
}

namespace {
// Which grips of a reference the visibility state in force shows.
struct VisibilityContext {
  std::optional<std::int32_t> vis_node;             // the first visibility parameter
  std::optional<std::unordered_set<Handle>> active;  // its current state's handles
  // These two maps lead from graph ids to handles. Parameters refer to their grips by id, while a
  // visibility state lists its objects by handle.
  std::unordered_map<std::int32_t, Handle> grip_handles;
  std::unordered_map<std::int32_t, Handle> parameter_handles;
};

// No grip id shows nothing; the visibility parameter's own grip and every grip without a
// state in force show; otherwise the grip or its parameter must be in the active set.
bool is_grip_active(const VisibilityContext& ctx, std::int32_t node, std::int32_t grip) {
  if (grip == 0) return false;
  if (ctx.vis_node && node == *ctx.vis_node) return true;
  if (!ctx.active) return true;
  if (auto g = ctx.grip_handles.find(grip); g != ctx.grip_handles.end() && ctx.active->contains(g->second)) return true;
  if (auto p = ctx.parameter_handles.find(node); p != ctx.parameter_handles.end() && ctx.active->contains(p->second))
    return true;
  return false;
}
}  // namespace

// Builds the grips in drawing coordinates. It resolves the source and its model, works out which
// grips the current visibility state allows, then goes through the parameters. A reference with no
// dynamic source gives an empty list.
std::vector<DynamicGrip> dynamic_block_grips(const Drawing& d, Handle reference) {
  std::vector<DynamicGrip> out;
  auto source = dynamic_block_source(d, reference);
  if (!source) return out;
  auto model = read_dynamic_block(d, source->block_name);
  const Insert* ins = reference_of(d, reference);
  if (!model || !ins) return out;
  const Vec2 base = block_base(d, source->block_name);
  const double cr = std::cos(ins->rotation), sr = std::sin(ins->rotation);
  // Takes a block point into the drawing: away from the base point, scaled, rotated, then moved to
  // the insertion point. The scale has to come before the rotation. With the base at the origin, a
  // scale of 2, a quarter turn and an insertion at (10,0), the point (3,0) lands at about (10,6).
  auto T = [&](Vec2 p) {
    const double x = (p.x - base.x) * ins->scale.x, y = (p.y - base.y) * ins->scale.y;
    return Vec2{ins->insert.x + cr * x - sr * y, ins->insert.y + sr * x + cr * y};
  };
  // No direction when it cannot be found: too short, or overflowing under a huge scale.
  auto unit = [](Vec2 v) {
    const double l = std::hypot(v.x, v.y);
    return l > 1e-12 && std::isfinite(l) ? Vec2{v.x / l, v.y / l} : Vec2{};
  };

  // Visibility context: the first visibility parameter's current state decides which
  // grips are in force.
  VisibilityContext ctx;
  for (const DynamicParameter& p : model->parameters)
    if (const auto* vis = std::get_if<VisibilityParam>(&p.kind)) {
      ctx.vis_node = p.node;
      const VisibilityState* state = nullptr;
      auto it = source->node_values.find(p.node);
      const auto* text = it != source->node_values.end() ? std::get_if<V::Text>(&it->second.v) : nullptr;
      if (text) {
        // A kept name that matches no state leaves `state` null; it does not fall back on the
        // first state.
        state = find_state_by_name(vis->states, text->text);
      } else if (!vis->states.empty()) {
        state = &vis->states.front();
      }
      // An unset `active` means no state is in force and lets every grip show. A state that lists
      // nothing gives a set that is present but empty, which hides all grips except those of the
      // visibility parameter.
      if (state) ctx.active.emplace(state->active.begin(), state->active.end());
      break;
    }
  for (const GripNode& g : model->grip_nodes) ctx.grip_handles.insert_or_assign(g.node, g.handle);
  for (const DynamicParameter& p : model->parameters) ctx.parameter_handles.insert_or_assign(p.node, p.handle);
  auto shown = [&](std::int32_t node, std::int32_t grip) { return is_grip_active(ctx, node, grip); };

  std::unordered_map<std::string, std::vector<std::string>> choices;
  // Options come from the displayed properties, so a visibility or lookup parameter that does not
  // show its properties normally finds no choices here and gets no list grip. Labels are compared
  // in upper case, and the last property with a given label wins.
  if (auto props = dynamic_block_properties(d, reference))
    for (DynamicBlockProperty& p : props->properties) choices.insert_or_assign(base::ascii_to_upper(p.name), std::move(p.options));

  for (const DynamicParameter& p : model->parameters) {
    // Tested once per parameter. A linear one can add two grips, so the list holds 201 at most.
    if (out.size() >= 200) break;
    const std::int32_t g0 = p.grips.empty() ? 0 : p.grips[0];
    const V* v = nullptr;
    if (auto it = source->node_values.find(p.node); it != source->node_values.end()) v = &it->second;
    if (const auto* lin = std::get_if<LinearParam>(&p.kind)) {
      const auto* tp = v ? std::get_if<V::TwoPoints>(&v->v) : nullptr;
      const Vec3 B = tp ? tp->base : lin->base, E = tp ? tp->end : lin->end;
      const double len = std::hypot(std::hypot(E.x - B.x, E.y - B.y), E.z - B.z);
      // The direction from base to end in block space. When the two coincide it falls back on the
      // X axis, so the grips still get a direction.
      const Vec2 u = len > 1e-12 ? Vec2{(E.x - B.x) / len, (E.y - B.y) / len} : Vec2{1, 0};
      // Finds out which ends the actions listen to. A property such as "EndXDelta" counts for the
      // end alone, and one that names neither end counts for both. Prefixes are compared in lower
      // case.
      bool connected = false, base_driven = false, end_driven = false;
      for (const DynamicAction& a : model->actions)
        for (const ActionConnection& c : a.connections) {
          if (c.node != p.node) continue;
          connected = true;
          const std::string name = base::ascii_to_lower(c.property);
          if (name.starts_with("base") || name.starts_with("updatedbase")) base_driven = true;
          else if (name.starts_with("end") || name.starts_with("updatedend")) end_driven = true;
          else base_driven = end_driven = true;
        }
      // An end that no action listens to gets no grip. Both ends are allowed when nothing is
      // connected or when the parameter is measured from its midpoint.
      const bool base_ok = !connected || lin->from_midpoint || base_driven;
      const bool end_ok = !connected || lin->from_midpoint || end_driven;
      if (base_ok && shown(p.node, g0)) {
        const Vec2 at = T(B.xy());
        // The direction comes from transforming a second point one unit outward and subtracting,
        // so rotation, scale and mirroring all affect it while the insertion cancels out. The base
        // grip points away from the end.
        out.push_back({p.node, GripPart::Base, GripShape::Linear, at, unit(T(B.xy() - u) - at), lin->label, {}});
      }
      // With fewer than two grips the id is 0, which is_grip_active rejects, so no end grip is
      // made.
      if (end_ok && shown(p.node, p.grips.size() > 1 ? p.grips[1] : 0)) {
        const Vec2 at = T(E.xy());
        out.push_back({p.node, GripPart::End, GripShape::Linear, at, unit(T(E.xy() + u) - at), lin->label, {}});
      }
    } else if (const auto* pt = std::get_if<PointParam>(&p.kind)) {
      if (!shown(p.node, g0)) continue;
      const auto* vp = v ? std::get_if<V::Point>(&v->v) : nullptr;
      out.push_back({p.node, GripPart::At, GripShape::Point, T((vp ? vp->p : pt->at).xy()), {}, pt->label, {}});
    } else if (std::holds_alternative<VisibilityParam>(p.kind) || std::holds_alternative<LookupParam>(p.kind)) {
      const std::string label(parameter_label(p.kind));
      auto it = choices.find(base::ascii_to_upper(label));
      // A list with nothing to choose from gets no grip, even when the visibility state would show
      // it.
      if (it == choices.end() || it->second.empty() || !shown(p.node, g0)) continue;
      const Vec3 at = std::holds_alternative<VisibilityParam>(p.kind) ? std::get<VisibilityParam>(p.kind).at
                                                                      : std::get<LookupParam>(p.kind).at;
      out.push_back({p.node, GripPart::At, GripShape::List, T(at.xy()), {}, label, it->second});
    }
  }
  // A huge scale can overflow a position, so such grips are dropped once the list is complete and
  // callers receive only finite positions.
  std::erase_if(out, [](const DynamicGrip& g) { return !std::isfinite(g.at.x) || !std::isfinite(g.at.y); });
  return out;
}

}  // namespace quodra::doc
