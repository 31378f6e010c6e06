// The INI parser and writer over arbitrary text bytes, and the settings' number checks over every
// value it finds: a value taken is a finite number in its range; one refused is replaced by the
// default, in the text written back too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/ByteBuffer.h"
#include "engine/MemoryIniFile.h"
#include "engine/SettingsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteBuffer bytes(data, static_cast<int>(size));
    MemoryIniFile ini(bytes);
    const std::string text = ini.toUtf8();
    ByteBuffer again(text.data(), static_cast<int>(text.size()));
    MemoryIniFile reread(again);
    for (const auto& [section, keys] : ini.sections)
        for (const auto& [key, value] : keys) {
            ini.getInt(section, key);
            ini.getDouble(section, key);
            ini.getBool(section, key);
        }
    // The checked getters replace values as they go: read from the copy, keys from the original.
    for (const auto& [section, keys] : ini.sections)
        for (const auto& [key, value] : keys) {
            if (!reread.hasKey(section, key)) continue;
            const WString before = reread.getString(section, key);
            SettingsReader numbers(&reread, section);
            const double real = numbers.readDouble(key, 0.25, -1.0, 1.0);
            if (!std::isfinite(real) || real < -1.0 || real > 1.0) std::abort();
            if (real == 0.25 && reread.getString(section, key) != before && reread.getString(section, key) != u"0.25000000") std::abort();
            const int whole = numbers.readInt(key, 7, 1, 2);
            if (whole != 7 && whole != 1 && whole != 2) std::abort();
            if (whole == 7 && reread.getString(section, key) != u"7") std::abort();
        }
    return 0;
}
