#include "engine/platform/DataFolder.h"
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "engine/core/Owner.h"

namespace eng {

namespace {

constexpr const char* kLockFile = "timberline.lock";

int openRegular(const std::string& path, int flags) {
    // O_CLOEXEC keeps started programs from inheriting the lock's descriptor, which would hold the
    // flock after the game ends.
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK only kept a FIFO from hanging the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::optional<std::string> DataFolder::prepare(const std::string& dir) {
    namespace fs = std::filesystem;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        // Each missing folder on the way is made 0700 (whatever the umask), and the first one
        // refused is said with its own reason (a parent that cannot be written, say).
        const fs::path target(dir);
        fs::path made;
        for (const auto& part : target) {
            made /= part;
            if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
            const std::string why = std::strerror(errno);
            return "cannot be made: " + (made == target ? why : made.string() + ": " + why);
        }
        if (::stat(dir.c_str(), &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) return std::string("is not a folder");
    return std::nullopt;
}

std::string DataFolder::resolved(const std::string& dir) {
    auto real = static_cast<gsl::owner<char*>>(::realpath(dir.c_str(), nullptr));
    if (!real) return dir;
    std::string out = real;
    std::free(real);
    return out;
}

DataFolder::Lock DataFolder::lock(const std::string& dir, std::string* why) {
    const std::string path = dir + "/" + kLockFile;
    auto cannot = [&](const std::string& reason) {
        if (why) *why = reason;
        return Lock::CannotBeTaken;
    };
    int fd = openRegular(path, O_RDWR | O_CREAT);
    if (fd < 0 && (errno == ELOOP || errno == EINVAL || errno == EISDIR))
        return cannot(errno == ELOOP ? "it is a symbolic link" : "it is not a regular file");
    const int createError = errno;
    if (fd < 0) fd = openRegular(path, O_RDONLY);  // a lock file in a folder only read
    if (fd < 0) {
        if (::access(dir.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            return Lock::ReadOnly;
        return cannot(std::strerror(createError));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        ::close(fd);
        if (lockError == EWOULDBLOCK) return Lock::HeldElsewhere;
        return cannot(std::strerror(lockError));
    }
    return Lock::Taken;  // the descriptor stays open, so the lock lasts until the process ends
}

int DataFolder::openForAppend(const std::string& path) {
    return openRegular(path, O_WRONLY | O_APPEND | O_CREAT);
}

int DataFolder::openForWrite(const std::string& path) {
    return openRegular(path, O_WRONLY | O_TRUNC | O_CREAT);
}

}  // namespace eng
