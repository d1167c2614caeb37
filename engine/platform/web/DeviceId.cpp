// The browser's device id: random, made once and kept in the data folder beside the
// progress (a browser has no machine id, and one derived from nothing is the same everywhere).
#include <fstream>
#include <random>
#include "engine/platform/Platform.h"
#include "engine/platform/Storage.h"

namespace eng {

namespace {

bool isId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string randomId() {
    std::random_device rd;  // the browser's crypto.getRandomValues
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += hex[rd() & 15u];
    return id;
}

}  // namespace

std::string Device::deviceId() {
    static std::string cached;
    if (!cached.empty()) return cached;
    const std::string path = Paths::dataDir() + "/device-id";
    std::string stored = Paths::readFile(path).value_or("");
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == ' ')) stored.pop_back();
    if (isId(stored)) return cached = stored;
    cached = randomId();
    std::ofstream(path, std::ios::trunc) << cached << '\n';
    Storage::written();
    return cached;
}

}  // namespace eng
