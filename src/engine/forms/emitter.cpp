// The text and value sinks of the JSON forms.
#include "engine/forms/emitter.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "engine/forms/value_emitter.h"

namespace quodra::engine::forms {

// Turns the calls of a form into compact JSON text or into a JSON value tree. In the text sink
// need_comma_ is the state shared between calls: a finished value or a closed container sets it,
// an opening bracket or a key clears it, and sep() reads it before anything new is written. In the
// value sink real() and json() go through put(), which finds the place for a value from the stack
// of open containers.
void TextEmitter::sep() {
  if (need_comma_) out_ += ',';
}
void TextEmitter::begin_object() {
  sep();
  out_ += '{';
  need_comma_ = false;
}
void TextEmitter::end_object() {
  out_ += '}';
  need_comma_ = true;
}
void TextEmitter::begin_array() {
  sep();
  out_ += '[';
  need_comma_ = false;
}
void TextEmitter::end_array() {
  out_ += ']';
  need_comma_ = true;
}
void TextEmitter::key(std::string_view k) {
  sep();
  base::append_json_string(out_, k);
  out_ += ':';
  need_comma_ = false;
}
void TextEmitter::real(double v) {
  sep();
  base::append_json_real(out_, v);
  need_comma_ = true;
}
void TextEmitter::u64(std::uint64_t v) {
  sep();
  // The longest value has 20 digits, and to_chars adds no terminating zero, so the length comes
  // from the returned end pointer.
  char buf[24];
  out_.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
  need_comma_ = true;
}
void TextEmitter::i64(std::int64_t v) {
  sep();
  char buf[24];
  out_.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
  need_comma_ = true;
}
void TextEmitter::boolean(bool v) {
  sep();
  out_ += v ? "true" : "false";
  need_comma_ = true;
}
void TextEmitter::str(std::string_view v) {
  sep();
  base::append_json_string(out_, v);
  need_comma_ = true;
}
void TextEmitter::null() {
  sep();
  out_ += "null";
  need_comma_ = true;
}
void TextEmitter::json(const base::JsonValue& v) {
  sep();
  base::append_json_text(out_, v.get());
  need_comma_ = true;
}

void ValueEmitter::real(double v) {
  // Non-finite reals are never stored in a value: they are null.
  put(std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr));
}
void ValueEmitter::json(const base::JsonValue& v) { put(base::json_finite_copy(v.get())); }

// With no container open the value becomes the root, so a second value written there would replace
// the first. The returned pointer leads into the tree; one into an array holds only until that
// array grows again.
nlohmann::json* ValueEmitter::put(nlohmann::json v) {
  if (stack_.empty()) {
    root_ = std::move(v);
    return &root_;
  }
  nlohmann::json& top = *stack_.back();
  if (top.is_array()) {
    top.push_back(std::move(v));
    return &top.back();
  }
  // Inserting a key that is already there replaces its value.
  nlohmann::json& slot = top[key_];
  slot = std::move(v);
  return &slot;
}

}  // namespace quodra::engine::forms
