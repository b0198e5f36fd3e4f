/*
 * Runs assistant turns on a detached worker thread and carries requests and results through two
 * channels. Sending an instruction queues it with a stop flag; the worker runs it against its
 * drawing's conversation and pushes events, which take_events drains. Undo notes and forget
 * requests share the instruction queue, so they take effect after the turns sent before them. The
 * host and the worker share the channels, the shutdown flag and the stop flags by shared pointer,
 * so the worker's state can outlive the host. The host's own fields have no lock and belong to one
 * calling thread. A second backend, for the switched-off case, answers without a thread.
 */
#include "assistant/assistant_host.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "assistant/thread_name.h"
#include "engine/log/engine_log.h"

namespace quodra::assistant {

namespace {

constexpr const char* kHostTarget = "vantel_assistant::host";
constexpr std::string_view kCouldNotStart = "Scrivel couldn't start; restart Quodra to use it.";
constexpr std::string_view kTurnFault = "Something went wrong in Scrivel; this drawing's chat starts over.";

// An unbounded first-in-first-out channel; closing either end wakes the other.
template <class T>
class UnboundedChannel {
 public:
  bool send(T value) {
    // After close the value is dropped and false comes back, so a caller that needs an answer has
    // to produce one itself.
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(value));
    ready_.notify_one();
    return true;
  }
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups and a notify that came before the wait. Close
    // does not discard what is queued: remaining values are still handed out, and nullopt means
    // closed and empty.
    ready_.wait(lock, [&] { return closed_ || !queue_.empty(); });
    if (queue_.empty()) return std::nullopt;
    T v = std::move(queue_.front());
    queue_.pop_front();
    return v;
  }
  // Takes everything queued in one step without waiting for a value, so it suits a caller that
  // must not block; it works after close too.
  std::vector<T> drain() {
    std::lock_guard lock(mutex_);
    std::vector<T> out(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return out;
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
  bool closed_ = false;
};

// Each run keeps the flag that was current when it was sent, so a stop reaches runs still waiting
// in the queue as well as the one in progress.
struct Run {
  Instruction instruction;
  std::shared_ptr<std::atomic<bool>> stop;
};
struct Forget {
  std::uint64_t drawing;
};
struct UserUndid {
  std::uint64_t drawing;
};
using WorkerMessage = std::variant<Run, Forget, UserUndid>;

// The hook is called from the worker as well as from the host's caller, so it must tolerate both
// threads. Exceptions end here; one escaping on the worker thread would terminate the process.
void request_repaint(const RepaintHook& hook) {
  if (!hook) return;
  try {
    hook();
  } catch (...) {
    engine::log_record(engine::LogLevel::Error, kHostTarget, "the assistant's repaint hook panicked");
  }
}

AssistantEvent turn_ended(std::uint64_t turn_id, std::string_view message) {
  AssistantEvent e;
  e.kind = AssistantEvent::Kind::TurnEnded;
  e.turn_id = turn_id;
  e.outcome.end = TurnEnd{TurnEnd::Failed{std::string(message)}};
  return e;
}

struct Worker {
  std::shared_ptr<UnboundedChannel<WorkerMessage>> inbox;
  std::shared_ptr<UnboundedChannel<AssistantEvent>> events;
  std::shared_ptr<ToolTargetSource> targets;
  std::shared_ptr<StepBackend> service;
  RepaintHook repaint;
  std::shared_ptr<std::atomic<bool>> shutdown;
  // Touched by the worker thread alone, hence no lock. A chat is created by the drawing's first
  // turn and removed by Forget.
  std::unordered_map<std::uint64_t, Conversation> chats;

  void emit_event(AssistantEvent e) {
    // The event is queued before the repaint is requested, so the frame that follows finds it.
    events->send(std::move(e));
    request_repaint(repaint);
  }

  void run_turn(const Run& r) {
    const Instruction& in = r.instruction;
    // Answered before a tool target is made or a chat is created, so no conversation exists for
    // the drawing.
    if (!service) return emit_event(turn_ended(in.turn_id, kNoServiceText));
    AssistantEvent ended;
    ended.kind = AssistantEvent::Kind::TurnEnded;
    ended.turn_id = in.turn_id;
    try {
      std::unique_ptr<mcp::ToolTarget> target = targets->make_tool_target();
      auto it = chats.find(in.drawing);
      if (it == chats.end()) it = chats.emplace(in.drawing, new_conversation()).first;
      auto sink = [&](const AgentEvent& a) {
        AssistantEvent e;
        // The cast carries the number over, so the agent's kinds must keep the same values as the
        // matching ones here.
        e.kind = static_cast<AssistantEvent::Kind>(a.kind);
        e.agent = a;
        emit_event(std::move(e));
      };
      ended.outcome = agent_turn(it->second, in, *service, *target, in.max_steps, *r.stop, sink);
    } catch (...) {
      engine::log_record(engine::LogLevel::Error, kHostTarget,
                         fmt::format("an assistant turn panicked; drawing {}'s chat starts over", in.drawing));
      // A throw can leave the conversation half changed, so it is replaced rather than reused. The
      // index also creates the entry when the throw came from making the tool target, before any
      // chat existed.
      chats[in.drawing] = new_conversation();
      ended = turn_ended(in.turn_id, kTurnFault);
    }
    emit_event(std::move(ended));
  }

  // The worker loop: runs turns and keeps each drawing's chat until the inbox closes.
  void run_drawing_assistant() {
    while (std::optional<WorkerMessage> m = inbox->receive()) {
      // A closed inbox still yields its queued messages; this check discards them so that no
      // further turn starts once the host is being destroyed.
      if (shutdown->load()) break;
      if (auto* f = std::get_if<Forget>(&*m)) {
        chats.erase(f->drawing);
      } else if (auto* u = std::get_if<UserUndid>(&*m)) {
        // A drawing without a chat has had no turn to undo, so the note is dropped instead of
        // starting a conversation.
        if (auto it = chats.find(u->drawing); it != chats.end()) queue_note(it->second, kUndoneNote);
      } else {
        run_turn(std::get<Run>(*m));
      }
    }
  }
};

class AssistantHost final : public AssistantBackend {
 public:
  AssistantHost(std::shared_ptr<StepBackend> service, std::shared_ptr<ToolTargetSource> targets, RepaintHook repaint)
      : has_service_(service != nullptr), repaint_(std::move(repaint)) {
    auto worker = std::make_shared<Worker>();
    worker->inbox = inbox_;
    worker->events = events_;
    worker->targets = std::move(targets);
    worker->service = std::move(service);
    worker->repaint = repaint_;
    worker->shutdown = shutdown_;
    try {
      // The lambda holds its own reference to the worker, which keeps it alive after this
      // constructor and the host are gone. Thread creation reports failure by throwing; started_
      // then stays false and instructions are answered locally.
      std::thread([worker] {
        name_this_thread("assistant");
        worker->run_drawing_assistant();
      }).detach();
      started_ = true;
    } catch (const std::system_error& e) {
      engine::log_record(engine::LogLevel::Error, kHostTarget,
                         fmt::format("the assistant's worker thread didn't start: {}", e.what()));
    }
  }
  ~AssistantHost() override {
    // Shutdown is set before the inbox closes, so a worker woken by the close already sees it.
    // Storing to the current stop flag is enough: an earlier flag was replaced only after it had
    // been set. Nothing is joined, so the worker may still call the repaint hook for a while.
    shutdown_->store(true);
    stop_->store(true);
    inbox_->close();
    events_->close();
  }

  // Must run before the host is used, and shared must be non-null whenever service is, because the
  // credits line and checkout calls test only account_ before using shared_.
  void set_account(std::unique_ptr<AccountService> service, std::shared_ptr<SharedAccount> shared) {
    account_ = std::move(service);
    shared_ = std::move(shared);
  }

  void send_instruction(Instruction instruction) override {
    // A set flag is replaced, not cleared, since clearing it would revive runs already stopped.
    // With turns 1 and 2 on one flag, a stop followed by turn 3 leaves the first two stopped and
    // gives the third a new flag.
    if (stop_->load()) stop_ = std::make_shared<std::atomic<bool>>(false);
    // Saved first, because the instruction is moved into the Run even when the send fails.
    std::uint64_t id = instruction.turn_id;
    if (started_ && inbox_->send(Run{std::move(instruction), stop_})) return;
    started_ = false;
    pending_.push_back(turn_ended(id, kCouldNotStart));
    request_repaint(repaint_);
  }
  void stop() override { stop_->store(true); }
  std::vector<AssistantEvent> take_events() override {
    std::vector<AssistantEvent> out = events_->drain();
    // Locally made failures follow the worker's events. They bypass the channel, so they arrive
    // even when no worker runs.
    for (AssistantEvent& e : pending_) out.push_back(std::move(e));
    pending_.clear();
    return out;
  }
  CreditsLine credits_line_now() override {
    if (account_) {
      account_->refresh_if_due();
      // The service's own clock, so the line agrees with its snapshot.
      return shared_->credits_line_now(static_cast<std::int64_t>(account_->now_millis()));
    }
    if (has_service_) return CreditsLine{CreditsLine::DeveloperConnection{}};
    return CreditsLine{CreditsLine::Message{std::string(kNoServiceText)}};
  }
  void forget_drawing(std::uint64_t drawing) override {
    if (started_) inbox_->send(Forget{drawing});
  }
  void note_user_undo(std::uint64_t drawing) override {
    if (started_) inbox_->send(UserUndid{drawing});
  }
  std::optional<std::uint64_t> estimate_cost(bool standard, std::uint64_t tokens) override {
    // With an account there is no estimate.
    if (!has_service_ || account_) return std::nullopt;
    std::uint64_t rate = standard ? 5000 : 2500;
    // Dividing first detects overflow without causing it. At rate 5000, up to 3689348814741910
    // tokens are multiplied; anything larger returns the maximum instead of wrapping. 1000 tokens
    // give 5000000.
    return tokens > std::numeric_limits<std::uint64_t>::max() / rate ? std::numeric_limits<std::uint64_t>::max()
                                                                     : tokens * rate;
  }
  AccountView account_snapshot() override {
    if (account_) return account_->account_snapshot();
    AccountView v;
    v.credits_line = credits_line_now();
    return v;
  }
  void submit_account_action(AccountRequest request) override {
    if (account_) account_->submit_account_action(std::move(request));
  }
  std::optional<std::string> take_checkout_url() override {
    return account_ ? shared_->take_checkout_url() : std::nullopt;
  }

 private:
  std::shared_ptr<UnboundedChannel<WorkerMessage>> inbox_ = std::make_shared<UnboundedChannel<WorkerMessage>>();
  std::shared_ptr<UnboundedChannel<AssistantEvent>> events_ = std::make_shared<UnboundedChannel<AssistantEvent>>();
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> shutdown_ = std::make_shared<std::atomic<bool>>(false);
  // Kept here because the service pointer itself moves to the worker.
  bool has_service_;
  bool started_ = false;
  RepaintHook repaint_;
  std::vector<AssistantEvent> pending_;
  std::unique_ptr<AccountService> account_;
  std::shared_ptr<SharedAccount> shared_;
};

// Each instruction is answered at once with a failed turn held in pending_, so a caller waiting
// for the end of its turn still gets one.
class AssistantOff final : public AssistantBackend {
 public:
  explicit AssistantOff(RepaintHook repaint) : repaint_(std::move(repaint)) {}
  void send_instruction(Instruction instruction) override {
    pending_.push_back(turn_ended(instruction.turn_id, kTurnedOffText));
    request_repaint(repaint_);
  }
  void stop() override {}
  std::vector<AssistantEvent> take_events() override { return std::exchange(pending_, {}); }
  CreditsLine credits_line_now() override { return CreditsLine{CreditsLine::Message{std::string(kTurnedOffText)}}; }
  void forget_drawing(std::uint64_t) override {}
  void note_user_undo(std::uint64_t) override {}
  std::optional<std::uint64_t> estimate_cost(bool, std::uint64_t) override { return std::nullopt; }
  AccountView account_snapshot() override {
    AccountView v;
    v.credits_line = credits_line_now();
    return v;
  }
  void submit_account_action(AccountRequest) override {}
  std::optional<std::string> take_checkout_url() override { return std::nullopt; }

 private:
  RepaintHook repaint_;
  std::vector<AssistantEvent> pending_;
};

}  // namespace

std::unique_ptr<AssistantBackend> new_assistant_host(std::shared_ptr<StepBackend> service,
                                                     std::shared_ptr<ToolTargetSource> targets, RepaintHook repaint) {
  return std::make_unique<AssistantHost>(std::move(service), std::move(targets), std::move(repaint));
}

std::unique_ptr<AssistantBackend> new_hosted_assistant(std::shared_ptr<StepBackend> service,
                                                       std::unique_ptr<AccountService> account,
                                                       std::shared_ptr<SharedAccount> shared,
                                                       std::shared_ptr<ToolTargetSource> targets, RepaintHook repaint) {
  auto host = std::make_unique<AssistantHost>(std::move(service), std::move(targets), std::move(repaint));
  host->set_account(std::move(account), std::move(shared));
  return host;
}

std::unique_ptr<AssistantBackend> new_assistant_off(RepaintHook repaint) {
  return std::make_unique<AssistantOff>(std::move(repaint));
}

}  // namespace quodra::assistant
