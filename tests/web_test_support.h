// Fixtures for the tests of the page's server: a server running in this process on a free port
// of 127.0.0.1, stopped by SIGTERM as a user stops it, and requests written byte for byte.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/test_support.h"
#include "web/server.h"

namespace ombrelta::testing {

/// web::serve on its own thread, on a free port of 127.0.0.1 (the one it says it bound). SIGINT
/// and SIGTERM are blocked in the test's thread while it runs, so that the SIGTERM that stops it
/// goes to the server's signal thread; stop() sends it and gives serve's status.
class RunningServer {
 public:
  explicit RunningServer(web::Api api, web::ServeOptions options = {}) : api_(std::move(api)) {
    sigset_t stopping;
    ::sigemptyset(&stopping);
    ::sigaddset(&stopping, SIGINT);
    ::sigaddset(&stopping, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &stopping, &before_);
    options.address = "127.0.0.1";
    options.port = 0;
    thread_ = std::thread([this, options] {
      status_ = web::serve(options, api_, [this](std::string_view line) {
        const std::scoped_lock lock(mutex_);
        lines_.emplace_back(line);
        said_.notify_all();
      });
      const std::scoped_lock lock(mutex_);
      ended_ = true;
      said_.notify_all();
    });
    constexpr std::string_view kServing = "serving the page on http://127.0.0.1:";
    std::unique_lock lock(mutex_);
    // The port is said on the first line, and who may reach it on the next: both are waited for.
    said_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const std::string& line : lines_) {
        if (line.starts_with(kServing)) port_ = std::stoi(line.substr(kServing.size()));
      }
      // Both lines it says before listening.
      const bool bound = std::ranges::any_of(lines_, [](const std::string& l) { return l.starts_with("bound to "); });
      return (port_ != 0 && bound) || ended_;
    });
  }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;
  ~RunningServer() { stop(); }

  /// The port bound, 0 when the server did not start.
  int port() const { return port_; }

  /// Stops the server with SIGTERM: serve's status.
  int stop() {
    if (thread_.joinable()) {
      if (!finished()) ::kill(::getpid(), SIGTERM);
      thread_.join();
      ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    return status_;
  }

  /// Every line the server said.
  std::vector<std::string> lines() {
    const std::scoped_lock lock(mutex_);
    return lines_;
  }

 private:
  bool finished() {
    const std::scoped_lock lock(mutex_);
    return ended_;
  }

  web::Api api_;
  sigset_t before_{};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable said_;
  std::vector<std::string> lines_;
  bool ended_ = false;
  int port_ = 0;
  int status_ = -1;
};

/// An HTTP reply read whole: its status, its header lines and its body.
struct RawReply {
  int status = 0;
  std::string head;
  std::string body;
  bool has_header(std::string_view line) const { return head.find(std::string(line) + "\r\n") != std::string::npos; }
};

/// Writes `request` to port `port` of 127.0.0.1 exactly as it is and reads the reply to its end
/// (the server closes every connection after one reply). Status 0: no reply.
inline RawReply raw_request(int port, std::string_view request) {
  RawReply reply;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return reply;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string text;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char chunk[65536];
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The final reply, past any "100 Continue".
  while (text.starts_with("HTTP/1.1 100")) text.erase(0, text.find("\r\n\r\n") + 4);
  const std::size_t end = text.find("\r\n\r\n");
  if (!text.starts_with("HTTP/1.1 ") || end == std::string::npos) return reply;
  reply.status = std::stoi(text.substr(9, 3));
  reply.head = text.substr(0, end + 2);
  reply.body = text.substr(end + 4);
  return reply;
}

/// A request of `method` for `path` with `body`, its Host 127.0.0.1.
inline std::string http_request(std::string_view method, std::string_view path, std::string_view body = {},
                                std::string_view host = "127.0.0.1") {
  std::string request = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: " + std::string(host) +
                        "\r\nConnection: close\r\n";
  if (!body.empty() || method == "POST") {
    request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  }
  return request + "\r\n" + std::string(body);
}

/// `ombrelta-design --serve` with `arguments` after --serve, started as a program of its own:
/// what it said until it listened, and the port it took (0: it did not say one).
class ServedCommand {
 public:
  explicit ServedCommand(std::vector<std::string> arguments) {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return;
    Launch l;
    l.program = OMBRELTA_DESIGN_BINARY;
    l.arguments = {"--serve"};
    l.arguments.insert(l.arguments.end(), arguments.begin(), arguments.end());
    l.err = err[1];
    child_ = launch(l);
    ::close(err[1]);
    err_ = err[0];
    constexpr std::string_view kServing = "ombrelta-design: serving the page on http://127.0.0.1:";
    while (said_.find("only this machine") == std::string::npos && read_some()) {
    }
    if (said_.starts_with(kServing)) port_ = std::stoi(said_.substr(kServing.size()));
  }
  ~ServedCommand() {
    if (child_ > 0) stop(SIGKILL);
    if (err_ >= 0) ::close(err_);
  }
  ServedCommand(const ServedCommand&) = delete;
  ServedCommand& operator=(const ServedCommand&) = delete;

  int port() const { return port_; }
  const std::string& said() const { return said_; }

  /// Sends `signal` and waits: the exit status, and all it said in `said()`.
  int stop(int signal) {
    ::kill(child_, signal);
    while (read_some()) {
    }
    const int status = wait_for(child_);
    child_ = -1;
    return status;
  }

 private:
  bool read_some() {
    char chunk[4096];
    const ssize_t n = ::read(err_, chunk, sizeof chunk);
    if (n <= 0) return false;
    said_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  pid_t child_ = -1;
  int err_ = -1;
  int port_ = 0;
  std::string said_;
};

}  // namespace ombrelta::testing
