#pragma once
// Platform facts and services: folders, device facts, opening web addresses, quitting.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct Paths {
    /// Data folder: the --data-dir folder, else $XDG_DATA_HOME/timberline, else
    /// ~/.local/share/timberline. Created when missing.
    static const std::string& dataDir();
    static void setDataDir(const std::string& dir);
    /// The data folder when none is set: $XDG_DATA_HOME/timberline or ~/.local/share/timberline.
    static std::string defaultDataDir();
    /// Persistent data folder of the app (the data folder).
    static const std::string& persistentDataPath() { return dataDir(); }
    /// Folder of shipped files (assets/): found next to the executable or in an install
    /// prefix; overridable for tests.
    static const std::string& assetsDir();
    static std::string streamingAssetsPath() { return assetsDir() + "/StreamingAssets"; }
    static std::string resourcesPath() { return assetsDir() + "/Resources"; }
    static void setAssetsDir(const std::string& dir);
    /// Largest file `readFile` reads unless told otherwise: levels, configurations and
    /// string tables are far smaller.
    static constexpr std::size_t kReadLimit = 1 << 20;  // bytes
    /// Reads a whole regular file; nullopt when it cannot be read. A file that is not a
    /// regular file or is larger than `limit` bytes is refused with an error line naming it.
    static std::optional<std::string> readFile(const std::string& path, std::size_t limit = kReadLimit);
    /// Writes `bytes` to `path` (created 0644 less the umask, or truncated), checking every
    /// write and the close. On failure the part written is removed and `error` says why.
    static bool writeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);
};

struct Device {
    /// Stable for one installation: derived from /etc/machine-id and the data folder,
    /// never the raw machine id.
    static std::string deviceId();
    static std::string packageName();  ///< "com.timberline.axe" unless set
    static void setPackageName(const std::string& name);
    static std::string version();  ///< the app's version text
    /// System language as read from LC_ALL / LC_MESSAGES / LANG ("zh_CN", "en_US", ...),
    /// or the override set with `setLanguage`.
    static std::string systemLanguage();
    static void setLanguage(std::optional<std::string> lang);
    /// Milliseconds since this process began, the loading of its libraries before main
    /// included (the kernel's start time has 10 ms steps: up to 10 ms too long); 0 if unknown.
    static double msSinceProcessStart();
    /// Milliseconds of CPU the calling thread has used (the wall clock where threads have
    /// no clock of their own): with the above, how much of a wait was work and how much was
    /// waiting for a core on a busy machine.
    static double threadCpuMs();
};

struct Shell {
    /// Opens an http, https or mailto address with the desktop's opener (posix_spawn,
    /// never a shell). Anything else is refused with an error line. Returns true if the
    /// opener was started. Tests can replace the opener.
    static bool openURL(const std::string& url);
    using Opener = bool (*)(const std::string& url);
    static void setOpener(Opener o);
    /// Clipboard text (when there is a window); returns false without one.
    static bool setClipboard(const std::string& text);
    using ClipboardFn = bool (*)(const std::string& text);
    static void setClipboardHandler(ClipboardFn f);
};

}  // namespace eng
