/*
 * Carries requests from worker threads to the UI thread and their answers back. new_ui_request
 * makes two ends that share a reply slot and a run-state byte: the request goes through the queue,
 * while the waiter stays with the requester. On a timeout both sides compete for the byte, and the
 * winner settles whether the request may still run.
 */
#include "ui/shell/ui_request.h"

#include <nlohmann/json.hpp>

namespace quodra::ui {

bool ReplySlot::send(base::JsonValue answer) {
  {
    std::lock_guard lock(mutex_);
    // Once the answer is moved out, answer_ is empty again; taken_ is what still refuses a second
    // one.
    if (answer_ || taken_) return false;
    answer_ = std::move(answer);
  }
  ready_.notify_all();
  return true;
}

std::optional<base::JsonValue> ReplySlot::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // An answer counts even if the sender has gone since, because answer_ is tested first below.
  ready_.wait_until(lock, deadline, [&] { return answer_.has_value() || sender_gone_; });
  if (!answer_) return std::nullopt;
  taken_ = true;
  return std::exchange(answer_, std::nullopt);
}

std::optional<base::JsonValue> ReplySlot::try_take() {
  std::lock_guard lock(mutex_);
  if (!answer_) return std::nullopt;
  taken_ = true;
  return std::exchange(answer_, std::nullopt);
}

void ReplySlot::sender_gone() {
  {
    // Set under the mutex so that a waiter between testing its condition and falling asleep cannot
    // miss the wake-up.
    std::lock_guard lock(mutex_);
    sender_gone_ = true;
  }
  ready_.notify_all();
}

ReplySender& ReplySender::operator=(ReplySender&& other) noexcept {
  if (this != &other) {
    // The slot being replaced loses its sender here, so its waiter must be woken.
    if (slot_) slot_->sender_gone();
    slot_ = std::move(other.slot_);
  }
  return *this;
}

// Dropping a request unanswered ends its requester's wait early. A moved-from sender has no slot
// and does nothing.
ReplySender::~ReplySender() {
  if (slot_) slot_->sender_gone();
}

void ReplySender::send(base::JsonValue answer) {
  if (!slot_) return;
  slot_->send(std::move(answer));
  slot_->sender_gone();
  slot_.reset();
}

bool UiRequest::take() {
  // The exchange succeeds from Waiting alone, so taking and abandoning can never both succeed.
  std::uint8_t expected = std::uint8_t(RunState::Waiting);
  return run_state && run_state->compare_exchange_strong(expected, std::uint8_t(RunState::Taken));
}

bool UiRequest::abandoned() const { return run_state && run_state->load() == std::uint8_t(RunState::Abandoned); }

std::pair<UiRequest, ReplyWaiter> new_ui_request(std::string method, base::JsonValue params, bool from_assistant) {
  auto slot = std::make_shared<ReplySlot>();
  auto state = std::make_shared<std::atomic<std::uint8_t>>(std::uint8_t(RunState::Waiting));
  UiRequest request{std::move(method), std::move(params), from_assistant, ReplySender(slot), state};
  return {std::move(request), ReplyWaiter{std::move(slot), std::move(state)}};
}

PostResult UiRequestQueue::post(UiRequest request) {
  std::lock_guard lock(mutex_);
  // A refused request is destroyed with the parameter, which also wakes its waiter.
  if (closed_) return PostResult::Closed;
  if (items_.size() >= capacity_) return PostResult::Full;
  items_.push_back(std::move(request));
  return PostResult::Posted;
}

PostResult UiRequestQueue::post_blocking(UiRequest request) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
  if (closed_) return PostResult::Closed;
  items_.push_back(std::move(request));
  return PostResult::Posted;
}

std::optional<UiRequest> UiRequestQueue::try_receive() {
  std::optional<UiRequest> out;
  {
    std::lock_guard lock(mutex_);
    // closed_ is not consulted: requests queued before closing can still be received.
    if (items_.empty()) return std::nullopt;
    out = std::move(items_.front());
    items_.pop_front();
  }
  room_.notify_one();
  return out;
}

void UiRequestQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  // All posters must wake, since each has to return Closed.
  room_.notify_all();
}

bool UiRequestQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::size_t UiRequestQueue::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

base::JsonValue wait_for_ui_reply(ReplyWaiter waiter, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  if (auto answer = waiter.slot->wait_until(deadline)) return std::move(*answer);
  std::uint8_t expected = std::uint8_t(RunState::Waiting);
  // Winning here makes a later take() fail, so "not-run" stays true.
  if (waiter.run_state->compare_exchange_strong(expected, std::uint8_t(RunState::Abandoned)))
    return nlohmann::json{{"error", "timeout"}, {"ok", false}, {"state", "not-run"}};
  // The UI thread took it first; its answer may have arrived since the wait ended.
  if (auto answer = waiter.slot->try_take()) return std::move(*answer);
  return nlohmann::json{{"error", "timeout"}, {"ok", false}, {"state", "may-have-run"}};
}

}  // namespace quodra::ui
