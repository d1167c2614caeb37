#pragma once
// Inside the platform layer only: what a platform's backend files (engine/platform/<platform>/)
// give the portable Platform.cpp. A backend also defines Device::deviceId.
#include <string>

namespace eng::platform_detail {

/// Opens an address already checked to be http, https or mailto with the platform's
/// opener; true if it was handed over (error logged otherwise).
bool openAddress(const std::string& url);

}  // namespace eng::platform_detail
