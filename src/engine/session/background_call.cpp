// Structured calls whose slow part runs on a worker thread: the start, and the stop that
// Esc gives. The finish, which runs as a structured call does, is in structured_call.cpp.
#include <pthread.h>

#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "engine/session/operations.h"

namespace quodra::engine {

HandlerResult run_in_background(Session& session, BackgroundWork work) {
  auto prepare = std::make_shared<std::function<BackgroundFinish()>>(std::move(work.prepare));
  const DocumentSlot* doc = session.current_document();
  // A routine or a script waits for each call's answer: there the call runs at once.
  if (!session.interactive || session.lisp_running || session.script_running || !doc) return (*prepare)()(session);
  if (session.background_call)
    return std::unexpected(CommandError::message(
        fmt::format("{} is still going on: wait for it, or press Esc to stop it.", session.background_call->what)));

  using Channel = base::OneShot<std::shared_ptr<BackgroundFinish>>;
  auto [sender, receiver] = Channel::make();
  auto shared_sender = std::make_shared<Channel::Sender>(std::move(sender));
  // The worker reads as the caller may: a call on the assistant's behalf is refused the
  // files there too.
  const bool assistant = assistant_file_flag();
  try {
    std::thread([shared_sender, prepare, assistant]() mutable {
      ::pthread_setname_np(::pthread_self(), "vantel-read");
      AssistantScope scope(assistant);
      try {
        shared_sender->send(std::make_shared<BackgroundFinish>((*prepare)()));
      } catch (...) {
        // The session learns from the closed channel that nothing came.
      }
      shared_sender.reset();
    }).detach();
  } catch (const std::system_error&) {
    return (*prepare)()(session);
  }
  shared_sender.reset();
  session.background_call = BackgroundCall{++session.lisp_call_serial,
                                           doc->id,
                                           nullptr,
                                           std::move(work.what),
                                           std::move(work.cancelled),
                                           std::chrono::steady_clock::now(),
                                           std::make_shared<Channel::Receiver>(std::move(receiver))};
  return Json(nullptr);
}

bool cancel_background_call(Session& session) {
  if (!session.background_call) return false;
  BackgroundCall call = std::move(*session.background_call);
  session.background_call.reset();
  session_echo(session, "*Cancel*");
  keep_lisp_call_result(session, LispCallResult{call.id, std::move(call.cancelled)});
  return true;
}

}  // namespace quodra::engine
