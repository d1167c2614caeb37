/*
 * Turns each complaint into one error line and appends it to a process-wide list, which callers
 * receive as a copy.
 */
#include "service/ConfigComplaints.h"
#include "service/VESSAUtil.h"

namespace Vessa {

namespace {
std::vector<ConfigComplaint>& kept() {
    static std::vector<ConfigComplaint> list;  // main thread only
    return list;
}
}  // namespace

std::string ConfigComplaint::line() const {
    if (member.empty()) return why;
    return file + " member " + member + " value " + value + " " + why;
}

void ConfigComplaints::complain(const char* tag, ConfigComplaint complaint) {
    // The line has to be built before the move below, which may leave the complaint's texts empty.
    VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_ERROR, tag, complaint.line());
    kept().push_back(std::move(complaint));
}

std::vector<ConfigComplaint> ConfigComplaints::all() {
    return kept();
}

void ConfigComplaints::clear() {
    kept().clear();
}

}  // namespace Vessa
