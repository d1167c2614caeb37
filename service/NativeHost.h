#pragma once
#include <deque>
// Bridge to the native host class of the application ("com.corvid.larkin.CVDInterfManager").
// Every call is a static call with no result: class name, method name, arguments. The host
// in use is chosen process-wide; the desktop host is the default, tests install a
// `RecordingHost`.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Vessa {

/// One argument of a host call: none (an empty object reference that is still passed),
/// a text or a 32-bit integer. None and the empty text are different arguments.
using HostArg = std::variant<std::monostate, std::string, std::int32_t>;
using HostArgs = std::vector<HostArg>;

/// The none argument, for building argument lists: `{hostNone, std::string("umeng")}`.
inline constexpr std::monostate hostNone{};

/// A text or none, as a host argument.
HostArg hostText(const std::optional<std::string>& s);

class NativeHost {
public:
    static constexpr const char* HOST_CLASS = "com.corvid.larkin.CVDInterfManager";

    virtual ~NativeHost() = default;
    /// The one entry of a host: a static call of `method` on `className`.
    virtual void callStatic(const std::string& className, const std::string& method, const HostArgs& args) = 0;

    /// Calls the host in use.
    static void call(const std::string& className, const std::string& method, const HostArgs& args);
    /// Chooses the host of this process; nullptr restores the desktop host.
    static void setHost(std::unique_ptr<NativeHost> host);
    /// The host in use (the desktop host unless another was set).
    static NativeHost& host();
};

/// The host of a desktop build: analytics to `analytics.jsonl` in the data folder, sharing
/// through the clipboard, mail through the desktop's opener, quitting through the engine.
class DesktopHost : public NativeHost {
public:
    static constexpr const char* TAG = "NativeHost";
    static constexpr const char* ANALYTICS_FILE = "analytics.jsonl";
    /// Events kept in memory while the analytics file cannot be written; the oldest go
    /// first beyond this.
    static constexpr std::size_t UNWRITTEN_LIMIT = 1000;
    /// The analytics file grows to this size, then is moved to "analytics.jsonl.1" (replacing
    /// the older one), as the log is; lines not yet written are kept and go into the new file.
    static constexpr long ANALYTICS_ROTATE_BYTES = 1L << 20;

    /// One last try for the events still waiting.
    ~DesktopHost() override;

    void callStatic(const std::string& className, const std::string& method, const HostArgs& args) override;

    /// The configuration text last handed over with "setGBConfig"; empty before.
    const std::string& gbConfig() const { return gbConfig_; }
    /// Events waiting to be written (the file could not take them yet).
    std::size_t unwrittenEvents() const { return unwritten_.size(); }
    /// The mailto: address for a mail (address, subject and body percent-encoded).
    static std::string mailtoAddress(const std::string& address, const std::string& subject,
                                     const std::optional<std::string>& body);

private:
    void reportEvent(const HostArgs& args);
    void shareString(const HostArgs& args);
    void mailString(const HostArgs& args);
    void setGBConfig(const HostArgs& args);
    void setAppRunCount(const HostArgs& args);
    void quit(const HostArgs& args);
    void writeUnwritten();

    std::string gbConfig_;
    std::deque<std::string> unwritten_;  // whole lines, oldest first
    std::size_t dropped_ = 0;            // lost past the limit since the file last took a line
    bool failing_ = false;
};

/// A host that keeps every call, in order (tests).
class RecordingHost : public NativeHost {
public:
    struct Call {
        std::string className;
        std::string method;
        HostArgs args;
    };
    void callStatic(const std::string& className, const std::string& method, const HostArgs& args) override {
        calls.push_back({className, method, args});
    }
    /// The calls of one method, in order.
    std::vector<Call> callsOf(const std::string& method) const {
        std::vector<Call> out;
        for (const auto& c : calls)
            if (c.method == method) out.push_back(c);
        return out;
    }
    std::vector<Call> calls;
};

}  // namespace Vessa
