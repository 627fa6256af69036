// Writes what ombrelta writes when it starts and is ended at once at the option menu, and does
// nothing else: no reading, no formatting, no line control. The console bytes go to standard
// output and the banner to the report file named by the one argument, one write per line, in the
// order ombrelta writes them. Beside ombrelta's own start-up it shows what the start-up costs
// beyond its writes.
//
//   startup_writer REPORT_FILE
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static int put(int fd, const char* bytes) {
  const size_t n = strlen(bytes);
  return write(fd, bytes, n) == (ssize_t)n ? 0 : 1;
}

// The console shows each line without its first character: a line ends in CR, and the LF that
// moves on is sent before the next line. Prompts are left open, without CR.
static const char* const kConsoleBanner[] = {
    "Designing Classical Open-Cassegrain Dual-Reflector\r",
    "\nAntennas from Combinations of Prescribed Parameters\r",
    "\nTarsel Review  2012\r",
    "\nEquations by Anselm Brovik; Code: E.R. Dunmore\r",
    "\nEnter output file ",
};
static const char* const kReportBanner[] = {
    " Designing Classical Open-Cassegrain Dual-Reflector\r\n",
    " Antennas from Combinations of Prescribed Parameters\r\n",
    " Tarsel Review  2012\r\n",
    " Equations by Anselm Brovik; Code: E.R. Dunmore\r\n",
};
static const char* const kConsoleMenuAndEnd[] = {
    "\nOpen Cassegrain Design Options:\r",
    "\n    Main  Focal  Offset  Subr  Feed    Feed\r",
    "\nNo. Dia.   Lth   Angle   Dia.  Subt/2  to Main\r",
    "\n 1          F     To      Ds    Te\r",
    "\n 2   Dm     F             Ds    Te\r",
    "\n 3   Dm     F     To            Te\r",
    "\n 4   Dm           To      Ds            Lm\r",
    "\n 5   Dm                   Ds    Te      Lm\r",
    "\nEnter option ",
    "\nStop - Program terminated.\r",
    "\n",
};

#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int failed = 0;
  for (size_t i = 0; i < COUNT(kConsoleBanner); ++i) failed |= put(1, kConsoleBanner[i]);
  const int report = open(argv[1], O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (report < 0) return 1;
  for (size_t i = 0; i < COUNT(kReportBanner); ++i) failed |= put(report, kReportBanner[i]);
  for (size_t i = 0; i < COUNT(kConsoleMenuAndEnd); ++i) failed |= put(1, kConsoleMenuAndEnd[i]);
  close(report);
  return failed;
}
