#pragma once
// The remote update's steps as they happen, for a caller that shows them (the
// --update-config tool prints one line each). The log says the same for everyone else.
#include <cstddef>
#include <functional>
#include <string>

namespace Vessa {

struct RemoteUpdateStep {
    enum class Config { Service, Ad };
    enum class Kind {
        Request,    ///< `detail`: the endpoint; `channel`: the channel sent
        Updated,    ///< a new configuration was read and stored; `bytes`: its size
        Unchanged,  ///< the server's copy equals the stored one
        Failed,     ///< `detail`: the reason (network, HTTP, no body, not accepted)
        Skipped,    ///< the ad configuration, after a service configuration that did not parse
    };
    Config config;
    Kind kind;
    std::string detail;
    std::string channel;
    std::size_t bytes = 0;
};

class RemoteUpdateSteps {
public:
    using Observer = std::function<void(const RemoteUpdateStep&)>;
    /// The one observer; empty removes it.
    static void setObserver(Observer observer);
    /// Hands the step to the observer, if there is one.
    static void report(const RemoteUpdateStep& step);
};

}  // namespace Vessa
