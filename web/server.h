// The page's local server: the page's three files, embedded in the program, and a JSON API of two
// calls, each answered by a handler function that the front end gives. The server knows nothing of
// the engine or of a command line: what a request means is the handlers' business.
//
//   GET /           the page (index.html);  GET /app.js, GET /style.css  its script and style
//   POST /api/design                        Api::design on the request body
//   POST /api/mesh                          Api::mesh on the request body
//
// Nothing else is served, and nothing is ever read from the file system: any other path is 404,
// another method on one of these paths 405 (with the methods it takes in Allow). A body longer
// than ServeOptions::max_body is 413. A handler that throws gives 500 with the exception's words.
// Every error the server itself gives is a JSON object {"error": "<what is wrong, in words>"}.
// JSON goes out as "application/json; charset=utf-8", never compressed (server.cc says why).
//
// Requests are served by a pool of ServeOptions::threads threads: at most that many handlers run
// at once, the other connections wait their turn. Each connection takes one request (the reply
// says "Connection: close"), so that an idle connection kept open by a browser never holds a
// thread that another request waits for.
//
// Bound to a loopback address (127.0.0.1, ::1 or localhost), the server answers only requests
// whose Host names a loopback host: a page of another site that had its own name resolved to
// 127.0.0.1 (DNS rebinding) is answered 403, not served.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ombrelta::web {

/// A handler's answer: its status, the body's content type and the body.
struct Reply {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
};

/// Answers a request body. May throw: the reply is then 500 with a JSON error of the exception's
/// words.
using Handler = std::function<Reply(const std::string& body)>;

/// The API's calls: POST /api/design and POST /api/mesh.
struct Api {
  Handler design;
  Handler mesh;
};

/// Where and how the server listens. Port 0 takes a free port (the one bound is said); threads 0
/// takes one per core.
struct ServeOptions {
  std::string address = "127.0.0.1";
  int port = 8080;
  int threads = 0;
  std::size_t max_body = std::size_t{1} << 20U;
};

/// serve's exit statuses: stopped by SIGINT or SIGTERM; options that cannot be served (a port
/// outside 0 to 65535, threads below 0, an empty address); the address and port cannot be bound.
inline constexpr int kServeStopped = 0;
inline constexpr int kServeBadOptions = 2;
inline constexpr int kServeCannotListen = 3;

/// The threads a pool of `threads` (ServeOptions::threads) has: `threads`, or with 0 one per core.
int pool_threads(int threads);

/// Whether `address` is a loopback one: an IPv4 address of 127.0.0.0/8 written a.b.c.d, the IPv6
/// loopback (::1), or localhost in any case.
bool is_loopback(std::string_view address);

/// Serves the embedded page and the API until SIGINT or SIGTERM, then finishes the requests under
/// way and returns kServeStopped. Says through `say`, a line each (no line break): where it
/// listens ("serving the page on http://127.0.0.1:8080/"), whether only this machine can reach it,
/// what went wrong, and that it stopped and why. SIGINT and SIGTERM are blocked while it serves,
/// in the calling thread and the threads it starts, and their old mask is put back when it
/// returns: call it before any other thread is started, so that no thread takes the signals
/// instead of it. Returns kServeBadOptions or kServeCannotListen with the reason said.
int serve(const ServeOptions& options, const Api& api, const std::function<void(std::string_view)>& say);

}  // namespace ombrelta::web
