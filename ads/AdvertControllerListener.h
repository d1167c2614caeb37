/*
 * Defines the callbacks through which a controller reports an ad's course to its receiver; each
 * call passes the controller itself, so one receiver can tell several apart, and the reward
 * message and error text may be absent.
 */
#pragma once
// Receiver of a controller's events: its placement.
#include "service/VESSAUtil.h"

namespace Vessa::advertisement {

class AdvertBaseController;

class AdvertControllerListener {
public:
    virtual ~AdvertControllerListener() = default;
    virtual void onAdLoaded(AdvertBaseController& controller) = 0;
    virtual void onAdShowed(AdvertBaseController& controller) = 0;
    virtual void onAdClicked(AdvertBaseController& controller) = 0;
    virtual void onAdRewarded(AdvertBaseController& controller, const OptString& message) = 0;
    virtual void onAdError(AdvertBaseController& controller, const OptString& error) = 0;
    virtual void onAdFinish(AdvertBaseController& controller) = 0;
};

}  // namespace Vessa::advertisement
