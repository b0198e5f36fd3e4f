// Draw order: a space draws its entities in the order its store holds them, the first
// at the bottom. Moving a set to the front, to the back, or directly above or under
// reference objects keeps the set's own relative order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

enum class DrawOrder : std::uint8_t { Front, Back, Above, Under };

/// Moves the entities of the current space named by `handles` (others are skipped) and
/// answers how many distinct ones were found there. Above and under without a
/// reference left in the space (references being moved do not count) fail with "no
/// reference objects", changing nothing.
std::expected<std::size_t, CommandError> apply_draw_order(Session& session, const std::vector<doc::Handle>& handles,
                                                          DrawOrder order,
                                                          const std::vector<doc::Handle>& reference_handles);

enum class AnnotationCategory : std::uint8_t { Text, Dimensions, Leaders, All };

/// Every annotation of the category in the current space to the front:
/// {"moved": n, "message": "n object(s) brought to front."}.
HandlerResult bring_annotations_to_front(Session& session, AnnotationCategory category);

HandlerResult draworder_api(Session& session, const Json& args);
HandlerResult draworder_front_api(Session& session, const Json& args);
HandlerResult draworder_back_api(Session& session, const Json& args);
HandlerResult draworder_above_api(Session& session, const Json& args);
HandlerResult draworder_under_api(Session& session, const Json& args);
HandlerResult hatchtoback_api(Session& session, const Json& args);
HandlerResult texttofront_api(Session& session, const Json& args);
HandlerResult texttofront_text_api(Session& session, const Json& args);
HandlerResult texttofront_dimensions_api(Session& session, const Json& args);
HandlerResult texttofront_leaders_api(Session& session, const Json& args);
HandlerResult texttofront_all_api(Session& session, const Json& args);

}  // namespace quodra::engine
