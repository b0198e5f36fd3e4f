// Reading bounded lines, lossy UTF-8, and replies written whole under the stream lock.
#include "mcp/mcp_stdio.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"

namespace quodra::mcp {

namespace {

// The stdio calls in write_reply take the same lock again; a FILE lock counts its owner's
// acquisitions, so this nests without a deadlock. Copying is deleted because a second destructor
// would unlock once too often.
class StreamLock {
 public:
  explicit StreamLock(std::FILE* f) : f_(f) { ::flockfile(f_); }
  ~StreamLock() { ::funlockfile(f_); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  std::FILE* f_;
};

std::expected<void, std::string> write_reply(std::FILE* out, const std::string& reply) {
  // Cleared so that a failure which leaves errno alone gives the fallback text and not the reason
  // of some earlier call.
  errno = 0;
  if (std::fwrite(reply.data(), 1, reply.size(), out) != reply.size() || std::fputc('\n', out) == EOF ||
      std::fflush(out) != 0)
    return std::unexpected(std::string(errno ? std::strerror(errno) : "cannot write to standard output"));
  return {};
}

}  // namespace

std::expected<void, std::string> serve_mcp_lines(McpServer& server, int in_fd, std::FILE* out, std::size_t max_line) {
  StreamLock lock(out);
  std::string pending;  // bytes read past the current line
  std::string line;
  bool skipping = false;  // inside a line that went past the limit
  bool eof = false;
  char chunk[65536];
  for (;;) {
    std::size_t lf = pending.find('\n');
    if (lf == std::string::npos && !eof) {
      if (skipping) {
        pending.clear();
      } else if (pending.size() > max_line) {
        // Dropping the bytes here keeps pending within max_line plus one chunk, however long the
        // line is.
        skipping = true;
        pending.clear();
      }
      ssize_t n = ::read(in_fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
      if (n == 0) eof = true;
      pending.append(chunk, std::size_t(n > 0 ? n : 0));
      continue;
    }
    if (lf == std::string::npos) {  // the input ended
      if (pending.empty() && !skipping) return {};
      // A last line without a line feed still counts as a line.
      lf = pending.size();
    }
    // A line of exactly max_line bytes passes; its line feed is not counted.
    bool too_long = skipping || lf > max_line;
    line.assign(pending, 0, too_long ? 0 : lf);
    // At the end of input lf equals the size, so lf + 1 would overshoot.
    pending.erase(0, std::min(pending.size(), lf + 1));
    skipping = false;
    std::optional<std::string> reply;
    if (too_long) {
      reply = mcp_error_response(nullptr, -32600, fmt::format("line longer than {} bytes", max_line))
                  .dump(-1, ' ', false, Json::error_handler_t::replace);
    } else {
      reply = handle_mcp_line(server, base::utf8_lossy(line));
    }
    if (reply)
      if (auto w = write_reply(out, *reply); !w) return w;
    if (eof && pending.empty()) return {};
  }
}

}  // namespace quodra::mcp
