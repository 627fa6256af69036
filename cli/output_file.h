// Where ombrelta-design writes: standard output and standard error, and the files of --svg,
// --points, --stl, --obj and --rims, all of a run's files written as one set, whole or not at all.
//
// A file is written to a temporary file beside it (in the same folder, so that the rename is one
// step of the file system), and the set's files are renamed over their names only once every one
// of them has been written and closed without a failure (OutputSet::commit). A run that fails, or
// is ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT before the commit, removes its temporary files
// and leaves every name as it was. SIGXFSZ (a file size limit, `ulimit -f`) is ignored, so that a
// file that grows past the limit is a failed write ("File too large") like a full disk.
//
// The folder. Each temporary file is made, renamed and removed through a descriptor of its folder,
// opened with it: a folder renamed or moved while the run goes on takes its temporary file with
// it, and the run still removes it there (or renames it over its name there).
//
// The commit. While the set is renamed, those four signals are held (blocked, and delivered once
// the commit is over), so that a signal leaves the whole old set or the whole new set. A file
// that is replaced is first kept as a hard link beside it (".NAME.PID.bak"), so that a rename that
// fails can put back what was there; the links are removed before the signals are let through.
// What can remain, and when:
//   - SIGKILL, or the machine stopping, during the commit: the files renamed so far hold the new
//     content, the others the old, and the .bak links of the files replaced stay (each holds the
//     old content of its name); a SIGKILL before the commit leaves the temporary files.
//   - On a file system without hard links, a rename that fails after others did leaves the files
//     replaced before it with the new content (there is no link to put back).
//
// The names. A symbolic link is followed, link by link, each read against its own folder, a
// dangling one included: the file it names (or would name) is the one made or replaced, and the
// link stays. A device, a pipe or a socket (/dev/null, a FIFO) is opened and written straight, and
// so is a name of a standard stream ("/dev/stdout", "/dev/stderr", "/dev/fd/N",
// "/proc/self/fd/N"): its descriptor is duplicated, so that --svg /dev/stdout adds the picture
// to standard output wherever that leads, never replacing the file it was sent to. What is
// written straight cannot be taken back: a run that fails after writing it leaves it written.
// A name too long for the hidden name beside it (".NAME.PID.N.tmp" beyond the folder's longest
// name, NAME_MAX) gets a short one, ".ombrelta-design.PID.N.tmp". A file that is replaced keeps
// its permissions. Every descriptor the files hold is kept above the standard ones, so that a
// run started with standard output or error closed never writes its table or its warnings into
// one of its files.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombrelta::cli {

/// A write, a close or a rename that failed: the system's error number and what it was written
/// to, as a message names it: "standard output", "standard error", or a quoted file name.
struct WriteError {
  int error;
  std::string where;
};

inline constexpr std::string_view kStandardOutput = "standard output";
inline constexpr std::string_view kStandardError = "standard error";

/// Writes every byte, going on after an interruption; throws WriteError naming `where`.
void write_all(int fd, std::string_view bytes, std::string_view where);

/// A file name in a message, quoted, its control characters escaped and a huge name cut
/// (lexical/names.h): "a\x7fb" is shown as "a\x7fb" with the backslash written out.
std::string quoted_name(std::string_view name);

/// "ombrelta-design: cannot write standard output: No space left on device\n".
std::string write_error_line(const WriteError& e);

/// Closes a descriptor: ::close, or a test's own.
using CloseFile = std::function<int(int)>;

/// Renames a name in a folder over another in the same folder (::renameat, both through the
/// folder's descriptor), or a test's own.
using RenameFile = std::function<int(int folder, const char* from, const char* to)>;

/// The name a write to `name` makes or replaces: `name` itself, or, while it is a symbolic link,
/// what the link holds, read against the link's own folder when relative ("d/l" holding "x" gives
/// "d/x"), to the end of the chain, whether that exists or not; at most 40 links are followed.
std::string link_target(const std::string& name);

/// The descriptor a name of a standard stream stands for: 0 for "/dev/stdin", 1 for
/// "/dev/stdout", 2 for "/dev/stderr", N for "/dev/fd/N" and "/proc/self/fd/N"; else -1.
int stream_descriptor(std::string_view name);

/// Whether `name` is written straight: a standard stream's name, or an existing file that is
/// neither a regular file nor a folder (a device, a pipe, a socket). Such a name gets no "-2"
/// files of a design's further solutions.
bool written_straight(const std::string& name);

/// `insert` put before the extension of a file name's last component ("a.svg", "-2" gives
/// "a-2.svg"), or at its end when it has none ("out/a", "v1.2/a" and ".svg": a dot in a folder or
/// one that begins the name is no extension).
std::string before_extension(std::string_view name, std::string_view insert);

/// The file of solution k (from 2) of a design written to `name`: "-k" before the extension
/// ("a.svg" gives "a-2.svg"; "a" gives "a-2"). Solution 1 keeps the name.
std::string solution_file(const std::string& name, std::size_t k);

/// Whether two names are one file: the same text, the same existing file (device and inode:
/// links and other spellings included), or, where one does not exist yet, the same name (links
/// followed) in the same folder.
bool same_file(const std::string& a, const std::string& b);

/// One file of a set (OutputSet::open).
class OutputFile {
 public:
  /// Creates the temporary file beside the file `name` leads to (link_target), or opens a
  /// device, a pipe or a stream to write straight; throws WriteError when it cannot, or when
  /// `name` is a folder, so that a name that cannot be written stops the run before anything of
  /// it is committed.
  explicit OutputFile(std::string name, CloseFile close = {});
  /// Removes the temporary file, unless it was renamed over its name.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;

  /// Appends bytes; may be called many times before close().
  void write(std::string_view bytes);
  /// Closes the file: a failure that the system reports only at the close (a full disk on a
  /// network file system) is a failure too.
  void close();
  /// Leaves the name as it was: the temporary file goes now, and a set's commit passes it by.
  void discard();

  const std::string& name() const { return name_; }
  /// A device, a pipe or a stream: written as write() goes, with nothing to rename.
  bool straight() const { return straight_; }

 private:
  friend class OutputSet;
  void keep_old();
  void drop_backup();
  void undo();
  void rename_over(const RenameFile& rename);
  void remove_temporary();

  std::string name_;
  std::string base_;       // the name in its folder of the file replaced (link_target)
  std::string temporary_;  // the temporary file's name in that folder; empty when written straight
  std::string backup_;     // the hard link kept of the file replaced, while a set is committed
  CloseFile close_;
  int fd_ = -1;
  int folder_ = -1;   // the folder's descriptor: the file is made, renamed and removed through it
  int slot_ = -1;     // where the temporary file is registered for the signal handlers
  unsigned serial_ = 0;
  bool existed_ = false;   // a regular file was there before
  bool straight_ = false;
  bool renamed_ = false;   // renamed over its name; the temporary file is gone
  bool discarded_ = false;
  bool written_ = false;
};

/// The files of one run: opened one by one, written, then committed together.
class OutputSet {
 public:
  explicit OutputSet(CloseFile close = {}, RenameFile rename = {});
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
  OutputSet(OutputSet&&) = delete;
  OutputSet& operator=(OutputSet&&) = delete;

  /// Opens one more file of the set (OutputFile's constructor); throws WriteError.
  OutputFile& open(const std::string& name);
  /// Closes every file still open, then renames every temporary file written to (write() called
  /// at least once) over its name, the catchable signals held meanwhile (see the head of this
  /// file); a file never written to keeps its name as it was, as one discarded. A failed close,
  /// or a rename that fails, puts every name back as it was and throws WriteError. Called once.
  void commit();

 private:
  CloseFile close_;
  RenameFile rename_;
  std::vector<std::unique_ptr<OutputFile>> files_;
};

/// For the program (not for a test in-process): SIGPIPE and SIGXFSZ ignored, so that a reader
/// that leaves early or a file size limit shows as a failed write, and handlers that remove the
/// temporary files before the process ends of SIGINT, SIGTERM, SIGHUP or SIGQUIT as it would have
/// without them.
void install_signal_handlers();

/// Removes every temporary file not yet committed, as the handlers do (async-signal-safe).
void remove_temporary_files();

}  // namespace ombrelta::cli
