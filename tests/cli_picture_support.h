// Fixtures for the tests of ombrelta-design's pictures: the outside tools that check them (xmllint
// from libxml2-utils, rsvg-convert from librsvg2-bin, both installed by tools/install-deps), a
// reader of the PNG files rsvg-convert writes, and readers of the marks and series of the SVG.
#pragma once

#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace ombrelta::testing {

/// Whether a program of this name is on the command search path.
inline bool have_tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path == nullptr ? "/usr/bin:/bin" : path;
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
  }
  return false;
}

/// The message of a test that needs a tool that is not there: CI installs it, so it fails.
inline std::string missing_tool(const std::string& name, const std::string& package) {
  return name + " is not installed: tools/install-deps installs it (Debian package " + package + ")";
}

/// An image of 8-bit RGBA pixels, as rsvg-convert writes it.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, four bytes a pixel

  const std::uint8_t* at(int x, int y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  /// Covered by something drawn: not transparent.
  bool covered(int x, int y) const { return inside(x, y) && at(x, y)[3] > 0; }
  /// Ink: opaque and clearly darker than the white page in some channel.
  bool ink(int x, int y) const {
    if (!inside(x, y)) return false;
    const std::uint8_t* p = at(x, y);
    return p[3] > 128 && (p[0] < 200 || p[1] < 200 || p[2] < 200);
  }
};

/// A PNG of 8-bit RGBA pixels, not interlaced, read from its bytes; nothing for anything else.
inline std::optional<Image> read_png(const std::string& bytes) {
  const auto u8 = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const auto be32 = [&](std::size_t i) {
    return (std::uint32_t{u8(i)} << 24) | (std::uint32_t{u8(i + 1)} << 16) | (std::uint32_t{u8(i + 2)} << 8) | u8(i + 3);
  };
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  Image image;
  std::string compressed;
  std::size_t channels = 4;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = be32(at);
    const std::string type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) return std::nullopt;
    const std::size_t data = at + 8;
    if (type == "IHDR") {
      image.width = static_cast<int>(be32(data));
      image.height = static_cast<int>(be32(data + 4));
      // 8 bits, colour type 6 (RGBA) or 2 (RGB, for a page without transparency), no interlace.
      if (u8(data + 8) != 8 || (u8(data + 9) != 6 && u8(data + 9) != 2) || u8(data + 12) != 0) return std::nullopt;
      channels = u8(data + 9) == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      compressed.append(bytes, data, length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  if (image.width <= 0 || image.height <= 0) return std::nullopt;
  const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
  std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(image.height));
  uLongf raw_size = raw.size();
  if (::uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
      raw_size != raw.size()) {
    return std::nullopt;
  }
  // Undo each row's filter (None, Sub, Up, Average, Paeth), a pixel being `channels` bytes.
  std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* row = &pixels[y * stride];
    const std::uint8_t* up = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= channels ? row[i - channels] : 0;
      const int b = up != nullptr ? up[i] : 0;
      const int c = i >= channels && up != nullptr ? up[i - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c;
          const int pa = std::abs(p - a);
          const int pb = std::abs(p - b);
          const int pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: return std::nullopt;
      }
      row[i] = static_cast<std::uint8_t>(in[i] + predicted);
    }
  }
  image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  for (std::size_t p = 0; p < image.rgba.size() / 4; ++p) {
    for (std::size_t k = 0; k < 3; ++k) image.rgba[p * 4 + k] = pixels[p * channels + k];
    image.rgba[p * 4 + 3] = channels == 4 ? pixels[p * 4 + 3] : 255;
  }
  return image;
}

/// The value of attribute `name` in the element whose id is `id`; nothing when there is none.
inline std::optional<std::string> svg_attribute(const std::string& svg, const std::string& id, const std::string& name) {
  const std::size_t at = svg.find("id=\"" + id + "\"");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = svg.rfind('<', at);
  const std::size_t end = svg.find('>', at);
  const std::string element = svg.substr(start, end - start);
  const std::string key = " " + name + "=\"";
  const std::size_t v = element.find(key);
  if (v == std::string::npos) return std::nullopt;
  const std::size_t first = v + key.size();
  return element.substr(first, element.find('"', first) - first);
}

/// A number attribute of the element with this id; not a number when there is none.
inline double svg_number(const std::string& svg, const std::string& id, const std::string& name) {
  const auto v = svg_attribute(svg, id, name);
  return v ? std::stod(*v) : std::nan("");
}

/// The text content of the element with this id.
inline std::string svg_text(const std::string& svg, const std::string& id) {
  const std::size_t at = svg.find("id=\"" + id + "\"");
  if (at == std::string::npos) return {};
  const std::size_t start = svg.find('>', at) + 1;
  return svg.substr(start, svg.find('<', start) - start);
}

/// The width and height of the root element.
inline std::pair<double, double> svg_size(const std::string& svg) {
  const std::size_t root = svg.find("<svg ");
  const std::size_t width = svg.find(" width=\"", root);
  const std::size_t height = svg.find(" height=\"", root);
  if (root == std::string::npos || width == std::string::npos || height == std::string::npos) return {0, 0};
  return {std::stod(svg.substr(width + 8)), std::stod(svg.substr(height + 9))};
}

/// The lines of the SVG that are text elements, each whole.
inline std::vector<std::string> svg_text_elements(const std::string& svg) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while ((at = svg.find("<text ", at)) != std::string::npos) {
    const std::size_t end = svg.find("</text>", at) + 7;
    texts.push_back(svg.substr(at, end - at));
    at = end;
  }
  return texts;
}

/// The same document with only `body` inside its root (and its title).
inline std::string svg_with_only(const std::string& svg, const std::string& body) {
  const std::size_t open = svg.find("</title>") + 8;
  return svg.substr(0, open) + "\n" + body + "\n</svg>\n";
}

/// One curve of a plot: the point lists of its polylines and its lone points, in order.
struct Series {
  std::vector<std::vector<std::pair<double, double>>> runs;  // a lone point is a run of one
};

/// The curves of a plot by id ("series-DM", "series-DM-3").
inline std::vector<std::pair<std::string, Series>> svg_series(const std::string& svg) {
  std::vector<std::pair<std::string, Series>> all;
  const std::string group = "<g id=\"series-";
  for (std::size_t start = svg.find(group); start != std::string::npos; start = svg.find(group, start + 1)) {
    const std::size_t id = start + 7;
    const std::string name = svg.substr(id, svg.find('"', id) - id);
    const std::string body = svg.substr(start, svg.find("</g>", start) - start);
    Series s;
    std::size_t at = 0;
    for (;;) {
      const std::size_t poly = body.find("<polyline points=\"", at);
      const std::size_t dot = body.find("<circle cx=\"", at);
      if (poly == std::string::npos && dot == std::string::npos) break;
      if (poly < dot) {
        // "x,y x,y …"
        const std::size_t first = poly + 18;
        std::istringstream pts(body.substr(first, body.find('"', first) - first));
        std::vector<std::pair<double, double>> run;
        for (std::string pair; pts >> pair;) {
          const std::size_t comma = pair.find(',');
          run.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
        }
        s.runs.push_back(std::move(run));
        at = first;
      } else {
        const std::size_t first = dot + 12;
        const std::size_t cy = body.find("cy=\"", first) + 4;
        s.runs.push_back({{std::stod(body.substr(first)), std::stod(body.substr(cy))}});
        at = first;
      }
    }
    all.emplace_back(name, std::move(s));
  }
  return all;
}

// The picture rendered by rsvg-convert: no warning, no failure.
inline Image render(const std::string& svg, const ScratchDir& dir, const std::string& name, double zoom = 1) {
  const std::string in = dir.file(name + ".svg");
  const std::string out = dir.file(name + ".png");
  write_file(in, svg);
  const Run run = run_tool("rsvg-convert", {"--zoom", std::to_string(zoom), in, "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto image = read_png(read_file(out));
  EXPECT_TRUE(image.has_value()) << "not an RGBA PNG: " << out;
  return image.value_or(Image{});
}

// The texts of a picture alone, each drawn at half opacity as a group: where two overlap, the
// page is covered more than one text can cover it.
inline void expect_no_text_overlaps(const std::string& svg, const ScratchDir& dir) {
  const std::vector<std::string> texts = svg_text_elements(svg);
  ASSERT_GT(texts.size(), 10u);
  std::string body;
  for (const std::string& t : texts) body += "<text opacity=\"0.5\" " + t.substr(6) + "\n";
  const Image image = render(svg_with_only(svg, body), dir, "texts");
  ASSERT_GT(image.width, 0);
  int darkest = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) darkest = std::max(darkest, int{image.at(x, y)[3]});
  }
  ASSERT_GE(darkest, 120);  // one text alone: half covered
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Two texts at half opacity cover 3/4 of a pixel where both cover it whole (191).
      if (image.at(x, y)[3] > 150) {
        ADD_FAILURE() << "two texts overlap at (" << x << ", " << y << ")";
        return;
      }
    }
  }
}

}  // namespace ombrelta::testing
