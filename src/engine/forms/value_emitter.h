// The sink that builds a form as a JSON value, whose objects keep their keys in byte
// order. Private to the form writers: it brings in the JSON library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_value.h"

namespace quodra::engine::forms {

class ValueEmitter {
 public:
  // The objects are ordered maps, which cannot be sized ahead.
  void reserve_fields(std::size_t) {}
  void begin_object() { open(nlohmann::json::object()); }
  void end_object() { stack_.pop_back(); }
  void begin_array() { open(nlohmann::json::array()); }
  void end_array() { stack_.pop_back(); }
  void key(std::string_view k) { key_.assign(k); }
  void real(double v);
  void u64(std::uint64_t v) { put(nlohmann::json(v)); }
  void i64(std::int64_t v) { put(nlohmann::json(v)); }
  void boolean(bool v) { put(nlohmann::json(v)); }
  void str(std::string_view v) { put(nlohmann::json(std::string(v))); }
  void null() { put(nlohmann::json(nullptr)); }
  void json(const base::JsonValue& v);

  nlohmann::json take() { return std::move(root_); }

 private:
  nlohmann::json* put(nlohmann::json v);
  void open(nlohmann::json v) { stack_.push_back(put(std::move(v))); }

  nlohmann::json root_;
  std::vector<nlohmann::json*> stack_;
  std::string key_;
};

}  // namespace quodra::engine::forms
