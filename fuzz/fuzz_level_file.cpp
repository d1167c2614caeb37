// The level reader on any text. A level it accepts is written back and read again: the
// second reading accepts the written text and gives the same level, and writing that
// level gives the same text again (the writer is a fixed point of the round trip).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include "content/LevelFile.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::setStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const content::LevelLoadResult first = content::parseLevel(text, "fuzz.json");
    if (!first.ok()) {
        if (first.errors.empty()) {
            std::fprintf(stderr, "fuzz property broken: a refused level names no error\n");
            std::abort();
        }
        return 0;
    }
    const std::string written = content::writeLevel(*first.level);
    const content::LevelLoadResult second = content::parseLevel(written, "fuzz.json");
    if (!second.ok()) {
        std::fprintf(stderr, "fuzz property broken: the written level is refused:\n%s\n--- written ---\n%s\n",
                     second.message().c_str(), written.c_str());
        std::abort();
    }
    if (!(*second.level == *first.level)) {
        std::fprintf(stderr, "fuzz property broken: the level read back differs\n--- written ---\n%s\n",
                     written.c_str());
        std::abort();
    }
    if (content::writeLevel(*second.level) != written) {
        std::fprintf(stderr, "fuzz property broken: writing the level read back gives another text\n");
        std::abort();
    }
    return 0;
}
