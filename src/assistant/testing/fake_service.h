// Test support: the fake assistant service (tests/support/fake_assistant_service.py)
// run as a child process on 127.0.0.1 at a port it picks, with its reply queue and
// request log in a private temporary folder. Stopped and cleaned up on destruction.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/testing/paths.h"

extern char** environ;

namespace quodra::assistant::testing {

class FakeService {
 public:
  explicit FakeService(const nlohmann::json& queue) {
    char tmpl[] = "/tmp/quodra-fake-service-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::ofstream(dir_ / "queue.json") << queue.dump();
    std::ofstream(dir_ / "log.jsonl");
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string queue_path = (dir_ / "queue.json").string(), log_path = (dir_ / "log.jsonl").string();
    std::vector<std::string> args = {"/usr/bin/python3", std::string(quodra::testing::source_dir()) + "/tests/support/fake_assistant_service.py", "--queue", queue_path, "--log", log_path};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    port_ = std::atoi(line.c_str());
  }
  ~FakeService() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  bool running() const { return port_ > 0; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  /// The requests received so far, oldest first.
  std::vector<nlohmann::json> requests() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_ / "log.jsonl");
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) out.push_back(nlohmann::json::parse(l));
    return out;
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

/// A reply the fake service streams: its lines, beside any other fields of `extra`.
inline nlohmann::json streamed(std::vector<std::string> lines, nlohmann::json extra = nlohmann::json::object()) {
  extra["lines"] = lines;
  return extra;
}

/// A text content block.
inline nlohmann::json text(std::string t) { return nlohmann::json{{"type", "text"}, {"text", std::move(t)}}; }

/// The lines of one streamed reply: a message with the given content blocks (each
/// started, filled and stopped) and stop reason, then a usage event when `usage` is set.
inline std::vector<std::string> reply_lines(const nlohmann::json& blocks, const std::string& stop_reason,
                                            const nlohmann::json& usage = nullptr) {
  using nlohmann::json;
  std::vector<std::string> lines;
  auto event = [&](const std::string& name, const json& data) {
    lines.push_back("event: " + name);
    lines.push_back("data: " + data.dump());
    lines.push_back("");
  };
  event("message_start",
        json{{"type", "message_start"}, {"message", {{"usage", {{"input_tokens", 100}, {"output_tokens", 1}}}}}});
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    json b = blocks[i];
    json start = b;
    json delta;
    if (b["type"] == "text") {
      start["text"] = "";
      delta = {{"type", "text_delta"}, {"text", b["text"]}};
    } else if (b["type"] == "tool_use") {
      start["input"] = json::object();
      delta = {{"type", "input_json_delta"}, {"partial_json", b["input"].dump()}};
    }
    event("content_block_start", {{"type", "content_block_start"}, {"index", i}, {"content_block", start}});
    if (!delta.is_null())
      event("content_block_delta", {{"type", "content_block_delta"}, {"index", i}, {"delta", delta}});
    event("content_block_stop", {{"type", "content_block_stop"}, {"index", i}});
  }
  event("message_delta", {{"type", "message_delta"}, {"delta", {{"stop_reason", stop_reason}}}, {"usage", {{"output_tokens", 20}}}});
  event("message_stop", {{"type", "message_stop"}});
  if (!usage.is_null()) event("usage", usage);
  return lines;
}

}  // namespace quodra::assistant::testing
