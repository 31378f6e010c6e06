// libFuzzer target: the text formatter, whose formats also come from the language tables.
// An input whose first byte is even is one numeric conversion (flags, width, precision, length,
// conversion and value taken from the bytes) whose text must equal C's snprintf; an odd one is a
// UTF-16 format run over a fixed list of arguments of every kind, whose result must be the
// placeholder or at most 65,535 characters.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Text.h"

namespace {

// The next bytes of the input, zero past its end.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint64_t take(size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i, ++pos) v |= uint64_t(pos < size ? data[pos] : 0) << (8 * i);
        return v;
    }
};

template <class T>
std::string cText(const std::string& fmt, T value) {
    const int n = std::snprintf(nullptr, 0, fmt.c_str(), value);
    if (n < 0) return "<C failed>";
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt.c_str(), value);
    text.resize(static_cast<size_t>(n));
    return text;
}

void compareWithC(Reader& in) {
    const uint8_t flags = static_cast<uint8_t>(in.take(1));
    const int width = static_cast<int>(in.take(2) % 2048);
    const int precisionCode = static_cast<int>(in.take(2) % 2049);  // 2048: no precision
    const char conversions[] = "dioxXufFeEgG";
    const char conv = conversions[in.take(1) % (sizeof(conversions) - 1)];
    const bool wide64 = in.take(1) & 1;
    const uint64_t bits = in.take(8);

    std::string fmt = "%";
    const char flagChars[] = "-+ 0#";
    for (int i = 0; i < 5; ++i)
        if (flags & (1 << i)) fmt += flagChars[i];
    if (width > 0) fmt += std::to_string(width);
    if (precisionCode < 2048) fmt += "." + std::to_string(precisionCode);
    const bool integer = std::strchr("dioxXu", conv) != nullptr;
    if (integer && wide64) fmt += "ll";
    fmt += conv;

    std::string expected;
    WString actual;
    const WString wideFormat = utf8ToWide(fmt);
    if (!integer) {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        expected = cText(fmt, value);
        actual = format(wideFormat, value);
    } else if (wide64) {
        expected = cText(fmt, static_cast<long long>(bits));
        actual = format(wideFormat, static_cast<int64_t>(bits));
    } else {
        expected = cText(fmt, static_cast<int>(static_cast<uint32_t>(bits)));
        actual = format(wideFormat, static_cast<int32_t>(static_cast<uint32_t>(bits)));
    }
    if (wideToUtf8(actual) != expected) {
        std::fprintf(stderr, "format \"%s\": C gives \"%s\", the formatter \"%s\"\n", fmt.c_str(), expected.c_str(),
                     wideToUtf8(actual).c_str());
        std::abort();
    }
}

void formatAnything(Reader& in) {
    WString fmt;
    while (in.pos + 1 < in.size) fmt.push_back(static_cast<char16_t>(in.take(2)));
    const WString out = format(fmt, 42, -7LL, 3.5, u"wide", "narrow", 0xFFFFFFFFu, nullptr, 1e300, -2, u'c');
    if (out != u"<XXX>" && out.size() > 65535) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    if (in.take(1) % 2 == 0)
        compareWithC(in);
    else
        formatAnything(in);
    return 0;
}
