#include "support/ProcessStateGuard.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "engine/Qel.h"

extern char** environ;

namespace {

std::map<std::string, std::string> currentEnvironment() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos) variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

std::string currentFolder() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return "";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Variables that the program under test sets for itself, once, for the rest of the process (the
// window class SDL gives its windows): not a test's doing.
bool setByTheProgram(const std::string& name) { return name == "SDL_VIDEO_X11_WMCLASS"; }

}  // namespace

void ProcessStateGuard::OnTestStart(const testing::TestInfo&) {
    environment = currentEnvironment();
    workingFolder = currentFolder();
    bEngineBefore = qel != nullptr;
}

// This listener is appended after GoogleTest's printer and so hears of a test's end first: a
// failure added here still counts for the test and is printed with it.
void ProcessStateGuard::OnTestEnd(const testing::TestInfo&) {
    const std::map<std::string, std::string> now = currentEnvironment();
    for (const auto& [name, value] : environment) {
        auto it = now.find(name);
        if (it == now.end()) {
            ADD_FAILURE() << "The test removed the environment variable " << name << " (\"" << value << "\") and left it removed.";
            setenv(name.c_str(), value.c_str(), 1);
        } else if (it->second != value) {
            ADD_FAILURE() << "The test left the environment variable " << name << " at \"" << it->second << "\" (it was \""
                          << value << "\").";
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    for (const auto& [name, value] : now) {
        if (environment.count(name) || setByTheProgram(name)) continue;
        ADD_FAILURE() << "The test left the environment variable " << name << " set (\"" << value << "\").";
        unsetenv(name.c_str());
    }
    if (!bEngineBefore && qel)
        ADD_FAILURE() << "The test left an engine object alive: the tests after it would run on it.";
    if (!workingFolder.empty() && currentFolder() != workingFolder) {
        ADD_FAILURE() << "The test left the working folder at " << currentFolder() << " (it was " << workingFolder << ").";
        if (chdir(workingFolder.c_str()) != 0) ADD_FAILURE() << "...and it cannot be entered again.";
    }
}
