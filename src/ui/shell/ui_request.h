// The one road from worker threads to the drawings: a bounded queue of control method
// calls that the UI thread drains once a frame, and the requester's wait for the answer
// with a time limit. A shared run-state byte settles, without locks, whether a request
// whose requester stopped waiting has run or never will.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/json_value.h"

namespace quodra::ui {

/// 0 waiting, 1 taken by the UI thread, 2 abandoned by the requester.
enum class RunState : std::uint8_t { Waiting = 0, Taken = 1, Abandoned = 2 };

/// The channel of one answer: many senders may try, the first answer stays.
class ReplySlot {
 public:
  /// False when an answer was already given.
  bool send(base::JsonValue answer);
  /// Waits until an answer comes or the deadline passes.
  std::optional<base::JsonValue> wait_until(std::chrono::steady_clock::time_point deadline);
  std::optional<base::JsonValue> try_take();
  /// The sender went away without an answer: a waiter stops waiting.
  void sender_gone();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<base::JsonValue> answer_;
  bool taken_ = false;
  bool sender_gone_ = false;
};

/// The UI thread's end of one request's answer channel.
class ReplySender {
 public:
  ReplySender() = default;
  explicit ReplySender(std::shared_ptr<ReplySlot> slot) : slot_(std::move(slot)) {}
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender& operator=(ReplySender&& other) noexcept;
  ReplySender(const ReplySender&) = delete;
  ReplySender& operator=(const ReplySender&) = delete;
  ~ReplySender();
  /// Sending to a requester that went away is no error. One answer at most.
  void send(base::JsonValue answer);
  bool valid() const { return slot_ != nullptr; }

 private:
  std::shared_ptr<ReplySlot> slot_;
};

struct UiRequest {
  std::string method;
  base::JsonValue params;
  bool from_assistant = false;
  ReplySender reply;
  std::shared_ptr<std::atomic<std::uint8_t>> run_state;

  /// 0 → 1; false when the requester had abandoned it (then it must be dropped).
  bool take();
  bool abandoned() const;
};

struct ReplyWaiter {
  std::shared_ptr<ReplySlot> slot;
  std::shared_ptr<std::atomic<std::uint8_t>> run_state;
};

std::pair<UiRequest, ReplyWaiter> new_ui_request(std::string method, base::JsonValue params, bool from_assistant);

enum class PostResult { Posted, Full, Closed };

/// The bounded queue: many senders, one receiver (the UI thread).
class UiRequestQueue {
 public:
  static constexpr std::size_t kCapacity = 64;
  explicit UiRequestQueue(std::size_t capacity = kCapacity) : capacity_(capacity) {}

  /// Never waits; a full queue is refused.
  PostResult post(UiRequest request);
  /// Waits while the queue is full; fails only when closed.
  PostResult post_blocking(UiRequest request);
  /// Never waits.
  std::optional<UiRequest> try_receive();
  /// The receiving end is gone: later posts fail, and waiting posters wake.
  void close();
  bool closed() const;
  std::size_t size() const;

 private:
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::deque<UiRequest> items_;
  bool closed_ = false;
};

/// The answer, or one made up when none came within the limit: "timeout" with state
/// "not-run" when the UI thread never took the request (and now never will), else
/// "may-have-run".
base::JsonValue wait_for_ui_reply(ReplyWaiter waiter, std::chrono::milliseconds limit);

inline constexpr std::chrono::milliseconds kReplyWait{60000};

}  // namespace quodra::ui
