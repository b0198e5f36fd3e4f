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

/// One clipboard for the whole program run, shared by every open drawing. The snapshot
/// keeps the table records and blocks the objects need, so they paste whole into any
/// drawing, also after the one they came from was closed.
struct Clipboard {
  std::vector<doc::Entity> objects;
  geom::Vec2 base_point;
  std::optional<std::uint64_t> source_document;  // none: no source, or another program
  std::shared_ptr<const doc::Drawing> snapshot;  // null until the first filling
  std::uint64_t generation = 0;                  // raised by every filling
};

Clipboard& session_clipboard();
/// Empties the clipboard (a new program run starts with it empty).
void clear_clipboard();

/// Copies the objects (each once) with the base point, or the lower-left corner of
/// their extents; gives the number copied.
std::expected<std::size_t, CommandError> copy_to_clipboard(Session& session, const std::vector<doc::Handle>& handles,
                                                           std::optional<geom::Vec2> base);
/// Replaces the clipboard: the objects, the base point, the current document as their
/// source and the records they use, gathered from the current drawing.
void store_clipboard(Session& session, std::vector<doc::Entity> objects, geom::Vec2 base_point);
/// Copies and removes the objects that may be edited; the message counts the others.
std::expected<std::pair<std::size_t, std::optional<std::string>>, CommandError> cut_objects(
    Session& session, const std::vector<doc::Handle>& handles, std::optional<geom::Vec2> base);
/// Adds transformed copies of the clipboard's objects to the current space; they
/// become the selection.
std::expected<std::vector<doc::Handle>, CommandError> paste_clipboard(Session& session, const geom::Affine2& transform);

/// The clipboard as the DXF text of a drawing holding its objects (INSBASE the base
/// point), which other programs and other running copies read; none for more than
/// 50000 objects, none at all, or no installed writer.
std::optional<std::string> clipboard_to_dxf();
/// Fills the clipboard from such text; false (the clipboard unchanged) for text that is
/// not a DXF drawing of 1 to 50000 model-space objects within 256 MiB.
bool clipboard_from_dxf(std::string_view text);

std::optional<std::string> paste_precondition(const Session& session);
std::optional<std::string> paste_orig_precondition(const Session& session);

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
