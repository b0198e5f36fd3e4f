// JsonValue: a JSON value held out of line, so that records which keep a JSON value
// (dimension-style overrides, cached payloads) don't pull the JSON library into every
// translation unit that includes them. Include <nlohmann/json.hpp> to read or build one.
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace quodra::base {

/// Value semantics: copies are deep, == compares the JSON values. Default is null.
class JsonValue {
 public:
  JsonValue();
  JsonValue(const nlohmann::json& value);  // NOLINT: implicit by design
  /// Takes the value over: a large answer changes hands without a copy.
  JsonValue(nlohmann::json&& value);  // NOLINT: implicit by design
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&&) noexcept;
  ~JsonValue();

  /// An empty JSON object, `{}`.
  static JsonValue empty_object();

  const nlohmann::json& get() const { return *p_; }
  nlohmann::json& get() { return *p_; }

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  std::unique_ptr<nlohmann::json> p_;
};

}  // namespace quodra::base
