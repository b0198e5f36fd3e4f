// Out-of-line JSON value.
#include "base/json_value.h"

#include <nlohmann/json.hpp>

namespace quodra::base {

// Allocates even for null, because get() dereferences p_ unchecked.
JsonValue::JsonValue() : p_(std::make_unique<nlohmann::json>()) {}
JsonValue::JsonValue(const nlohmann::json& value) : p_(std::make_unique<nlohmann::json>(value)) {}
JsonValue::JsonValue(nlohmann::json&& value) : p_(std::make_unique<nlohmann::json>(std::move(value))) {}
JsonValue::JsonValue(const JsonValue& other) : p_(std::make_unique<nlohmann::json>(other.get())) {}
JsonValue::JsonValue(JsonValue&& other) noexcept : p_(std::move(other.p_)) {
  // A moved-from value stays a valid null rather than an empty pointer.
  other.p_ = std::unique_ptr<nlohmann::json>(new (std::nothrow) nlohmann::json());
}
JsonValue& JsonValue::operator=(const JsonValue& other) {
  // Assigns into the json already held, so references obtained from get() stay valid.
  if (this != &other) *p_ = other.get();
  return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  // Swapping allocates nothing; the source is left with this object's old value, not null.
  std::swap(p_, other.p_);
  return *this;
}
// Defined here because unique_ptr needs the complete json type to delete it.
JsonValue::~JsonValue() = default;

JsonValue JsonValue::empty_object() { return JsonValue(nlohmann::json::object()); }

// The library's equality: 2 equals 2.0 here, unlike in json_strict_equal.
bool operator==(const JsonValue& a, const JsonValue& b) { return a.get() == b.get(); }

}  // namespace quodra::base
