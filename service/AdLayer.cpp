#include "service/AdLayer.h"

namespace Vessa {
namespace {

AdLayer*& layer() {
    static AdLayer* installed = nullptr;
    return installed;
}

}  // namespace

void AdLayer::install(AdLayer* l) {
    layer() = l;
}

AdLayer* AdLayer::installed() {
    return layer();
}

}  // namespace Vessa
