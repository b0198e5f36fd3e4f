// Text to MText: merging selected texts into one MText in reading order, or turning
// each Text into an MText of its own that looks the same, and the structured call.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "doc/entity/text_kinds.h"
#include "doc/entity_edits.h"
#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/txt2mtxt_settings.h"

namespace quodra::engine {

struct Txt2MtxtOutcome {
  std::vector<doc::Handle> created;
  std::uint64_t locked_count = 0;
};

/// The Text's value escaped for contents, in a group with height, width and oblique
/// codes where it differs from an MText of the base height.
std::string text_piece_contents(const doc::Text& text, double base_height);
/// The piece of combined MText contents that stands for one text entity: a Text's piece,
/// an MText's contents (with a height code where it differs from the target), else empty.
std::string text_to_mtext_piece(const doc::Entity& entity, double target_height);
/// The MText that replaces a Text converted on its own: same place, alignment and look.
doc::MText text_to_mtext(const doc::Text& text);
/// The edit that turns a stored text into text_to_mtext of this Text.
doc::EntityEdit set_entity_mtext_from_text(doc::Text text);
/// The one operation that changes the drawing; in combining mode all or nothing.
std::expected<Txt2MtxtOutcome, CommandError> merge_texts_to_mtext(Session& session,
                                                                  const std::vector<doc::Handle>& handles,
                                                                  Txt2MtxtOptions options);
/// Whether a goes before b when texts are stacked top-down, then left to right.
bool text_merge_order(const doc::EntityKind& a, const doc::EntityKind& b);

/// {handles?, combine?, sort?: "topdown" | "selection", wrap?} -> {handles, message?}.
HandlerResult txt2mtxt_api(Session& session, const Json& args);
/// The typed command: select, with SEttings asking the three kept answers.
std::expected<CommandPtr, CommandError> new_txt2mtxt_command(Session& session);

}  // namespace quodra::engine
