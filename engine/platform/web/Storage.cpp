// The browser's data folder: an in-memory folder mounted over IndexedDB (web/pre.js mounts
// it and loads it before main). After a write the folder is copied back; copies are
// asynchronous, so at most one runs and a write during it asks for one more.
#include "engine/platform/Storage.h"
#include <emscripten.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

namespace eng::Storage {

void written() {
    // clang-format off
    EM_ASM({
        const s = Module.timberlineSync || (Module.timberlineSync = { running: false, again: false });
        if (s.running) { s.again = true; return; }
        const run = () => {
            s.running = true;
            s.again = false;
            FS.syncfs(false, (err) => {
                if (err) console.error('timberline: saving to the browser storage failed: ' + err);
                s.running = false;
                if (s.again) run();
            });
        };
        setTimeout(run, 0);
    });
    // clang-format on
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
