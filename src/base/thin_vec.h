// ThinVec<T>: a list that costs one pointer while empty. Used for per-entity lists that
// are almost always empty (extended data, annotation scales), where a std::vector's
// three words would be paid by every entity of a drawing.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace quodra::base {

/// Value semantics like std::vector<T>: copies are deep, == compares element by element.
/// Invariant: the heap vector exists only while the list is non-empty, or after vec().
template <class T>
class ThinVec {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  ThinVec() = default;
  ThinVec(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
  ThinVec(std::vector<T> items) { assign(std::move(items)); }  // NOLINT: implicit by design
  ThinVec(const ThinVec& other) {
    if (!other.empty()) v_ = std::make_unique<std::vector<T>>(*other.v_);
  }
  ThinVec(ThinVec&&) noexcept = default;
  ThinVec& operator=(const ThinVec& other) {
    if (this != &other) {
      if (other.empty())
        v_.reset();
      else
        v_ = std::make_unique<std::vector<T>>(*other.v_);
    }
    return *this;
  }
  ThinVec& operator=(ThinVec&&) noexcept = default;
  ThinVec& operator=(std::initializer_list<T> items) {
    assign(std::vector<T>(items));
    return *this;
  }
  ThinVec& operator=(std::vector<T> items) {
    assign(std::move(items));
    return *this;
  }

  bool empty() const { return !v_ || v_->empty(); }
  std::size_t size() const { return v_ ? v_->size() : 0; }
  T* data() { return v_ ? v_->data() : nullptr; }
  const T* data() const { return v_ ? v_->data() : nullptr; }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  T& operator[](std::size_t i) { return (*v_)[i]; }
  const T& operator[](std::size_t i) const { return (*v_)[i]; }
  T& front() { return v_->front(); }
  const T& front() const { return v_->front(); }
  T& back() { return v_->back(); }
  const T& back() const { return v_->back(); }

  void push_back(T value) { vec().push_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return vec().emplace_back(std::forward<Args>(args)...);
  }
  void clear() { v_.reset(); }

  /// The underlying vector for editing (created when absent).
  std::vector<T>& vec() {
    if (!v_) v_ = std::make_unique<std::vector<T>>();
    return *v_;
  }
  /// A copy as a plain vector.
  std::vector<T> to_vector() const { return v_ ? *v_ : std::vector<T>{}; }

  friend bool operator==(const ThinVec& a, const ThinVec& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  void assign(std::vector<T> items) {
    if (items.empty())
      v_.reset();
    else
      v_ = std::make_unique<std::vector<T>>(std::move(items));
  }
  std::unique_ptr<std::vector<T>> v_;
};

}  // namespace quodra::base
