// The structured calls on dynamic blocks and their references.
#include "engine/cmd/dynblock/dynblock_calls.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/handle_text.h"
#include "engine/blocks/block_command_helpers.h"
#include "engine/blocks/dynamic_block_edits.h"
#include "engine/cmd/dynblock/dynblock_json.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Answers the structured calls on dynamic blocks: each handler checks its JSON arguments, reads or
// edits the active drawing and returns JSON. A bad argument or a refused edit comes back as an
// error that carries the call's id, while a block or reference that is not dynamic gives null or
// an empty list. The two editing calls reply with property rows read after the edit. They fetch
// the active drawing again for that, since a pointer taken earlier may no longer be the session's
// drawing.
const doc::Drawing* active(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? slot->drawing.get() : nullptr;
}

std::unexpected<CommandError> invalid(std::string_view id, std::string message) {
  return std::unexpected(CommandError::invalid_params(std::string(id), std::move(message)));
}

// Gives an empty array when the handle has no dynamic properties.
Json property_rows(const doc::Drawing& d, doc::Handle h) {
  Json rows = Json::array();
  if (auto props = doc::dynamic_block_properties(d, h))
    for (const doc::DynamicBlockProperty& p : props->properties) rows.push_back(dynamic_property_json(p));
  return rows;
}

// The grip call also takes a hexadecimal handle written with a leading '+' ("+2F").
std::optional<doc::Handle> grip_handle_arg(const Json& args) {
  // Text is read here alone, with no second try by the general reader: " +60 " is accepted and
  // "++60" is refused. A handle given as a number takes the path below.
  if (auto it = args.find("handle"); it != args.end() && it->is_string())
    return doc::parse_hex_handle_plus(it->get_ref<const std::string&>());
  return json_arg_handle(args, "handle");
}

// The reference named by `handle`: read, found in a space, and a block reference.
std::expected<doc::Handle, CommandError> reference_argument(const Session& session, const Json& args, std::string_view id) {
  // A missing handle is reported ahead of a missing document. Success also proves that there is an
  // active drawing, which blocks_reference_api relies on.
  auto h = json_arg_handle(args, "handle");
  if (!h) return invalid(id, "`handle` is required");
  const doc::Drawing* d = active(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* e = doc::entity_by_handle(*d, *h);
  if (!e || !*e) return invalid(id, "no object " + doc::handle_hex(*h));
  if (!(*e)->kind.get_if<doc::Insert>()) return invalid(id, "`handle` is not a block reference");
  return *h;
}

}  // namespace

HandlerResult blocks_dynamic_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "blocks.dynamic";
  // The order matters: a constant JSON object must not be indexed by a key it lacks, so `contains`
  // comes before the type check.
  if (!args.is_object() || !args.contains("name") || !args["name"].is_string()) return invalid(kId, "`name` is required");
  const std::string name = args["name"].get<std::string>();
  const doc::Drawing* d = active(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  // Model space passes in any letter case even when the block lookup finds nothing, so
  // "*model_space" in an ordinary drawing gives null and not an error.
  if (!doc::block_by_name(*d, name) && !base::ascii_iequal(name, "*Model_Space")) return invalid(kId, "no block `" + name + "`");
  auto model = doc::read_dynamic_block(*d, name);
  if (!model) return Json(nullptr);
  return dynamic_block_model_json(*model);
}

HandlerResult blocks_reference_api(Session& session, const Json& args) {
  auto h = reference_argument(session, args, "blocks.reference");
  if (!h) return std::unexpected(h.error());
  // The dereference is sound because reference_argument fails without an active drawing.
  const doc::Drawing& d = *active(session);
  auto source = doc::dynamic_block_source(d, *h);
  auto props = doc::dynamic_block_properties(d, *h);
  if (!source || !props) return Json(nullptr);
  Json values = Json::object();
  // JSON keys are text, so node 1 is written under "1".
  for (const auto& [node, v] : source->node_values) values[std::to_string(node)] = parameter_value_json(v);
  return Json{{"definition", source->block_name}, {"values", std::move(values)}, {"properties", property_rows(d, *h)}};
}

HandlerResult blocks_reference_grips_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "blocks.reference.grips";
  auto h = json_arg_handle(args, "handle");
  if (!h) return invalid(kId, "`handle` is required");
  const doc::Drawing* d = active(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  // Anything but a dynamic block reference has no grips: the list is empty.
  Json grips = Json::array();
  for (const doc::DynamicGrip& g : doc::dynamic_block_grips(*d, *h)) grips.push_back(dynamic_grip_json(g));
  return grips;
}

HandlerResult blocks_reference_set_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "blocks.reference.set";
  auto h = json_arg_handle(args, "handle");
  if (!h) return invalid(kId, "`handle` is required");
  if (!args.contains("name") || !args["name"].is_string()) return invalid(kId, "`name` is required");
  std::string value;
  if (!args.contains("value")) return invalid(kId, "`value` is required");
  // Numbers become text here because the property setter takes text: 8 turns into "8". Other JSON
  // types, such as true, are refused.
  if (const Json& v = args["value"]; v.is_string()) value = v.get<std::string>();
  else if (v.is_number()) value = v.dump();
  else return invalid(kId, "`value` is required");
  if (!active(session)) return std::unexpected(CommandError::no_active_document());
  if (auto r = set_property_in_drawing(session, *h, args["name"].get<std::string>(), value); !r) return invalid(kId, r.error());
  // The drawing is fetched anew so that the rows show the value the edit left, which may differ
  // from the one sent: "closed" comes back as "Closed".
  return Json{{"properties", property_rows(*active(session), *h)}};
}

HandlerResult blocks_reference_grip_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "blocks.reference.grip";
  if (!args.is_object() || args.empty()) return invalid(kId, "`handle` is required");
  auto h = grip_handle_arg(args);
  if (!h) return invalid(kId, "`handle` is required");
  const Json* node = args.contains("node") ? &args["node"] : nullptr;
  // Large unsigned numbers are compared as unsigned, since a signed read could wrap them.
  // 2147483647 passes, 2147483648 and 2.5 do not.
  if (!node || !node->is_number_integer() || node->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
      (node->is_number_unsigned() ? node->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max())
                                  : node->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
    return invalid(kId, "`node` (a parameter's graph id) is required");
  // A part that is absent, not text or not a known name leaves this empty, and all three get the
  // same refusal.
  std::optional<doc::GripPart> part;
  if (args.contains("part") && args["part"].is_string()) part = doc::grip_part_from_name(args["part"].get<std::string>());
  if (!part) return invalid(kId, "`part` must be base, end or at");
  const Json* to = args.contains("to") ? &args["to"] : nullptr;
  if (!to || !to->is_array() || to->size() != 2 || !(*to)[0].is_number() || !(*to)[1].is_number())
    return invalid(kId, "`to` [x, y] is required");
  // The range check on `node` makes this narrowing to 32 bits exact.
  if (auto r = drag_grip_in_drawing(session, *h, std::int32_t(node->get<std::int64_t>()), *part, (*to)[0].get<double>(),
                                    (*to)[1].get<double>());
      !r)
    return invalid(kId, r.error());
  return Json{{"properties", property_rows(*active(session), *h)}};
}

}  // namespace quodra::engine
