#include "engine/SettingsReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/Logger.h"
#include "engine/MemoryIniFile.h"
#include "engine/Utilities.h"

namespace {

// The value less the blanks around it and a leading plus sign, as ASCII; false when it is empty or
// anything else is not ASCII.
bool numberText(WStringView value, std::string& text) {
    constexpr WStringView blanks = u" \t";
    const size_t first = value.find_first_not_of(blanks);
    if (first == WStringView::npos) return false;
    value = value.substr(first, value.find_last_not_of(blanks) - first + 1);
    text.clear();
    for (char16_t c : value) {
        if (c >= 0x80) return false;
        text.push_back(static_cast<char>(c));
    }
    // from_chars takes a minus sign but no plus.
    if (text[0] == '+' && text.size() > 1 && text[1] != '-') text.erase(0, 1);
    return true;
}

// The value as a whole number of 32 bits, or as a finite real number.
template <typename T>
bool parseNumber(WStringView value, T& out) {
    std::string text;
    if (!numberText(value, text)) return false;
    const char* end = text.data() + text.size();
    T v{};
    std::from_chars_result r;
    if constexpr (std::is_integral_v<T>)
        r = std::from_chars(text.data(), end, v, 10);
    else
        r = std::from_chars(text.data(), end, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end) return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

// "a whole number from 8000 to 192000", "a whole number up to -1 (the desktop's size) or from 240
// to 16384", "a 32-bit whole number".
WString describe(std::initializer_list<SettingsReader::Range> allowed) {
    WString text;
    for (const SettingsReader::Range& r : allowed) {
        if (!text.empty()) text += u" or";
        if (r.lo != INT_MIN) text += format(u" from %d", r.lo);
        if (r.hi != INT_MAX) text += format(r.lo == INT_MIN ? u" up to %d" : u" to %d", r.hi);
        if (r.meaning) text += format(u" (%s)", r.meaning);
    }
    return text.empty() ? WString(u"a 32-bit whole number") : u"a whole number" + text;
}

}  // namespace

SettingsReader::SettingsReader(MemoryIniFile* file, WStringView section) : file(file), section(section) {}

int SettingsReader::readInt(WStringView key, int defaultValue, int lo, int hi) {
    return readInt(key, defaultValue, {Range{lo, hi}});
}

int SettingsReader::readInt(WStringView key, int defaultValue, std::initializer_list<Range> allowed) {
    if (!file) return defaultValue;
    if (!file->hasKey(section, key)) file->setInt(defaultValue, section, key);
    return takeInt(u"SettingsReader::readInt", key, defaultValue, allowed);
}

int SettingsReader::requireInt(WStringView key, int defaultValue, int lo, int hi) {
    if (!file) return defaultValue;
    return takeInt(u"SettingsReader::requireInt", key, defaultValue, {Range{lo, hi}});
}

int SettingsReader::takeInt(const char16_t* function, WStringView key, int defaultValue, std::initializer_list<Range> allowed) {
    const WString value = file->getString(section, key);  // a copy: the value may be replaced below
    int32_t v = 0;
    if (parseNumber(value, v))
        for (const Range& r : allowed)
            if (v >= r.lo && v <= r.hi) return v;
    file->setInt(defaultValue, section, key);
    reportUnusable(function, key, value, describe(allowed), file->getString(section, key));
    return defaultValue;
}

double SettingsReader::readDouble(WStringView key, double defaultValue, double lo, double hi) {
    if (!file) return defaultValue;
    if (!file->hasKey(section, key)) file->setDouble(defaultValue, section, key);
    const WString value = file->getString(section, key);
    double v = 0;
    if (parseNumber(value, v) && v >= lo && v <= hi) return v;
    file->setDouble(defaultValue, section, key);
    reportUnusable(u"SettingsReader::readDouble", key, value, format(u"a number from %g to %g", lo, hi),
                   file->getString(section, key));
    return defaultValue;
}

void SettingsReader::reportUnusable(const char16_t* function, WStringView key, WStringView value, WStringView expected,
                                    WStringView replacement) {
    const WString& fileName = file ? file->fileName : WString();
    // A damaged value may be long or hold anything: the report shows its start, escaped.
    WString shown;
    for (char16_t c : value.substr(0, 40)) shown += c < 0x20 || c == 0x7F ? format(u"\\x%02x", static_cast<unsigned>(c)) : WString(1, c);
    if (value.size() > 40) shown += u"...";
    const WString message =
        format(u"'%s': %s=%s in section [%s] is not %s; using %s.", fileName, key, shown, section, expected, replacement);
    qelLogText(function, message);
    writeStandardErrorOnce(fileName + u"\n" + section + u"\n" + WString(key), message);
}
