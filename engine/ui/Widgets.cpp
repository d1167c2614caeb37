#include "engine/ui/Widgets.h"
#include <algorithm>

namespace eng {

void Button::click() {
    // A listener may add or clear listeners; run the ones there were at the click.
    auto listeners = listeners_;
    for (auto& fn : listeners) fn();
}

void Slider::setValue(float v) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value_ = std::clamp(v, lo, hi);
}

}  // namespace eng
