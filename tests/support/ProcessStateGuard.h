#pragma once
// Whatever a test changes of the process itself (its environment variables, its working folder,
// the engine object) would reach every test after it in the same program. This listener notes
// them as each test starts; a test that leaves one changed fails, naming what it left, and the
// environment and the working folder are put back, so that the tests after it start as they would
// in a process of their own.

#include <gtest/gtest.h>

#include <map>
#include <string>

class ProcessStateGuard : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override;
    void OnTestEnd(const testing::TestInfo&) override;

private:
    std::map<std::string, std::string> environment;
    std::string workingFolder;
    bool bEngineBefore = false;
};
