// Fuzzing the readers of typed answers: free-form reads (RDFREE) and text-field reads (RDTEXT).
//
// Input: the first two bytes choose up to five reads, three bits each (kReads); the rest is
// standard input. The reads run in turn on the same input, as the dialogue's reads do, with items
// that keep their values from one read to the next, until all are done or one fails.
//
// What must hold, whatever the bytes:
//   - a read ends with its items filled, or with one of the errors 24, 59, 64; nothing else is
//     thrown, nothing crashes, nothing loops for ever;
//   - a free-form read changes at most as many items as it reports assigned, and a real item it
//     changes holds a finite float (a value beyond the largest float is error 64);
//   - a text-field read gives exactly its fields, each of its width, never holding a line feed;
//     when it is the first read, its fields are the first line of the input, cut and padded;
//   - after the end of input (error 24), the input stays at its end.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/console.h"
#include "textio/freeform.h"
#include "textio/input.h"
#include "textio/run_error.h"

namespace {

using ombrelta::Console;
using ombrelta::FreeItem;
using ombrelta::Input;
using ombrelta::RunError;

constexpr std::size_t kBudget = 4096;  // bytes of input per run: enough for many lines, still fast
constexpr int kMaxReads = 5;

enum class Read { kInteger, kReal, kThreeReals, kMixed, kName, kAnswer, kTwoIntegers, kRealInteger };
constexpr Read kReads[8] = {Read::kInteger, Read::kReal, Read::kThreeReals, Read::kMixed,
                            Read::kName,    Read::kAnswer, Read::kTwoIntegers, Read::kRealInteger};

[[noreturn]] void fail(const char* what) {
  (void)std::fprintf(stderr, "freeform_fuzz: %s\n", what);
  std::abort();
}

void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// The items of every read: they live across the reads, as the dialogue's values do. A value that
// no read gave is recognisable by its bits.
struct Items {
  static constexpr std::int32_t kUnsetInteger = 0x5A5A5A5A;
  static constexpr std::uint32_t kUnsetRealBits = 0x7FC0BEEF;  // a NaN no read can produce
  std::array<std::int32_t, 2> integers{kUnsetInteger, kUnsetInteger};
  std::array<float, 3> reals{std::bit_cast<float>(kUnsetRealBits), std::bit_cast<float>(kUnsetRealBits),
                             std::bit_cast<float>(kUnsetRealBits)};
};

std::vector<FreeItem> items_of(Read read, Items& v) {
  switch (read) {
    case Read::kInteger:
      return {v.integers.data()};
    case Read::kReal:
      return {v.reals.data()};
    case Read::kThreeReals:
      return {v.reals.data(), &v.reals[1], &v.reals[2]};
    case Read::kMixed:
      return {v.integers.data(), &v.reals[1], &v.integers[1]};
    case Read::kTwoIntegers:
      return {v.integers.data(), &v.integers[1]};
    case Read::kRealInteger:
      return {&v.reals[2], &v.integers[1]};
    default:
      return {};
  }
}

// The first line of the input as a text-field read sees it, or false at the end of input.
bool first_line(std::string_view input, std::string& line) {
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) {
    if (input.empty()) return false;
    line.assign(input);
  } else {
    std::size_t end = newline;
    if (end > 0 && input[end - 1] == '\r') --end;
    line.assign(input.substr(0, end));
  }
  return line != "\x1a";
}

void free_form_read(Input& input, Read read, Items& v) {
  const Items before = v;
  const std::vector<FreeItem> items = items_of(read, v);
  const std::size_t assigned = ombrelta::rdfree(input, items);
  check(assigned <= items.size(), "more items assigned than asked for");
  std::size_t changed = 0;
  for (std::size_t i = 0; i < v.integers.size(); ++i) {
    if (v.integers[i] != before.integers[i]) ++changed;
  }
  for (std::size_t i = 0; i < v.reals.size(); ++i) {
    const auto bits = std::bit_cast<std::uint32_t>(v.reals[i]);
    if (bits == std::bit_cast<std::uint32_t>(before.reals[i])) continue;
    ++changed;
    check(std::isfinite(v.reals[i]), "a real item received a value that is not finite");
  }
  check(changed <= assigned, "an item changed that received no value");
}

void text_field_read(Input& input, Read read, bool first, std::string_view stdin_bytes) {
  std::vector<std::size_t> widths;
  if (read == Read::kName) {
    widths.assign(1, 70);
  } else {
    widths.assign(20, 1);
  }
  std::string line;
  const bool has_line = first_line(stdin_bytes, line);
  std::vector<std::string> fields;
  try {
    fields = ombrelta::rdtext(input, widths);
  } catch (const RunError& error) {
    check(!first || (error.number() == ombrelta::kEndOfFile && !has_line), "the first line was not read");
    throw;
  }
  check(!first || has_line, "a line read past the end of input");
  check(fields.size() == widths.size(), "not one field per width");
  std::string joined;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    check(fields[i].size() == widths[i], "a field of the wrong width");
    check(fields[i].find('\n') == std::string::npos, "a line feed inside a field");
    joined += fields[i];
  }
  if (first) {
    line.resize(joined.size(), ' ');
    check(joined == line, "the fields are not the first line, cut and padded");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > kBudget) return -1;
  const unsigned script = static_cast<unsigned>(data[0]) | (static_cast<unsigned>(data[1]) << 8);
  const std::string_view stdin_bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  const int in = ::memfd_create("freeform-input", MFD_CLOEXEC);
  check(in >= 0, "memfd_create failed");
  check(::write(in, stdin_bytes.data(), stdin_bytes.size()) == static_cast<ssize_t>(stdin_bytes.size()),
        "could not write the input");
  ::lseek(in, 0, SEEK_SET);

  Console console(-1, /*input_is_terminal=*/false);  // reading never writes when input is no terminal
  Input input(in, console);
  Items values;
  for (int k = 0; k < kMaxReads; ++k) {
    const Read read = kReads[(script >> (3 * k)) & 7u];
    try {
      if (read == Read::kName || read == Read::kAnswer) {
        text_field_read(input, read, k == 0, stdin_bytes);
      } else {
        free_form_read(input, read, values);
      }
    } catch (const RunError& error) {
      const int n = error.number();
      check(n == ombrelta::kEndOfFile || n == ombrelta::kSyntaxError || n == ombrelta::kConversionError,
            "a read failed with an error other than 24, 59 or 64");
      if (n == ombrelta::kEndOfFile) {
        std::string line;
        check(!input.read_line(line), "a line came after the end of input");
      }
      break;
    }
  }
  ::close(in);
  return 0;
}
