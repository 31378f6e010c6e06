/*
 * Gives each test a new TestFolder as both VESK_TEST_DATA_HOME and VESK_DATA_HOME, and points both
 * back at the process's folder when the test ends, unless an engine already exists when the test
 * starts.
 */
#include "support/UserFolderPerTest.h"

#include <stdlib.h>

#include "engine/Qel.h"

namespace {
void useFolder(const std::string& path) {
    setenv("VESK_TEST_DATA_HOME", path.c_str(), 1);
    setenv("VESK_DATA_HOME", path.c_str(), 1);
}
}  // namespace

void UserFolderPerTest::OnTestStart(const testing::TestInfo&) {
    // folder then stays empty, so OnTestEnd leaves both variables as they are.
    if (qel) return;  // an engine built for the whole suite: its folder stays
    const char* current = getenv("VESK_TEST_DATA_HOME");
    processFolder = current ? current : "";
    folder = std::make_unique<TestFolder>("vesk-data");
    useFolder(folder->path);
}

void UserFolderPerTest::OnTestEnd(const testing::TestInfo&) {
    if (!folder) return;
    useFolder(processFolder);
    folder.reset();
}
