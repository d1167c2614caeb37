// The desktop's device id: a digest of /etc/machine-id and the data folder.
#include <cstdint>
#include <cstdio>
#include <string_view>
#include "engine/platform/Platform.h"

namespace eng {

namespace {

// FNV-1a, 64 bit: a stable digest so the raw machine id never leaves the machine.
std::uint64_t fnv1a(std::string_view s, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string Device::deviceId() {
    std::string machine = Paths::readFile("/etc/machine-id").value_or("no-machine-id");
    while (!machine.empty() && (machine.back() == '\n' || machine.back() == ' ')) machine.pop_back();
    std::string seed = "timberline|" + machine + "|" + Paths::dataDir();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(fnv1a(seed)),
                  static_cast<unsigned long long>(fnv1a(seed, fnv1a(machine))));
    return buf;
}

}  // namespace eng
