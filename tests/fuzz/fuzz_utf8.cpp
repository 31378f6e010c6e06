// libFuzzer target: the UTF-8 decoders over arbitrary bytes, text and system paths.
//
// Text: the decoded characters are whole (no lone surrogate) and written again as the same
// well-formed UTF-8, which decodes to the same characters. Paths: the bytes come back exactly, and
// what is shown of them is well-formed UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Text.h"

namespace {

bool hasLoneSurrogate(const WString& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const WString text = utf8ToWide(bytes);
    if (hasLoneSurrogate(text)) std::abort();
    const std::string written = wideToUtf8(text);
    if (utf8ToWide(written) != text || wideToUtf8(utf8ToWide(written)) != written) std::abort();
    // Well-formed input is read as it is.
    if (utf8ToWide(bytes).find(u'\xFFFD') == WString::npos && written != bytes) std::abort();

    const WString path = systemPathToWide(bytes);
    if (wideToSystemPath(path) != bytes) std::abort();
    const std::string shown = wideToUtf8(path);
    if (wideToUtf8(utf8ToWide(shown)) != shown || hasLoneSurrogate(utf8ToWide(shown))) std::abort();
    return 0;
}
