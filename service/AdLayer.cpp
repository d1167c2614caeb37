/*
 * Keeps the process-wide pointer to the ad layer and a per-thread flag that the outermost
 * PlayerRequest raises and clears.
 */
#include "service/AdLayer.h"

namespace Vessa {
namespace {

AdLayer*& layer() {
    static AdLayer* installed = nullptr;
    return installed;
}

thread_local bool playerAsks = false;

}  // namespace

void AdLayer::install(AdLayer* l) {
    layer() = l;
}

AdLayer* AdLayer::installed() {
    return layer();
}

AdLayer::PlayerRequest::PlayerRequest() : outer_(!playerAsks) {
    playerAsks = true;
}

AdLayer::PlayerRequest::~PlayerRequest() {
    // A nested request found the flag already up, so it leaves it up for the outer one.
    if (outer_) playerAsks = false;
}

bool AdLayer::playerRequesting() {
    return playerAsks;
}

}  // namespace Vessa
