// Loading page setups from another drawing.
#include "engine/files/page_setup_source.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/files/base64_text.h"
#include "engine/files/file_access.h"
#include "engine/files/file_hooks.h"
#include "engine/names/wildcard.h"

namespace quodra::engine {

namespace {
CommandError psetup_error(std::string m) { return CommandError::invalid_params("psetupin", std::move(m)); }
}  // namespace

std::expected<PageSetupSource, CommandError> load_page_setup_source(const Json& args) {
  // Values of the wrong type count as absent: {"path": 5} alone ends in the error below, not in an
  // exception from get.
  bool has_path = args.is_object() && args.contains("path") && args["path"].is_string();
  bool has_data = args.is_object() && args.contains("data") && args["data"].is_string();
  if (!has_path && !has_data) return std::unexpected(psetup_error("`path` or `data` (base64) is required"));
  std::string bytes, reader_name;
  // When both are given, `path` wins and `data` is not looked at.
  if (has_path) {
    reader_name = args["path"].get<std::string>();
    auto read = read_file_unless_assistant(reader_name, kDrawingFileLimit);
    if (!read) return std::unexpected(psetup_error(reader_name + ": " + read.error().message));
    bytes = std::move(*read);
  } else {
    auto decoded = decode_base64_lenient(args["data"].get_ref<const std::string&>());
    if (!decoded) return std::unexpected(psetup_error("invalid base64"));
    bytes = std::move(*decoded);
    // The data form has no file name of its own, so a default with an extension stands in when
    // `name` is absent or not a string.
    reader_name = args.contains("name") && args["name"].is_string() ? args["name"].get<std::string>() : "Drawing.dxf";
  }
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing) return std::unexpected(psetup_error(std::string(kNoFileFormats)));
  // Both separators count: a name given with the data may come from another system.
  std::string name = reader_name;
  // "C:\plans\a.dxf" becomes "a.dxf". A name that ends in a separator is kept whole, since cutting
  // it would leave nothing. The reader below still gets the uncut name; the short one is for
  // messages and the result.
  if (auto sep = name.find_last_of("/\\"); sep != std::string::npos && sep + 1 < name.size()) name = name.substr(sep + 1);
  auto drawing = hooks->read_drawing(bytes, reader_name);
  if (!drawing) return std::unexpected(psetup_error(name + ": " + drawing.error()));
  return PageSetupSource{name, std::move(drawing->page_setups), std::move(drawing->plot_style_tables)};
}

bool page_setup_name_matches(const std::vector<std::string>& requested, bool exact, const doc::PageSetup& setup) {
  for (const std::string& r : requested) {
    // Equality is tried before the wildcard, so a setup whose name contains wildcard characters
    // can still be asked for by that very name.
    if (base::ascii_iequal(r, setup.name)) return true;
    if (!exact && wildcard_match(r, setup.name)) return true;
  }
  return false;
}

}  // namespace quodra::engine
