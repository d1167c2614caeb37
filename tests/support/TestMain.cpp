// Test runner: quiet stderr log (errors only) so test output stays readable.
#include <gtest/gtest.h>
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::Log::setStderrMinimum(eng::LogChannel::Error);
    return RUN_ALL_TESTS();
}
