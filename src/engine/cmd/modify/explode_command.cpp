// EXPLODE over the per-kind explosion of the renderer.
#include "engine/cmd/modify/explode_command.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/blocks/explode_walk.h"
#include "engine/session/session.h"
#include "render/explode.h"

namespace quodra::engine {

std::expected<std::vector<doc::Handle>, CommandError> explode_entities(Session& session,
                                                                       const std::vector<doc::Handle>& handles) {
  return replace_by_pieces(session, handles, [](const doc::Drawing& d, const doc::Entity& source) {
    std::optional<std::vector<doc::Entity>> pieces = render::explode_entity(d, source);
    if (pieces && !source.kind.get_if<doc::Insert>())
      for (doc::Entity& piece : *pieces) piece.common.set_xdata({});
    return pieces;
  });
}

std::expected<nlohmann::json, CommandError> explode_api(Session& session, const nlohmann::json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::expected<std::vector<doc::Handle>, CommandError> created = explode_entities(session, *handles);
  if (!created) return std::unexpected(created.error());
  nlohmann::json list = nlohmann::json::array();
  for (doc::Handle h : *created) list.push_back(fmt::format("{:X}", h.value));
  return nlohmann::json{{"handles", std::move(list)}};
}

}  // namespace quodra::engine
