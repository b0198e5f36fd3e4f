#include "engine/cmd/props/props_query.h"

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/properties/object_description.h"
#include "engine/properties/selection_rows.h"
#include "engine/session/session.h"

namespace quodra::engine {

HandlerResult properties_query(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  if (handles->empty()) return current_properties_summary(d).get();
  Json objects = Json::array();
  for (doc::Handle h : *handles)
    if (const doc::SharedEntity* e = doc::entity_by_handle(d, h)) objects.push_back(entity_properties_json(d, **e).get());
  const std::size_t count = objects.size();
  return Json{{"count", count}, {"objects", std::move(objects)}};
}

HandlerResult properties_describe(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::optional<std::string_view> type;
  if (args.is_object())
    if (auto it = args.find("type"); it != args.end() && it->is_string()) type = it->get_ref<const std::string&>();
  std::vector<std::uint64_t> raw;
  raw.reserve(handles->size());
  for (doc::Handle h : *handles) raw.push_back(h.value);
  return property_report_json(property_rows(*slot->drawing, raw, type)).get();
}

}  // namespace quodra::engine
