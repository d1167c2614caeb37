// The desktop's data folder is on disk: nothing to copy, and threads are there.
#include "engine/platform/Storage.h"
#include <fcntl.h>
#include <stdio.h>

namespace eng::Storage {

void written() {}

void appended() {}

std::optional<std::string> notSavedReason() {
    return std::nullopt;  // a file that cannot be written is said where it is written
}

bool threadsAvailable() {
    return true;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    // One step, so a second process can never slip a file in between.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace eng::Storage
