// A one-message channel between a worker thread and the interface thread: the worker
// sends at most once; the receiver looks without waiting and learns when the sender went
// away without sending.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace quodra::update {

template <class T>
class OneShot {
  struct State {
    std::mutex mutex;
    std::optional<T> value;
    bool sender_gone = false;
  };

 public:
  struct Empty {};
  struct Closed {};

  class Sender {
   public:
    explicit Sender(std::shared_ptr<State> s) : state_(std::move(s)) {}
    Sender(Sender&&) = default;
    Sender& operator=(Sender&&) = default;
    ~Sender() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      state_->sender_gone = true;
    }
    void send(T value) {
      std::lock_guard lock(state_->mutex);
      state_->value = std::move(value);
    }

   private:
    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<State> s) : state_(std::move(s)) {}
    /// The message, Empty while none came yet, or Closed when the sender ended without one.
    std::variant<Empty, Closed, T> try_receive() {
      std::lock_guard lock(state_->mutex);
      if (state_->value) {
        T v = std::move(*state_->value);
        state_->value.reset();
        state_->sender_gone = true;  // one message only
        return v;
      }
      if (state_->sender_gone) return Closed{};
      return Empty{};
    }

   private:
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> make() {
    auto s = std::make_shared<State>();
    return {Sender(s), Receiver(s)};
  }
};

}  // namespace quodra::update
