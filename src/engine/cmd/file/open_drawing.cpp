// The "open" handler: a path or Base64 bytes read through the file-format services
// into a new current document.
#include "engine/cmd/file/open_drawing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

#include "base/utf8.h"
#include "engine/cmd/file/document_files.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/files/base64_text.h"
#include "engine/files/file_access.h"
#include "engine/files/file_hooks.h"
#include "engine/files/guarded_files.h"
#include "engine/session/session.h"
#include "engine/files/xref_reload.h"
#include "engine/session/operations.h"

namespace quodra::engine {

namespace {

// Reads the whole file up to the drawing size limit. A failure becomes an invalid-parameters error
// of "open" with the path in front of the reason.
std::expected<std::string, CommandError> read_named_file(const std::string& path) {
  auto bytes = read_file_unless_assistant(std::filesystem::path(path), kDrawingFileLimit);
  if (!bytes) return std::unexpected(CommandError::invalid_params("open", path + ": " + bytes.error().message));
  // Moved out, so a large file isn't copied on return.
  return std::move(*bytes);
}

}  // namespace

std::expected<std::size_t, CommandError> add_opened_document(Session& session, LoadedDrawing loaded) {
  // Must come first: if the running command can't be ended, the open stops here with the session's
  // documents unchanged.
  if (auto ended = end_command_before_document_change(session); !ended) return std::unexpected(ended.error());
  // Copied before the drawing is moved away below, as they are echoed only after the document has
  // been added.
  std::vector<std::string> warnings = loaded.drawing.warnings;
  std::string title = document_title_from_path(loaded.name);
  // From here on the drawing is shared as const; an edit can't change this object in place.
  auto drawing = std::make_shared<const doc::Drawing>(std::move(loaded.drawing));
  const std::size_t index = add_document(session, std::move(drawing), std::move(title), std::move(loaded.path));
  // The flag is filed under the document's id, which exists only once the document has been added.
  set_document_binary_flag(session.documents[index].id, loaded.binary);
  for (const std::string& warning : warnings) session_echo(session, warning);
  return index;
}

// The road for bytes already in memory. Without a `path` the document has a name but no file
// behind it.
std::expected<std::size_t, CommandError> open_bytes(Session& session, std::string_view bytes, std::string name,
                                                    std::optional<std::string> path) {
  auto loaded = read_loaded_drawing(bytes, std::move(name), std::move(path));
  if (!loaded) return std::unexpected(loaded.error());
  return add_opened_document(session, std::move(*loaded));
}

// Tries the hook for large files first and falls back to reading all the bytes. The hook is passed
// over when there is none, when the assistant flag is set or when the path fails the check for
// control characters. An empty answer from it means "not mine" and leads to the plain road, while
// an error it returns is final.
std::expected<std::size_t, CommandError> open_drawing_file(Session& session, const std::string& path) {
  // A large DXF is parsed while it is read, and a DWG is read by the reader where it
  // lies; what the plain road would refuse or read otherwise takes that road.
  if (const FileFormatHooks* hooks = file_hooks(); hooks && hooks->open_large && !assistant_file_flag() &&
                                             refuse_control_characters(std::filesystem::path(path)))
    if (auto drawing = hooks->open_large(path)) {
      if (!*drawing) return std::unexpected(CommandError::invalid_params("open", std::move(drawing->error())));
      return add_opened_document(session, LoadedDrawing{std::move(**drawing), path, path, false});
    }
  auto bytes = read_named_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  // The bytes are handed over and not used again here. The path serves both as the name and as the
  // place to save back to.
  auto loaded = read_loaded_drawing_taken(std::move(*bytes), path, path);
  if (!loaded) return std::unexpected(loaded.error());
  return add_opened_document(session, std::move(*loaded));
}

Json open_result(const Session& session, std::size_t index, bool with_entities) {
  Json result = Json::object();
  result["index"] = index;
  Json warnings = Json::array();
  // An index out of range gives no error: the result then has only the index and an empty warnings
  // list.
  if (index < session.documents.size()) {
    const doc::Drawing& drawing = *session.documents[index].drawing;
    if (with_entities) {
      std::uint64_t count = drawing.model.count();
      // Ten entities in model space and layouts of 3 and 0 give 13.
      for (const doc::DrawingLayout& layout : drawing.layouts) count += layout.entities.count();
      result["entities"] = count;
    }
    for (const std::string& w : drawing.warnings) warnings.push_back(w);
  }
  // Set in every case, so callers find an array even when there are no warnings.
  result["warnings"] = std::move(warnings);
  return result;
}

HandlerResult open_document_guarded(Session& session, const std::function<HandlerResult()>& open) {
  // Both are noted before the open runs, since the open may add documents and change the current
  // one.
  const std::size_t before = session.documents.size(), current = session.current;
  try {
    // An ordinary error comes back as a value and passes through unchanged; only an exception
    // leads to the clean-up below.
    return open();
  } catch (...) {
    // A half-done open must not leave a document behind that nothing reported.
    if (session.documents.size() > before) session.documents.resize(before);
    // Brings back the earlier current document, held within the list: with two documents left, an
    // earlier index of 1 stays 1. An empty list gives 0, which also avoids the wrap-around of
    // size() - 1.
    session.current = session.documents.empty() ? 0 : std::min(current, session.documents.size() - 1);
    // Counted up after every such fault, even if no document had been added.
    ++session.document_list_changes;
    return std::unexpected(CommandError::internal("open", "panic"));
  }
}

namespace {

HandlerResult open_unguarded(Session& session, const Json& args) {
  const Json* path = nullptr;
  const Json* data = nullptr;
  const Json* name = nullptr;
  if (args.is_object()) {
    // An argument that isn't a string is treated as if it were missing.
    if (auto it = args.find("path"); it != args.end() && it->is_string()) path = &*it;
    if (auto it = args.find("data"); it != args.end() && it->is_string()) data = &*it;
    if (auto it = args.find("name"); it != args.end() && it->is_string()) name = &*it;
  }
  // A path wins over `data`, and `name` is then ignored.
  if (path) {
    const std::string p = path->get<std::string>();
    auto index = open_drawing_file(session, p);
    if (!index) return std::unexpected(index.error());
    // Runs only after the document is in the session, because it finds it by index.
    reload_xrefs_after_open(session, *index);
    return open_result(session, *index, true);
  }
  if (data) {
    // Takes a reference to the text, so a long Base64 string isn't copied before decoding.
    auto bytes = decode_base64_lenient(data->get_ref<const std::string&>());
    if (!bytes) return std::unexpected(CommandError::invalid_params("open", "invalid base64"));
    // Unnamed bytes are called "Drawing.dxf". No path is passed, since there is no file to save
    // back to.
    auto index = open_bytes(session, *bytes, name ? name->get<std::string>() : std::string("Drawing.dxf"), std::nullopt);
    if (!index) return std::unexpected(index.error());
    reload_xrefs_after_open(session, *index);
    // The entity count is given only for opens from a path.
    return open_result(session, *index, false);
  }
  return std::unexpected(CommandError::invalid_params("open", "`path` or `data` (base64) is required"));
}

}  // namespace

HandlerResult open_api(Session& session, const Json& args) {
  return open_document_guarded(session, [&] { return open_unguarded(session, args); });
}

std::expected<LoadedDrawing, std::string> read_drawing_for_interface(const std::string& path) {
  // Failures read as the structured open's own, in its text form. The path is shown
  // lossily: a message is text, and a name that is not UTF-8 must not break it.
  const auto refused = [&](std::string_view why) {
    return std::unexpected(CommandError::invalid_params("open", base::utf8_lossy(path) + ": " + std::string(why)).text());
  };
  try {
    // The lossy conversion changes a path only if it isn't valid UTF-8, so a difference reveals
    // such a name before anything is read.
    if (base::utf8_lossy(path) != path) return refused("the file name is not valid Unicode, so Quodra can't save back to it");
    auto bytes = read_file_unless_assistant(std::filesystem::path(path), kDrawingFileLimit);
    if (!bytes) return refused(bytes.error().message);
    auto loaded = read_loaded_drawing_taken(std::move(*bytes), path, path);
    // The reader's own text is passed on without the path in front, unlike the refusals made here.
    if (!loaded) return std::unexpected(loaded.error().text());
    return std::move(*loaded);
  } catch (...) {
    // Any exception becomes an ordinary refusal, so none escapes into the thread that does the
    // reading.
    return refused("the file could not be read");
  }
}

// The second step after read_drawing_for_interface. It changes the session, and gives the same
// result as opening by path, entity count included.
HandlerResult apply_loaded_drawing(Session& session, LoadedDrawing loaded) {
  auto index = add_opened_document(session, std::move(loaded));
  if (!index) return std::unexpected(index.error());
  reload_xrefs_after_open(session, *index);
  return open_result(session, *index, true);
}

}  // namespace quodra::engine
