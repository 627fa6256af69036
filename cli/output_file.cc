#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/request.h"
#include "lexical/names.h"

namespace ombrelta::cli {

namespace {

// The temporary files not yet committed, for the signal handlers: a handler may read a slot at
// any moment, so a slot holds a pointer to a name that lives as long as it is registered.
constexpr int kSlots = 8;
std::array<std::atomic<const char*>, kSlots> g_temporaries{};

int register_temporary(const char* name) {
  for (int i = 0; i < kSlots; ++i) {
    const char* empty = nullptr;
    if (g_temporaries[static_cast<std::size_t>(i)].compare_exchange_strong(empty, name)) return i;
  }
  return -1;  // more files than slots: a signal would leave this one behind
}

void unregister_temporary(int slot) {
  if (slot >= 0) g_temporaries[static_cast<std::size_t>(slot)].store(nullptr);
}

// "dir/" of "dir/name", "" of "name".
std::string folder_of(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string base_of(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The descriptor moved above the standard ones: a run with standard output closed must not get
// its file as descriptor 1.
int above_standard(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  (void)::close(fd);
  errno = error;
  return moved;
}

void on_signal(int signal) {
  remove_temporary_files();
  // End as the signal would have ended the process: its default action, raised again.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  (void)::sigaction(signal, &action, nullptr);
  (void)::raise(signal);
}

}  // namespace

void write_all(int fd, std::string_view bytes, std::string_view where) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteError{errno, std::string(where)};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string quoted_name(std::string_view name) {
  std::string quoted = "\"";
  quoted += shown_file_name(name);
  quoted += '"';
  return quoted;
}

std::string write_error_line(const WriteError& e) {
  return std::string(kMessagePrefix) + "cannot write " + e.where + ": " + std::strerror(e.error) + "\n";
}

OutputFile::OutputFile(std::string name, CloseFile close) : name_(std::move(name)), close_(std::move(close)) {
  if (!close_) close_ = ::close;
  struct stat existing {};
  const bool exists = ::stat(name_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw WriteError{EISDIR, quoted_name(name_)};
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe (/dev/null, /dev/stdout, a FIFO): written straight, as there is no file
    // to put in its place.
    const int fd = ::open(name_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw WriteError{errno, quoted_name(name_)};
    fd_ = above_standard(fd);
    if (fd_ < 0) throw WriteError{errno, quoted_name(name_)};
    return;
  }
  // A symbolic link keeps pointing where it did: the file it names is the one replaced.
  std::string target = name_;
  struct stat link {};
  if (::lstat(name_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* resolved = ::realpath(name_.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  // ".NAME.PID.N.tmp" beside the file: hidden, and never the name of another run's file.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    target_ = target;
    std::string ending = ".";
    ending += std::to_string(counter++);
    ending += ".tmp";
    temporary_ = hidden_beside(target, ending);
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw WriteError{errno, quoted_name(name_)};
    slot_ = register_temporary(temporary_.c_str());
    fd_ = above_standard(fd);
    if (fd_ < 0) {
      const int error = errno;
      (void)::unlink(temporary_.c_str());
      unregister_temporary(slot_);
      throw WriteError{error, quoted_name(name_)};
    }
    if (exists) (void)::fchmod(fd_, existing.st_mode & 07777);
    return;
  }
  throw WriteError{EEXIST, quoted_name(name_)};
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) (void)::close(fd_);
  if (temporary_.empty()) return;  // committed, or written straight
  (void)::unlink(temporary_.c_str());
  unregister_temporary(slot_);
}

void OutputFile::commit(std::string_view bytes) {
  const std::string where = quoted_name(name_);
  write_all(fd_, bytes, where);
  const int fd = fd_;
  fd_ = -1;
  if (close_(fd) != 0 && errno != EINTR) throw WriteError{errno, where};
  if (temporary_.empty()) return;  // written straight
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw WriteError{errno, where};
  unregister_temporary(slot_);
  temporary_.clear();
}

std::string hidden_beside(const std::string& target, std::string_view ending) {
  // Built by appends: GCC 12 warns falsely (-Wrestrict) on the same concatenation with operator+.
  std::string name = folder_of(target);
  name += '.';
  name += base_of(target);
  name += '.';
  name += std::to_string(::getpid());
  name += ending;
  return name;
}

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // One of them does not exist yet: one file if the same name in the same folder.
  if (base_of(a) != base_of(b)) return false;
  const std::string fa = folder_of(a).empty() ? std::string(".") : folder_of(a);
  const std::string fb = folder_of(b).empty() ? std::string(".") : folder_of(b);
  return ::stat(fa.c_str(), &sa) == 0 && ::stat(fb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void install_signal_handlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  (void)::sigaction(SIGPIPE, &ignore, nullptr);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    // A signal ignored when the program started (as nohup and a shell's background jobs leave
    // SIGINT and SIGHUP) stays ignored.
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_signal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    (void)::sigaction(signal, &action, nullptr);
  }
}

void remove_temporary_files() {
  for (auto& slot : g_temporaries) {
    const char* name = slot.load();
    if (name != nullptr) (void)::unlink(name);
  }
}

}  // namespace ombrelta::cli
