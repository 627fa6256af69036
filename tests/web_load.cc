// A load test of the page's server on loopback: ombrelta-design --serve on a free port of 127.0.0.1, and N clients, each on a thread of its own, asking /api/design for a
// design one request after the other for S seconds, as many pages redesigning as their users type.
// Every reply must be 200 with the designs; the latencies' percentiles are printed. It stops by
// itself: the clients after S seconds, then the server by SIGTERM, which must end it with status 0.
//   web_load [--clients N] [--seconds S] [--if-asked]
// With --if-asked (as CTest runs it), it runs only when OMBRELTA_LOAD_TEST is set in the
// environment, and otherwise exits 77, which CTest reports as skipped: two hundred clients beside
// the other tests of a parallel run would slow those down, so CI runs it in a step of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMostClients = 1000;
constexpr int kMostSeconds = 120;

bool whole(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// ombrelta-design --serve on a free port: its process and the port it said it bound, 0 if none.
struct Server {
  pid_t pid = -1;
  int port = 0;
};

Server start_server() {
  Server server;
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return server;
  server.pid = ::fork();
  if (server.pid == 0) {
    ::dup2(err[1], 2);
    ::execl(OMBRELTA_DESIGN_BINARY, OMBRELTA_DESIGN_BINARY, "--serve", "--port", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err[1]);
  std::string said;
  constexpr std::string_view kServing = "serving the page on http://127.0.0.1:";
  char chunk[1024];
  while (said.find("only this machine") == std::string::npos) {
    const ssize_t n = ::read(err[0], chunk, sizeof chunk);
    if (n <= 0) break;
    said.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(err[0]);  // what it says afterwards goes nowhere
  const std::size_t at = said.find(kServing);
  if (at != std::string::npos) server.port = std::atoi(said.c_str() + at + kServing.size());
  if (server.port == 0) std::fprintf(stderr, "web_load: the server did not start: %s\n", said.c_str());
  return server;
}

struct Tally {
  std::vector<double> latencies_ms;
  long errors = 0;
  std::string first_error;
};

// One client: requests one after the other until `end`, a design of its own each time.
void client(int id, int port, Clock::time_point end, Tally& tally) {
  httplib::Client http("127.0.0.1", port);
  http.set_keep_alive(false);
  http.set_connection_timeout(10);
  http.set_read_timeout(30);
  for (int k = 0; Clock::now() < end; ++k) {
    const std::string dm = std::to_string(1100 + (id * 7 + k) % 200);
    const std::string body = R"({"family":"cassegrain","values":{"Dm":")" + dm +
                             R"(","F":"900","Te":"12","Lm":"500"},"unit":"mm","frequency":"12","horn":"40","feed_taper":"-10"})";
    const Clock::time_point sent = Clock::now();
    const httplib::Result reply = http.Post("/api/design", body, "application/json");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    if (!reply || reply->status != 200 || !reply->body.starts_with(R"({"designs":[{"row":1,)")) {
      ++tally.errors;
      if (tally.first_error.empty()) {
        tally.first_error = !reply ? "no reply: " + httplib::to_string(reply.error())
                                   : "status " + std::to_string(reply->status) + ": " + reply->body.substr(0, 200);
      }
      continue;
    }
    tally.latencies_ms.push_back(ms);
  }
}

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto at = static_cast<std::size_t>(p / 100 * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(at, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  int clients = 200;
  int seconds = 10;
  bool if_asked = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--if-asked") {
      if_asked = true;
    } else if (a == "--clients" && i + 1 < argc && whole(argv[i + 1], clients) && clients >= 1 && clients <= kMostClients) {
      ++i;
    } else if (a == "--seconds" && i + 1 < argc && whole(argv[i + 1], seconds) && seconds >= 1 && seconds <= kMostSeconds) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: web_load [--clients 1..%d] [--seconds 1..%d] [--if-asked]\n", kMostClients, kMostSeconds);
      return 2;
    }
  }
  if (if_asked && std::getenv("OMBRELTA_LOAD_TEST") == nullptr) {
    std::printf("skipped: the load test runs when OMBRELTA_LOAD_TEST is set (.ci/run sets it)\n");
    return 77;
  }
  (void)std::signal(SIGPIPE, SIG_IGN);

  const Server server = start_server();
  if (server.port == 0) return 1;
  std::vector<Tally> tallies(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  const Clock::time_point began = Clock::now();
  const Clock::time_point end = began + std::chrono::seconds(seconds);
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back(client, c, server.port, end, std::ref(tallies[static_cast<std::size_t>(c)]));
  }
  for (std::thread& t : threads) t.join();
  const double took = std::chrono::duration<double>(Clock::now() - began).count();

  ::kill(server.pid, SIGTERM);
  int status = 0;
  ::waitpid(server.pid, &status, 0);
  const bool stopped = WIFEXITED(status) && WEXITSTATUS(status) == 0;

  std::vector<double> all;
  long errors = 0;
  std::string first_error;
  for (const Tally& t : tallies) {
    all.insert(all.end(), t.latencies_ms.begin(), t.latencies_ms.end());
    errors += t.errors;
    if (first_error.empty()) first_error = t.first_error;
  }
  std::ranges::sort(all);
  std::printf("%d clients for %d s on 127.0.0.1: %zu designs answered in %.1f s (%.0f a second), %ld errors\n", clients,
              seconds, all.size(), took, static_cast<double>(all.size()) / took, errors);
  std::printf("latency: p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, most %.1f ms\n", percentile(all, 50), percentile(all, 95),
              percentile(all, 99), all.empty() ? 0.0 : all.back());
  std::printf("the server %s\n", stopped ? "stopped on SIGTERM with status 0" : "did not stop cleanly on SIGTERM");
  if (errors > 0) std::printf("first error: %s\n", first_error.c_str());
  return errors == 0 && !all.empty() && stopped ? 0 : 1;
}
