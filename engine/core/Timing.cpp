/*
 * Keeps one running total of milliseconds per step name in a function-local list, which a linear
 * search by name reads and updates.
 */
#include "engine/core/Timing.h"

namespace eng::Timing {

namespace {
std::vector<std::pair<std::string, double>>& steps() {
    static std::vector<std::pair<std::string, double>> s;
    return s;
}
}  // namespace

void add(const std::string& step, double ms) {
    for (auto& [name, total] : steps())
        if (name == step) {
            total += ms;
            return;
        }
    // First time under this name; appending keeps first-seen order.
    steps().emplace_back(step, ms);
}

double ms(const std::string& step) {
    for (const auto& [name, total] : steps())
        if (name == step) return total;
    return 0;
}

const std::vector<std::pair<std::string, double>>& all() {
    return steps();
}

}  // namespace eng::Timing
