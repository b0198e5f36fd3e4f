// Writing one autosave, the body of a worker thread of its own, logging the outcome.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// The drawing an autosave writes, shared with the session until the job ends.
using AutosaveState = std::shared_ptr<const doc::Drawing>;
/// Makes the DXF text of the state for a file of the given name, or a failure text.
using AutosaveWriter = std::function<std::expected<std::string, std::string>(const AutosaveState&, std::string_view)>;

/// Calls the writer with the state and "autosave.dxf", creates the path's parent
/// folder and writes the text atomically; every file step refuses assistant work.
std::expected<void, std::string> write_autosave_dxf(const std::filesystem::path& path, const AutosaveWriter& writer,
                                                    const AutosaveState& state);

/// The body of an autosave worker thread (whose assistant flag is clear): writes, logs
/// "autosaved {path}" (information) or "autosave {path}: {failure}" (warning) under
/// `vantel_engine::autosave::native`, releases its share of the state and tells whether
/// the file was written. A failure thrown inside is caught and logged as a warning.
bool autosave_job(std::filesystem::path path, AutosaveWriter writer, AutosaveState state) noexcept;

}  // namespace quodra::engine
