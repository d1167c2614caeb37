// The face the game asked for, shared by the backends' lookups (engine/ui/<platform>/).
#include <mutex>
#include "engine/ui/FontLookup.h"

namespace eng {

namespace {
std::mutex& requestLock() {
    static std::mutex m;
    return m;
}
TextFaceRequest& requestSlot() {
    static TextFaceRequest r;
    return r;
}
}  // namespace

void requestTextFace(TextFaceRequest request) {
    std::lock_guard<std::mutex> hold(requestLock());
    requestSlot() = std::move(request);
}

TextFaceRequest requestedTextFace() {
    std::lock_guard<std::mutex> hold(requestLock());
    return requestSlot();
}

}  // namespace eng
