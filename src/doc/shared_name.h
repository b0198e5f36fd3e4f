// SharedName: a name that many entities carry (their layer, linetype, plot style),
// held once for the whole program and referred to by one pointer. A drawing of a
// million entities on a few layers so holds a few names, not three strings per entity.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quodra::doc {

/// Value semantics like a std::string that is never changed in place: assigning puts
/// another name in. Equal texts are always the same object, so == between two names
/// compares one pointer. Texts are kept until the program ends (names are few).
class SharedName {
 public:
  /// The empty name.
  SharedName();
  SharedName(std::string_view text);  // NOLINT: implicit, a name stands for its text
  SharedName(const std::string& text) : SharedName(std::string_view(text)) {}  // NOLINT
  SharedName(const char* text) : SharedName(std::string_view(text)) {}         // NOLINT

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }  // NOLINT
  operator std::string_view() const { return *text_; }    // NOLINT
  std::string_view view() const { return *text_; }
  const char* c_str() const { return text_->c_str(); }
  const char* data() const { return text_->data(); }
  std::size_t size() const { return text_->size(); }
  std::size_t length() const { return text_->size(); }
  bool empty() const { return text_->empty(); }
  std::string::const_iterator begin() const { return text_->begin(); }
  std::string::const_iterator end() const { return text_->end(); }
  char operator[](std::size_t i) const { return (*text_)[i]; }

  friend bool operator==(const SharedName& a, const SharedName& b) { return a.text_ == b.text_; }
  friend bool operator==(const SharedName& a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(const SharedName& a, const std::string& b) { return *a.text_ == b; }
  friend bool operator==(const SharedName& a, const char* b) { return *a.text_ == b; }
  friend std::strong_ordering operator<=>(const SharedName& a, const SharedName& b) {
    return *a.text_ <=> *b.text_;
  }
  friend std::strong_ordering operator<=>(const SharedName& a, std::string_view b) { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(const SharedName& a, const std::string& b) { return *a.text_ <=> b; }
  friend std::strong_ordering operator<=>(const SharedName& a, const char* b) {
    return a.view() <=> std::string_view(b);
  }

 private:
  const std::string* text_;
};

}  // namespace quodra::doc

template <>
struct std::hash<quodra::doc::SharedName> {
  std::size_t operator()(const quodra::doc::SharedName& n) const noexcept {
    return std::hash<std::string_view>()(n.view());
  }
};
