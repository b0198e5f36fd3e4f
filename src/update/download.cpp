// The resumable download: attempts with growing waits, a part file resumed by byte
// ranges and held to the listed size, SHA-256 verification and the move into place.
#include "update/download.h"

#include <fcntl.h>
#include <sodium.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "base/ascii.h"
#include "update/http.h"
#include "update/log.h"

namespace quodra::update {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t kUnlistedLimit = 17179869184ull;  // 16 GiB
constexpr const char* kHttpLogTarget = "velder_update::http";

bool is_hex64(const std::string& s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::string error_text(int err) { return std::strerror(err); }

std::uint64_t file_size_or_zero(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

enum class Next { Retry, Stop, Verify };

struct Outcome {
  Next next = Next::Retry;
  std::string message;
  bool progress = false;
};

// What a control byte asks for, as the message that ends the call.
std::optional<std::string> control_stop(const DownloadControl& control) {
  switch (control.load(std::memory_order_relaxed)) {
    case 1: return "paused";
    case 2: return "cancelled";
    default: return std::nullopt;
  }
}

// One file descriptor for the part file, closed on every road out of an attempt.
struct PartFile {
  int fd = -1;
  ~PartFile() {
    if (fd >= 0) ::close(fd);
  }
  bool sync() { return fd < 0 || ::fsync(fd) == 0; }
};

Outcome attempt(const UpdateHttpClient& client, const std::string& url, const fs::path& part, std::uint64_t have,
                std::uint64_t expected, const DownloadControl& control, const ProgressCallback& progress) {
  std::optional<Outcome> decided;
  PartFile file;
  std::uint64_t total = 0, offset = 0, written = 0, limit = 0;
  bool head_seen = false;

  HttpStream stream;
  stream.on_head = [&](const HttpAnswer& a) -> std::optional<std::string> {
    head_seen = true;
    auto decide = [&](Next next, std::string message) {
      decided = Outcome{next, std::move(message), false};
      return std::optional<std::string>("decided");
    };
    auto size_mismatch = [&](std::uint64_t offered) {
      return decide(Next::Stop, "the server offered " + std::to_string(offered) + " bytes, but the release lists " +
                                    std::to_string(expected));
    };
    bool resume = false;
    if (a.status == 200) {
      std::optional<std::uint64_t> length;
      if (const std::string* cl = a.header("content-length")) length = read_decimal_u64(*cl);
      if (length == 0) length.reset();
      total = length.value_or(expected);
      if (expected != 0 && length && *length != expected) return size_mismatch(*length);
    } else if (a.status == 206) {
      const std::string* cr = a.header("content-range");
      std::string_view v = cr ? base::trim_ascii(*cr) : std::string_view();
      std::optional<std::uint64_t> start, size;
      bool readable = false;
      if (v.starts_with("bytes ")) {
        v.remove_prefix(6);
        std::size_t slash = v.find('/');
        if (slash != std::string_view::npos) {
          std::string_view range = v.substr(0, slash), sz = base::trim_ascii(v.substr(slash + 1));
          start = read_decimal_u64(base::trim_ascii(range.substr(0, range.find('-'))));
          if (sz != "*") size = read_decimal_u64(sz);
          readable = start && (sz == "*" || size);
        }
      }
      if (!readable) return decide(Next::Retry, "the server sent an unreadable partial response");
      total = size.value_or(expected);
      if (size && expected != 0 && *size != expected) return size_mismatch(*size);
      resume = *start == have;
    } else if (a.status == 401 || a.status == 403) {
      return decide(Next::Retry, "the server refused the download (HTTP " + std::to_string(a.status) + ")");
    } else if (a.status == 404 || a.status == 410) {
      return decide(Next::Stop, "the file is no longer on the release page");
    } else if (a.status == 416 && have != 0) {
      return decide(Next::Verify, "");
    } else {
      return decide(Next::Retry, "HTTP " + std::to_string(a.status));
    }
    if (const std::string* enc = a.header("content-encoding"); enc && !base::ascii_iequal(*enc, "identity"))
      return decide(Next::Stop, "unexpected Content-Encoding '" + *enc + "' on binary artifact download");
    limit = total != 0 ? total : kUnlistedLimit;
    if (resume && have > limit)
      return decide(Next::Stop, "the download exceeds the permitted size of " + std::to_string(limit) + " bytes");
    offset = resume ? have : 0;
    file.fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (resume ? O_APPEND : O_TRUNC), 0600);
    if (file.fd < 0) return decide(Next::Stop, "couldn't save the download (" + error_text(errno) + ")");
    written = offset;
    if (progress) progress({DownloadPhase::Transferring, offset, total});
    return std::nullopt;
  };
  stream.on_data = [&](std::string_view chunk) -> std::optional<std::string> {
    if (auto stop = control_stop(control)) {
      decided = Outcome{Next::Stop, *stop, false};
      return stop;
    }
    if (chunk.size() > limit || written > limit - chunk.size()) {
      decided = Outcome{Next::Stop, "the server sent more than the permitted size of " + std::to_string(limit) + " bytes"};
      return decided->message;
    }
    for (std::size_t done = 0; done < chunk.size();) {
      ssize_t k = ::write(file.fd, chunk.data() + done, chunk.size() - done);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        decided = Outcome{Next::Stop, "couldn't save the download (" + error_text(errno) + "). Is the disk full?"};
        return decided->message;
      }
      done += std::size_t(k);
    }
    written += chunk.size();
    if (progress) progress({DownloadPhase::Transferring, written, total});
    return std::nullopt;
  };

  std::vector<std::string> headers{"Accept-Encoding: identity"};
  if (have != 0) headers.push_back("Range: bytes=" + std::to_string(have) + "-");
  auto got = http_get(client, HttpProfile::Download, url, headers, stream);
  // Progress means bytes beyond what the part file held before this attempt: a server that
  // ignores the range and sends the same first bytes again has brought nothing new.
  const bool progressed = written > have;
  if (decided) {
    decided->progress = progressed;
    return *decided;
  }
  if (!got) {
    if (got.error().unreadable_length) return {Next::Retry, "the server sent an answer with an unreadable length", false};
    if (!head_seen) return {Next::Retry, "couldn't connect: " + got.error().text, false};
    file.sync();
    return {Next::Retry, "the connection dropped: " + got.error().text, progressed};
  }
  if (!file.sync()) return {Next::Stop, "couldn't save the download (" + error_text(errno) + ")"};
  if (total != 0 && written < total)
    return {Next::Retry,
            "the connection closed early (" + std::to_string(written) + " of " + std::to_string(total) + " bytes)",
            progressed};
  return {Next::Verify, ""};
}

// Waits `delay`, looking at the control byte every 100 ms at most.
std::optional<std::string> wait_watching(std::chrono::milliseconds delay, std::chrono::milliseconds poll,
                                         const DownloadControl& control) {
  const auto end = std::chrono::steady_clock::now() + delay;
  while (true) {
    if (auto stop = control_stop(control)) return stop;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return std::nullopt;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, end - now));
  }
}

}  // namespace

fs::path part_file_path(const fs::path& destination, std::uint64_t listed_size) {
  // The listed size in the name keeps the bytes of another build of the same file name
  // apart; one of the same size is still caught by the digest (one fresh download).
  return destination.parent_path() / (destination.filename().string() + "." + std::to_string(listed_size) + ".part");
}

std::expected<std::string, std::string> file_sha256_hex(const fs::path& path) {
  if (sodium_init() < 0) return std::unexpected(std::string("the cryptography library could not start"));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected("couldn't read " + path.string() + " (" + error_text(errno) + ")");
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  unsigned char buf[8192];
  while (true) {
    ssize_t k = ::read(fd, buf, sizeof buf);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) {
      int err = errno;
      ::close(fd);
      return std::unexpected("couldn't read " + path.string() + " (" + error_text(err) + ")");
    }
    if (k == 0) break;
    crypto_hash_sha256_update(&state, buf, std::size_t(k));
  }
  ::close(fd);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex);
}

bool file_matches_sha256(const fs::path& path, const std::string& expected) {
  auto got = file_sha256_hex(path);
  return got && expected.size() == 64 && *got == expected;
}

std::expected<void, std::string> download_release_file(const UpdateHttpClient& client, const std::string& url,
                                                       const fs::path& destination, std::uint64_t listed_size,
                                                       const std::string& checksum_text, const DownloadControl& control,
                                                       const ProgressCallback& progress) {
  if (!is_hex64(checksum_text))
    return std::unexpected(std::string("the release publishes no valid checksum for this file, so it wasn't downloaded"));
  // Digests are compared in lower case, so a list written in upper case still matches.
  const std::string checksum = base::ascii_to_lower(checksum_text);
  auto log = update_log(kHttpLogTarget);
  std::error_code ec;
  if (fs::path folder = destination.parent_path(); !folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected("couldn't create " + folder.string() + " (" + ec.message() + ")");
  }
  if (fs::is_regular_file(destination, ec)) {
    fs::last_write_time(destination, fs::file_time_type::clock::now(), ec);
    if (!ec && file_matches_sha256(destination, checksum)) {
      if (progress) progress({DownloadPhase::Transferring, listed_size, listed_size});
      return {};
    }
  }
  const fs::path part = part_file_path(destination, listed_size);
  const auto poll = std::min(std::chrono::milliseconds(100), client.retry_unit);

  auto stop = [&](const std::string& message) -> std::expected<void, std::string> {
    if (message == "cancelled") fs::remove(part, ec);
    else if (message != "paused" && log) log->warn("download of {} failed: {}", url, message);
    return std::unexpected(message);
  };

  unsigned n = 0;
  bool rechecked = false;
  while (true) {
    while (true) {  // one pass each; leaves only for verification
      if (auto s = control_stop(control)) return stop(*s);
      const std::uint64_t have = file_size_or_zero(part);
      if (n > 7) {
        if (log) log->warn("{}: no progress after {} attempts; pausing", url, n);
        return stop("paused");
      }
      if (n >= 1) {
        if (progress) progress({DownloadPhase::Waiting, have, listed_size});
        const auto delay = client.retry_unit * std::min<unsigned>(1u << (n - 1), 30u);
        if (auto s = wait_watching(delay, poll, control)) return stop(*s);
      }
      if (listed_size != 0 && have == listed_size) break;
      if (listed_size != 0 && have > listed_size) {
        fs::remove(part, ec);
        if (ec) return stop("couldn't save the download (" + ec.message() + ")");
        continue;
      }
      Outcome o = attempt(client, url, part, have, listed_size, control, progress);
      if (o.next == Next::Stop) return stop(o.message);
      if (o.next == Next::Verify) break;
      if (log) log->info("{}: {}; retrying", url, o.message);
      n = o.progress ? 1 : n + 1;
    }
    if (!file_matches_sha256(part, checksum)) {
      fs::remove(part, ec);
      if (rechecked)
        return std::unexpected(std::string("the download doesn't match its published checksum, so it wasn't installed"));
      rechecked = true;
      if (log) log->warn("checksum mismatch for {}; downloading again from the start", url);
      n = 0;
      continue;
    }
    break;
  }
  // Move into place; a busy destination is tried again after growing pauses.
  auto pause = std::chrono::milliseconds(100);
  while (true) {
    if (auto s = control_stop(control)) return stop(*s);
    if (::rename(part.c_str(), destination.c_str()) == 0) return {};
    const int err = errno;
    const bool busy = err == EBUSY || err == ETXTBSY || err == EACCES;
    if (!busy || pause > std::chrono::seconds(4))
      return std::unexpected("couldn't save the download (" + error_text(err) + ")");
    if (log) log->info("{} is busy ({}); retrying the rename", destination.string(), error_text(err));
    std::this_thread::sleep_for(pause);
    pause *= 2;
  }
}

}  // namespace quodra::update
