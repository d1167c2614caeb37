#pragma once
// The data folder's rules: made 0700 when missing, its files opened only as regular files
// and never through a symbolic link, held by one running game at a time.
#include <optional>
#include <string>

namespace eng {

struct DataFolder {
    /// Makes `dir` (mode 0700, parents as needed) when missing. None when it is a folder
    /// the game can use, even one it can only read; else one line saying why not.
    [[nodiscard]] static std::optional<std::string> prepare(const std::string& dir);
    /// Takes the lock file "timberline.lock" in `dir` for the rest of the process. False
    /// when another process holds it. A lock file that cannot be opened at all (a folder
    /// the game cannot write and no lock file in it, a link in its place) is said with a
    /// warning line and the game plays without it.
    [[nodiscard]] static bool lock(const std::string& dir);
    /// Opens `path` for appending, created 0600; -1 with errno set when it cannot be
    /// opened, is a symbolic link (ELOOP) or is not a regular file (EINVAL).
    [[nodiscard]] static int openForAppend(const std::string& path);
    /// Opens `path` for writing from the start (truncated), with the same rules.
    [[nodiscard]] static int openForWrite(const std::string& path);
};

}  // namespace eng
