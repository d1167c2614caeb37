#pragma once
// The ad layer as a publisher or tester reads it: the networks with their start state, and
// per placement its settings and, per unit, its state, cached ad age, shows since load and
// this run's counts. The ad inspector shows the same figures; `timberline --ad-report`
// prints `advertReportTable` after a run.
#include <string>

namespace Vessa::advertisement {

class AdvertBaseController;
class AdvertManager;

/// "IDLE", "LOADING", "LOADED" or "ERROR".
[[nodiscard]] const char* advertStateName(int state);
/// "Priority", "Rotate" or "Random".
[[nodiscard]] const char* advertPlayModelName(int showType);
/// Whether the network client of `source` has been started (false for a key no family has).
[[nodiscard]] bool advertNetworkStarted(const std::string& source);
/// "12s/3600s": age of the cached ad in whole seconds over "loadSecond" ("-" before a
/// load, "unlimited" for 0 or less).
[[nodiscard]] std::string advertAgeText(const AdvertBaseController& unit);
/// "1/1": shows since the last load over "showTimes".
[[nodiscard]] std::string advertShowsText(const AdvertBaseController& unit);

/// The whole report as text: a networks table, then a table per placement. `manager` may
/// be null (no ad layer in this run).
[[nodiscard]] std::string advertReportTable(const AdvertManager* manager);

}  // namespace Vessa::advertisement
