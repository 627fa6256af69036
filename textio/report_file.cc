#include "textio/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "textio/blank_name.h"
#include "textio/console.h"
#include "textio/input.h"
#include "textio/open_errors.h"
#include "textio/run_error.h"
#include "textio/write_all.h"

namespace ombrelta {

namespace {

constexpr std::string_view kNameRequest = "File name missing or blank - please enter file name";

std::string_view trim_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The name for a blank field: the next unused argument, else what the user types when asked; in
// the secondary build, with no name from the argument, the run ends with error 43 instead.
std::string blank_name(NameSources& sources, Console& console, Input& input) {
  if (sources.next < sources.arguments.size()) {
    const std::string_view argument = trim_blanks(sources.arguments[sources.next++]);
    if (!argument.empty()) return std::string(argument);
  }
  if constexpr (kBlankName == BlankName::kEndTheRun) throw RunError(kBlankNameError);
  // The request is written as it is, outside the console's line control.
  const std::string request =
      std::string(kNameRequest) + std::string(kCrLf) + "UNIT " + std::to_string(kReportUnit) + "? ";
  std::string line;
  for (;;) {
    console.put_raw(request);
    if (!input.read_line(line)) {
      throw RunError(kEndOfFile, kStandardInput);
    }
    const std::string_view name = trim_blanks(line);
    if (!name.empty()) return std::string(name);
  }
}

// The error of an open that every access mode refused, from the first (read-write) attempt: one
// of the program's open errors, or in the secondary build the system's own number and message.
RunError open_error(int error, const std::string& name) {
  if constexpr (kOpenErrors == OpenErrors::kSystemNumbers) return RunError::refused_by_system(error, name);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return RunError(kFileNotFound);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return RunError(kAccessNotAllowed);
    case EMFILE:
    case ENFILE:
      return RunError(kTooManyOpenFiles);
    case ENAMETOOLONG:
    case EINVAL:
      return RunError(kFileNameError, name);
    case ENXIO:
    case ENODEV:
      return RunError(kNoSuchDevice, name);
    default:
      return RunError(kOpenFailure, name);
  }
}

// One open attempt; -1 with errno set when refused. A directory can be opened for reading on this
// system, but it is no report file: it counts as refused.
int try_open(const std::string& name, int flags) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  if (fd <= STDERR_FILENO) {
    // A run started with standard input, output or error closed gets that number back from
    // open(), and the console or the error line would then write into the report file. The file
    // moves above the three standard numbers, and the closed stream stays closed.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return moved;
  }
  return fd;
}

}  // namespace

ReportFile::ReportFile(int fd, std::string name, Access access, CloseFunction close_fd)
    : fd_(fd), name_(std::move(name)), access_(access), close_fd_(close_fd) {}

ReportFile::ReportFile(ReportFile&& other) noexcept
    : fd_(other.fd_),
      name_(std::move(other.name_)),
      access_(other.access_),
      close_fd_(other.close_fd_),
      cut_pending_(other.cut_pending_),
      whole_lines_end_(other.whole_lines_end_) {
  other.fd_ = -1;
}

ReportFile::~ReportFile() { (void)close_descriptor(); }

void ReportFile::put_line(std::string_view line, LineEnd end) {
  if (access_ == Access::kReadOnly) {
    throw RunError(kReadOnlyFile, name_);
  }
  bytes_.assign(line);
  if (end == LineEnd::kEnded) bytes_ += kCrLf;
  if (!write_all(fd_, bytes_)) {
    cut_partial_line();
    throw RunError(kWriteError, name_);
  }
  whole_lines_end_ += static_cast<off_t>(bytes_.size());
  if (cut_pending_) {
    // The file ends right after its first line. Only a regular file has a length to cut.
    cut_pending_ = false;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      const off_t here = ::lseek(fd_, 0, SEEK_CUR);
      if (here < 0 || ::ftruncate(fd_, here) != 0) {
        throw RunError(kWriteError, name_);
      }
    }
  }
}

void ReportFile::cut_partial_line() {
  // A full device or the file size limit can take the first part of a line and refuse the rest.
  // The run ends here, and the file is to hold whole lines only: what this line left is cut off.
  // Only a regular file has a position and a length. When the system took nothing of the line,
  // the position is still where the last whole line ends and the file is left as it is.
  const off_t here = ::lseek(fd_, 0, SEEK_CUR);
  if (here > whole_lines_end_) (void)::ftruncate(fd_, whole_lines_end_);
}

bool ReportFile::close_descriptor() noexcept {
  if (fd_ < 0) return true;
  // The descriptor is gone after close(2) whatever it reports, even when interrupted: it is
  // never closed a second time.
  const int closed = close_fd_(fd_);
  fd_ = -1;
  return closed == 0;
}

void ReportFile::close(bool quiet) {
  if (!close_descriptor() && !quiet) throw RunError(kWriteError, name_);
}

ReportFile openrpt(std::string_view field, NameSources& sources, Console& console, Input& input) {
  std::string name(trim_blanks(field));
  if (name.empty()) name = blank_name(sources, console, input);
  if (name.size() > kMaxFileName || name.find('\0') != std::string::npos) {
    throw RunError(kFileNameError, name);
  }

  int fd = try_open(name, O_RDWR | O_CREAT);
  if (fd >= 0) return ReportFile(fd, name, ReportFile::Access::kReadWrite);
  const int first_error = errno;
  fd = try_open(name, O_RDONLY);
  if (fd >= 0) return ReportFile(fd, name, ReportFile::Access::kReadOnly);
  fd = try_open(name, O_WRONLY);
  if (fd >= 0) return ReportFile(fd, name, ReportFile::Access::kWriteOnly);
  throw open_error(first_error, name);
}

}  // namespace ombrelta
