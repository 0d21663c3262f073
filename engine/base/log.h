#pragma once
// One process-wide log. Text passes through unchanged; sinks decide where it goes.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/event.h"

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3 };

const char* LogLevelName(LogLevel level);

class ILogSink {
  public:
    virtual ~ILogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

// Writes information to stdout and everything else to stderr, one line per message.
class TerminalLogSink final : public ILogSink {
  public:
    void Write(LogLevel level, std::string_view message) override;
};

// Keeps every message so tests can compare exact lines.
class CaptureLogSink final : public ILogSink {
  public:
    struct Entry {
        LogLevel level;
        std::string message;
    };
    void Write(LogLevel level, std::string_view message) override;
    std::vector<std::string> Lines() const;
    std::vector<std::string> Lines(LogLevel level) const;
    std::vector<Entry> Entries() const;
    bool Contains(std::string_view message) const;
    void Clear();

  private:
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
};

class Log {
  public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Exception(std::string_view message) { Write(LogLevel::Exception, message); }
    static void Write(LogLevel level, std::string_view message);

    static void AddSink(std::shared_ptr<ILogSink> sink);
    static void RemoveSink(const std::shared_ptr<ILogSink>& sink);
    // The terminal sink is installed by default; tests turn it off to keep their output quiet.
    static void SetTerminalEnabled(bool enabled);

    // The stream of log messages that code can subscribe to (message, level).
    static Event<const std::string&, LogLevel>& MessageReceived();
};

// Installs a capture sink for its lifetime.
class ScopedLogCapture {
  public:
    explicit ScopedLogCapture(bool silenceTerminal = true);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureLogSink& Sink() { return *_sink; }
    std::vector<std::string> Lines() const { return _sink->Lines(); }
    std::vector<std::string> Lines(LogLevel level) const { return _sink->Lines(level); }
    bool Contains(std::string_view message) const { return _sink->Contains(message); }
    void Clear() { _sink->Clear(); }

  private:
    std::shared_ptr<CaptureLogSink> _sink;
    bool _silenced;
};

}  // namespace engine
