// Single-line text: the current style and height, a ready Text geometry, and the
// structured `text` call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "doc/entity/text_kinds.h"
#include "engine/session/catalog.h"
#include "engine/session/current_properties.h"

namespace quodra::engine {

/// TEXTSIZE as a real (an integer converted, a text read after trimming); 0.2 when it
/// is missing, a point, unreadable or not finite.
double current_text_height(const Session& session);
/// A Text at (x, y) in the current style; the alignment point is the insertion point
/// unless the text is left-baseline.
doc::Text new_text_geometry(const Session& session, double x, double y, std::string contents, double height,
                            double rotation, doc::TextHAlign halign, doc::TextVAlign valign);

/// The largest text a text or MText call takes, in bytes.
inline constexpr std::size_t kMaxTextCallBytes = 1000000;

/// {at, text, height?, rotation? (degrees), justify?} -> {"handle"}.
HandlerResult text_api(Session& session, const Json& args);

}  // namespace quodra::engine
