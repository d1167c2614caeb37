// Linked into every program of the AddressSanitizer build. Mesa unloads its GL driver
// (a *_dri.so) when the EGL display ends, before LeakSanitizer looks at the heap; the
// driver's own leaks then carry no module name and only a suppression by allocator
// ("leak:calloc") would silence them, which would silence our leaks too. Driver modules
// are kept loaded instead, so the suppressions can name the driver.
#include <dlfcn.h>
#include <link.h>
#include <cstring>

namespace {

bool isGlDriver(void* handle) {
    link_map* map = nullptr;
    if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return false;
    const char* name = map->l_name;
    const std::size_t n = std::strlen(name);
    constexpr const char* suffix = "_dri.so";
    const std::size_t s = std::strlen(suffix);
    return n >= s && std::strcmp(name + n - s, suffix) == 0;
}

}  // namespace

// Found before the C library's (and the sanitizer's) dlclose: the executable comes first.
extern "C" int dlclose(void* handle) {
    if (isGlDriver(handle)) return 0;
    using Close = int (*)(void*);
    static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    return next(handle);
}
