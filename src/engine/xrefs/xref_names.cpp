/*
 * Tells names and blocks that depend on an external reference from the others, and builds texts
 * for the reference commands. Both the name matcher and the block check rest on the search for the
 * first '|'. Nothing here keeps state between calls.
 */
#include "engine/xrefs/xref_names.h"

#include <fmt/format.h>

#include "doc/block_definition.h"
#include "doc/table/delimited_text.h"
#include "engine/names/wildcard.h"

namespace quodra::engine {

namespace {

constexpr std::uint64_t kOneFileLimit = 512ull << 20;
// Must stay equal to XrefStatus::Unloaded, as both are read against the block's stored status
// code.
constexpr std::uint8_t kUnloaded = 2;

}  // namespace

std::optional<std::size_t> find_pipe_char(std::string_view name) {
  const std::size_t at = name.find('|');
  return at == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(at);
}

bool xbind_name_matches(std::string_view name, std::span<const std::string> patterns) {
  // Tested first so that a pattern such as "*" cannot match a name without a '|'.
  if (!find_pipe_char(name)) return false;
  for (const std::string& p : patterns)
    if (wildcard_match(p, name)) return true;
  return false;
}

bool is_loaded_top_level_xref(const doc::BlockDefinition& block) {
  return block.xref_path && block.xref_status != kUnloaded && !find_pipe_char(block.name);
}

std::string xref_size_limit_message(std::uint64_t one_file_bytes) {
  if (one_file_bytes >= kOneFileLimit) return fmt::format("the file is larger than {} MB", 512);
  return fmt::format("the referenced files are larger than {} MB together", 1024);
}

std::string csv_line(std::span<const std::string> fields, char separator) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // An empty list gives an empty string; no line break is added at the end.
    if (i) out += separator;
    out += doc::csv_field(fields[i], separator);
  }
  return out;
}

}  // namespace quodra::engine
