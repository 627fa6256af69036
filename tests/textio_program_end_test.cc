// How a run ends: the stop line (in the primary build), the console's last line feed and the report
// file closed, or one error line; and a report file whose close fails.
#include "textio/program_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "test_support.h"
#include "textio/console.h"
#include "textio/report_file.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::by_variant;
using ::ombrelta::testing::CaptureFile;

// A file system that reports a write error only when the file is closed, as a network file system
// or a full disk quota can: the descriptor is closed all the same.
int close_with_write_error(int fd) {
  ::close(fd);
  errno = EIO;
  return -1;
}

// The run's end as the session makes it: the normal end, or the error end of what it throws.
int end_of_run(Console& console, ReportFile& report, int error_fd, const RunError* error) {
  try {
    if (error != nullptr) throw *error;
    return endrun(console, &report);
  } catch (const RunError& e) {
    return error_end(e, error_fd, console, &report);
  }
}

struct CloseCase {
  const char* name;
  CloseFunction close_fd;
  const RunError* error;  // the error the run ends on; nullptr for the normal end
  int status;
  std::string err;
};

TEST(ProgramEnd, ReportFileCloseIsChecked) {
  const RunError end_of_input(kEndOfFile, kStandardInput);
  const std::string close_error = "severe (38): error during write, unit 66, file report.txt\r\n";
  const CloseCase cases[] = {
      {"normal end", ::close, nullptr, 0, ""},
      // The failure at close is not lost: the stop line is out, then the error line, status 38.
      {"normal end, close fails", close_with_write_error, nullptr, 38, close_error},
      {"error end", ::close, &end_of_input, 24, "severe (24): end of file during read, unit 5, file stdin\r\n"},
      // The run already ends on an error: its line stays the only one.
      {"error end, close fails", close_with_write_error, &end_of_input, 24,
       "severe (24): end of file during read, unit 5, file stdin\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureFile out;
    CaptureFile err;
    CaptureFile file;
    Console console(out.fd(), false);
    ReportFile report(::dup(file.fd()), "report.txt", ReportFile::Access::kReadWrite, c.close_fd);
    report.put_line(" banner", LineEnd::kEnded);
    console.put_line(" Enter option ", LineEnd::kOpen);
    EXPECT_EQ(end_of_run(console, report, err.fd(), c.error), c.status);
    EXPECT_EQ(err.content(), c.err);
    // The secondary build ends with no stop line and adds no line feed.
    EXPECT_EQ(out.content(), c.error == nullptr ? by_variant("Enter option \nStop - Program terminated.\r\n", " Enter option ")
                                                : by_variant("Enter option \n", " Enter option "));
    EXPECT_EQ(file.content(), " banner\r\n");
  }
}

}  // namespace
}  // namespace ombrelta
