#pragma once
// Milliseconds spent in the steps of start-up (opening the window, the renderer, the service
// start...), recorded where they happen and printed by the app's --print-timing.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace eng::Timing {

/// Adds `ms` milliseconds to the step's total.
void add(const std::string& step, double ms);
/// The step's total in milliseconds; 0 when it never ran.
[[nodiscard]] double ms(const std::string& step);
/// Every step recorded, in the order each first appeared.
[[nodiscard]] const std::vector<std::pair<std::string, double>>& all();

/// Records the time from its construction to its end under `step`.
class Scope {
public:
    explicit Scope(std::string step) : step_(std::move(step)), start_(std::chrono::steady_clock::now()) {}
    ~Scope() {
        add(step_, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count());
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::string step_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace eng::Timing
