// save_drawing_to_path: guards, encoding, backup copy, atomic write, and the document
// taking the file as its own.
#include "engine/cmd/file/save_drawing.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "doc/header_vars.h"
#include "dxf/drawing_version.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/file/document_files.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/files/atomic_write.h"
#include "engine/files/backup_copy.h"
#include "engine/files/base64_text.h"
#include "engine/files/drawing_for_save.h"
#include "engine/files/file_access.h"
#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

namespace {

// Starts with the full stop because it is joined straight onto the explained error.
constexpr std::string_view kNotChanged =
    ". The file was not changed; use Save As to save the drawing under another name or in another folder.";

std::string couldnt_save(const std::string& path, const FileError& error) {
  return "Couldn't save " + path + ": " + explain_write_error(path, error) + std::string(kNotChanged);
}

}  // namespace

// Gives the file's bytes and writes nothing to disk. The path selects the format and need not name
// a real file: drawing_bytes and document_bytes_api pass a made-up "drawing." name. The command
// name goes into the message when encoding fails.
std::expected<std::string, CommandError> encode_for_save(Session& session, std::string_view command,
                                                         const std::string& path, FormatOptions options) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // In the Block Editor the file gets the whole drawing, not the block shown.
  auto drawing = drawing_for_save(*doc);
  if (!drawing) return std::unexpected(drawing.error());
  auto bytes = encode_drawing(**drawing, path, options);
  if (!bytes) return std::unexpected(CommandError::invalid_params(std::string(command), bytes.error()));
  return std::move(*bytes);
}

// Runs in a fixed order: checks, encoding, backup, write, and only then the changes to the
// document. A failure at any step returns before the document's path, title or saved drawing is
// set, so it still counts as unsaved. A path that is not of a drawing kind is written too, but
// without a backup and without the document taking the file as its own.
std::expected<std::uint64_t, CommandError> save_drawing_to_path(Session& session, std::string_view command,
                                                                const std::string& path, FormatOptions options) {
  // Before any look at the disk: the system would see the name cut at a NUL. The path
  // is not repeated in the message, being what is wrong.
  if (!refuse_control_characters(path))
    return std::unexpected(CommandError::invalid_params(std::string(command), std::string(kControlCharacterInPath)));
  const bool drawing_kind = is_drawing_kind_path(path);
  if (drawing_kind) {
    if (session.documents.empty()) return std::unexpected(CommandError::no_active_document());
    const DocumentSlot* current = session.current_document();
    // Saving onto the document's own file skips the search through the other tabs.
    const bool own_file = current && current->path && paths_refer_to_same_file(*current->path, path);
    if (!own_file) {
      for (std::size_t i = 0; i < session.documents.size(); ++i) {
        if (i == session.current) continue;
        const DocumentSlot& other = session.documents[i];
        if (other.path && paths_refer_to_same_file(*other.path, path))
          return std::unexpected(CommandError::invalid_params(
              std::string(command), path + " is open in another tab (" + other.title +
                                        "). Close that drawing first, or save this one under another name."));
      }
    }
  }
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  if (doc->drawing->reference_edit)
    return std::unexpected(CommandError::invalid_params(
        std::string(command),
        "A block reference is being edited in place: finish with REFCLOSE (Save or Discard) before saving."));
  // Held from before the encoding, so that saved_drawing later names the drawing the bytes were
  // made from.
  const DrawingPtr saved = doc->drawing;
  // An encoding made ahead serves only the very save it was made for: the same target
  // text, options and document drawing. In the Block Editor every change to what the
  // save writes (an edit, saving or leaving the block) replaces the document drawing.
  // Any other is dropped, and the drawing encoded now.
  std::optional<PreparedSave> prepared = std::exchange(session.prepared_save, std::nullopt);
  // The prepared save has already been taken out of the session, so it is gone whether it is used
  // or not and cannot serve a later save.
  std::expected<std::string, CommandError> bytes;
  if (prepared && drawing_kind && prepared->path == path && prepared->binary == options.binary &&
      prepared->version == options.version && prepared->drawing && prepared->drawing == doc->drawing) {
    // An encoding made ahead may have failed; its error is reported now without encoding again.
    if (!prepared->bytes)
      return std::unexpected(CommandError::invalid_params(std::string(command), prepared->bytes.error()));
    bytes = std::move(*prepared->bytes);
    // The writer's list of what it left out travelled with the prepared bytes. Noting it here lets
    // save_command_wrapper collect it just as after an encoding made now.
    note_dwg_writer_left_out(std::move(prepared->writer_left_out));
  } else {
    bytes = encode_for_save(session, command, path, options);
    if (!bytes) return std::unexpected(bytes.error());
  }

  // Comes after the encoding, so a drawing that cannot be encoded reports that error first.
  // qsave_body keeps the same order for a document without a path.
  if (assistant_file_flag())
    return std::unexpected(CommandError::invalid_params("save", path + ": " + std::string(kAssistantFileRefusal)));
  // Asked before the backup, so a read-only file is reported with no backup copy made.
  if (is_read_only_file(path))
    return std::unexpected(
        CommandError::message(couldnt_save(path, FileError{std::make_error_code(std::errc::permission_denied),
                                                           std::make_error_code(std::errc::permission_denied).message()})));
  // The copy must be taken while the old file is still in place, and after the encoding, so that a
  // drawing that cannot be encoded leaves the old backup alone. A failed backup stops the save.
  if (drawing_kind && isavebak()) {
    if (auto backed = back_up_before_save(path); !backed) {
      const std::string backup = backed.error().backup.string();
      return std::unexpected(CommandError::message(
          "Couldn't save " + path + ": its backup copy " + backup + " couldn't be written (" +
          explain_write_error(backup, backed.error().error) +
          "). Nothing was saved. Rename or delete the old backup, or turn backup copies off (ISAVEBAK 0)."));
    }
  }
  if (auto written = write_file_atomic(path, *bytes); !written)
    return std::unexpected(CommandError::message(couldnt_save(path, written.error())));

  if (drawing_kind) {
    doc = session.current_document();
    doc->saved_drawing = saved;
    doc->path = path;
    doc->title = document_title_from_path(path);
    // The file no longer holds the records its reading left out.
    if (auto& notice = doc->unread_records_notice; notice && paths_refer_to_same_file(notice->path, path))
      notice.reset();
    // An UNDO Begin still open ends here: what it gathered becomes one step.
    label_undo_step(doc->undo, "Group");
    // qsave_body reads this flag, so a later plain save of a DXF stays binary or text as it was
    // saved here.
    set_document_binary_flag(doc->id, options.binary);
    // Holds for a version given as 0 to 5. With 255, meaning none was chosen, the header is left
    // as it is.
    if (options.version <= 5) {
      const std::string code(dxf::drawing_version_acadver(dxf::DrawingVersion(options.version)));
      const doc::HeaderValue* v = doc::header_var(saved->header, "ACADVER");
      const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
      // A missing ACADVER, or one that is not text, counts as different and is written.
      if (!text || *text != code) {
        // The drawing may be shared, so the header is changed in a copy. Both pointers then take
        // that same copy; with only one replaced, the document would differ from its saved drawing
        // right after the save.
        auto copy = std::make_shared<doc::Drawing>(*saved);
        doc::set_header_text(copy->header, "ACADVER", code);
        doc->drawing = copy;
        doc->saved_drawing = doc->drawing;
      }
    }
  }
  return static_cast<std::uint64_t>(bytes->size());
}

std::expected<std::string, CommandError> drawing_bytes(Session& session, std::string_view format,
                                                       FormatOptions options) {
  return encode_for_save(session, "document.bytes", "drawing." + std::string(format), options);
}

namespace {

// Gives nothing for a missing key, a value that is not a string, or arguments that are not an
// object. An empty string is still returned as a value, and callers rely on the difference.
std::optional<std::string> string_arg(const Json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Json save_result(const std::string& path, std::uint64_t bytes) {
  Json result = Json::object();
  result["bytes"] = bytes;
  result["path"] = path;
  return result;
}

using SaveBody = HandlerResult (*)(Session&, const Json&);

// Runs a save and adds the reports on what the file does not hold. What the reports compare is
// read before the body runs, because a save can replace the document's drawing with one that
// carries the new version. A chosen version of 255 means the caller named none.
HandlerResult save_command_wrapper(Session& session, const Json& args, SaveBody body, std::uint8_t chosen) {
  std::string target = string_arg(args, "path").value_or("");
  // Only a missing path falls back to the document's own; a path given as an empty string stays
  // empty.
  if (target.empty() && !string_arg(args, "path")) {
    if (const DocumentSlot* doc = session.current_document(); doc && doc->path) target = *doc->path;
  }
  const DocumentSlot* doc = session.current_document();
  // Without a document, 5 keeps the notice off, since the notice needs an own version below 4.
  const std::uint8_t own = doc ? drawing_version_index(*doc->drawing) : 5;
  std::uint8_t version = chosen;
  bool notice = false;
  if (chosen == 255) {
    version = default_save_version(session, target);
    // Given only when the version was not chosen and rises across 4: own 2 with default 4 gives
    // the notice, own 4 does not.
    notice = own < 4 && version >= 4;
  }
  LostObjects lost = doc ? objects_lost_on_save(*doc->drawing, version) : LostObjects{};
  // Holds the drawing as it was before the save, even if the document moves on to another.
  const DrawingPtr drawing = doc ? doc->drawing : DrawingPtr{};
  (void)take_dwg_writer_left_out();
  // The take just before empties the writer's list, so what is collected after the body belongs to
  // this save and not to an earlier encoding.
  auto result = body(session, args);
  if (!result) return result;
  const std::string written = result->is_object() && result->contains("path") && (*result)["path"].is_string()
                                  ? (*result)["path"].get<std::string>()
                                  : std::string();
  // The kind comes from the path the body reports as written, not from the target guessed above.
  const FileKind kind = file_kind_from_extension(written);
  const bool dwg = kind == FileKind::Dwg || kind == FileKind::Dwt;
  if (drawing && (dwg || kind == FileKind::Dxf)) {
    report_multileader_parts(session, *result, *drawing, version, dwg ? "DWG" : "DXF");
    report_renamed_blocks(session, *result, *drawing);
  }
  if (dwg) {
    if (notice) session_echo(session, kVersionNotice);
    report_lost_objects(session, *result, with_dwg_writer_left_out(std::move(lost)));
  } else if (kind == FileKind::Dxf) {
    if (version >= 4) report_acis_less_solids(session, *result);
    if (drawing) report_unreadable_kept_groups(session, *result, *drawing);
    if (drawing) report_dwg_records_not_in_dxf(session, *result, *drawing);
  }
  return result;
}

// Saves to the given path or the document's own. With neither, it refuses: an assistant's file
// after the same checks a save makes, any other drawing with a pointer to saveas.
HandlerResult qsave_body(Session& session, const Json& args) {
  auto targeted = save_target_path(session, args);
  if (!targeted) return std::unexpected(targeted.error());
  const std::optional<std::string>& target = *targeted;
  // Not null here, because save_target_path fails when there is no document.
  DocumentSlot* doc = session.current_document();
  if (target) {
    FormatOptions options;
    // Only a DXF takes the remembered binary flag; another kind is saved with it off.
    options.binary = file_kind_from_extension(*target) == FileKind::Dxf && document_binary_flag(doc->id);
    auto bytes = save_drawing_to_path(session, "save", *target, options);
    if (!bytes) return std::unexpected(bytes.error());
    return save_result(*target, *bytes);
  }
  if (assistant_file_flag() && is_drawing_kind_path(doc->title)) {
    if (doc->drawing->reference_edit)
      return std::unexpected(CommandError::invalid_params(
          "save", "A block reference is being edited in place: finish with REFCLOSE (Save or Discard) before saving."));
    // Encoded only for its error: the bytes are dropped, and a success still ends in the refusal
    // below.
    if (auto bytes = encode_for_save(session, "save", doc->title, FormatOptions{}); !bytes)
      return std::unexpected(bytes.error());
    return std::unexpected(CommandError::invalid_params("save", doc->title + ": " + std::string(kAssistantFileRefusal)));
  }
  return std::unexpected(CommandError::invalid_params("qsave", "drawing has no file name yet; use saveas {path}"));
}

HandlerResult saveas_body(Session& session, const Json& args) {
  auto parsed = saveas_arguments(args);
  if (!parsed) return std::unexpected(parsed.error());
  const auto& [path, options] = *parsed;
  // Worked out before the save, which may change the document, and used for the result only; the
  // save itself gets the options as given, 255 included.
  const std::uint8_t version = options.version == 255 ? default_save_version(session, path) : options.version;
  auto bytes = save_drawing_to_path(session, "saveas", path, options);
  if (!bytes) return std::unexpected(bytes.error());
  Json result = save_result(path, *bytes);
  // A file of another kind has no drawing version to report, so its result holds just bytes and
  // path.
  if (is_drawing_kind_path(path)) {
    result["version"] = version_year_text(version);
    result["binary"] = options.binary;
  }
  return result;
}

}  // namespace

// A path in the arguments wins, even an empty one. Otherwise it is the document's path, which is
// nothing for a drawing not yet saved; that is no error here, and the caller decides.
std::expected<std::optional<std::string>, CommandError> save_target_path(const Session& session, const Json& args) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  if (std::optional<std::string> path = string_arg(args, "path")) return path;
  return doc->path;
}

std::expected<SaveAsArguments, CommandError> saveas_arguments(const Json& args) {
  std::optional<std::string> path = string_arg(args, "path");
  if (!path) return std::unexpected(CommandError::invalid_params("saveas", "`path` is required"));
  auto options = parse_format_options("saveas", args);
  if (!options) return std::unexpected(options.error());
  return SaveAsArguments{std::move(*path), *options};
}

HandlerResult qsave_api(Session& session, const Json& args) {
  HandlerResult result = save_command_wrapper(session, args, qsave_body, 255);
  // save_drawing_to_path takes the prepared save only once its first checks pass. Dropping it here
  // covers the saves that ended earlier.
  session.prepared_save.reset();
  return result;
}

// The options are read here for the version the wrapper needs; saveas_body reads them again from
// the same arguments.
HandlerResult saveas_api(Session& session, const Json& args) {
  auto options = parse_format_options("saveas", args);
  // A starting value only: both branches below replace it.
  HandlerResult result = std::unexpected(CommandError::no_active_document());
  if (options) result = save_command_wrapper(session, args, saveas_body, options->version);
  else result = std::unexpected(options.error());
  session.prepared_save.reset();
  return result;
}

// Does for bytes in memory what save_command_wrapper does for a file, with the same reports, but
// the document's path, title and saved drawing stay as they are. The format defaults to dxf. Bad
// options are reported before a missing document.
HandlerResult document_bytes_api(Session& session, const Json& args) {
  const std::string format = string_arg(args, "format").value_or("dxf");
  const std::string name = "drawing." + format;
  auto options = parse_format_options("document.bytes", args);
  if (!options) return std::unexpected(options.error());
  const DocumentSlot* doc = session.current_document();
  std::uint8_t version = options->version;
  bool notice = false;
  if (version == 255) {
    version = default_save_version(session, name);
    notice = doc && drawing_version_index(*doc->drawing) < 4 && version >= 4;
  }
  if (!doc) return std::unexpected(CommandError::no_active_document());
  LostObjects lost = objects_lost_on_save(*doc->drawing, version);
  (void)take_dwg_writer_left_out();
  auto bytes = encode_for_save(session, "document.bytes", name, *options);
  if (!bytes) return std::unexpected(bytes.error());
  Json result = Json::object();
  // Counts the file's bytes, not the base64 text: 3 bytes are reported as 3 though their text has
  // 4 characters.
  result["bytes"] = bytes->size();
  result["data"] = encode_base64(*bytes);
  const FileKind kind = file_kind_from_extension(name);
  const bool dwg = kind == FileKind::Dwg || kind == FileKind::Dwt;
  if (dwg || kind == FileKind::Dxf) {
    report_multileader_parts(session, result, *doc->drawing, version, dwg ? "DWG" : "DXF");
    report_renamed_blocks(session, result, *doc->drawing);
  }
  if (dwg) {
    if (notice) session_echo(session, kVersionNotice);
    report_lost_objects(session, result, with_dwg_writer_left_out(std::move(lost)));
  } else if (kind == FileKind::Dxf) {
    if (version >= 4) report_acis_less_solids(session, result);
    report_unreadable_kept_groups(session, result, *doc->drawing);
    report_dwg_records_not_in_dxf(session, result, *doc->drawing);
  }
  return result;
}

}  // namespace quodra::engine
