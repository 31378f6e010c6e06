#pragma once
// A test of the player's files that starts without them: the profiles and the settings file that
// tests before it in the same process left, and their set-aside copies, are removed first.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ui/GameConfiguration.h"
#include "ui/ProfileManager.h"
#include "engine/Utilities.h"

class FreshUserFiles : public testing::Test {
protected:
    void SetUp() override {
        for (const WString& name : {ProfileManager::getProfilesFileName(), GameConfiguration::getConfigurationFileName()}) {
            const std::string path = wideToUtf8(getUserDataFolder() + name);
            std::remove(path.c_str());
            std::remove((path + ".bad").c_str());
            for (int i = 1; i <= 9; ++i) std::remove((path + ".bad." + std::to_string(i)).c_str());
        }
    }
};
