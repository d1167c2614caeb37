// The browser's data folder: an in-memory folder mounted over IndexedDB (web/pre.js mounts
// it and loads it before main). After a write the folder is copied back; copies are
// asynchronous, so at most one runs and a write during it asks for one more.
#include "engine/platform/Storage.h"
#include <emscripten.h>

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

bool threadsAvailable() { return false; }

}  // namespace eng::Storage
