// The built program under failures of the system and hostile input: refused writes, failed opens,
// failed reads, input that ends at any read, a kill in the middle of a sweep, an interrupt while a
// command runs at a pause, huge lines, no memory left, and bytes that are neither text nor
// numbers. Every run must end with status 0 (and the stop line of the primary build), or with one error line and its
// status, and leave a report file of whole CR LF lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "test_support.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::by_variant;
using ::ombrelta::testing::CaptureFile;
using ::ombrelta::testing::kBannerConsole;
using ::ombrelta::testing::kBannerReport;
using ::ombrelta::testing::kEndOfFileLine;
using ::ombrelta::testing::kErrorEndConsole;
using ::ombrelta::testing::kNormalEndConsole;
using ::ombrelta::testing::launch;
using ::ombrelta::testing::read_file;
using ::ombrelta::testing::run_program;
using ::ombrelta::testing::RunOptions;
using ::ombrelta::testing::in;
using ::ombrelta::testing::ScratchDir;
using ::ombrelta::testing::wait_for;
using ::ombrelta::testing::write_file;

const std::string kConsoleWriteError = "severe (38): error during write, unit 6, file stdout\r\n";

// An option 1 design that solves without a pause: F 1, offset angle 45, Ds 0.2, Te 15.
const std::string kOption1 = "report.txt\n1\n1\n45\n0.2\n15\n";

// Whether `bytes` is a sequence of whole report lines: every line ended by CR LF, no CR or LF
// anywhere else.
bool whole_lines(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.empty() || bytes.back() == '\n';
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

/// A pipe whose ends are closed in the child unless made one of its standard streams.
struct Pipe {
  Pipe() {
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int read_end() const { return fds[0]; }
  int write_end() const { return fds[1]; }
  void close_read() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  void close_write() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  void write(std::string_view bytes) const {
    if (!testing_write_all(fds[1], bytes)) std::abort();
  }
  // Reads until `text` has arrived (true), or until the writer is gone (false).
  bool read_until(std::string& got, const std::string& text) const {
    char chunk[4096];
    while (got.find(text) == std::string::npos) {
      const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
      if (n <= 0) return false;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Reads what is there, waiting for at least one byte; false when the writer is gone.
  bool read_some(std::string& got) const {
    char chunk[4096];
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n <= 0) return false;
    got.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  void read_to_end(std::string& got) const {
    while (read_some(got)) {
    }
  }

  static bool testing_write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  int fds[2];
};

// ---------------------------------------------------------------------------------------------
// Refused writes: error 38, never a death by signal, and the report file keeps its whole lines.

TEST(RefusedWrite, ConsolePipeClosedBeforeTheFirstLine) {
  ScratchDir dir;
  CaptureFile input("report.txt\n0\n");
  CaptureFile err;
  Pipe out;
  out.close_read();
  const int status = wait_for(launch({input.fd(), out.write_end(), err.fd(), dir.path().string(), {}}));
  EXPECT_EQ(status, 38);  // 141 would be SIGPIPE
  EXPECT_EQ(err.content(), kConsoleWriteError);
  EXPECT_FALSE(std::filesystem::exists(dir.file("report.txt")));  // the banner comes first
}

TEST(RefusedWrite, ConsolePipeClosedInTheMiddleOfTheDialogue) {
  ScratchDir dir;
  CaptureFile err;
  Pipe in;
  Pipe out;
  const pid_t child = launch({in.read_end(), out.write_end(), err.fd(), dir.path().string(), {}});
  in.close_read();
  out.close_write();
  in.write("report.txt\n");
  std::string console;
  ASSERT_TRUE(out.read_until(console, "Enter option "));
  out.close_read();  // the reader goes away; the next prompt has nowhere to go
  in.write("1\n1\n45\n0.2\n15\nn\n0\n");
  in.close_write();
  EXPECT_EQ(wait_for(child), 38);
  EXPECT_EQ(err.content(), kConsoleWriteError);
  EXPECT_EQ(read_file(dir.file("report.txt")), kBannerReport);
}

TEST(RefusedWrite, ReportFileOnAFullDevice) {
  ScratchDir dir;
  const auto run = run_program("/dev/full\n0\n", in(dir));
  EXPECT_EQ(run.status, 38);
  EXPECT_EQ(run.err, "severe (38): error during write, unit 66, file /dev/full\r\n");
  EXPECT_EQ(run.out, kBannerConsole + kErrorEndConsole);  // ends at the banner, before the option menu
}

// The longest run of whole lines at the start of `report` that fits in `limit` bytes.
std::string whole_lines_within(const std::string& report, std::size_t limit) {
  std::size_t end = 0;
  for (std::size_t next = report.find("\r\n"); next != std::string::npos && next + 2 <= limit;
       next = report.find("\r\n", next + 2)) {
    end = next + 2;
  }
  return report.substr(0, end);
}

TEST(RefusedWrite, ReportFileBeyondTheFileSizeLimit) {
  // A sweep of 40 rows, then the re-entered value, no to the question, and the end.
  const std::string typed = kOption1 + "y\n1\n1 40 1\n1\nn\n0\n";
  ScratchDir free_dir;
  const auto full = run_program(typed, in(free_dir));
  ASSERT_EQ(full.status, 0);
  const std::string report = read_file(free_dir.file("report.txt"));
  ASSERT_TRUE(whole_lines(report));
  ASSERT_GT(report.size(), 2500u);

  // The limit takes the file to a full device at a chosen size: a partly written line is cut off
  // again, and the file holds every whole line written before the refused one.
  for (const rlim_t limit : {rlim_t{10}, rlim_t{200}, rlim_t{1003}, rlim_t{2500}}) {
    SCOPED_TRACE(limit);
    // The limit holds for every regular file the program writes: the console goes to a device
    // and the error line into a pipe, which it does not limit.
    ScratchDir dir;
    CaptureFile input(typed);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    Pipe err;
    const pid_t child = launch({input.fd(), null, err.write_end(), dir.path().string(), [limit] {
                                  const rlimit size{limit, limit};
                                  ::setrlimit(RLIMIT_FSIZE, &size);
                                }});
    ::close(null);
    err.close_write();
    std::string error_line;
    err.read_to_end(error_line);
    EXPECT_EQ(wait_for(child), 38);  // 153 would be SIGXFSZ
    EXPECT_EQ(error_line, "severe (38): error during write, unit 66, file report.txt\r\n");
    EXPECT_EQ(read_file(dir.file("report.txt")), whole_lines_within(report, limit));
  }
}

// ---------------------------------------------------------------------------------------------
// Failed opens of the report file, beyond the missing directory, the directory and the long name.

struct OpenCase {
  const char* name;
  std::function<void(const ScratchDir&)> prepare;
  const char* typed;
  int status;
  std::string err;
  int status_secondary;  // the secondary build shows the system's refusal by its errno
  std::string err_secondary;
};

void make_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);  // the socket file stays
}

TEST(FailedOpen, EveryKindOfRefusal) {
  const OpenCase cases[] = {
      // open() refuses a socket in every mode (ENXIO): there is no such device behind the name.
      {"a socket", [](const ScratchDir& d) { make_socket(d.file("sock")); }, "sock", 42,
       "severe (42): no such device, unit 66, file sock\r\n",
       ENXIO, "severe (6): No such device or address, unit 66, file sock\r\n"},
      // A symbolic link to itself (ELOOP) is none of the refusals the table names.
      {"a link loop", [](const ScratchDir& d) { std::filesystem::create_symlink("loop", d.path() / "loop"); },
       "loop", 30, "severe (30): open failure, unit 66, file loop\r\n",
       ELOOP, "severe (40): Too many levels of symbolic links, unit 66, file loop\r\n"},
      {"a link through a link loop",
       [](const ScratchDir& d) { std::filesystem::create_symlink("loop", d.path() / "loop"); }, "loop/report.txt",
       30, "severe (30): open failure, unit 66, file loop/report.txt\r\n",
       ELOOP, "severe (40): Too many levels of symbolic links, unit 66, file loop/report.txt\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.prepare(dir);
    const auto run = run_program(std::string(c.typed) + "\n0\n", in(dir));
    EXPECT_EQ(run.status, by_variant(c.status, c.status_secondary));
    EXPECT_EQ(run.err, by_variant(c.err, c.err_secondary));
    EXPECT_EQ(run.out, kBannerConsole + kErrorEndConsole);
  }
}

TEST(FailedOpen, FileWithoutAnyAccessForTheUser) {
  // Every mode is refused (EACCES): access not allowed. Root passes file modes by, so the
  // program runs as an unprivileged user when the test runs as root.
  ScratchDir dir;
  const std::string path = dir.file("sealed.txt");
  write_file(path, "keep me\r\n");
  ::chmod(path.c_str(), 0);
  RunOptions options = in(dir);
  if (::geteuid() == 0) {
    ::chmod(dir.path().c_str(), 0755);
    options.user = 65534;
  }
  const auto run = run_program("sealed.txt\n0\n", options);
  if (run.status == 125) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(run.status, by_variant(88, EACCES));  // 600; the secondary build shows the errno
  EXPECT_EQ(run.err, by_variant("severe (600): access not allowed\r\n",
                                "severe (13): Permission denied, unit 66, file sealed.txt\r\n"));
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(read_file(path), "keep me\r\n");
}

TEST(FailedOpen, NoFileHandleLeft) {
  // The limit on open files is lowered while the program waits for the name: the dynamic loader
  // has done its opens by then, and the open of the report file is the first to find no handle.
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' run-time checks memory through a pipe of its own; with no handle left it
  // takes the error being built for a bad object.
  GTEST_SKIP() << "needs file handles the sanitizer run-time takes";
#endif
  ScratchDir dir;
  CaptureFile err;
  Pipe in;
  Pipe out;
  const pid_t child = launch({in.read_end(), out.write_end(), err.fd(), dir.path().string(), {}});
  in.close_read();
  out.close_write();
  std::string console;
  ASSERT_TRUE(out.read_until(console, "Enter output file "));
  const rlimit three{3, 3};  // standard input, output and error, nothing more
  ASSERT_EQ(::prlimit(child, RLIMIT_NOFILE, &three, nullptr), 0) << std::strerror(errno);
  in.write("report.txt\n0\n");
  in.close_write();
  out.read_to_end(console);
  EXPECT_EQ(wait_for(child), by_variant(91, EMFILE));  // 603; the secondary build shows the errno
  EXPECT_EQ(err.content(), by_variant("severe (603): too many open files\r\n",
                                      "severe (24): Too many open files, unit 66, file report.txt\r\n"));
  EXPECT_EQ(console, kBannerConsole + kErrorEndConsole);
  EXPECT_FALSE(std::filesystem::exists(dir.file("report.txt")));
}

// ---------------------------------------------------------------------------------------------
// Standard streams that fail or are missing.

TEST(StandardStreams, InputThatCannotBeRead) {
  ScratchDir dir;
  struct Case {
    const char* name;
    int in;
  };
  const int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  const Case cases[] = {
      {"a directory", directory},  // read() fails with EISDIR
      {"closed", -1},              // read() fails with EBADF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureFile out;
    CaptureFile err;
    EXPECT_EQ(wait_for(launch({c.in, out.fd(), err.fd(), dir.path().string(), {}})), 39);
    EXPECT_EQ(err.content(), "severe (39): error during read, unit 5, file stdin\r\n");
    EXPECT_EQ(out.content(), kBannerConsole + kErrorEndConsole);
  }
  ::close(directory);
}

TEST(StandardStreams, ClosedOutputIsError38) {
  ScratchDir dir;
  CaptureFile input("report.txt\n0\n");
  CaptureFile err;
  EXPECT_EQ(wait_for(launch({input.fd(), -1, err.fd(), dir.path().string(), {}})), 38);
  EXPECT_EQ(err.content(), kConsoleWriteError);
}

TEST(StandardStreams, ClosedErrorStreamKeepsTheErrorLineOutOfTheReportFile) {
  // open() hands out the lowest free number; with standard error closed that is 2, where the
  // error line goes.
  for (const std::string& typed : {std::string("report.txt\n"), std::string("report.txt\nyes\n")}) {
    SCOPED_TRACE(typed);
    ScratchDir dir;
    CaptureFile input(typed);
    CaptureFile out;
    EXPECT_NE(wait_for(launch({input.fd(), out.fd(), -1, dir.path().string(), {}})), 0);
    EXPECT_EQ(read_file(dir.file("report.txt")), kBannerReport);
  }
}

// ---------------------------------------------------------------------------------------------
// End of input at every kind of read: error 24, no stop line, and in the primary build the open
// prompt's line ended.

struct EndCase {
  const char* read;
  std::string typed;  // everything before the end of input
  // How standard output ends, in each build: the open prompt's line ended by the primary, the
  // prompt as it stands in the secondary. Empty: the read does not happen in that build.
  std::string console_tail, console_tail_secondary;
};

TEST(EndOfInput, AtEveryKindOfRead) {
  const std::string option2_pause = "report.txt\n2\n4.1079\n1.5\n0.4\n20\n";
  const EndCase cases[] = {
      {"report file name", "", "Enter output file \n", " Enter output file "},
      // The secondary build asks for no name: a blank one is error 43.
      {"name request", "\n", "File name missing or blank - please enter file name\r\nUNIT 66? \n", ""},
      {"option menu", "report.txt\n", "Enter option \n", " Enter option "},
      {"prescribed value", "report.txt\n1\n1\n", "Enter main reflector offset angle \n",
       " Enter main reflector offset angle "},
      {"prescribed value after empty lines", "report.txt\n1\n\n  \n", "Enter main reflector focal length \n",
       " Enter main reflector focal length "},
      {"yes/no", kOption1, "Vary one parameter? \n", " Vary one parameter? "},
      {"vary choice", kOption1 + "y\n", "     4 Feed half-subtended angle \n", "      4 Feed half-subtended angle "},
      {"sweep range", kOption1 + "y\n1\n", "Enter focal length  start,stop,step \n",
       " Enter focal length  start,stop,step "},
      {"sweep range, partly typed", kOption1 + "y\n1\n1 2\n", "Enter focal length  start,stop,step \n",
       " Enter focal length  start,stop,step "},
      {"value entered again after a sweep", kOption1 + "y\n1\n1 2 1\n", "Enter main reflector focal length \n",
       " Enter main reflector focal length "},
      // The pause resumes at the end of input, and the next read ends the run.
      {"pause", option2_pause, "Vary one parameter? \n", " Vary one parameter? "},
      {"two pauses", "report.txt\n1\n3\n15\n1\n20\n", "Vary one parameter? \n", " Vary one parameter? "},
  };
  // Input ends when the system has no more data, or at a line of the single byte 26; what follows
  // that line is never read.
  const std::string endings[] = {"", "\x1a\n0\n", "\x1a\r\n0\n", "\x1a"};
  for (const auto& c : cases) {
    const std::string tail = by_variant(c.console_tail, c.console_tail_secondary);
    if (tail.empty()) continue;
    for (const auto& ending : endings) {
      SCOPED_TRACE(::testing::Message() << c.read << ", ending of " << ending.size() << " bytes");
      ScratchDir dir;
      const auto run = run_program(c.typed + ending, in(dir));
      EXPECT_EQ(run.status, 24);
      EXPECT_EQ(run.err, kEndOfFileLine);
      EXPECT_TRUE(ends_with(run.out, tail)) << run.out.substr(run.out.size() - std::min<std::size_t>(80, run.out.size()));
      EXPECT_EQ(count(run.out, "Stop - Program terminated."), 0u);
      if (std::filesystem::exists(dir.file("report.txt"))) {
        EXPECT_TRUE(whole_lines(read_file(dir.file("report.txt"))));
      }
      if (std::string(c.read) == "pause") {
        EXPECT_EQ(count(run.out, "root must be bracketed in rtflsp\r\n"), 1u);
        EXPECT_EQ(count(read_file(dir.file("report.txt")), " Option 2:\r\n"), 1u);  // the design went on
      }
      if (std::string(c.read) == "two pauses") {
        const std::size_t first = run.out.find("root must be bracketed in rtflsp\r\n");
        const std::size_t second = run.out.find("rtflsp exceed maximum iterations\r\n");
        EXPECT_NE(first, std::string::npos);
        EXPECT_NE(second, std::string::npos);
        EXPECT_LT(first, second);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A kill in the middle of a long sweep.

// The rows of the sweep table: the lines after the two title lines, on the console (each row's
// first character is its line control, and a row is complete with its CR) or in the report file.
std::vector<std::string> table_rows(const std::string& bytes, const std::string& title2, const char* end) {
  std::vector<std::string> rows;
  std::size_t at = bytes.find(title2);
  if (at == std::string::npos) return rows;
  at += title2.size() + std::strlen(end);
  for (std::size_t next; (next = bytes.find(end, at)) != std::string::npos; at = next + std::strlen(end)) {
    std::string row = bytes.substr(at, next - at);
    if (!row.empty() && row.front() == '\n') row.erase(0, 1);  // the console's line feed
    rows.push_back(row);
  }
  return rows;
}

TEST(Kill, InTheMiddleOfALongSweepLeavesEveryWrittenRow) {
  // F from 1 by 1 to a billion: far more rows than the test waits for.
  ScratchDir dir;
  CaptureFile input(kOption1 + "y\n1\n1 1e9 1\n");
  CaptureFile err;
  Pipe out;
  const pid_t child = launch({input.fd(), out.write_end(), err.fd(), dir.path().string(), {}});
  out.close_write();
  const std::string title2 = "   Length    Diameter    to Main    Offset";
  // The primary build shows each line without its first character and ends it with a CR; the
  // secondary shows it whole, ended by CR LF.
  const std::size_t hidden = by_variant<std::size_t>(1, 0);
  const std::string shown_title2 = title2.substr(hidden);
  const char* const console_end = by_variant("\r", "\r\n");
  std::string console;
  while (table_rows(console, shown_title2, console_end).size() < 300 && out.read_some(console)) {
  }
  ::kill(child, SIGKILL);
  EXPECT_EQ(wait_for(child), 128 + SIGKILL);
  out.read_to_end(console);  // every byte the program handed to the console before it died

  const std::string report = read_file(dir.file("report.txt"));
  EXPECT_TRUE(whole_lines(report));
  const std::vector<std::string> shown = table_rows(console, shown_title2, console_end);
  const std::vector<std::string> kept = table_rows(report, title2, "\r\n");
  ASSERT_GE(shown.size(), 300u);
  // Each row goes to the console, then to the report file: the kill may fall between the two.
  EXPECT_GE(kept.size() + 1, shown.size());
  EXPECT_LE(kept.size(), shown.size());
  for (std::size_t i = 0; i < kept.size() && i < shown.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "row " << i + 1);
    ASSERT_EQ(kept[i].substr(hidden), shown[i]);
    // Column 1 is the swept focal length i, in F9.3.
    const std::string f = std::to_string(i + 1) + ".000";
    ASSERT_EQ(kept[i].substr(0, 9), std::string(9 - f.size(), ' ') + f);
  }
}

// ---------------------------------------------------------------------------------------------
// An interrupt or a quit from the terminal while a command typed at a pause runs: it reaches the
// whole process group, and ends the command but not the program.

// Waits until a process named `name` runs in the process group `group`; false after 10 seconds.
bool wait_for_process(pid_t group, const std::string& name) {
  for (int tries = 0; tries < 1000; ++tries) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (::getpgid(std::stoi(pid)) == group && read_file("/proc/" + pid + "/comm") == name + "\n") return true;
    }
    ::usleep(10000);
  }
  return false;
}

TEST(Interrupt, DuringACommandAtAPauseEndsTheCommandOnly) {
  for (const int signal : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signal));
    ScratchDir dir;
    CaptureFile err;
    Pipe in;
    Pipe out;
    // The program leads a process group of its own, as a job of an interactive shell does, and
    // gets the system's programs for the command typed at the pause.
    const pid_t child = launch({in.read_end(), out.write_end(), err.fd(), dir.path().string(), [] {
                                  if (::setpgid(0, 0) != 0) ::_exit(126);
                                  ::setenv("PATH", "/usr/bin:/bin", 1);
                                  const rlimit no_core{0, 0};
                                  ::setrlimit(RLIMIT_CORE, &no_core);
                                }});
    in.close_read();
    out.close_write();
    // Option 2 with Dm 4.1079, F 1.5, Ds 0.4, Te 20 pauses for a search without a sign change.
    in.write("report.txt\n2\n4.1079\n1.5\n0.4\n20\necho started; sleep 20; echo not interrupted\n");
    const std::string message = "root must be bracketed in rtflsp\r\n";
    std::string console;
    ASSERT_TRUE(out.read_until(console, message + "started\n"));
    // The signal is sent while the command's sleep runs: a shell that gets it while it starts the
    // sleep would leave the sleep running after the shell is gone.
    ASSERT_TRUE(wait_for_process(child, "sleep"));
    ASSERT_EQ(::kill(-child, signal), 0);
    // The command has ended there, and the message is shown again.
    std::string after_signal;
    ASSERT_TRUE(out.read_until(after_signal, message));
    EXPECT_EQ(after_signal, message);
    in.write("\nn\n");
    ASSERT_TRUE(out.read_until(after_signal, by_variant("Vary one parameter? \nOpen Cassegrain Design Options:",
                                                        " Vary one parameter?  Open Cassegrain Design Options:")));
    ASSERT_TRUE(out.read_until(after_signal, "Enter option "));
    // The program's own handling is back: the same signal now ends the run.
    ASSERT_EQ(::kill(-child, signal), 0);
    EXPECT_EQ(wait_for(child), 128 + signal);
    EXPECT_EQ(err.content(), "");
    EXPECT_NE(read_file(dir.file("report.txt")).find(" Option 2:\r\n"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------------------------
// No memory left: error 41, like any other run-time error.

TEST(OutOfMemory, EndlessInputLine) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves terabytes of address space for its shadow memory at start-up, so
  // the program cannot even start under a limit on its address space.
  GTEST_SKIP() << "needs a limit on the address space, which AddressSanitizer cannot run under";
#endif
  // The report file name is read from a line that never ends: bytes of zero without a line feed.
  ScratchDir dir;
  const int zeros = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zeros, 0);
  CaptureFile out;
  CaptureFile err;
  const pid_t child = launch({zeros, out.fd(), err.fd(), dir.path().string(), [] {
                                const rlimit space{rlim_t{256} << 20, rlim_t{256} << 20};
                                ::setrlimit(RLIMIT_AS, &space);
                              }});
  ::close(zeros);
  EXPECT_EQ(wait_for(child), 41);  // 134 would be an abort
  EXPECT_EQ(err.content(), "severe (41): insufficient memory\r\n");
  EXPECT_EQ(out.content(), kBannerConsole + kErrorEndConsole);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// ---------------------------------------------------------------------------------------------
// Input lines of ten million bytes: there is no limit on the length of a line.

constexpr std::size_t kHuge = 10'000'000;

struct HugeCase {
  const char* name;
  std::string typed;
  int status;
  std::function<void(const ScratchDir&, const testing::Run&)> check;
};

TEST(HugeLine, TenMillionBytes) {
  const std::string blanks(kHuge, ' ');
  const std::string zeros(kHuge, '0');
  const HugeCase cases[] = {
      {"blanks before the option number", "report.txt\n" + blanks + "0\n", 0, nullptr},
      {"the rest of the line after the option number", "report.txt\n0 " + std::string(kHuge, 'x') + "\n", 0,
       nullptr},
      {"a last line without line feed", "report.txt\n" + blanks + "0", 0, nullptr},
      {"an option number of ten million digits", "report.txt\n" + std::string(kHuge, '7') + "\n", 64, nullptr},
      {"a real of ten million digits beyond the largest float", "report.txt\n1\n1" + zeros + ".\n", 64, nullptr},
      // The exact value is a hair above 1: the nearest float is 1.
      {"a real of ten million digits", "report.txt\n1\n1." + zeros + "1\n45\n0.2\n15\nn\n0\n", 0,
       [](const ScratchDir& d, const testing::Run&) {
         EXPECT_NE(read_file(d.file("report.txt")).find(" Main reflector focal length:         1.000\r\n"),
                   std::string::npos);
       }},
      {"a report file name", std::string(kHuge, 'n') + "\n0\n", 0,
       [](const ScratchDir& d, const testing::Run&) {
         EXPECT_EQ(read_file(d.file(std::string(70, 'n'))), kBannerReport);  // its first 70 characters
       }},
      // The y lies beyond column 20: neither yes nor no, and the option menu comes back.
      {"a yes/no answer", kOption1 + blanks + "y\n0\n", 0,
       [](const ScratchDir&, const testing::Run& run) { EXPECT_EQ(count(run.out, "Vary 1"), 0u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const auto run = run_program(c.typed, in(dir));
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(ends_with(run.out, kNormalEndConsole));
    } else {
      EXPECT_EQ(run.err, "severe (64): input conversion error, unit 5, file stdin\r\n");
    }
    if (c.check) c.check(dir, run);
  }
}

// ---------------------------------------------------------------------------------------------
// NUL bytes and bytes above 127: data like any other, never a crash.

struct ByteCase {
  const char* name;
  std::string typed;
  int status;
  const char* err;
};

TEST(OddBytes, InAnswers) {
  const char* syntax = "severe (59): free-form input syntax error, unit 5, file stdin\r\n";
  using namespace std::string_literals;
  const ByteCase cases[] = {
      {"NUL as the option number", "report.txt\n\0\n"s, 59, syntax},
      {"NUL after the digits", "report.txt\n1\0\n"s, 59, syntax},
      {"NUL between the digits of a value", "report.txt\n1\n4\0"s "5\n"s, 59, syntax},
      {"a byte above 127", "report.txt\n\xff\n", 59, syntax},
      {"a Latin-1 no-break space is not a blank", "report.txt\n0\xa0\n", 59, syntax},
      {"odd bytes in the discarded rest of the line", "report.txt\n0 \xff\0\x80\n"s, 0, ""},
      // The yes/no reader skips every byte it does not know; the first y or n decides.
      {"yes after NUL and high bytes", kOption1 + "\0\xe9\xffy\n0\n0\n"s, 0, ""},
      {"no after a high byte", kOption1 + "\xe9n\n0\n", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const auto run = run_program(c.typed, in(dir));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    if (c.status == 0) {
      EXPECT_TRUE(ends_with(run.out, kNormalEndConsole));
    }
    EXPECT_TRUE(whole_lines(read_file(dir.file("report.txt"))));
  }
}

TEST(OddBytes, AnswerYesReachesTheVaryMenu) {
  ScratchDir dir;
  using namespace std::string_literals;
  const auto run = run_program(kOption1 + "\0\xe9\xffy\n0\n0\n"s, in(dir));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count(run.out, "Vary 1 Main reflector focal length F\r"), 1u);
}

TEST(OddBytes, InTheReportFileName) {
  ScratchDir dir;
  const std::string name = "r\xe9p\xff\x80.txt";
  const auto run = run_program(name + "\n0\n", in(dir));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.file(name)), kBannerReport);  // handed to the system byte for byte
}

}  // namespace
}  // namespace ombrelta
