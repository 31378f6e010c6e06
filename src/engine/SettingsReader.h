#pragma once
// The numbers of one section of a settings file, each read the one way a setting is read:
// - a missing key is first written with its default, then read (a required key that is missing is
//   fatal instead: "Key '%s' could not be found in section '%s'.");
// - a value that is no number the setting can take gives the default, which also replaces the
//   value in the file, so that a later save never writes back what could not be used; the log says
//   so each time, standard error once per file, section and key in a run. A number is taken when it
//   is a decimal number (blanks around it and a plus sign allowed) within the setting's range, and
//   finite for a real number: no number, digits followed by other text, hexadecimal, a whole number
//   beyond 32 bits, nan and inf are refused.
// Without a file every number is its default.

#include <climits>
#include <initializer_list>

#include "engine/Text.h"

class MemoryIniFile;

class SettingsReader {
public:
    // A stretch of whole numbers that a setting may take, with what it means when that needs
    // saying (a negative screen size, say, is the desktop's).
    struct Range {
        int lo = INT_MIN;
        int hi = INT_MAX;
        const char16_t* meaning = nullptr;
    };

    SettingsReader(MemoryIniFile* file, WStringView section);

    // A whole number from lo to hi, written with the default when missing.
    int readInt(WStringView key, int defaultValue, int lo = INT_MIN, int hi = INT_MAX);
    // A whole number in one of the stretches, written with the default when missing.
    int readInt(WStringView key, int defaultValue, std::initializer_list<Range> allowed);
    // A finite number from lo to hi, written with the default when missing.
    double readDouble(WStringView key, double defaultValue, double lo, double hi);
    // A whole number from lo to hi that the file must hold.
    int requireInt(WStringView key, int defaultValue, int lo = INT_MIN, int hi = INT_MAX);

    // Logs under 'function', and says once on standard error per file, section and key in a run,
    // that the setting's value is not 'expected' and 'replacement' is used instead.
    void reportUnusable(const char16_t* function, WStringView key, WStringView value, WStringView expected,
                        WStringView replacement);

private:
    int takeInt(const char16_t* function, WStringView key, int defaultValue, std::initializer_list<Range> allowed);

    MemoryIniFile* file;
    WString section;
};
