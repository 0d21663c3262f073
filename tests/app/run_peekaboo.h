#pragma once
// Runs the real game executable as a child process, with its output captured in files of a private folder.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

struct RunResult {
    int exitStatus = -1;  // the exit status, or -1 when the process was killed by a signal
    int signal = 0;       // the signal that ended it, 0 when it exited
    std::string out, err;
    std::vector<std::string> ErrLines() const;
};

class PeekabooProcess {
  public:
    // Starts `peekaboo args...`; its standard output and error go to files under `scratch`.
    PeekabooProcess(const std::vector<std::string>& args, const std::filesystem::path& scratch);
    ~PeekabooProcess();
    PeekabooProcess(const PeekabooProcess&) = delete;
    PeekabooProcess& operator=(const PeekabooProcess&) = delete;

    pid_t Pid() const { return _pid; }
    // Waits for the end (killing the process after `timeoutSeconds`) and reads what it wrote.
    RunResult Wait(double timeoutSeconds = 120);
    void Kill(int signal);
    std::string OutSoFar() const;

  private:
    pid_t _pid = -1;
    std::filesystem::path _outPath, _errPath;
};

// Runs to the end.
RunResult RunPeekaboo(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                      double timeoutSeconds = 120);

std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace apptest
