// Loading external references: finding each referenced drawing file, reading it under
// fixed limits (nesting depth, file count, bytes, objects), loading the references
// nested in it, and turning it into the content of the xref block with xref-dependent
// names (XREF|NAME) for everything that comes with it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "engine/files/stored_paths.h"
#include "engine/xrefs/xref_reload_report.h"

namespace quodra::engine {

/// One line of a load: the xref's stored name (empty for a nested failure), the file
/// it was read from or the reason it was not, and the status it ended in.
using XrefLoadReport = XrefReloadRecord;

/// Why no file was found: nothing exists at any candidate, the stored path was refused
/// (another computer, a device, a link of another scheme), or a candidate is there but is
/// no file to read (a folder, or one the system will not let the user reach).
struct XrefLocateFailure {
  std::optional<PathRefusal> refusal;   // none: not found
  std::optional<std::string> unusable;  // "not a regular file", or the system's reason ("Permission denied")
};

/// "{stored}: file not found", "{stored}: not opened, {refusal}" or "{stored}: {reason}".
std::string xref_locate_failure_text(std::string_view stored, const XrefLocateFailure& failure);

/// The first candidate that names an existing entry which is neither a folder nor a
/// symbolic link (a link is not followed: what it points to is not checked here), or none;
/// none for every candidate while an assistant turn runs. Only reads file attributes.
std::optional<std::filesystem::path> first_existing_file(std::vector<std::filesystem::path> candidates);

/// The file a stored path stands for: the path itself (a typed one against the host
/// drawing's folder, a stored one resolved like every stored path), then its bare file
/// name beside the host drawing. Only reads file attributes.
std::expected<std::filesystem::path, XrefLocateFailure> locate_xref_file(
    std::string_view stored, const std::optional<std::filesystem::path>& host_path, bool user_given);

/// The state shared by every reference and nesting level of one load operation.
struct XrefLoadContext {
  std::vector<std::filesystem::path> open_paths;  // the chain being loaded, outermost first
  std::vector<std::string> messages;              // nested failures of the current reference
  std::uint64_t object_count = 0;
  std::uint64_t file_count = 0;
  std::uint64_t bytes_read = 0;
};

inline constexpr int kXrefMaxDepth = 16;
inline constexpr std::uint64_t kXrefMaxFiles = 1000;
inline constexpr std::uint64_t kXrefFileBytes = 536'870'912;
inline constexpr std::uint64_t kXrefTotalBytes = 1'073'741'824;
inline constexpr std::uint64_t kXrefMaxObjects = 4'000'000;

/// Loads each named reference of the drawing (relative paths from the host file's
/// folder); per name its own report, then one per nested failure. Each load sets the
/// block's status.
std::vector<XrefLoadReport> load_xrefs(doc::Drawing& drawing, const std::vector<std::string>& names,
                                       const std::optional<std::string>& host_path, bool user_given);
/// One reference whose path the user just gave.
std::vector<XrefLoadReport> load_xref(doc::Drawing& drawing, std::string_view name,
                                      const std::optional<std::string>& host_path);

/// Removes the blocks that came with the reference (NAME|...) and empties its block.
void clear_xref_content(doc::Drawing& drawing, std::string_view name);

/// Puts a loaded drawing into the host as the reference's content: its model space as
/// the block's entities, its blocks and table records under dependent names, its
/// INSBASE and INSUNITS as base point and units. Fails only on the object limit,
/// before changing anything.
std::expected<void, std::string> build_xref_block(doc::Drawing& host, std::string_view name,
                                                  const doc::Drawing& loaded, XrefLoadContext& context);

}  // namespace quodra::engine
