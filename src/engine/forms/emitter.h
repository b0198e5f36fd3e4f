// The sinks that every JSON form is written to: compact text in the form's field order,
// and the finite check that only looks at the reals. A form is one template over the
// sink, so the text writer, the value writer and the finite check visit the same
// fields with the same omissions.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_value.h"

namespace quodra::engine::forms {

/// Appends compact JSON text; keys come out in the order the form writes them.
class TextEmitter {
 public:
  explicit TextEmitter(std::string& out) : out_(out) {}
  /// Room for an object of about `fields` members; the sink still grows geometrically.
  void reserve_fields(std::size_t fields) { out_.reserve(out_.size() + 2 + fields * 24); }
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k);
  void real(double v);
  void u64(std::uint64_t v);
  void i64(std::int64_t v);
  void boolean(bool v);
  void str(std::string_view v);
  void null();
  /// A stored JSON value (dimension-style overrides); non-finite reals print as null.
  void json(const base::JsonValue& v);

 private:
  void sep();
  std::string& out_;
  bool need_comma_ = false;
};

/// Walks a form and remembers whether every real it met was finite.
class FiniteEmitter {
 public:
  void reserve_fields(std::size_t) {}
  void begin_object() {}
  void end_object() {}
  void begin_array() {}
  void end_array() {}
  void key(std::string_view) {}
  void real(double v) {
    if (!std::isfinite(v)) finite_ = false;
  }
  void u64(std::uint64_t) {}
  void i64(std::int64_t) {}
  void boolean(bool) {}
  void str(std::string_view) {}
  void null() {}
  void json(const base::JsonValue&) {}  // JSON numbers are always finite
  bool finite() const { return finite_; }

 private:
  bool finite_ = true;
};

}  // namespace quodra::engine::forms
