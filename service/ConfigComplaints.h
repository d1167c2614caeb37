#pragma once
// What the readers of the publisher's files found wrong in them. Each reader hands its
// complaint here, which writes the error line and keeps the complaint, so that a tool can
// list what a start would say without reading the log.
#include <string>
#include <vector>

namespace Vessa {

struct ConfigComplaint {
    std::string file;    ///< where it was read: "settings.json", "gbcfg.json", "gbconfig" (stored)...
    std::string member;  ///< empty for a complaint about the whole file
    std::string value;   ///< the member's value as JSON text
    std::string why;     ///< what is wrong with it and what is used instead

    /// The log line: file, member, value and why; a whole-file complaint is its why alone.
    [[nodiscard]] std::string line() const;
    bool operator==(const ConfigComplaint&) const = default;
};

class ConfigComplaints {
public:
    /// Writes the complaint's line as an error line with `tag` and keeps it.
    static void complain(const char* tag, ConfigComplaint complaint);
    /// Every complaint of this process so far, in order.
    [[nodiscard]] static std::vector<ConfigComplaint> all();
    static void clear();
};

}  // namespace Vessa
