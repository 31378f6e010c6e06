/*
 * Answers what the audio resources ask of the engine: file contents, whether a file exists, the
 * delayed-load and create-WAD modes, game time and muting. Each answer comes first from its hook
 * when one is set, then from the engine's services reached through the global qel, and otherwise
 * from a fallback when there is no engine or no service.
 */
#include "media/AudioEnvironment.h"

#include <filesystem>

#include "engine/DataBlock.h"
#include "engine/FileManager.h"
#include "engine/Qel.h"
#include "engine/TimeKeeper.h"
#include "media/QelAudio.h"
#include "platform/System.h"

namespace {

FileManager* fileManager() { return qel ? qel->pFileManager : nullptr; }

}  // namespace

bool AudioEnvironment::readFile(const WString& name, bool createWad, ByteBuffer& bytes) {
    if (readFileHook) return readFileHook(name, createWad, bytes);
    if (FileManager* files = fileManager()) {
        // Through a temporary DataBlock, with the file manager's mode as it was when the resource
        // was made; a missing file is fatal there.
        bool savedMode = files->bCreateWad;
        files->bCreateWad = createWad;
        {
            DataBlock block(0, name);
            bytes = ByteBuffer(block.getData(), block.getSize());
        }
        files->bCreateWad = savedMode;
        return true;
    }
    std::string data;
    // Without a FileManager the name is read straight from disk, and a failed read gives false
    // here.
    if (!platform::readWholeFile(wideToSystemPath(name), data)) return false;
    bytes.bytes.assign(data.begin(), data.end());
    return true;
}

WString AudioEnvironment::describeReading(const WString& name) { return FileManager::describeReading(fileManager(), name); }

bool AudioEnvironment::verifyFile(const WString& name) {
    if (verifyFileHook) return verifyFileHook(name);
    if (FileManager* files = fileManager()) {
        files->verifyFile(name);  // fatal when missing
        return true;
    }
    std::error_code error;
    // The error_code overload stops a filesystem failure from throwing, so such a file counts as
    // missing.
    return std::filesystem::is_regular_file(std::filesystem::path(wideToSystemPath(name)), error);
}

bool AudioEnvironment::delayedLoad() {
    if (delayedLoadHook) return delayedLoadHook();
    FileManager* files = fileManager();
    return files && files->bEnableDelayedLoad;
}

bool AudioEnvironment::createWad() {
    if (createWadHook) return createWadHook();
    FileManager* files = fileManager();
    return files && files->bCreateWad;
}

double AudioEnvironment::gameTime() {
    if (gameTimeHook) return gameTimeHook();
    return qel && qel->pTimeKeeper ? qel->pTimeKeeper->getTime() : 0.0;
}

// Muting has no hook: with no engine or no audio service it reports false.
bool AudioEnvironment::muted() { return qel && qel->pQelAudio && qel->pQelAudio->bNoAudio; }
