// arrayedit by structured call.
#include "engine/cmd/array/array_edit_calls.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/args/call_args.h"
#include "engine/cmd/array/array_engine.h"
#include "engine/cmd/array/array_internal.h"
#include "engine/cmd/array/array_source_edit.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using array_detail::kDegree;
constexpr std::string_view kName = "arrayedit";

// Treats a key holding JSON null like a missing key, so callers can send null for "leave
// unchanged". The pointer refers into args and lasts only as long as args does.
const Json* member(const Json& args, std::string_view key) {
  auto it = args.find(std::string(key));
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

// A present count must be an integer from 1 to 2^32 - 1.
std::expected<void, CommandError> count_key(const Json& args, std::string_view key, std::uint32_t& field) {
  const Json* v = member(args, key);
  if (!v) return {};
  // The signed test comes first so that a negative number is refused before the unsigned read
  // could turn it into a huge one. 4294967296 passes the first test and fails the second; 2.0 is
  // refused because it is stored as a float.
  if (v->is_number_integer() && v->get<std::int64_t>() >= 1 && v->get<std::uint64_t>() <= 4294967295u) {
    field = std::uint32_t(v->get<std::uint64_t>());
    return {};
  }
  return std::unexpected(invalid_params(kName, fmt::format("`{}` must be a whole number of at least 1", key)));
}

// Has three outcomes: an error for a non-number or non-finite value, an empty optional for an
// absent key, otherwise the number. Callers must check the expected before the optional.
std::expected<std::optional<double>, CommandError> number_key(const Json& args, std::string_view key) {
  const Json* v = member(args, key);
  if (!v) return std::nullopt;
  if (v->is_number() && std::isfinite(v->get<double>())) return v->get<double>();
  return std::unexpected(invalid_params(kName, fmt::format("`{}` must be a number", key)));
}

// The factor scales only a value that was given; with the key absent or invalid, the field keeps
// its old value unscaled.
std::expected<void, CommandError> number_into(const Json& args, std::string_view key, double& field,
                                              double factor = 1) {
  auto v = number_key(args, key);
  if (!v) return std::unexpected(v.error());
  if (*v) field = **v * factor;
  return {};
}

}  // namespace

// Writes into p key by key, so an error can leave earlier keys already applied; pass a copy, as
// arrayedit_handler does. Keys that belong to the other kind of array are ignored, for instance
// "items" on a rectangular one.
std::expected<void, CommandError> apply_arrayedit_params(doc::ArrayParams& p, const Json& args,
                                                        const geom::Affine2& inverse_placement) {
  if (!args.is_object()) return {};
  if (auto r = count_key(args, "levels", p.levels); !r) return r;
  if (auto r = number_into(args, "levelSpacing", p.level_spacing); !r) return r;
  if (auto* rect = std::get_if<doc::RectArray>(&p.kind)) {
    for (auto [key, field] : {std::pair{"cols", &rect->cols}, std::pair{"rows", &rect->rows}})
      if (auto r = count_key(args, key, *field); !r) return r;
    if (auto r = number_into(args, "colSpacing", rect->col_spacing); !r) return r;
    if (auto r = number_into(args, "rowSpacing", rect->row_spacing); !r) return r;
    if (auto r = number_into(args, "axisAngle", rect->axis_angle, kDegree); !r) return r;
    return number_into(args, "rowElevation", rect->row_elevation);
  }
  // Whatever is not a RectArray must be a PolarArray here, since std::get throws on any other
  // alternative.
  auto& q = std::get<doc::PolarArray>(p.kind);
  // Must be read before "angleBetween", which is turned into a fill using the item count:
  // {"items": 6, "angleBetween": 30} calls fill_from_angle_between(30, 6), not with the old count.
  if (auto r = count_key(args, "items", q.items); !r) return r;
  if (auto r = count_key(args, "rows", q.rows); !r) return r;
  if (auto r = number_into(args, "rowSpacing", q.row_spacing); !r) return r;
  if (auto r = number_into(args, "rowElevation", q.row_elevation); !r) return r;
  auto angle = number_key(args, "angle");
  if (!angle) return std::unexpected(angle.error());
  if (*angle) {
    auto fill = clamp_fill_angle(**angle);
    if (!fill) return std::unexpected(CommandError::message(fill.error()));
    q.fill = *fill;
  }
  // Read after "angle", so when both are given this one decides the fill, though "angle" must
  // still be valid.
  auto between = number_key(args, "angleBetween");
  if (!between) return std::unexpected(between.error());
  if (*between) {
    auto fill = fill_from_angle_between(**between, q.items);
    if (!fill) return std::unexpected(CommandError::message(fill.error()));
    q.fill = *fill;
  }
  if (const Json* r = member(args, "rotate"); r && r->is_boolean()) q.rotate = r->get<bool>();
  // The caller's point is taken back through the array's placement, because the params hold the
  // centre in the array's own coordinates.
  if (std::optional<geom::Vec2> c = arg_point(args, "center")) q.center = inverse_placement.apply(*c);
  return {};
}

// Applies the requested changes in a fixed order: reset, replace, base, params, source. Each step
// that changes the array does so before the next one looks it up, so later steps build on earlier
// ones.
HandlerResult arrayedit_handler(Session& session, const Json& args) {
  std::optional<doc::Handle> handle;
  if (args.is_object() && args.contains("handle")) {
    const Json& v = args.at("handle");
    if (v.is_string()) handle = doc::parse_hex_handle(v.get<std::string>());
    else if (v.is_number_unsigned()) handle = doc::Handle{v.get<std::uint64_t>()};
  }
  if (!handle) return std::unexpected(invalid_params_str(kName, "`handle` (the array) is required"));
  // Looks the array up afresh on each call, because a rebuild in an earlier step makes a
  // previously fetched ArrayReference out of date.
  auto current = [&]() -> std::expected<ArrayReference, CommandError> {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    return array_by_handle(*slot->drawing, *handle);
  };
  if (auto ok = refuse_while_source_edit_open(session); !ok) return std::unexpected(ok.error());
  auto found = current();
  if (!found) return std::unexpected(found.error());
  // Needed only for "center", but obtained before any change, so a failure here leaves the array
  // as it was.
  auto inverse = array_placement_inverse(*found);
  if (!inverse) return std::unexpected(inverse.error());

  // Only a literal true resets. Running before "replace" lets one call clear the old replacements
  // and add new ones.
  if (const Json* r = member(args, "reset"); r && r->is_boolean() && r->get<bool>()) {
    auto a = current();
    if (!a) return std::unexpected(a.error());
    a->params.replaced.clear();
    if (auto ok = rebuild_array(session, *handle, std::move(a->params), std::nullopt); !ok)
      return std::unexpected(ok.error());
  }
  if (const Json* r = member(args, "replace")) {
    auto objects = args_handles(session, *r);
    if (!objects) return std::unexpected(objects.error());
    // The item numbers are read before the block is made, so that a bad list leaves
    // no stray block behind.
    const Json* list = r->is_object() ? member(*r, "items") : nullptr;
    const bool as_source = list && list->is_string() && base::ascii_iequal(list->get<std::string>(), "source");
    std::vector<ArrayItem> targets;
    if (list && list->is_array()) {
      for (std::size_t i = 0; i < list->size() && i < doc::kMaxArrayItems; ++i) {
        std::optional<ArrayItem> item = json_item_triple((*list)[i]);
        if (!item)
          return std::unexpected(invalid_params_str(kName, "`replace.items` holds [i, j, level] item numbers"));
        targets.push_back(*item);
      }
    } else if (!as_source) {
      return std::unexpected(
          invalid_params_str(kName, "`replace.items` must be a list of [i, j, level] or \"source\""));
    }
    std::optional<geom::Vec2> base = arg_point(*r, "base");
    // Without a given base point, the centre of the objects' extents serves.
    if (!base) base = handles_extents_center(*session.current_document()->drawing, *objects);
    auto block = replacement_block_from_objects(session, *handle, *objects, *base);
    if (!block) return std::unexpected(block.error());
    auto a = current();
    if (!a) return std::unexpected(a.error());
    // With "source" the targets list is empty, so the block becomes the source and no replacement
    // entries are added. With a list, the source stays and [2, 1, 0] adds the entry {2, 1, 0,
    // block}.
    if (as_source) a->params.source = *block;
    for (const ArrayItem& t : targets) a->params.replaced.push_back({t.i, t.j, t.level, *block});
    if (auto ok = rebuild_array(session, *handle, std::move(a->params), std::nullopt); !ok)
      return std::unexpected(ok.error());
  }
  if (std::optional<geom::Vec2> b = arg_point(args, "base"))
    if (auto ok = set_array_base_point(session, *handle, *b); !ok) return std::unexpected(ok.error());

  auto a = current();
  if (!a) return std::unexpected(a.error());
  // Edited as a copy so it can be compared with the stored params: a call that names no param, or
  // repeats current values, causes no rebuild.
  doc::ArrayParams changed = a->params;
  if (auto ok = apply_arrayedit_params(changed, args, *inverse); !ok) return std::unexpected(ok.error());
  if (!(changed == a->params))
    if (auto ok = rebuild_array(session, *handle, std::move(changed), std::nullopt); !ok)
      return std::unexpected(ok.error());
  // Comes last, because once a source edit is open, further arrayedit calls are refused until it
  // is closed. Any value but null starts it; without "item" a default ArrayItem is used.
  if (const Json* src = member(args, "source")) {
    ArrayItem item;
    if (src->is_object() && src->contains("item")) {
      std::optional<ArrayItem> read = json_item_triple(src->at("item"));
      if (!read) return std::unexpected(invalid_params_str(kName, "`source.item` is [i, j, level]"));
      item = *read;
    }
    auto copies = start_source_edit(session, *handle, item);
    if (!copies) return std::unexpected(copies.error());
    Json list = Json::array();
    for (doc::Handle h : *copies) list.push_back(doc::handle_hex(h));
    return Json{{"handle", doc::handle_hex(*handle)}, {"source", std::move(list)}};
  }
  return Json{{"handle", doc::handle_hex(*handle)}};
}

// Saving is the default: only a boolean false discards, while a missing or non-boolean "save"
// counts as true.
HandlerResult arrayclose_handler(Session& session, const Json& args) {
  const bool save = !(args.is_object() && args.contains("save") && args.at("save").is_boolean()) || args.at("save").get<bool>();
  return close_source_edit(session, save);
}

}  // namespace quodra::engine
