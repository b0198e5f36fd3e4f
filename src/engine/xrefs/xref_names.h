// Names of objects that come from external references ("XREF|Layer") and the limits and
// texts the reference commands share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quodra::doc {
struct BlockDefinition;
}

namespace quodra::engine {

/// Where the first '|' stands; a name holding one depends on an external reference.
std::optional<std::size_t> find_pipe_char(std::string_view name);

/// True for a name with a '|' that matches one of the wildcard patterns.
bool xbind_name_matches(std::string_view name, std::span<const std::string> patterns);

/// An external reference that is loaded and not itself nested inside another one.
bool is_loaded_top_level_xref(const doc::BlockDefinition& block);

/// Why a reference cannot be read: one file of 512 MiB or more, else the set as a whole.
std::string xref_size_limit_message(std::uint64_t one_file_bytes);

/// Fields joined by the separator, each quoted when it holds the separator, a double
/// quote or a line break (doubled quotes inside).
std::string csv_line(std::span<const std::string> fields, char separator);

}  // namespace quodra::engine
