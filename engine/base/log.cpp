/*
 * Sends each log message to the terminal, then to the installed sinks in the order they were
 * added, then to the subscribers of an event. One process-wide state holds all three, and
 * Log::Write keeps its mutex locked for the whole delivery, so messages from different threads do
 * not interleave. ScopedLogCapture adds a capturing sink for its own lifetime and can silence the
 * terminal meanwhile.
 */
#include "engine/base/log.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/enum_names.h"

namespace engine {

namespace {
struct LogState {
    // Recursive because a sink or subscriber may itself log, which enters Log::Write again on the
    // thread that already holds the lock.
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<ILogSink>> sinks;
    TerminalLogSink terminal;
    bool terminalEnabled = true;
    Event<const std::string&, LogLevel> stream;
};
LogState& State() {
    // Built on first use, so code running during static initialisation can already log.
    static LogState state;
    return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    static constexpr EnumName<LogLevel> NAMES[] = {{LogLevel::Info, "Info"},
                                                   {LogLevel::Warning, "Warning"},
                                                   {LogLevel::Error, "Error"},
                                                   {LogLevel::Exception, "Exception"}};
    return NameOf(level, NAMES, "Info");
}

void TerminalLogSink::Write(LogLevel level, std::string_view message) {
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    // Written by length, since a string_view need not end in a zero byte.
    std::fwrite(message.data(), 1, message.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

void CaptureLogSink::Write(LogLevel level, std::string_view message) {
    // The sink has its own lock because its readers do not go through the log's mutex.
    std::lock_guard lock(_mutex);
    _entries.push_back({level, std::string(message)});
}

std::vector<std::string> CaptureLogSink::Lines() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (const auto& e : _entries) {
        out.push_back(e.message);
    }
    return out;
}

std::vector<std::string> CaptureLogSink::Lines(LogLevel level) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (const auto& e : _entries) {
        if (e.level == level) {
            out.push_back(e.message);
        }
    }
    return out;
}

std::vector<CaptureLogSink::Entry> CaptureLogSink::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

bool CaptureLogSink::Contains(std::string_view message) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.message == message; });
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.terminalEnabled) {
        s.terminal.Write(level, message);
    }
    // Iterates over a copy because a sink may add or remove sinks while it writes. The copy also
    // keeps a removed sink alive until this message is delivered; a newly added one starts with
    // the next message.
    auto sinks = s.sinks;
    for (const auto& sink : sinks) {
        sink->Write(level, message);
    }
    // The string is built only when someone is subscribed.
    if (!s.stream.Empty()) {
        s.stream.Raise(std::string(message), level);
    }
}

void Log::AddSink(std::shared_ptr<ILogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Removes every entry for this sink, as AddSink does not filter out duplicates.
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::SetTerminalEnabled(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.terminalEnabled = enabled;
}

Event<const std::string&, LogLevel>& Log::MessageReceived() {
    return State().stream;
}

ScopedLogCapture::ScopedLogCapture(bool silenceTerminal)
    : _sink(std::make_shared<CaptureLogSink>()), _silenced(silenceTerminal) {
    // The sink goes in before the terminal is silenced, so a message another thread writes in
    // between is still captured.
    Log::AddSink(_sink);
    if (_silenced) {
        Log::SetTerminalEnabled(false);
    }
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::RemoveSink(_sink);
    if (_silenced) {
        Log::SetTerminalEnabled(true);
    }
}

}  // namespace engine
