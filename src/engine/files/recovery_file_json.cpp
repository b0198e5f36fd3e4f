/*
 * Builds the JSON objects for recoverable autosaves, the list form calling the single form for
 * each file.
 */
#include "engine/files/recovery_file_json.h"

#include <nlohmann/json.hpp>

#include "engine/files/autosave_files.h"

namespace quodra::engine {

nlohmann::json recovery_file_to_json_value(const RecoverableAutosave& file) {
  nlohmann::json v = nlohmann::json::object();
  v["path"] = file.path;
  v["drawing"] = file.drawing;
  v["modified"] = file.modified;
  v["bytes"] = file.bytes;
  return v;
}

nlohmann::json recovery_files_to_json_value(const std::vector<RecoverableAutosave>& files) {
  // Made an array from the start, so that an empty listing gives [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const RecoverableAutosave& f : files) list.push_back(recovery_file_to_json_value(f));
  return list;
}

}  // namespace quodra::engine
