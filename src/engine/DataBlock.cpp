/*
 * Loads the bytes of a named file into memory and keeps a process-wide count of the bytes held.
 * When the stream already exposes its memory, the block points at it; otherwise it copies the file
 * into its own buffer. The constructor loads at once, unless delayed loading was asked for and the
 * FileManager allows it; then it only checks that the file exists. The loaded flag makes load and
 * unload do nothing when repeated, and the destructor unloads.
 */
#include "engine/DataBlock.h"

#include <memory>
#include <new>

#include "engine/ErrorManager.h"
#include "engine/FileManager.h"
#include "engine/Qel.h"
#include "engine/Stream.h"

// Raised by getSize() on each load and lowered by it on unload, so it assumes a block's size does
// not change while it is loaded.
int residentMemoryFileBytes = 0;

namespace {

FileManager& fileManager(const char16_t* function) {
    if (!qel || !qel->pFileManager) QEL_FATAL(function, u"There is no FileManager.");
    return *qel->pFileManager;
}

}  // namespace

DataBlock::DataBlock(int flags, WStringView fileName) : name(fileName) {
    if ((flags & FLAG_DELAYED) && fileManager(u"DataBlock::DataBlock").bEnableDelayedLoad)
        fileManager(u"DataBlock::DataBlock").verifyFile(name);
    else
        load();
}

DataBlock::~DataBlock() { unload(); }

void DataBlock::load() {
    if (loaded) return;
    if (!name.empty()) {
        int size = 0;
        std::unique_ptr<Stream> stream(fileManager(u"DataBlock::load").open(&size, name));
        if (const uint8_t* memory = stream->getMemory()) {
            foreignData = memory;
            foreignSize = size;
            bForeignData = true;
        } else {
            // A file that memory cannot hold ends in a report, like damage, not in a crash.
            try {
                // A negative size becomes an empty buffer. A failed allocation goes to the fatal
                // report instead of escaping as an exception.
                content.bytes.assign(static_cast<size_t>(size < 0 ? 0 : size), 0);
            } catch (const std::bad_alloc&) {
                QEL_FATAL(u"DataBlock::load", u"Failed to read file '%s': there is not enough memory for its %d bytes.", name, size);
            }
            int done = 0;
            while (done < size) {
                const int n = stream->read(content.bytes.data() + done, size - done);
                if (n <= 0) break;
                done += n;
            }
            if (done != size) {
                // The partly read buffer is dropped before the report.
                content.bytes.clear();
                QEL_FATAL(u"DataBlock::load", u"Failed to read file '%s' (%d of %d bytes).", name, done, size);
            }
        }
    }
    loaded = true;
    residentMemoryFileBytes += getSize();
}

void DataBlock::unload() {
    if (!loaded) return;
    residentMemoryFileBytes -= getSize();
    content.bytes.clear();
    content.bytes.shrink_to_fit();
    foreignData = nullptr;
    foreignSize = 0;
    bForeignData = false;
    loaded = false;
}
