// Test entry of the engine and the files, which link the engine library alone: the engine
// answers through its own callbacks (keys from the tests' queue, messages on standard error).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/callbacks.h"
#include "support/test_keys.h"

namespace {

void reportOnStandardError(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    engineCallbacks.takeKeys = takeTestKeys;
    engineCallbacks.reportError = reportOnStandardError;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
