// The page's files, embedded in the program when it is built (web/embed.cmake writes their bytes
// into a generated source file): the server's only content.
#pragma once

#include <span>
#include <string_view>

namespace ombrelta::web {

/// One embedded file: the path it is served at, its content type and its bytes.
struct PageFile {
  std::string_view path;
  std::string_view content_type;
  std::string_view bytes;
};

/// Every embedded file: "/" (index.html), "/app.js" and "/style.css".
std::span<const PageFile> page_files();

}  // namespace ombrelta::web
