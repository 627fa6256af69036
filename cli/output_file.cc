#include "cli/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <utility>

#include "cli/request.h"
#include "lexical/names.h"

namespace ombrelta::cli {

using namespace engine;  // NOLINT(google-build-using-namespace): the command line is the engine's front end

namespace {

// The temporary files not yet committed, for the signal handlers: a handler may read a slot at
// any moment, so a slot holds a pointer to a name that lives as long as it is registered, and the
// descriptor of its folder. The table grows as files are opened: a bigger one is filled, then
// published at once, and the old ones are kept, since a handler may be reading one.
struct Slot {
  std::atomic<const char*> name{nullptr};
  std::atomic<int> folder{-1};
};

struct Registry {
  explicit Registry(std::size_t n) : size(n), slots(std::make_unique<Slot[]>(n)) {}
  std::size_t size;
  std::unique_ptr<Slot[]> slots;
};

constexpr std::size_t kFirstSlots = 16;
std::atomic<Registry*> g_registry{nullptr};
std::mutex g_registry_mutex;  // between threads that open files; a handler takes no lock

std::vector<std::unique_ptr<Registry>>& registries() {
  static std::vector<std::unique_ptr<Registry>> all;
  return all;
}

int register_temporary(int folder, const char* name) {
  const std::scoped_lock lock(g_registry_mutex);
  Registry* now = g_registry.load();
  std::size_t free = now == nullptr ? 0 : now->size;
  for (std::size_t i = 0; i < free; ++i) {
    if (now->slots[i].name.load() == nullptr) {
      free = i;
      break;
    }
  }
  if (now == nullptr || free == now->size) {
    auto bigger = std::make_unique<Registry>(now == nullptr ? kFirstSlots : 2 * now->size);
    for (std::size_t i = 0; now != nullptr && i < now->size; ++i) {
      bigger->slots[i].folder.store(now->slots[i].folder.load());
      bigger->slots[i].name.store(now->slots[i].name.load());
    }
    g_registry.store(bigger.get());
    registries().push_back(std::move(bigger));
    now = g_registry.load();
  }
  now->slots[free].folder.store(folder);
  now->slots[free].name.store(name);
  return static_cast<int>(free);
}

void unregister_temporary(int slot) {
  if (slot < 0) return;
  const std::scoped_lock lock(g_registry_mutex);
  g_registry.load()->slots[static_cast<std::size_t>(slot)].name.store(nullptr);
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
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  (void)::close(fd);
  errno = error;
  return moved;
}

// The hidden name beside a file: ".NAME.PID" and the ending, or, when that is longer than the
// folder takes, ".ombrelta-design.PID.N" and the ending's kind ("tmp", "bak").
std::string hidden_name(int folder, const std::string& base, unsigned serial, std::string_view ending,
                        std::string_view kind) {
  const std::string pid = std::to_string(::getpid());
  // Built by appends: GCC 12 warns falsely (-Wrestrict) on the same concatenation with operator+.
  std::string name = ".";
  name += base;
  name += '.';
  name += pid;
  name += ending;
  const long longest = ::fpathconf(folder, _PC_NAME_MAX);
  if (name.size() <= static_cast<std::size_t>(longest > 0 ? longest : NAME_MAX)) return name;
  name = ".ombrelta-design.";
  name += pid;
  name += '.';
  name += std::to_string(serial);
  name += '.';
  name += kind;
  return name;
}

// The signals whose handlers remove the temporary files, held while a set is renamed.
sigset_t handled_signals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaddset(&set, signal);
  return set;
}

class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = handled_signals();
    (void)::pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { (void)::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  SignalsHeld(SignalsHeld&&) = delete;
  SignalsHeld& operator=(SignalsHeld&&) = delete;

 private:
  sigset_t before_{};
};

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

std::string link_target(const std::string& name) {
  std::string at = name;
  // As many links as the system itself follows in one name (its ELOOP limit).
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string held(PATH_MAX, '\0');
    const ssize_t n = ::readlink(at.c_str(), held.data(), held.size());
    if (n <= 0) return at;
    held.resize(static_cast<std::size_t>(n));
    if (held.front() != '/') held.insert(0, folder_of(at));
    at = std::move(held);
  }
  return at;
}

int stream_descriptor(std::string_view name) {
  if (name == "/dev/stdin") return STDIN_FILENO;
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (!name.starts_with(folder)) continue;
    const std::string_view digits = name.substr(folder.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (!digits.empty() && digits.front() != '+' && error == std::errc() && end == digits.data() + digits.size()) {
      return fd;
    }
  }
  return -1;
}

bool written_straight(const std::string& name) {
  if (stream_descriptor(name) >= 0) return true;
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

OutputFile::OutputFile(std::string name, CloseFile close) : name_(std::move(name)), close_(std::move(close)) {
  if (!close_) close_ = ::close;
  if (const int stream = stream_descriptor(name_); stream >= 0) {
    // The stream itself, sharing its offset: --svg /dev/stdout > out.json appends to out.json.
    straight_ = true;
    fd_ = ::fcntl(stream, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (fd_ < 0) throw WriteError{errno, quoted_name(name_)};
    return;
  }
  struct stat existing {};
  const bool exists = ::stat(name_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw WriteError{EISDIR, quoted_name(name_)};
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe (/dev/null, a FIFO): written straight, as there is no file to put in
    // its place.
    straight_ = true;
    fd_ = above_standard(::open(name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (fd_ < 0) throw WriteError{errno, quoted_name(name_)};
    return;
  }
  // A symbolic link keeps pointing where it did: the file it names is the one replaced or made.
  const std::string target = link_target(name_);
  const std::string folder = folder_of(target);
  base_ = base_of(target);
  folder_ = above_standard(::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder_ < 0) throw WriteError{errno, quoted_name(name_)};
  const auto fail = [this](int error) {
    (void)::close(folder_);
    folder_ = -1;
    return WriteError{error, quoted_name(name_)};
  };
  // ".NAME.PID.N.tmp" beside the file: hidden, and never the name of another run's file.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    serial_ = counter++;
    std::string ending = ".";  // by appends: GCC 12 warns falsely (-Wrestrict) on "." + …
    ending += std::to_string(serial_);
    ending += ".tmp";
    temporary_ = hidden_name(folder_, base_, serial_, ending, "tmp");
    const int fd = ::openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw fail(errno);
    slot_ = register_temporary(folder_, temporary_.c_str());
    fd_ = above_standard(fd);
    if (fd_ < 0) {
      const int error = errno;
      remove_temporary();
      throw fail(error);
    }
    if (exists) (void)::fchmod(fd_, existing.st_mode & 07777);
    return;
  }
  throw fail(EEXIST);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) (void)::close(fd_);
  remove_temporary();
  drop_backup();
  if (folder_ >= 0) (void)::close(folder_);
}

void OutputFile::remove_temporary() {
  if (slot_ < 0) return;
  (void)::unlinkat(folder_, temporary_.c_str(), 0);
  unregister_temporary(slot_);
  slot_ = -1;
}

void OutputFile::write(std::string_view bytes) {
  assert(fd_ >= 0);
  written_ = true;
  write_all(fd_, bytes, quoted_name(name_));
}

void OutputFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (close_(fd) != 0 && errno != EINTR) throw WriteError{errno, quoted_name(name_)};
}

void OutputFile::rename_over(const RenameFile& rename) {
  if (straight_ || slot_ < 0) return;
  if (rename(folder_, temporary_.c_str(), base_.c_str()) != 0) throw WriteError{errno, quoted_name(name_)};
  renamed_ = true;
  unregister_temporary(slot_);
  slot_ = -1;
}

// Keeps what is there as a hard link under a hidden name in the same folder; without hard links,
// nothing.
void OutputFile::keep_old() {
  struct stat st {};
  existed_ = ::fstatat(folder_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!existed_ || !S_ISREG(st.st_mode)) return;
  std::string b = hidden_name(folder_, base_, serial_, ".bak", "bak");
  (void)::unlinkat(folder_, b.c_str(), 0);  // one left by an earlier run of the same process id
  if (::linkat(folder_, base_.c_str(), folder_, b.c_str(), 0) == 0) backup_ = std::move(b);
}

void OutputFile::drop_backup() {
  if (!backup_.empty()) (void)::unlinkat(folder_, backup_.c_str(), 0);
  backup_.clear();
}

// Puts the name back as it was before the set was committed.
void OutputFile::undo() {
  if (!renamed_) {
    drop_backup();
  } else if (!backup_.empty()) {
    (void)::renameat(folder_, backup_.c_str(), folder_, base_.c_str());
    backup_.clear();
  } else if (!existed_) {
    (void)::unlinkat(folder_, base_.c_str(), 0);
  }
}

OutputSet::OutputSet(CloseFile close, RenameFile rename) : close_(std::move(close)), rename_(std::move(rename)) {
  if (!rename_) {
    rename_ = [](int folder, const char* from, const char* to) { return ::renameat(folder, from, folder, to); };
  }
}

OutputSet::~OutputSet() = default;

OutputFile& OutputSet::open(const std::string& name) {
  files_.push_back(std::make_unique<OutputFile>(name, close_));
  return *files_.back();
}

void OutputFile::discard() {
  discarded_ = true;
  if (fd_ >= 0) (void)::close(fd_);
  fd_ = -1;
  remove_temporary();
}

void OutputSet::commit() {
  // Every byte on its way first: a close that fails leaves every name untouched.
  for (const auto& f : files_) {
    if (!f->discarded_) f->close();
  }
  const SignalsHeld held;
  std::size_t k = 0;
  try {
    for (; k < files_.size(); ++k) {
      OutputFile& f = *files_[k];
      if (f.discarded_ || f.straight_ || !f.written_) continue;
      f.keep_old();
      f.rename_over(rename_);
    }
  } catch (...) {
    for (std::size_t j = k + 1; j-- > 0;) {
      if (j < files_.size()) files_[j]->undo();
    }
    throw;
  }
  for (const auto& f : files_) f->drop_backup();
}

std::string before_extension(std::string_view name, std::string_view insert) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t at = dot != std::string_view::npos && dot > base ? dot : name.size();
  std::string out(name.substr(0, at));
  out += insert;
  out += name.substr(at);
  return out;
}

std::string solution_file(const std::string& name, std::size_t k) {
  std::string insert = "-";  // by appends: GCC 12 warns falsely (-Wrestrict) on "-" + …
  insert += std::to_string(k);
  return before_extension(name, insert);
}

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // One of them does not exist yet: one file if the same name in the same folder, links followed.
  const std::string ta = link_target(a);
  const std::string tb = link_target(b);
  if (base_of(ta) != base_of(tb)) return false;
  const std::string fa = folder_of(ta).empty() ? std::string(".") : folder_of(ta);
  const std::string fb = folder_of(tb).empty() ? std::string(".") : folder_of(tb);
  return ::stat(fa.c_str(), &sa) == 0 && ::stat(fb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void install_signal_handlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  (void)::sigaction(SIGPIPE, &ignore, nullptr);
  (void)::sigaction(SIGXFSZ, &ignore, nullptr);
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
  const Registry* now = g_registry.load();
  for (std::size_t i = 0; now != nullptr && i < now->size; ++i) {
    const char* name = now->slots[i].name.load();
    if (name != nullptr) (void)::unlinkat(now->slots[i].folder.load(), name, 0);
  }
}

}  // namespace ombrelta::cli
