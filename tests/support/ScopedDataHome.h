#pragma once
// Points VESK_DATA_HOME at another folder for one test and back at the test program's own when
// the test ends, so that the tests after it (and the death-test children they start, which take
// the program's folder) read and write the same folder.

#include <stdlib.h>

#include <string>

class ScopedDataHome {
public:
    explicit ScopedDataHome(const std::string& folder) {
        const char* current = getenv("VESK_DATA_HOME");
        bHadOne = current != nullptr;
        if (current) previous = current;
        setenv("VESK_DATA_HOME", folder.c_str(), 1);
    }
    ~ScopedDataHome() {
        if (bHadOne)
            setenv("VESK_DATA_HOME", previous.c_str(), 1);
        else
            unsetenv("VESK_DATA_HOME");
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    std::string previous;
    bool bHadOne = false;
};
