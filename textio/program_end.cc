#include "textio/program_end.h"

#include "textio/console.h"
#include "textio/report_file.h"
#include "textio/write_all.h"

namespace ombrelta {

int endrun(Console& console, ReportFile* report) {
  console.put_line(kStopLine, LineEnd::kEnded);
  console.close();
  if (report != nullptr) report->close();
  return 0;
}

int error_end(const RunError& error, int error_fd, Console& console, ReportFile* report) {
  (void)write_all(error_fd, error.line());  // nowhere left to report a failure of this one
  console.close(/*quiet=*/true);
  if (report != nullptr) report->close();
  return error.exit_status();
}

}  // namespace ombrelta
