// Writes given bytes, one write(2) per argument, to standard output or to a report file, and does
// nothing else: no reading, no formatting, no line control. Beside a short run of a program that
// writes the same bytes it shows what that run costs beyond its writes.
//
//   write_lines REPORT_FILE [c|r BYTES]...
//
// "c" writes BYTES to standard output, "r" to REPORT_FILE, which is created (or emptied) at its
// first "r" as the program creates it: for reading and writing, mode 0666 less the umask. A
// REPORT_FILE of "-" is never opened. Exit status 0, or 1 when a write or the open fails and 2
// for a malformed command line.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) return 2;
  int report = -1;
  int failed = 0;
  for (int i = 2; i < argc; i += 2) {
    int fd = 1;
    if (argv[i][0] == 'r') {
      if (report < 0) report = open(argv[1], O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (report < 0) return 1;
      fd = report;
    } else if (argv[i][0] != 'c') {
      return 2;
    }
    const size_t n = strlen(argv[i + 1]);
    failed |= write(fd, argv[i + 1], n) != (ssize_t)n;
  }
  if (report >= 0) close(report);
  return failed;
}
