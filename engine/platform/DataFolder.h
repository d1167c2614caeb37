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
    /// The folder `dir` names with every link in it followed (a linked folder, or a linked
    /// folder above it such as a linked /home, is the user's choice); `dir` itself when it
    /// does not exist. The files inside it are then refused as links on their own.
    [[nodiscard]] static std::string resolved(const std::string& dir);
    enum class Lock {
        Taken,          ///< held for the rest of the process
        HeldElsewhere,  ///< another process holds it
        CannotBeTaken,  ///< no lock can be had (a link or a folder in its place, a lock error)
        ReadOnly,       ///< the folder cannot be written: no lock, and the run may write nothing
    };
    /// Takes the lock file "timberline.lock" in `dir` for the rest of the process. With
    /// CannotBeTaken, `why` says what is wrong with it.
    [[nodiscard]] static Lock lock(const std::string& dir, std::string* why = nullptr);
    /// Opens `path` for appending, created 0600; -1 with errno set when it cannot be
    /// opened, is a symbolic link (ELOOP) or is not a regular file (EINVAL).
    [[nodiscard]] static int openForAppend(const std::string& path);
    /// Opens `path` for writing from the start (truncated), with the same rules.
    [[nodiscard]] static int openForWrite(const std::string& path);
};

}  // namespace eng
