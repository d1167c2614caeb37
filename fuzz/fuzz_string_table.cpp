// The localized string tables: the input is read as a third resource after the two
// shipped ones, and every id it defines is looked up in English and in Chinese. A lookup
// always gives some text for an id that has a line: its translation, its English or the
// id itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "FuzzProcess.h"
#include "service/VESSALocalization.h"

namespace {

using Vessa::VESSALocalization;

void buildTableIn(const char* language) {
    VESSALocalization::reset();
    eng::Device::setLanguage(language);
    VESSALocalization::init();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::startProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string resource(fuzzing::text(data, size));
    for (const char* language : {"en_US", "zh_CN"}) {
        buildTableIn(language);
        VESSALocalization::parseStringData(resource);
        const auto& table = VESSALocalization::stringData();
        fuzzing::require(table.has_value(), "no table after reading a resource");
        std::vector<std::string> ids;
        for (const auto& entry : *table) ids.push_back(entry.first);
        for (const std::string& id : ids) {
            const std::string shown = VESSALocalization::getString(id);
            fuzzing::require(!shown.empty() || id.empty(), "an id with a line shows nothing");
        }
        (void)VESSALocalization::getString("fuzz-id-without-a-line");
    }
    eng::Device::setLanguage("en_US");
    VESSALocalization::reset();
    return 0;
}
