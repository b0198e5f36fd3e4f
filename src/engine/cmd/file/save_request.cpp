// save_request_for: the target, options and drawing of a save that may be encoded ahead.
#include "engine/cmd/file/save_request.h"

#include <nlohmann/json.hpp>

#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/save_drawing.h"
#include "engine/files/drawing_for_save.h"
#include "engine/files/file_access.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::optional<SaveRequest> save_request_for(const Session& session, std::string_view command, const Json& args) {
  const DocumentSlot* doc = session.current_document();
  std::optional<std::string> path;
  FormatOptions options;
  if (command == "qsave") {
    auto target = save_target_path(session, args);
    if (!target) return std::nullopt;
    path = *target;
    if (path && doc)
      options.binary = document_binary_flag(doc->id) && file_kind_from_extension(*path) == FileKind::Dxf;
  } else if (command == "saveas") {
    auto parsed = saveas_arguments(args);
    if (!parsed) return std::nullopt;
    path = std::move(parsed->path);
    options = parsed->options;
  } else {
    return std::nullopt;
  }
  if (!path || !doc) return std::nullopt;
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->write_drawing) return std::nullopt;
  const SaveHook* versioned = save_hook();
  if ((options.binary || options.version != 255) && (!versioned || !versioned->write_drawing_with_options))
    return std::nullopt;
  const FileKind kind = file_kind_from_extension(*path);
  if (kind != FileKind::Dxf && kind != FileKind::Dwg && kind != FileKind::Dwt) return std::nullopt;
  if (options.binary && kind != FileKind::Dxf) return std::nullopt;
  if (doc->drawing->reference_edit) return std::nullopt;
  // In the Block Editor this is the drawing set aside with the edited block written
  // back, as the save writes it, never the working drawing on screen.
  // A block the edited content can't be saved into: the ordinary save tells why.
  auto drawing = drawing_for_save(*doc);
  if (!drawing) return std::nullopt;
  return SaveRequest{*path, std::move(*drawing), options, doc->drawing};
}

}  // namespace quodra::engine
