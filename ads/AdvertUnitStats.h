#pragma once
// What one ad unit (controller) has done in this run, counted where the controller base
// raises its events: the ad inspector and `timberline --ad-report` show these figures.
#include <cstdint>
#include "service/VESSAUtil.h"

namespace Vessa::advertisement {

struct AdvertUnitStats {
    std::int32_t requests = 0;  ///< network requests made ("request" events)
    std::int32_t fills = 0;     ///< completed loads
    std::int32_t shows = 0;     ///< ads that went on screen
    std::int32_t clicks = 0;
    std::int32_t rewards = 0;
    std::int32_t errors = 0;    ///< every error event, time-outs included
    std::int32_t timeouts = 0;  ///< requests that got no answer in time
    OptString lastError;        ///< the text of the last error event
};

}  // namespace Vessa::advertisement
