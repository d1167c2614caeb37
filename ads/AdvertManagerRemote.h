#pragma once
// The ad manager's remote update: fetches the ad configuration from the publisher's server
// (after the service configuration, same form) and hands the body to the manager, which
// reads and stores it only when it is new and accepted.
#include "engine/core/Task.h"
#include "service/VESSAUtil.h"

namespace Vessa::advertisement {

class AdvertManagerRemote {
public:
    /// Log tag: the manager's own ("AdvertManager").
    static constexpr const char* TAG = "AdvertManager";

    /// POST of the request form for `channel` to the GetADConfig endpoint; a failed
    /// request ends the task with an error line. The body goes to the manager in force
    /// when the answer arrives (none: an error line, nothing read).
    [[nodiscard]] static eng::Task<> updateRemoteConfig(OptString channel);
};

}  // namespace Vessa::advertisement
