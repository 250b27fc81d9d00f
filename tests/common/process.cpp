/*
 * Runs a program through fork and execvp with stdout and stderr sent to two files in a private
 * temporary folder, waits for it, then reads both files into a RunResult. haveProgram builds on
 * run by asking a shell whether a name resolves in PATH.
 */
#include "process.h"

#include "files.h"
#include "tempdir.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvotest {

RunResult runIn(const std::string &cwd, const std::vector<std::string> &argv, const std::function<void()> &inChild) {
  // Files rather than pipes: a program that fills one stream while the test
  // reads the other cannot stall.
  TempDir capture;
  const std::string outPath = capture.str() + "/out", errPath = capture.str() + "/err";
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  RunResult result;
  // On this early return, and on a failed fork or wait, status keeps its default of -1 and err
  // holds the reason.
  if (out < 0 || err < 0 || argv.empty()) {
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    result.err = "cannot run: no program or no capture files";
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (inChild) inChild();
    // The child exits 126 when it cannot change folder and 127 when execvp fails, so the parent
    // sees these as ordinary exit statuses.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out);
  ::close(err);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
    result.err = "cannot run " + argv[0];
    return result;
  }
  // A child ended by SIGKILL (signal 9) gives 128 + 9 = 137, as a shell reports it.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

bool haveProgram(const std::string &name) {
  // The name is passed as $1 rather than spliced into the script, so spaces or quotes in it cannot
  // change the command.
  return run({"sh", "-c", "command -v \"$1\" >/dev/null", "sh", name}).status == 0;
}

}  // namespace orvotest
