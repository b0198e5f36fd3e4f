// Writing one autosave on a worker thread of its own, logging the outcome.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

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

/// The body of an autosave thread: writes, logs "autosaved {path}" (information) or
/// "autosave {path}: {failure}" (warning) under `vantel_engine::autosave::native`,
/// releases its share of the state and tells whether the file was written.
bool autosave_job(std::filesystem::path path, AutosaveWriter writer, AutosaveState state);

/// Starts `autosave_job` on a new thread (whose assistant flag is clear); a failure
/// inside the job is caught at the thread's boundary and logged.
std::jthread start_autosave(std::filesystem::path path, AutosaveWriter writer, AutosaveState state);

}  // namespace quodra::engine
