#include "web/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "web/page_files.h"

namespace ombrelta::web {

namespace {

constexpr std::string_view kDesignPath = "/api/design";
constexpr std::string_view kMeshPath = "/api/mesh";

// What every reply carries: nothing is cached (a page that redesigns must never show an old
// answer), no content is sniffed into another type, and the page may load nothing but its own
// files (the pictures it shows are the server's SVG text, as blob: images; their own inline
// styles are theirs).
const httplib::Headers& default_headers() {
  static const httplib::Headers headers{
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Content-Security-Policy",
       "default-src 'self'; img-src 'self' blob: data:; style-src 'self'; connect-src 'self'; "
       "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
  };
  return headers;
}

// {"error": "<words>"}; bytes that are not UTF-8 in the words are replaced, never a throw.
std::string error_body(std::string_view words) {
  nlohmann::json j;
  j["error"] = std::string(words);
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// JSON is UTF-8 (RFC 8259), and saying so keeps httplib from compressing it: it compresses an
// "application/json" reply with brotli for any browser, which takes a quarter of a second for the
// 200 kB of a design and its pictures, ten times what computing them takes; on this machine's own
// loopback the bytes cost nothing.
constexpr std::string_view kJson = "application/json; charset=utf-8";

std::string sent_type(const std::string& content_type) {
  return content_type == "application/json" ? std::string(kJson) : content_type;
}

void set_error(httplib::Response& res, int status, std::string_view words) {
  res.status = status;
  res.set_content(error_body(words), std::string(kJson));
}

// A path in a message: at most 200 bytes of it.
std::string shown_path(const std::string& path) {
  constexpr std::size_t kMost = 200;
  return path.size() <= kMost ? path : path.substr(0, kMost) + "...";
}

const PageFile* page_file(std::string_view path) {
  const auto files = page_files();
  const auto found = std::ranges::find(files, path, &PageFile::path);
  return found == files.end() ? nullptr : &*found;
}

// The host of a Host header's value: "127.0.0.1:8080" -> "127.0.0.1", "[::1]:8080" -> "::1".
std::string_view host_of(std::string_view value) {
  if (value.starts_with('[')) {
    const std::size_t close = value.find(']');
    return close == std::string_view::npos ? value : value.substr(1, close - 1);
  }
  return value.substr(0, value.find(':'));
}

// The words of an error status httplib gave without a body.
std::string status_words(int status, std::size_t max_body) {
  switch (status) {
    case 413:
      return "the request body is larger than " + std::to_string(max_body) + " bytes, the most this server takes";
    case 414:
      return "the request's path is too long";
    case 400:
      return "the request could not be read: it is not well-formed HTTP";
    default:
      return "the request could not be answered (HTTP status " + std::to_string(status) + ")";
  }
}

// Calls a handler on the request body: its reply, or 500 with its exception's words.
void answer(const Handler& handler, const httplib::Request& req, httplib::Response& res) {
  try {
    Reply reply = handler(req.body);
    res.status = reply.status;
    res.set_content(reply.body, sent_type(reply.content_type));
  } catch (const std::exception& e) {
    set_error(res, 500, std::string("the server failed: ") + e.what());
  } catch (...) {
    set_error(res, 500, "the server failed for a reason it cannot name");
  }
}

// The URL of an address and port, an IPv6 address in brackets.
std::string url_of(const std::string& address, int port) {
  const bool v6 = address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

// Signals blocked in the calling thread while it lives; the mask before is put back after.
class SignalsBlocked {
 public:
  explicit SignalsBlocked(const sigset_t& signals) { ::pthread_sigmask(SIG_BLOCK, &signals, &before_); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  SignalsBlocked(SignalsBlocked&&) = delete;
  SignalsBlocked& operator=(SignalsBlocked&&) = delete;
  ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_{};
};

// httplib listens with a backlog of 5 connections not yet accepted (CPPHTTPLIB_LISTEN_BACKLOG,
// compiled into Debian's library): a burst of clients beyond it has its handshakes dropped, to be
// tried again a second later or reset. Listening again on the bound socket widens the backlog.
class PageServer : public httplib::Server {
 public:
  bool widen_backlog(int connections) { return ::listen(svr_sock_.load(), connections) == 0; }
};
constexpr int kBacklog = 1024;

std::string signal_name(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal"; }

}  // namespace

int pool_threads(int threads) {
  if (threads > 0) return threads;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool is_loopback(std::string_view address) {
  const std::string text(address);
  std::string lower = text;
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "localhost") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24U) == 127U;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

int serve(const ServeOptions& options, const Api& api, const std::function<void(std::string_view)>& say) {
  if (options.address.empty()) {
    say("no address to listen on");
    return kServeBadOptions;
  }
  if (options.port < 0 || options.port > 65535) {
    say("port " + std::to_string(options.port) + ": a port is 0 (any free one) to 65535");
    return kServeBadOptions;
  }
  if (options.threads < 0) {
    say("threads " + std::to_string(options.threads) + ": the threads are 0 (one per core) or more");
    return kServeBadOptions;
  }

  // 1. SIGINT and SIGTERM blocked here, before any thread is started, so that every thread the
  //    server starts inherits the mask and the signal thread alone takes them.
  sigset_t stopping;
  ::sigemptyset(&stopping);
  ::sigaddset(&stopping, SIGINT);
  ::sigaddset(&stopping, SIGTERM);
  const SignalsBlocked blocked(stopping);

  // 2. The routes. Every request goes through the pre-routing step first, before its body is
  //    read: a Host that is not loopback's (on a loopback address), a path not served and a
  //    method a path does not take are answered there; a page's file is sent there too. What is
  //    left is a POST of the API, whose body httplib then reads (413 past the limit).
  const bool loopback = is_loopback(options.address);
  const std::size_t max_body = options.max_body;
  PageServer server;
  const int threads = pool_threads(options.threads);
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server.set_payload_max_length(max_body);
  server.set_keep_alive_max_count(1);
  server.set_default_headers(default_headers());
  server.set_pre_routing_handler([loopback](const httplib::Request& req, httplib::Response& res) {
    using R = httplib::Server::HandlerResponse;
    if (loopback && req.has_header("Host") && !is_loopback(host_of(req.get_header_value("Host")))) {
      set_error(res, 403, "this server answers requests to this machine's own address alone (127.0.0.1 or localhost)");
      return R::Handled;
    }
    const bool head = req.method == "HEAD";
    if (const PageFile* file = page_file(req.path)) {
      if (req.method != "GET" && !head) {
        set_error(res, 405, req.method + " " + shown_path(req.path) + ": the page's files are read with GET");
        res.set_header("Allow", "GET, HEAD");
        return R::Handled;
      }
      res.set_content(std::string(file->bytes), std::string(file->content_type));
      return R::Handled;
    }
    if (req.path == kDesignPath || req.path == kMeshPath) {
      if (req.method != "POST") {
        set_error(res, 405, req.method + " " + req.path + ": the API is called with POST");
        res.set_header("Allow", "POST");
        return R::Handled;
      }
      return R::Unhandled;
    }
    set_error(res, 404, "no such page: " + shown_path(req.path));
    return R::Handled;
  });
  server.Post(std::string(kDesignPath), [&api](const httplib::Request& req, httplib::Response& res) {
    answer(api.design, req, res);
  });
  server.Post(std::string(kMeshPath), [&api](const httplib::Request& req, httplib::Response& res) {
    answer(api.mesh, req, res);
  });
  // An error httplib answers itself (413, a request it cannot read) gets its words; a reply that
  // has its own body keeps it.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [max_body](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        set_error(res, res.status, status_words(res.status, max_body));
        return httplib::Server::HandlerResponse::Handled;
      }));

  // 3. Bind, then say where.
  errno = 0;
  int port = options.port;
  bool bound = false;
  if (port == 0) {
    port = server.bind_to_any_port(options.address);
    bound = port > 0;
  } else {
    bound = server.bind_to_port(options.address, port);
  }
  if (bound && !server.widen_backlog(kBacklog)) bound = false;
  if (!bound) {
    const int error = errno;
    say("cannot listen on " + options.address + " port " + std::to_string(options.port) + ": " +
        (error != 0 ? std::strerror(error) : "the address is not one of this machine's"));
    return kServeCannotListen;
  }
  say("serving the page on " + url_of(options.address, port) + " (" + std::to_string(threads) +
      " threads; Ctrl-C stops it)");
  if (loopback) {
    say("bound to " + options.address + " alone: only this machine can open it");
  } else {
    say("bound to " + options.address + ": every machine that reaches this one on port " + std::to_string(port) +
        " can open the page and call its API");
  }

  // 4. The signal thread: the first SIGINT or SIGTERM stops the server (once it is running:
  //    httplib's stop before listening has begun would do nothing), which finishes the requests
  //    under way and returns from listening. It waits for the signals a tenth of a second at a
  //    time, so that it sees listening end for another reason and ends too.
  std::atomic<bool> done{false};
  std::atomic<int> caught{0};
  std::thread waiter([&] {
    constexpr timespec kTenth{0, 100'000'000};
    int signal = -1;
    while (!done.load() && signal < 0) signal = ::sigtimedwait(&stopping, nullptr, &kTenth);
    if (signal < 0) return;
    caught.store(signal);
    while (!done.load() && !server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done.load()) server.stop();
  });
  const bool listened = server.listen_after_bind();
  done.store(true);
  waiter.join();

  if (caught.load() != 0) {
    say("stopped by " + signal_name(caught.load()) + ", every request under way answered");
    return kServeStopped;
  }
  say(listened ? "stopped" : "stopped listening: the listening socket failed");
  return listened ? kServeStopped : kServeCannotListen;
}

}  // namespace ombrelta::web
