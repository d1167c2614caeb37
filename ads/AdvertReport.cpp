/*
 * Turns the ad layer's current figures into plain text. advertReportTable walks the manager's
 * networks, then its placements and their units, and builds one string row by row, while the small
 * functions turn states, play models, ages and show counts into the words of its cells. Nothing is
 * kept between calls, so two reports of one run can differ.
 */
#include "ads/AdvertReport.h"

#include <cstdio>
#include <string>

#include "ads/AdvertBaseController.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertNetworkFamily.h"
#include "ads/AdvertPlacement.h"

namespace Vessa::advertisement {

namespace {

// The arguments go on to a C variadic function, so callers must pass plain values such as int and
// const char*, with c_str() for a std::string, and each must match its place in the format.
template <class... Args>
std::string format(const char* fmt, Args... args) {
    // A row holds up to 511 characters and the terminator; snprintf cuts what goes beyond.
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string limitText(int limit, const char* unit) {
    return limit > 0 ? std::to_string(limit) + unit : std::string("unlimited");
}

}  // namespace

const char* advertStateName(int state) {
    switch (state) {
        case AdvertBaseController::STATE_LOADING:
            return "LOADING";
        case AdvertBaseController::STATE_LOADED:
            return "LOADED";
        case AdvertBaseController::STATE_ERROR:
            return "ERROR";
        default:
            return "IDLE";
    }
}

const char* advertPlayModelName(int showType) {
    switch (showType) {
        case AdvertPlacement::SHOWTYPE_ROTATE:
            return "Rotate";
        case AdvertPlacement::SHOWTYPE_RANDOM:
            return "Random";
        default:
            return "Priority";
    }
}

bool advertNetworkStarted(const std::string& source) {
    const AdvertNetworkFamily* family = findAdvertNetworkFamily(source);
    return family && family->started();
}

std::string advertAgeText(const AdvertBaseController& unit) {
    // The cast drops any fraction: an age of 59.9 with no limit reads "59s/unlimited".
    const auto age = unit.loadAgeSeconds();
    return (age ? std::to_string(static_cast<long long>(*age)) + "s" : std::string("-")) + "/" +
           limitText(unit.validLoadSeconds(), "s");
}

std::string advertShowsText(const AdvertBaseController& unit) {
    // Two shows with a maximum of 0 read "2/unlimited".
    return std::to_string(unit.showTimes()) + "/" + limitText(unit.validShowTimes(), "");
}

std::string advertReportTable(const AdvertManager* manager) {
    if (!manager) return "ad report: no ad manager in this run\n";
    std::string out = "networks\n";
    out += format("  %-8s %-8s %s\n", "network", "started", "appid");
    for (const auto& [source, appId] : manager->vendors()) {
        // As in the log: secrets masked (reports get pasted into tickets).
        const std::string shown = appId ? advertShownAppId(source, *appId) : "(none)";
        out += format("  %-8s %-8s %s\n", source.c_str(), advertNetworkStarted(source) ? "yes" : "no", shown.c_str());
    }
    for (const AdvertPlacement* p : manager->placements()) {
        out += format("\nplacement %s  type %s  play model %s  launch gate %d  %s\n", p->position().c_str(),
                      AdvertManager::getAdTtypeString(p->type()).c_str(), advertPlayModelName(p->showType()),
                      p->ValidLaunchTime(), p->ifShow() ? "enabled" : "disabled");
        // These column widths must match those of the unit rows below, so change both together.
        // They are minimums: a unit name over 40 characters pushes the rest of its row to the
        // right.
        out +=
            format("  %-40s %-7s %-14s %-10s %8s %5s %5s %6s %7s %6s %8s  %s\n", "unit", "state", "age/load",
                   "shows/max", "requests", "fills", "shows", "clicks", "rewards", "errors", "timeouts", "last error");
        for (const auto& unit : p->controllers()) {
            const AdvertUnitStats& s = unit->stats();
            const std::string name = unit->source() + " " + unit->ID();
            // The strings made inside this call live until it returns, so their c_str() pointers
            // stay valid while the row is formatted.
            out += format("  %-40s %-7s %-14s %-10s %8d %5d %5d %6d %7d %6d %8d  %s\n", name.c_str(),
                          advertStateName(unit->state()), advertAgeText(*unit).c_str(), advertShowsText(*unit).c_str(),
                          s.requests, s.fills, s.shows, s.clicks, s.rewards, s.errors, s.timeouts,
                          s.lastError.value_or("-").c_str());
        }
        if (p->controllers().empty()) out += "  (no units)\n";
    }
    return out;
}

}  // namespace Vessa::advertisement
