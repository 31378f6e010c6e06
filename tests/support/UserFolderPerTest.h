#pragma once
// Each test starts with an empty user-data folder of its own, as the program finds at its first
// start, whatever the tests before it in the same process saved there (profiles, settings, crash
// files). A suite that builds one engine for all its tests (in its SetUpTestSuite) keeps the
// folder that engine's files went to: its tests share that folder, as they share the engine.
// Death-test children run in their parent's folder (VESK_TEST_DATA_HOME): the parent reads what
// they wrote.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/TestFolder.h"

class UserFolderPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override;
    void OnTestEnd(const testing::TestInfo&) override;

private:
    std::unique_ptr<TestFolder> folder;
    std::string processFolder;
};
