// A small HTTP/1.1 server on 127.0.0.1 at a free port, for the updater's tests: each
// connection's request goes to a handler that writes the raw answer, so tests can cut,
// stall or garble answers at will. Stopped (and its thread joined) on destruction.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quodra::update::testing {

struct TestRequest {
  std::string path;
  std::map<std::string, std::string> headers;  // lower-case names
  // The comparison is exact, so ask with a lower-case name, as serve() stores them. The pointer
  // leads into this request's map and is valid as long as the request is.
  const std::string* header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
  }
};

// Borrows the socket for the length of one handler call; run() closes it afterwards, so a handler
// must not keep the connection.
class TestConnection {
 public:
  explicit TestConnection(int fd) : fd_(fd) {}
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      // One call may take just part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
      // turns a write to a client that hung up into an error, and so into false, where SIGPIPE
      // would end the test program.
      ssize_t k = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (k <= 0) return false;
      bytes.remove_prefix(std::size_t(k));
    }
    return true;
  }
  /// A whole answer with a body and Content-Length.
  void answer(int status, std::string_view body, const std::vector<std::string>& headers = {}) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n";
    bool has_length = false;
    for (const std::string& h : headers) {
      head += h + "\r\n";
      // A handler that passes its own Content-Length suppresses the computed one, so it can
      // announce a length that differs from the body. The match is case-sensitive.
      if (h.starts_with("Content-Length")) has_length = true;
    }
    if (!has_length) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    send(head + "\r\n");
    send(body);
  }

 private:
  int fd_;
};

// One thread serves one connection at a time, so a handler that stalls also holds back the
// connections after it.
class TestHttpServer {
 public:
  using Handler = std::function<void(const TestRequest&, TestConnection&)>;

  explicit TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back which one, for url().
    addr.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, once the listening socket and port are set, since run() uses the socket at
    // once.
    thread_ = std::thread([this] { run(); });
  }
  // The join comes before the close, so run() never polls a closed descriptor. It waits for a
  // running handler, which therefore has to return; a stalling one watches stopping().
  ~TestHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
  }

  std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }
  std::vector<TestRequest> requests() const {
    // The server thread appends while tests read, so the caller gets a copy made under the lock.
    std::lock_guard lock(mutex_);
    return requests_;
  }
  /// Set by a handler that stalls, so that it can notice the end of the test.
  bool stopping() const { return stop_; }

 private:
  void run() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      // The 50 ms limit brings the loop back to stop_ even when no client connects.
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      serve(fd);
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    }
  }
  void serve(int fd) {
    std::string data;
    char buf[4096];
    while (data.find("\r\n\r\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      // A client silent for two seconds is dropped with no answer, and its request is not
      // recorded.
      if (::poll(&p, 1, 2000) <= 0) return;
      ssize_t k = ::recv(fd, buf, sizeof buf, 0);
      if (k <= 0) return;
      data.append(buf, std::size_t(k));
    }
    TestRequest req;
    std::size_t line_end = data.find("\r\n");
    std::string first = data.substr(0, line_end);
    // The path lies between the first and last space: in "GET /a?b=1 HTTP/1.1" these are at 3 and
    // 10, so six characters from 4 give "/a?b=1".
    std::size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    req.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = line_end + 2;
    while (true) {
      std::size_t e = data.find("\r\n", pos);
      // An empty line, where the next line break is at pos itself, ends the headers.
      if (e == pos || e == std::string::npos) break;
      std::string line = data.substr(pos, e - pos);
      std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // A repeated header keeps its last value.
      req.headers[name] = value;
      pos = e + 2;
    }
    {
      // Recorded before the handler runs, so a test that has its answer also finds the request in
      // requests(). The lock is released first, so a stalled handler doesn't block requests().
      std::lock_guard lock(mutex_);
      requests_.push_back(req);
    }
    TestConnection conn(fd);
    handler_(req, conn);
  }

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<TestRequest> requests_;
};

}  // namespace quodra::update::testing
