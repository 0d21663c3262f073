/*
 * Starts the game executable as a child process, sends its two output streams to numbered files
 * and turns its end into a `RunResult`. The constructor spawns, `Wait` polls until the child ends
 * or time runs out and then reads the files, and the destructor kills a child that was not waited
 * for. `_pid` ties these together: above 0 it names a child still to be reaped, and -1 means there
 * is nothing left to signal or wait for. `RunPeekaboo` does the whole cycle in one call.
 */
#include "run_peekaboo.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace apptest {

namespace {

// The game's environment with leak checking off. The leak checker that runs at a sanitized game's exit
// can crash on stale dynamic thread-local storage of a library the process loaded and unloaded (it reports
// "Tracer caught signal 11" and turns a clean exit into status 1); every other sanitizer check stays on,
// and the unit-test binaries keep checking for leaks.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    std::string asan = "detect_leaks=0";
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        // An existing value is kept and put in front: `verbosity=1` becomes
        // `verbosity=1:detect_leaks=0`. The sanitizer lets a later setting override an earlier
        // one, so leak checking stays off even if the caller turned it on. The prefix is 13
        // characters long.
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
            asan = entry.substr(13) + ":" + asan;
        } else {
            env.push_back(std::move(entry));
        }
    }
    env.push_back("ASAN_OPTIONS=" + asan);
    return env;
}

}  // namespace

// A last line without a newline still counts, and a final newline adds no empty line, so tests can
// compare the result with an exact list.
std::vector<std::string> RunResult::ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

PeekabooProcess::PeekabooProcess(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    // Numbers the output files across the test program, so two runs in one scratch folder do not
    // overwrite each other's output. `scratch` must already exist, since opening the files creates
    // no folders.
    static int serial = 0;
    ++serial;
    _outPath = scratch / ("out-" + std::to_string(serial) + ".txt");
    _errPath = scratch / ("err-" + std::to_string(serial) + ".txt");
    std::vector<std::string> argv{PEEKABOO_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    // The pointers refer into the strings of `argv`, so that vector must not change or go away
    // before the spawn. The same holds for `env` below, and both arrays must end in a null
    // pointer.
    for (auto& a : argv) {
        cargs.push_back(a.data());
    }
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, _outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, _errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> cenv;
    for (auto& e : env) {
        cenv.push_back(e.data());
    }
    cenv.push_back(nullptr);
    int rc = posix_spawn(&_pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        _pid = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

PeekabooProcess::~PeekabooProcess() {
    // Waiting after the kill reaps the child, so a test that stops early leaves neither a running
    // game nor a zombie.
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        int status = 0;
        waitpid(_pid, &status, 0);
    }
}

// Only sends the signal. The child is still to be reaped, so `Wait` can follow and report the
// signal in `RunResult::signal`.
void PeekabooProcess::Kill(int signal) {
    if (_pid > 0) {
        ::kill(_pid, signal);
    }
}

std::string PeekabooProcess::OutSoFar() const {
    return ReadText(_outPath);
}

// Can collect a child once; a later call returns a default result with status -1 and no text. On a
// timeout the status is also -1, the signal is SIGKILL and `err` begins with the timeout note.
RunResult PeekabooProcess::Wait(double timeoutSeconds) {
    RunResult r;
    if (_pid <= 0) {
        return r;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    for (;;) {
        // Does not block, so the deadline can be checked between polls 5 ms apart.
        pid_t done = waitpid(_pid, &status, WNOHANG);
        if (done == _pid) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(_pid, SIGKILL);
            waitpid(_pid, &status, 0);
            r.err = "(killed after the timeout)\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child is reaped and the system may reuse its number, so the destructor and `Kill` must
    // not signal it any more.
    _pid = -1;
    if (WIFEXITED(status)) {
        r.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
    }
    r.out = ReadText(_outPath);
    // Appends, to keep the timeout note in front of what the game wrote.
    r.err += ReadText(_errPath);
    return r;
}

RunResult RunPeekaboo(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                      double timeoutSeconds) {
    PeekabooProcess p(args, scratch);
    return p.Wait(timeoutSeconds);
}

}  // namespace apptest
