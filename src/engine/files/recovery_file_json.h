// The JSON form of a recovery file as the recovery manager lists it.
#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {

struct RecoverableAutosave;

/// {"bytes", "drawing", "modified", "path"}, all four always present.
nlohmann::json recovery_file_to_json_value(const RecoverableAutosave& file);
/// The files in the order of the listing, as an array of those objects.
nlohmann::json recovery_files_to_json_value(const std::vector<RecoverableAutosave>& files);

}  // namespace quodra::engine
