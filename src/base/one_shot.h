// A channel that carries one value from a worker thread to the UI thread. The
// receiving side never waits: it sees the value, nothing yet, or that the sender went
// away without sending.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace quodra::base {

template <class T>
class OneShot {
  struct State {
    std::mutex mutex;
    std::optional<T> value;
    bool sender_gone = false;
  };

 public:
  /// The worker's end; dropping it unsent tells the receiver that nothing will come.
  class Sender {
   public:
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) = delete;
    Sender(const Sender&) = delete;
    ~Sender() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      state_->sender_gone = true;
    }
    /// Delivers the value; a receiver that is gone lets it drop.
    void send(T value) {
      std::lock_guard lock(state_->mutex);
      if (!state_->value) state_->value = std::move(value);
    }

   private:
    std::shared_ptr<State> state_;
  };

  struct Empty {};
  struct Closed {};
  using Received = std::variant<Empty, Closed, T>;

  /// The receiver's end.
  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    /// Takes the value when it has come; never blocks for longer than the sender's send.
    Received try_receive() {
      std::lock_guard lock(state_->mutex);
      if (state_->value) {
        T v = std::move(*state_->value);
        state_->value.reset();
        state_->sender_gone = true;  // one value only: the channel is spent
        return Received(std::in_place_index<2>, std::move(v));
      }
      if (state_->sender_gone) return Closed{};
      return Empty{};
    }

   private:
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> make() {
    auto state = std::make_shared<State>();
    return {Sender(state), Receiver(state)};
  }
};

}  // namespace quodra::base
