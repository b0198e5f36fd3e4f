// The session's clipboard: copies of objects with a base point and the block
// definitions they use, filled by cut and copy and read by the paste commands.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

/// One clipboard for the whole program run, shared by every open drawing.
struct Clipboard {
  std::vector<doc::Entity> objects;
  geom::Vec2 base_point;
  std::optional<std::uint64_t> source_document;  // none: no source, or another program
  std::vector<doc::SharedBlock> blocks;           // the definitions the objects use
};

Clipboard& session_clipboard();
/// Empties the clipboard (a new program run starts with it empty).
void clear_clipboard();

/// Copies the objects (each once) with the base point, or the lower-left corner of
/// their extents; gives the number copied.
std::expected<std::size_t, CommandError> copy_to_clipboard(Session& session, const std::vector<doc::Handle>& handles,
                                                           std::optional<geom::Vec2> base);
/// Copies and removes the objects that may be edited; the message counts the others.
std::expected<std::pair<std::size_t, std::optional<std::string>>, CommandError> cut_objects(
    Session& session, const std::vector<doc::Handle>& handles, std::optional<geom::Vec2> base);
/// Adds transformed copies of the clipboard's objects to the current space; they
/// become the selection.
std::expected<std::vector<doc::Handle>, CommandError> paste_clipboard(Session& session, const geom::Affine2& transform);

std::optional<std::string> paste_precondition(const Session& session);
std::optional<std::string> paste_orig_precondition(const Session& session);
std::optional<std::string> clear_selection_precondition(const Session& session);

HandlerResult cutclip_api(Session& session, const Json& args);
HandlerResult cutbase_api(Session& session, const Json& args);
HandlerResult copyclip_api(Session& session, const Json& args);
HandlerResult copybase_api(Session& session, const Json& args);
HandlerResult pasteclip_api(Session& session, const Json& args);
HandlerResult pasteblock_api(Session& session, const Json& args);
HandlerResult pasteorig_api(Session& session, const Json& args);
HandlerResult erase_selection_api(Session& session, const Json& args);

/// The interactive forms: select-then-act for cut and copy, "Specify base point" for
/// the base-point forms, and the paste prompt.
std::expected<CommandPtr, CommandError> new_cutclip_command(Session& session);
std::expected<CommandPtr, CommandError> new_copyclip_command(Session& session);
std::expected<CommandPtr, CommandError> new_cutbase_command(Session& session);
std::expected<CommandPtr, CommandError> new_copybase_command(Session& session);
std::expected<CommandPtr, CommandError> new_pasteclip_command(Session& session);
std::expected<CommandPtr, CommandError> new_pasteblock_command(Session& session);
std::expected<CommandPtr, CommandError> new_pasteorig_command(Session& session);

}  // namespace quodra::engine
