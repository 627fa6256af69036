// Starts a program with its standard input read from one file and its standard output written to
// another, in a given folder, waits for it, and prints on its own standard output one line:
//
//   <elapsed nanoseconds> <peak resident size in KiB> <exit status>
//
// The elapsed time runs from just before the start to the end of the wait. The peak resident
// size is the one the kernel reports for the finished child. The kernel counts the pages of the
// process that starts the child as well, up to the moment the program is loaded; that is why the
// child is started from this small program and not from a large benchmark process.
//
//   run_measured FOLDER INPUT OUTPUT TIMEOUT_SECONDS PROGRAM [ARGUMENT...]
//
// A child still running after TIMEOUT_SECONDS is killed (status 128 + 9). A failure of this
// program itself is exit status 2 with a message on standard error.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static pid_t child = -1;

static void on_alarm(int signal_number) {
  (void)signal_number;
  if (child > 0) kill(child, SIGKILL);
}

static void fail(const char* what) {
  perror(what);
  exit(2);
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: run_measured FOLDER INPUT OUTPUT TIMEOUT_SECONDS PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  if (chdir(argv[1]) != 0) fail(argv[1]);
  const int in = open(argv[2], O_RDONLY | O_CLOEXEC);
  if (in < 0) fail(argv[2]);
  const int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) fail(argv[3]);
  const unsigned timeout = (unsigned)strtoul(argv[4], NULL, 10);

  struct sigaction action = {0};
  action.sa_handler = on_alarm;
  sigaction(SIGALRM, &action, NULL);

  struct timespec t0;
  struct timespec t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  child = fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
    execv(argv[5], argv + 5);
    _exit(127);
  }
  alarm(timeout);
  int status = 0;
  struct rusage usage;
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) fail("wait4");
  }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  alarm(0);

  const long long elapsed = (long long)(t1.tv_sec - t0.tv_sec) * 1000000000LL + (t1.tv_nsec - t0.tv_nsec);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  printf("%lld %ld %d\n", elapsed, usage.ru_maxrss, code);
  return 0;
}
