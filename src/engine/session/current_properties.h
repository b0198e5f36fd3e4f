// The properties a new object receives, read from the current drawing's header.
#pragma once

#include <expected>
#include <string>

#include "doc/common.h"
#include "doc/entity/entity.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// CLAYER, CECOLOR, CELTYPE, CELWEIGHT, CELTSCALE and CPLOTSTYLE of the current drawing;
/// unusable values fall back to the defaults; the default Common without a document.
doc::Common current_properties(const Session& session);
/// current_properties completed for one new entity (CECOLOR_RGB, THICKNESS for the
/// kinds that have one); NoActiveDocument without a current document.
std::expected<doc::Common, CommandError> new_entity_properties(const Session& session, const doc::EntityKind& kind);
/// TEXTSTYLE when it holds a text (unchanged, even empty), else "Standard".
std::string current_textstyle_name(const Session& session);

}  // namespace quodra::engine
