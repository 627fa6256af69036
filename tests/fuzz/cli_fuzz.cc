// Fuzzing ombrelta-design's command line: argument vectors built from the input bytes by a small
// grammar of the words the command knows, run in-process through run_command.
//
// The bytes are read one production at a time (kProductions): a parameter given a value
// (`NAME=NUMBER`), a sweep (`--sweep NAME=START:STOP:STEP`, as one argument or two), a format or
// check option, `--unit` or `--jobs` with a value, an option of the antenna figures or of the
// meshes that takes a value (`--frequency`, `--wavelength`, `--horn`, `--feed-taper`, `--feed-q`,
// `--mesh-tolerance` and `--row` with a number, `--view` with a view's name), a stray word (a flag unknown or incomplete, a
// bare name, an empty argument), or a few raw bytes; or, where raw bytes would be (a production
// byte of 128 or more), a value with a unit of its own (`NAME=NUMBER` with a length's unit or a
// near miss, `--frequency NUMBER` with a frequency's), an option given an empty value with '='
// (`--unit=`), or `--digits` or `--blockage-tolerance` with a whole number, a number or a word. Names are mostly the six parameters, and
// sometimes a prefix of one, another case or an unknown name; numbers come from a table of the
// values at the edges (zero, negative, the angle limits, float's range and beyond, infinity and
// not-a-number, exponent letters of the dialogue's reader, blanks) or are spelled from the bytes.
//
// What is left out: --svg, --points, --stl, --obj and --rims, which write files (the sweep-plot memory and the file
// handling have tests of their own), and thread counts beyond a few dozen.
//
// Standard output and standard error are pipes that nobody reads while the run lasts, set not to
// block: when standard output's 64 KiB are full the next write is refused and the run ends with
// status 3, which bounds every run, even a grid of a billion rows.
//
// What must hold, whatever the bytes: the status is one of the six documented ones (0 to 5); a
// usage error (2) writes nothing to standard output and says what is wrong on standard error; the
// run leaves no descriptor open. Nothing crashes, nothing else is thrown, nothing loops for ever.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run.h"

namespace {

constexpr std::size_t kBudget = 512;        // input bytes
constexpr std::size_t kMostArguments = 24;  // a longer vector adds nothing the grammar can't say
constexpr int kOutputBytes = 64 * 1024;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  (void)std::fprintf(stderr, "cli_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

void check(bool holds, const char* what, const std::string& detail = {}) {
  if (!holds) fail(what, detail);
}

// The input, one byte at a time; zeros once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  unsigned next() { return at_ < size_ ? data_[at_++] : 0u; }
  template <std::size_t N>
  std::string_view pick(const std::array<std::string_view, N>& table) {
    return table[next() % N];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr std::array<std::string_view, 6> kParameters{"Dm", "F", "To", "Ds", "Te", "Lm"};
// Near misses: prefixes, other cases, the record's names, nothing at all.
constexpr std::array<std::string_view, 12> kOtherNames{"D",   "T",  "L",   "dm",    "to", "DM",
                                                       "THO", "Tex", "DISTM", "",   "X",  "Ds "};
constexpr std::array<std::string_view, 32> kNumbers{
    "1",      "0.2",    "15",   "45",     "30",   "60",    "100",  "0.5",
    "2",      "0",      "-1",   "90",     "180",  "89.999", "1e-9", "5e-9",
    "1e-3",   "1e9",    "1e38", "3.4e38", "1e39", "inf",   "nan",  "-0",
    "1d0",    "1q0",    "0x1p3", "1e-320", " 1",   "1,5",   "",     "+.5e+1"};
constexpr std::array<std::string_view, 6> kUnits{"mm", "m", "", "in\x7f", "\xc2\xb5m", "a\nb"};
constexpr std::array<std::string_view, 8> kJobs{"1", "2", "3", "8", "0", "-1", "1e9", "x"};
constexpr std::array<std::string_view, 3> kFormats{"--json", "--csv", "--check"};
// The options that take a number (given as the next argument or after '='), and --view's names.
constexpr std::array<std::string_view, 7> kValued{"--frequency", "--wavelength", "--horn",          "--feed-taper",
                                                  "--feed-q",    "--mesh-tolerance", "--row"};
constexpr std::array<std::string_view, 4> kViews{"3d", "section", "3D", ""};
// Units a value may carry, and near misses: another case, an angle's, an exponent letter alone.
constexpr std::array<std::string_view, 12> kLengthUnits{"m", "cm", "mm", "in", "ft", "mil",
                                                        "km", "M", "deg", "e", "um", "yd"};
constexpr std::array<std::string_view, 8> kFrequencyUnits{"Hz", "kHz", "MHz", "GHz", "ghz", "THz", "", "e9Hz"};
// The options that take a value, spelled with '=' and nothing after it (no file option: none is
// written, but one slip would write it).
constexpr std::array<std::string_view, 7> kEmptied{"--unit=",  "--jobs=",   "--digits=", "--frequency=",
                                                   "--view=",  "--solver=", "--row="};
constexpr std::array<std::string_view, 10> kWholes{"7", "010", "0x10", "+3", "17", "18", "1e1", "", "-1", "0.5"};
constexpr std::array<std::string_view, 10> kStrays{
    "--help", "--version", "--", "-", "--frobnicate", "Dm", "=1", "", "--sweep", "--jobs"};

std::string name(Bytes& in) {
  const unsigned b = in.next();
  return std::string(b % 4 != 0 ? kParameters[b / 4 % kParameters.size()]
                                : kOtherNames[b / 4 % kOtherNames.size()]);
}

// A number from the table, or one spelled from the bytes: a sign, digits, a point, an exponent.
std::string number(Bytes& in) {
  const unsigned b = in.next();
  if (b % 4 != 0) return std::string(kNumbers[b / 4 % kNumbers.size()]);
  std::string text;
  if ((b & 4u) != 0) text += '-';
  const unsigned digits = 1 + in.next() % 6;
  for (unsigned k = 0; k < digits; ++k) text += static_cast<char>('0' + in.next() % 10);
  if ((b & 8u) != 0) text += '.' + std::to_string(in.next() % 100);
  if ((b & 16u) != 0) text += 'e' + std::to_string(static_cast<int>(in.next() % 90) - 45);
  return text;
}

std::string sweep_range(Bytes& in) {
  std::string range = name(in) + '=' + number(in) + ':' + number(in) + ':' + number(in);
  return range;
}

// A few raw bytes as one argument (an argument holds no NUL).
std::string raw(Bytes& in) {
  std::string text;
  const unsigned length = in.next() % 8;
  for (unsigned k = 0; k < length; ++k) {
    const char c = static_cast<char>(in.next());
    text += c == '\0' ? '=' : c;
  }
  return text;
}

// A value with a unit, an empty value, or the table's and the horn's options.
void united(Bytes& in, std::vector<std::string>& args) {
  switch (in.next() % 4) {
    case 0:
      args.push_back(name(in) + '=' + number(in) + std::string(in.pick(kLengthUnits)));
      break;
    case 1:
      args.emplace_back("--frequency");
      args.push_back(number(in) + std::string(in.pick(kFrequencyUnits)));
      break;
    case 2:
      args.emplace_back(in.pick(kEmptied));
      break;
    default:
      args.emplace_back((in.next() & 1u) != 0 ? "--digits" : "--blockage-tolerance");
      args.push_back((in.next() & 1u) != 0 ? std::string(in.pick(kWholes)) : number(in));
      break;
  }
}

constexpr unsigned kProductions = 9;

std::vector<std::string> arguments(Bytes& in) {
  std::vector<std::string> args;
  while (!in.done() && args.size() < kMostArguments) {
    const unsigned b = in.next();
    switch (b % kProductions) {
      case 0:
      case 1:
        args.push_back(name(in) + '=' + number(in));
        break;
      case 2:
        if ((b & 0x80u) != 0) {
          args.push_back("--sweep=" + sweep_range(in));
        } else {
          args.emplace_back("--sweep");
          args.push_back(sweep_range(in));
        }
        break;
      case 3:
        args.emplace_back(in.pick(kFormats));
        break;
      case 4:
        args.emplace_back("--unit");
        args.emplace_back(in.pick(kUnits));
        break;
      case 5:
        args.emplace_back("--jobs");
        args.emplace_back(in.pick(kJobs));
        break;
      case 6:
        args.emplace_back(in.pick(kStrays));
        break;
      case 7:
        if ((b & 0x80u) != 0) {
          args.emplace_back("--view");
          args.emplace_back(in.pick(kViews));
        } else if ((b & 0x40u) != 0) {
          args.push_back(std::string(in.pick(kValued)) + '=' + number(in));
        } else {
          args.emplace_back(in.pick(kValued));
          args.push_back(number(in));
        }
        break;
      default:
        if ((b & 0x80u) != 0) {
          united(in, args);
        } else {
          args.push_back(raw(in));
        }
        break;
    }
  }
  return args;
}

std::string drain(int fd) {
  std::string bytes;
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

// The descriptors open among the first kDescriptors.
constexpr int kDescriptors = 1024;
int open_descriptors() {
  int count = 0;
  for (int fd = 0; fd < kDescriptors; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) ++count;
  }
  return count;
}

std::string shown(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) line += " [" + a + "]";
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  (void)std::signal(SIGPIPE, SIG_IGN);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kBudget) return -1;
  Bytes in(data, size);
  const std::vector<std::string> args = arguments(in);

  int out[2];
  int err[2];
  check(::pipe2(out, O_CLOEXEC | O_NONBLOCK) == 0 && ::pipe2(err, O_CLOEXEC | O_NONBLOCK) == 0, "pipe2 failed");
  (void)::fcntl(out[1], F_SETPIPE_SZ, kOutputBytes);
  (void)::fcntl(err[1], F_SETPIPE_SZ, kOutputBytes);

  const int before = open_descriptors();
  ombrelta::cli::ProgressSource source;
  source.terminal = false;
  const int status = ombrelta::cli::run_command(args, out[1], err[1], source);
  const int after = open_descriptors();

  const std::string output = drain(out[0]);
  const std::string errors = drain(err[0]);
  const std::string context = shown(args) + "\nstatus " + std::to_string(status) + "\n" + errors;
  check(status >= ombrelta::cli::kStatusSuccess && status <= ombrelta::cli::kStatusMost,
        "a status that is not documented", context);
  if (status == ombrelta::cli::kStatusUsage) {
    check(output.empty(), "a usage error after output", context);
    check(!errors.empty(), "a usage error that says nothing", context);
  }
  check(after == before, "the run left a descriptor open", context);
  for (const int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
  return 0;
}
