// The page's server (web/server.h) on handlers of the tests' own: what it serves and refuses, its
// body limit, its pool's bound, and how it starts and stops.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "web/page_files.h"
#include "web/server.h"
#include "web_test_support.h"

namespace ombrelta::testing {
namespace {

// Handlers that say which was called and with how many bytes.
web::Api echo_api() {
  // The reply carries the body's size, so one comparison shows both which handler ran and how much
  // of the body reached it: "{}" gives "design 2".
  return {[](const std::string& body) { return web::Reply{200, "text/plain", "design " + std::to_string(body.size())}; },
          [](const std::string& body) { return web::Reply{200, "text/plain", "mesh " + std::to_string(body.size())}; }};
}

// Parsing with exceptions off turns a malformed body into a discarded value, which is not an
// object. The caller then gets the placeholder with the body in it, so a failed comparison shows
// what came instead.
std::string error_of(const RawReply& reply) {
  const nlohmann::json j = nlohmann::json::parse(reply.body, nullptr, false);
  return j.is_object() && j.contains("error") && j["error"].is_string() ? j["error"].get<std::string>() : "(not an error object: " + reply.body + ")";
}

TEST(WebServer, ServesEachPageFileAsItIsInTheSourceTree) {
  struct Served {
    const char* path;
    const char* file;
    const char* type;
  };
  constexpr Served kServed[] = {
      {"/", "index.html", "text/html; charset=utf-8"},
      {"/app.js", "app.js", "text/javascript; charset=utf-8"},
      {"/style.css", "style.css", "text/css; charset=utf-8"},
  };
  RunningServer server(echo_api());
  ASSERT_NE(server.port(), 0);
  // A page file added to the server but not to the table above fails here, instead of going
  // untested.
  EXPECT_EQ(web::page_files().size(), std::size(kServed));
  for (const Served& s : kServed) {
    SCOPED_TRACE(s.path);
    const RawReply reply = raw_request(server.port(), http_request("GET", s.path));
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.has_header(std::string("Content-Type: ") + s.type)) << reply.head;
    EXPECT_TRUE(reply.has_header("Cache-Control: no-store")) << reply.head;
    const std::string on_disk = read_file(std::string(OMBRELTA_SOURCE_DIR) + "/web/page/" + s.file);
    // Without this stop, a file that read as empty would match an empty reply in the comparison
    // below.
    ASSERT_FALSE(on_disk.empty());
    EXPECT_EQ(reply.body, on_disk);  // every byte embedded, none added or lost
    // HEAD: the same headers, no body.
    const RawReply head = raw_request(server.port(), http_request("HEAD", s.path));
    EXPECT_EQ(head.status, 200);
    // raw_request reads until the connection closes, so a byte sent after the headers would show
    // up here.
    EXPECT_EQ(head.body, "");
  }
}

TEST(WebServer, AnswersEveryOtherPath404InWords) {
  constexpr const char* kPaths[] = {
      "/index.html",          // the page is "/" alone
      "/../etc/passwd",       // written as is: never a file of the system
      "/index.html/..",       //
      "/%2e%2e/etc/passwd",   // the dots escaped
      "/app.js/",             //
      "/APP.JS",              // paths are exact
      "//app.js",             //
      "/web/page/app.js",     // the source tree's file, not served
      "/api",                 //
      "/api/design/extra",    //
      "/etc/passwd",          //
  };
  RunningServer server(echo_api());
  for (const char* path : kPaths) {
    SCOPED_TRACE(path);
    // The path goes into the request line as it is written. A client that tidied "/../" or "%2e"
    // before sending would leave the server's own handling of them untested.
    const RawReply reply = raw_request(server.port(), http_request("GET", path));
    EXPECT_EQ(reply.status, 404);
    EXPECT_TRUE(error_of(reply).starts_with("no such page: ")) << reply.body;
  }
}

TEST(WebServer, AnswersAnotherMethod405WithTheMethodsAPathTakes) {
  struct Case {
    const char* method;
    const char* path;
    const char* allow;
  };
  // These requests have no body. http_request still writes "Content-Length: 0" for POST, so the
  // first row is a complete request and the method alone is at fault.
  constexpr Case kCases[] = {
      {"POST", "/", "GET, HEAD"},        {"PUT", "/app.js", "GET, HEAD"},   {"DELETE", "/style.css", "GET, HEAD"},
      {"GET", "/api/design", "POST"},    {"PUT", "/api/design", "POST"},    {"GET", "/api/mesh", "POST"},
      {"OPTIONS", "/api/mesh", "POST"},  {"PATCH", "/api/design", "POST"},
  };
  RunningServer server(echo_api());
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const RawReply reply = raw_request(server.port(), http_request(c.method, c.path));
    EXPECT_EQ(reply.status, 405);
    EXPECT_TRUE(reply.has_header(std::string("Allow: ") + c.allow)) << reply.head;
    EXPECT_NE(error_of(reply).find(c.method), std::string::npos) << reply.body;
  }
  // The API's own method reaches the handler of its path.
  EXPECT_EQ(raw_request(server.port(), http_request("POST", "/api/design", "{}")).body, "design 2");
  EXPECT_EQ(raw_request(server.port(), http_request("POST", "/api/mesh", "{}")).body, "mesh 2");
}

TEST(WebServer, RefusesABodyPastTheLimit413) {
  web::ServeOptions options;
  // The limit is inclusive: 1000 bytes must reach the handler, which counts them back, and 1001
  // must not.
  options.max_body = 1000;
  RunningServer server(echo_api(), options);
  const RawReply at_limit = raw_request(server.port(), http_request("POST", "/api/design", std::string(1000, 'x')));
  EXPECT_EQ(at_limit.status, 200);
  EXPECT_EQ(at_limit.body, "design 1000");
  const RawReply past = raw_request(server.port(), http_request("POST", "/api/design", std::string(1001, 'x')));
  EXPECT_EQ(past.status, 413);
  EXPECT_EQ(error_of(past), "the request body is larger than 1000 bytes, the most this server takes");
  // The limit is the body's, whatever the path.
  EXPECT_EQ(raw_request(server.port(), http_request("POST", "/api/mesh", std::string(5000, 'x'))).status, 413);
}

// A browser accepts brotli, which httplib would spend a quarter of a second on for a design's
// JSON: the API's JSON goes out as it is.
TEST(WebServer, SendsJsonUncompressedToABrowser) {
  web::Api api = echo_api();
  // A hundred thousand spaces between two brackets are valid JSON that compresses very well, so a
  // server willing to compress has every reason to. Sent as it is, the body is 100000 + 2 = 100002
  // bytes.
  api.design = [](const std::string&) { return web::Reply{200, "application/json", "[" + std::string(100000, ' ') + "]"}; };
  RunningServer server(api);
  std::string request = http_request("POST", "/api/design", "{}");
  // The first CRLF ends the request line, so two characters past it is the start of the Host line,
  // and the new header goes in just before it.
  request.insert(request.find("\r\n") + 2, "Accept-Encoding: gzip, deflate, br, zstd\r\n");
  const RawReply reply = raw_request(server.port(), request);
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.has_header("Content-Type: application/json; charset=utf-8")) << reply.head;
  EXPECT_EQ(reply.head.find("Content-Encoding"), std::string::npos) << reply.head;
  EXPECT_EQ(reply.body.size(), 100002U);
}

TEST(WebServer, AnswersAHandlerThatThrows500WithItsWords) {
  web::Api api = echo_api();
  // The byte 0xff occurs nowhere in valid UTF-8, and nlohmann's dump throws on such input by
  // default. The reply must hold U+FFFD, the bytes ef bf bd, in its place. The space after \xff
  // also ends the escape, which would otherwise take in a hex digit that followed it.
  api.design = [](const std::string&) -> web::Reply { throw std::runtime_error("out of \xff ideas"); };
  RunningServer server(api);
  const RawReply reply = raw_request(server.port(), http_request("POST", "/api/design", "{}"));
  EXPECT_EQ(reply.status, 500);
  EXPECT_TRUE(reply.has_header("Content-Type: application/json; charset=utf-8")) << reply.head;
  // A byte that is not UTF-8 is replaced, never the reason the error itself fails.
  EXPECT_EQ(error_of(reply), "the server failed: out of \xef\xbf\xbd ideas");
  // The server goes on.
  EXPECT_EQ(raw_request(server.port(), http_request("POST", "/api/mesh", "{}")).status, 200);
}

TEST(WebServer, AnswersAHostOfAnotherNameOnLoopback403) {
  RunningServer server(echo_api());
  const std::string port = std::to_string(server.port());
  for (const std::string& host : std::vector<std::string>{"127.0.0.1:" + port, "localhost:" + port, "[::1]:" + port, "127.0.0.2"}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(raw_request(server.port(), http_request("GET", "/", "", host)).status, 200);
  }
  // A name of another site resolved to this machine: a page of that site must not call the API.
  for (const std::string& host : std::vector<std::string>{"attacker.example:" + port, "127.0.0.1.attacker.example", "[::2]:" + port}) {
    SCOPED_TRACE(host);
    const RawReply reply = raw_request(server.port(), http_request("POST", "/api/design", "{}", host));
    EXPECT_EQ(reply.status, 403);
    EXPECT_NE(error_of(reply).find("this machine's own address"), std::string::npos);
  }
}

TEST(WebServer, RunsNoMoreHandlersAtOnceThanItsThreads) {
  constexpr int kThreads = 3;
  constexpr int kClients = 12;
  // The counters are declared before the server because its handler holds references to them: the
  // server is destroyed first, and its destructor joins the serving thread.
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  web::Api api = echo_api();
  api.design = [&](const std::string&) {
    const int now = ++running;
    // Raises `most` to `now` unless it is already as high. A failed exchange loads the current
    // value into `seen`: with now 2 and seen 1, if another handler has just stored 3, seen becomes
    // 3 and the loop ends without lowering it.
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    // The pause makes the handlers overlap. If each returned at once, one could end before the
    // next began and `most` might never reach 3. Twelve requests, three at a time, take four
    // rounds of 50 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    --running;
    return web::Reply{200, "text/plain", "done"};
  };
  web::ServeOptions options;
  options.threads = kThreads;
  RunningServer server(api, options);
  std::vector<std::future<RawReply>> replies;
  for (int i = 0; i < kClients; ++i) {
    // The async policy gives each request a thread of its own. The default policy may put a call
    // off until get(), which would send the requests one by one.
    replies.push_back(std::async(std::launch::async, [&] {
      return raw_request(server.port(), http_request("POST", "/api/design", "{}"));
    }));
  }
  for (auto& reply : replies) EXPECT_EQ(reply.get().body, "done");  // every one answered, in turn
  // Equality checks both sides: no more than three handlers ran at once, and the pool did use all
  // three.
  EXPECT_EQ(most.load(), kThreads);
}

TEST(WebServer, AnswersTheRequestsUnderWayBeforeItStops) {
  std::mutex m;
  std::condition_variable cv;
  // Both flags are guarded by `m`. `entered` tells the test that the handler holds a request, and
  // `release` lets that handler return. The handler's wait gives up the mutex, so the test can
  // take it meanwhile.
  bool entered = false;
  bool release = false;
  web::Api api = echo_api();
  api.design = [&](const std::string&) {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    return web::Reply{200, "text/plain", "finished"};
  };
  RunningServer server(api);
  // Started after the server, this thread inherits the blocked SIGTERM, so the signal sent to the
  // process is not delivered to it.
  auto reply = std::async(std::launch::async, [&] {
    return raw_request(server.port(), http_request("POST", "/api/design", "{}"));
  });
  {
    std::unique_lock lock(m);
    // The predicate also covers a handler that set `entered` before this wait began, whose
    // notification would otherwise be missed.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return entered; }));
  }
  // stop() joins the serving thread, which cannot end while the handler waits, so it needs a
  // thread of its own: this one has to set `release`.
  auto stopped = std::async(std::launch::async, [&] { return server.stop(); });
  // Gives SIGTERM time to arrive while the handler is still held. If the release came first, the
  // request could be over before the stop began, and the test would pass without trying the case.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    // Setting the flag under the mutex keeps it from changing between the handler's check of it
    // and its going to sleep, when the notification would be lost.
    const std::scoped_lock lock(m);
    release = true;
  }
  cv.notify_all();
  EXPECT_EQ(reply.get().body, "finished");
  EXPECT_EQ(stopped.get(), web::kServeStopped);
  const std::vector<std::string> lines = server.lines();
  EXPECT_NE(std::ranges::find(lines, "stopped by SIGTERM, every request under way answered"), lines.end());
}

TEST(WebServer, SaysWhereItListensAndThatLoopbackAloneReachesIt) {
  web::ServeOptions options;
  // A fixed number makes the first line predictable, whatever the number of cores.
  options.threads = 2;
  RunningServer server(echo_api(), options);
  const std::string port = std::to_string(server.port());
  const std::vector<std::string> lines = server.lines();
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(lines[0], "serving the page on http://127.0.0.1:" + port + "/ (2 threads; Ctrl-C stops it)");
  EXPECT_EQ(lines[1], "bound to 127.0.0.1 alone: only this machine can open it");
}

TEST(WebServer, SaysWhyItCannotServe) {
  // A port another socket holds.
  const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port is left 0, so the kernel picks a free one at bind, and getsockname reads back which
  // it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own casts
  ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size), 0);
  // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
  const int held = ntohs(address.sin_port);

  struct Case {
    std::string address;
    // An int holds the bad ports as they are. In 16 unsigned bits 65536 would wrap to 0 and -1 to
    // 65535, both valid.
    int port;
    int threads;
    int status;
    std::string said;
  };
  // Each row has one fault among values that are otherwise valid, so the status and the words can
  // be tied to it.
  const Case kCases[] = {
      {"127.0.0.1", held, 0, web::kServeCannotListen,
       "cannot listen on 127.0.0.1 port " + std::to_string(held) + ": Address already in use"},
      {"127.0.0.1", 65536, 0, web::kServeBadOptions, "port 65536: a port is 0 (any free one) to 65535"},
      {"127.0.0.1", -1, 0, web::kServeBadOptions, "port -1: a port is 0 (any free one) to 65535"},
      {"127.0.0.1", 0, -2, web::kServeBadOptions, "threads -2: the threads are 0 (one per core) or more"},
      {"", 0, 0, web::kServeBadOptions, "no address to listen on"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.said);
    std::vector<std::string> lines;
    // serve runs on the test's own thread, so a case that managed to start would block here. The
    // options are filled by position: address, port, threads.
    const int status = web::serve({c.address, c.port, c.threads}, echo_api(),
                                  [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(status, c.status);
    // Comparing the whole list also shows that nothing else was said, such as a line about
    // serving.
    EXPECT_EQ(lines, std::vector<std::string>{c.said});
  }
  ::close(holder);
}

TEST(WebServer, TellsLoopbackAddressesFromOthers) {
  for (const char* a : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) EXPECT_TRUE(web::is_loopback(a)) << a;
  for (const char* a : {"0.0.0.0", "::", "10.0.0.1", "192.168.1.2", "localhost.example", "1127.0.0.1", ""}) {
    EXPECT_FALSE(web::is_loopback(a)) << a;
  }
}

// ombrelta-design --serve, which runs the server as a program of its own: it says the port it
// took, and a Ctrl-C (SIGINT to the command) stops the server cleanly with status 0.
TEST(DesignServe, StopsOnSigintAndSaysSo) {
  ServedCommand served({"--port", "0"});
  ASSERT_NE(served.port(), 0) << served.said();
  EXPECT_EQ(raw_request(served.port(), http_request("GET", "/")).status, 200);
  // stop reads the pipe to its end before it waits for the process, so said() holds the last line
  // only after this call.
  EXPECT_EQ(served.stop(SIGINT), 0);
  EXPECT_TRUE(served.said().ends_with("ombrelta-design: stopped by SIGINT, every request under way answered\n"))
      << served.said();
}

}  // namespace
}  // namespace ombrelta::testing
