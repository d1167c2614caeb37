/*
 * Keeps one process-wide observer in a function-local static and calls it directly from report();
 * without one, steps are dropped.
 */
#include "service/RemoteUpdateSteps.h"

namespace Vessa {

namespace {
RemoteUpdateSteps::Observer& observer() {
    static RemoteUpdateSteps::Observer o;
    return o;
}
}  // namespace

void RemoteUpdateSteps::setObserver(Observer o) {
    observer() = std::move(o);
}

void RemoteUpdateSteps::report(const RemoteUpdateStep& step) {
    if (observer()) observer()(step);
}

}  // namespace Vessa
