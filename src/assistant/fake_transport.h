// Recorded replies in place of the service: each step of a run takes the next list of
// stream lines from a fixture, in order across all instructions, at no cost and
// without any network traffic.
#pragma once

#include <deque>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/hosted_backend.h"

namespace quodra::assistant {

class FakeTransport final : public StepBackend {
 public:
  explicit FakeTransport(std::vector<std::vector<std::string>> steps);
  ~FakeTransport() override;
  StepOutcome step(const StepRequest& request, const std::atomic<bool>& stop, const LineHandler& line_handler) override;
  /// Each request as {model, effort, messages, tools, conversation_id, turn, step}.
  const std::vector<Json>& requests() const { return requests_; }

 private:
  std::deque<std::vector<std::string>> steps_;
  std::vector<Json> requests_;
};

/// The fixture's steps, or "a fixture is a list of steps, each a list of stream lines"
/// for any other shape; `path` names the file in messages.
std::expected<std::vector<std::vector<std::string>>, std::string> parse_fixture(std::string_view path,
                                                                                 std::string_view text);
/// The model named for a tier in measurements.
std::string_view tier_model(Tier tier);

}  // namespace quodra::assistant
