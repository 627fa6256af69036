#include "textio/program_end.h"

#include "textio/console.h"
#include "textio/normal_end.h"
#include "textio/report_file.h"

namespace ombrelta {

int endrun(Console& console, ReportFile* report) {
  if constexpr (kStopLineAtNormalEnd) console.put_line(kStopLine, LineEnd::kEnded);
  console.close();
  if (report != nullptr) report->close();
  return 0;
}

int error_end(const RunError& error, int error_fd, Console& console, ReportFile* report) {
  (void)error.write_line(error_fd);  // nowhere left to report a failure of this one
  console.close(/*quiet=*/true);
  if (report != nullptr) report->close(/*quiet=*/true);
  return error.exit_status();
}

}  // namespace ombrelta
