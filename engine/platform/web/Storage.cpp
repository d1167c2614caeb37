// The browser's data folder: an in-memory folder copied to IndexedDB by the page
// (web/page.js): at most one copy at a time, only by the tab that owns the progress, and
// nothing at all once another tab has taken it over.
#include "engine/platform/Storage.h"
#include <emscripten.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

namespace eng::Storage {

void written() {
    EM_ASM({
        if (Module.timberlineStorage) Module.timberlineStorage.written();
    });
}

void appended() {
    EM_ASM({
        if (Module.timberlineStorage) Module.timberlineStorage.appended();
    });
}

std::optional<std::string> notSavedReason() {
    // The page says what failed in the console, once; here only whether the folder is kept.
    const int fault = EM_ASM_INT({ return Module.timberlineStorage && Module.timberlineStorage.fault ? 1 : 0; });
    if (!fault) return std::nullopt;
    return std::string("the browser's storage cannot be used");
}

bool threadsAvailable() {
    return false;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    // A page is one process with one thread: nothing can come between the look and the rename.
    struct stat st {};
    if (::stat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace eng::Storage
