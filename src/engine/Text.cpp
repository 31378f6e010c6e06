/*
 * Formats UTF-16 text from typed arguments in the manner of printf, reads numbers leniently from
 * text, and converts between UTF-8 and UTF-16. vformat walks the format, gathers each conversion's
 * flags, width, precision and length into a FormatSpec, and hands it with the next argument to
 * formatInteger, formatFloat or formatString. Those build a sign or prefix and a body, and
 * appendPadded or appendPaddedWide lays them out within the width. Each result is capped at
 * kMaxFormattedLength units, and any failure yields "<XXX>". The path conversions keep undecodable
 * bytes as units U+DC80..U+DCFF, so a system path survives a trip through wide text byte for byte.
 */
#include "engine/Text.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace {

// The most UTF-16 units a formatted result, width or precision may reach; a larger one fails the
// whole format.
constexpr size_t kMaxFormattedLength = 65535;

// One parsed conversion: printf's flags, a width of 0 when none is given, a precision of -1 when
// none is given, and the conversion letter.
struct FormatSpec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1;
    bool wide64 = false;  // ll, I64, j, z, t
    bool narrowText = false;  // h before s or c
    char16_t conv = 0;
};

// Widens each byte to one unit, so only ASCII text keeps its meaning; the numeric bodies and
// prefixes passed here are ASCII.
void appendAscii(WString& out, std::string_view s) {
    for (char c : s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// Lays out sign/prefix, zero padding and digits within the width.
void appendPadded(WString& out, const FormatSpec& fs, std::string_view prefix, std::string_view body, bool allowZeroPad) {
    // The prefix counts toward the width. For "%05d" of -42 the prefix is "-" and the body "42",
    // so len is 3 and pad is 2, which gives "-0042".
    const size_t len = prefix.size() + body.size();
    const size_t width = fs.width > 0 ? static_cast<size_t>(fs.width) : 0;
    const size_t pad = width > len ? width - len : 0;
    if (fs.left) {
        appendAscii(out, prefix);
        appendAscii(out, body);
        out.append(pad, u' ');
    } else if (fs.zero && allowZeroPad) {
        appendAscii(out, prefix);
        out.append(pad, u'0');
        appendAscii(out, body);
    } else {
        out.append(pad, u' ');
        appendAscii(out, prefix);
        appendAscii(out, body);
    }
}

// The string counterpart of appendPadded: spaces only, with no zero padding and no prefix.
void appendPaddedWide(WString& out, const FormatSpec& fs, WStringView body) {
    const size_t width = fs.width > 0 ? static_cast<size_t>(fs.width) : 0;
    const size_t pad = width > body.size() ? width - body.size() : 0;
    if (!fs.left) out.append(pad, u' ');
    out.append(body);
    if (fs.left) out.append(pad, u' ');
}

// Returns false for an argument that is not a whole number or pointer, which vformat turns into a
// failed format.
bool formatInteger(WString& out, const FormatSpec& fs, const FormatArg& arg) {
    uint64_t magnitude = 0;
    bool negative = false;
    const bool isSigned = fs.conv == u'd' || fs.conv == u'i';
    uint64_t raw;
    if (arg.kind == FormatArg::Kind::Signed) raw = static_cast<uint64_t>(arg.i);
    else if (arg.kind == FormatArg::Kind::Unsigned || arg.kind == FormatArg::Kind::Pointer) raw = arg.u;
    else return false;

    if (isSigned) {
        // Without a 64-bit modifier the value is cut to its low 32 bits and read as signed, so
        // 0xFFFFFFFF prints as -1 under %d.
        int64_t v = fs.wide64 ? static_cast<int64_t>(raw) : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(raw)));
        negative = v < 0;
        // The two's-complement negation in unsigned arithmetic also gives the magnitude of the
        // most negative 64-bit value, which plain negation could not hold.
        magnitude = negative ? (~static_cast<uint64_t>(v) + 1) : static_cast<uint64_t>(v);
    } else {
        // Unsigned conversions without a 64-bit modifier keep only the low 32 bits.
        magnitude = fs.wide64 ? raw : static_cast<uint64_t>(static_cast<uint32_t>(raw));
    }

    int base = 10;
    bool upper = false;
    if (fs.conv == u'x') base = 16;
    else if (fs.conv == u'X') base = 16, upper = true;
    else if (fs.conv == u'o') base = 8;

    // Large enough for 64 bits in base 8, the longest text that to_chars can produce here (22
    // digits).
    char digits[72];
    std::string_view body;
    // As in C, a zero printed with precision 0 has no digits at all: "%.0d" of 0 is empty (or just
    // "0" under '#' with octal).
    if (fs.precision == 0 && magnitude == 0) {
        body = {};
    } else {
        auto res = std::to_chars(digits, digits + sizeof(digits), magnitude, base);
        if (upper)
            for (char* p = digits; p < res.ptr; ++p)
                if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
        body = std::string_view(digits, static_cast<size_t>(res.ptr - digits));
    }
    std::string padded;
    // The precision is a minimum count of digits: "%.3x" of 10 gives "00a".
    if (fs.precision > 0 && body.size() < static_cast<size_t>(fs.precision)) {
        if (fs.precision > static_cast<int>(kMaxFormattedLength)) return false;
        padded.assign(static_cast<size_t>(fs.precision) - body.size(), '0');
        padded.append(body);
        body = padded;
    }
    std::string prefix;
    // Signs are only for %d and %i; unsigned and hex conversions never get '+' or ' '.
    if (isSigned) {
        if (negative) prefix = "-";
        else if (fs.plus) prefix = "+";
        else if (fs.space) prefix = " ";
    }
    if (fs.alt) {
        // "0x" before a hexadecimal number other than 0; an octal number always begins with 0.
        if (base == 16 && magnitude != 0) prefix += upper ? "0X" : "0x";
        else if (base == 8 && (body.empty() || body[0] != '0')) prefix += "0";
    }
    // A given precision turns off the '0' flag, so "%08.3d" pads with spaces.
    appendPadded(out, fs, prefix, body, fs.precision < 0);
    return true;
}

// to_chars of a finite non-negative value with a precision, into a buffer as large as that
// text can be (up to 309 integer digits, the point, the fraction and an exponent); empty when it
// could not be made.
std::string toChars(double value, std::chars_format style, int precision) {
    // 320 covers the at most 309 integer digits of a double plus the point and an exponent; the
    // precision adds the fraction digits. The stack buffer serves up to a precision of 192, and a
    // string on the heap serves beyond that.
    const size_t size = static_cast<size_t>(precision) + 320;
    char small[512];
    std::string large(size > sizeof small ? size : 0, '\0');
    char* buf = size > sizeof small ? large.data() : small;
    const auto r = std::to_chars(buf, buf + size, value, style, precision);
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}

// Removes the zeros that end the fraction, and the point when nothing is left behind it.
void dropTrailingZeros(std::string& mantissa) {
    // Without a point the zeros are part of the integer and must stay: "100" is kept, and "2.500"
    // becomes "2.5".
    if (mantissa.find('.') == std::string::npos) return;
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
}

// Fixed or scientific text of |value| with the given precision, as printf writes it; empty when
// it could not be made.
std::string floatText(double value, char16_t conv, int precision, bool alt) {
    // The letter case of the conversion decides the case of "inf", "nan" and the exponent's 'e' at
    // the end.
    const bool upper = conv == u'F' || conv == u'E' || conv == u'G';
    std::string text;
    if (std::isinf(value)) {
        text = "inf";
    } else if (std::isnan(value)) {
        text = "nan";
    } else if (conv == u'f' || conv == u'F') {
        text = toChars(value, std::chars_format::fixed, precision);
        if (text.empty()) return text;
        // '#' keeps the point even when no fraction digits follow: "%#.0f" of 3 gives "3.".
        if (alt && precision == 0) text += '.';
    } else if (conv == u'e' || conv == u'E') {
        text = toChars(value, std::chars_format::scientific, precision);
        if (text.empty()) return text;
        if (alt && precision == 0) text.insert(text.find('e'), ".");
    } else {  // g, G: the style by the exponent that the scientific text has
        // %g counts significant digits, and a precision of 0 is treated as 1. Rounding is done
        // first in scientific form, so 9.9996 with precision 4 becomes 1.000e+01, exponent 1, and
        // that exponent picks the style.
        const int p = precision == 0 ? 1 : precision;
        const std::string sci = toChars(value, std::chars_format::scientific, p - 1);
        if (sci.empty()) return sci;
        const size_t e = sci.find('e');
        const int exponent = std::atoi(sci.c_str() + e + 1);
        // Fixed style is used when -4 <= exponent < precision: for 123456 with precision 6 the
        // exponent is 5, so the text is fixed with 0 fraction digits; for precision 3 it would be
        // "1.23e+05".
        if (exponent < p && exponent >= -4) {
            // p - 1 - exponent fraction digits keep p significant digits: 0.0001234 at p 6 has
            // exponent -4, which gives 9 fraction digits.
            text = toChars(value, std::chars_format::fixed, p - 1 - exponent);
            if (text.empty()) return text;
            if (!alt) dropTrailingZeros(text);
            else if (text.find('.') == std::string::npos) text += '.';
        } else {
            // Only the mantissa before 'e' loses its trailing zeros; the exponent text is kept
            // whole.
            std::string mantissa = sci.substr(0, e);
            if (!alt) dropTrailingZeros(mantissa);
            else if (mantissa.find('.') == std::string::npos) mantissa += '.';
            text = mantissa + sci.substr(e);
        }
    }
    if (upper)
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Whole-number arguments are accepted and converted to double, so "%f" of an int prints its value
// instead of failing.
bool formatFloat(WString& out, const FormatSpec& fs, const FormatArg& arg) {
    double v;
    if (arg.kind == FormatArg::Kind::Double) v = arg.d;
    else if (arg.kind == FormatArg::Kind::Signed) v = static_cast<double>(arg.i);
    else if (arg.kind == FormatArg::Kind::Unsigned) v = static_cast<double>(arg.u);
    else return false;
    // A missing precision means 6, as in C.
    const int precision = fs.precision < 0 ? 6 : fs.precision;
    if (precision > static_cast<int>(kMaxFormattedLength)) return false;
    // The sign of a negative NaN is written too, as C's printf does.
    const bool negative = std::signbit(v);
    // The magnitude is formatted and the sign is added separately, so signbit also marks -0.0 as
    // "-0.000000".
    const std::string body = floatText(std::fabs(v), fs.conv, precision, fs.alt);
    if (body.empty()) return false;
    std::string prefix = negative ? "-" : fs.plus ? "+" : fs.space ? " " : "";
    // Infinity and NaN are never zero-padded: "%05f" of infinity gives "  inf".
    appendPadded(out, fs, prefix, body, std::isfinite(v));
    return true;
}

// Narrow arguments are decoded from UTF-8, and invalid bytes become replacement characters. The
// "h" modifier plays no part here; only the argument's kind decides.
bool formatString(WString& out, const FormatSpec& fs, const FormatArg& arg) {
    WString decoded;
    WStringView text;
    if (arg.kind == FormatArg::Kind::Wide) {
        text = arg.wide;
    } else if (arg.kind == FormatArg::Kind::Narrow) {
        decoded = utf8ToWide(arg.narrow);
        text = decoded;
    } else {
        return false;
    }
    // The precision is a maximum count of UTF-16 units, so a cut may fall between the two units of
    // a surrogate pair.
    if (fs.precision >= 0 && text.size() > static_cast<size_t>(fs.precision)) text = text.substr(0, static_cast<size_t>(fs.precision));
    appendPaddedWide(out, fs, text);
    return true;
}

}  // namespace

// Builds the text in a local string, so out stays untouched until the whole format succeeds and
// only then receives the result or "<XXX>". The return value tells which one it got.
bool vformat(WString& out, WStringView fmt, std::span<const FormatArg> args) {
    WString result;
    size_t nextArg = 0;
    // Every error leads here: an unknown conversion, too few arguments or one of the wrong kind, a
    // trailing '%', or a length over the cap.
    auto fail = [&out]() {
        out = u"<XXX>";
        return false;
    };
    // A width or precision given as "*": the argument taken as a 32-bit int, as C takes it.
    auto takeInt = [&](int64_t& value) {
        if (nextArg >= args.size()) return false;
        const FormatArg& a = args[nextArg++];
        // The value is cut to 32 bits as C's int would be, whatever the argument's width.
        if (a.kind == FormatArg::Kind::Signed) value = static_cast<int32_t>(a.i);
        else if (a.kind == FormatArg::Kind::Unsigned) value = static_cast<int32_t>(a.u);
        else return false;
        return true;
    };

    size_t pos = 0;
    while (pos < fmt.size()) {
        const char16_t c = fmt[pos++];
        if (c != u'%') {
            result.push_back(c);
            continue;
        }
        // A lone '%' at the end of the format is an error.
        if (pos >= fmt.size()) return fail();
        if (fmt[pos] == u'%') {
            result.push_back(u'%');
            ++pos;
            // Every "%s" of a format is read as "%ls" (a wide string), also the one that a second
            // percent sign begins: "%%s" prints a percent sign, l and s.
            if (pos < fmt.size() && fmt[pos] == u's') result.push_back(u'l');
            continue;
        }
        FormatSpec fs;
        for (; pos < fmt.size(); ++pos) {
            const char16_t f = fmt[pos];
            if (f == u'-') fs.left = true;
            else if (f == u'+') fs.plus = true;
            else if (f == u' ') fs.space = true;
            else if (f == u'0') fs.zero = true;
            else if (f == u'#') fs.alt = true;
            else break;
        }
        if (pos < fmt.size() && fmt[pos] == u'*') {
            ++pos;
            int64_t width = 0;
            if (!takeInt(width)) return fail();
            // A negative "*" width means left alignment with its magnitude: "%*d" with -5 and 7
            // gives "7    ".
            if (width < 0) fs.left = true, width = -width;
            if (width > static_cast<int64_t>(kMaxFormattedLength)) return fail();
            fs.width = static_cast<int>(width);
        } else {
            while (pos < fmt.size() && fmt[pos] >= u'0' && fmt[pos] <= u'9') {
                // The cap is checked after each digit, so a long run of digits fails before the
                // int can overflow.
                fs.width = fs.width * 10 + (fmt[pos++] - u'0');
                if (fs.width > static_cast<int>(kMaxFormattedLength)) return fail();
            }
        }
        if (pos < fmt.size() && fmt[pos] == u'.') {
            ++pos;
            // A point with no digits after it means precision 0, as in C.
            fs.precision = 0;
            if (pos < fmt.size() && fmt[pos] == u'*') {
                ++pos;
                int64_t precision = 0;
                if (!takeInt(precision)) return fail();
                // A negative one counts as none.
                if (precision > static_cast<int64_t>(kMaxFormattedLength)) return fail();
                // A negative "*" precision means no precision at all.
                fs.precision = precision < 0 ? -1 : static_cast<int>(precision);
            } else {
                while (pos < fmt.size() && fmt[pos] >= u'0' && fmt[pos] <= u'9') {
                    fs.precision = fs.precision * 10 + (fmt[pos++] - u'0');
                    if (fs.precision > static_cast<int>(kMaxFormattedLength)) return fail();
                }
            }
        }
        if (fs.width > static_cast<int>(kMaxFormattedLength)) return fail();
        // Length modifiers.
        while (pos < fmt.size()) {
            const char16_t m = fmt[pos];
            // Modifiers may repeat and combine; only "ll", j, z, t, q, "I64" and a bare "I" make a
            // conversion 64-bit. A single 'l', 'L' and "I32" change nothing.
            if (m == u'h') {
                fs.narrowText = true;
                ++pos;
            } else if (m == u'l') {
                if (pos + 1 < fmt.size() && fmt[pos + 1] == u'l') fs.wide64 = true, ++pos;
                ++pos;
            } else if (m == u'L' || m == u'q' || m == u'j' || m == u'z' || m == u't') {
                if (m != u'L') fs.wide64 = true;
                ++pos;
            } else if (m == u'I') {
                if (fmt.substr(pos, 3) == u"I64") fs.wide64 = true, pos += 3;
                else if (fmt.substr(pos, 3) == u"I32") pos += 3;
                else fs.wide64 = true, pos += 1;
            } else {
                break;
            }
        }
        if (pos >= fmt.size()) return fail();
        fs.conv = fmt[pos++];
        bool ok = true;
        switch (fs.conv) {
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X':
            case u'o':
                // Each conversion takes the next argument in order; running out of arguments makes
                // ok false and fails the format.
                ok = nextArg < args.size() && formatInteger(result, fs, args[nextArg++]);
                break;
            case u'f':
            case u'F':
            case u'e':
            case u'E':
            case u'g':
            case u'G':
                ok = nextArg < args.size() && formatFloat(result, fs, args[nextArg++]);
                break;
            case u's':
            case u'S':
                ok = nextArg < args.size() && formatString(result, fs, args[nextArg++]);
                break;
            case u'c': {
                if (nextArg >= args.size()) return fail();
                const FormatArg& a = args[nextArg++];
                if (a.kind != FormatArg::Kind::Signed && a.kind != FormatArg::Kind::Unsigned) return fail();
                // Only the low 16 bits are kept, so %c writes one UTF-16 unit and cannot write a
                // character outside the basic plane.
                const char16_t unit = static_cast<char16_t>(a.u & 0xFFFF);
                appendPaddedWide(result, fs, WStringView(&unit, 1));
                break;
            }
            case u'p': {
                if (nextArg >= args.size()) return fail();
                const FormatArg& a = args[nextArg++];
                if (a.kind != FormatArg::Kind::Pointer && a.kind != FormatArg::Kind::Unsigned && a.kind != FormatArg::Kind::Signed) return fail();
                char digits[32];
                // Always 16 uppercase hex digits filled with zeros and no "0x" prefix: 0x1f gives
                // "000000000000001F". Only spaces pad any wider width.
                auto r = std::to_chars(digits, digits + sizeof(digits), a.u, 16);
                std::string body(16 - static_cast<size_t>(r.ptr - digits), '0');
                body.append(digits, r.ptr);
                for (char& ch : body)
                    if (ch >= 'a') ch = static_cast<char>(ch - 'a' + 'A');
                appendPadded(result, fs, "", body, false);
                break;
            }
            default:
                return fail();
        }
        // The cap is checked after each conversion, so a huge width or string fails early; the
        // check after the loop also covers literal text.
        if (!ok || result.size() > kMaxFormattedLength) return fail();
    }
    if (result.size() > kMaxFormattedLength) return fail();
    out = std::move(result);
    return true;
}

namespace {

// Skips the same whitespace as C's isspace in the C locale, but only its ASCII forms.
size_t skipBlanks(WStringView text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' || text[i] == u'\v' || text[i] == u'\f')) ++i;
    return i;
}

// The longest run of ASCII characters accepted by 'accept', as narrow text.
template <class Pred>
std::string takeAscii(WStringView text, size_t from, Pred accept) {
    std::string s;
    // Stops at the first unit at or above 0x80, so non-ASCII digits never reach the number
    // parsers.
    for (size_t i = from; i < text.size() && text[i] < 0x80 && accept(static_cast<char>(text[i])); ++i) s.push_back(static_cast<char>(text[i]));
    return s;
}

// Reads like strtol: blanks, an optional sign, then digits. Trailing text is ignored ("12abc"
// gives 12). A value outside lo..hi is clamped to the nearer bound instead of failing. It returns
// false only when no digit follows.
bool scanInteger(WStringView text, int base, bool allowSign, int64_t lo, int64_t hi, int64_t& value) {
    size_t i = skipBlanks(text);
    bool negative = false;
    if (allowSign && i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // For "0xg" the prefix is not taken, so the digit run is "0" and the result is 0.
    if (base == 16 && i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        // "0x" is only a prefix when a hex digit follows it.
        if (i + 2 < text.size() && std::isxdigit(static_cast<int>(text[i + 2] & 0x7F)) && text[i + 2] < 0x80) i += 2;
    }
    // The unsigned char cast keeps isxdigit within the range it accepts.
    std::string digits = takeAscii(text, i, [base](char c) { return base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9'); });
    if (digits.empty()) return false;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (char c : digits) {
        int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        // Once the 64-bit magnitude would overflow it stops growing, and the value saturates to
        // the bound below.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) overflow = true;
        else magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (negative) {
        // With lo = INT32_MIN, -lo is 2147483648 in 64 bits, so "-2147483648" is read exactly and
        // "-9999999999" clamps to lo.
        value = overflow || magnitude > static_cast<uint64_t>(-lo) ? lo : -static_cast<int64_t>(magnitude);
    } else {
        value = overflow || magnitude > static_cast<uint64_t>(hi) ? hi : static_cast<int64_t>(magnitude);
    }
    return true;
}

}  // namespace

// Decimal, with out-of-range values clamped: "99999999999" gives 2147483647.
bool scanInt(WStringView text, int32_t& value) {
    int64_t v;
    if (!scanInteger(text, 10, true, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool scanUnsigned(WStringView text, uint32_t& value) {
    int64_t v;
    size_t i = skipBlanks(text);
    bool negative = i < text.size() && text[i] == u'-';
    // The lower bound lets a negative number through so that it can wrap as strtoul does.
    if (!scanInteger(text, 10, true, -static_cast<int64_t>(std::numeric_limits<uint32_t>::max()), std::numeric_limits<uint32_t>::max(), v)) return false;
    // A negative value wraps modulo 2^32: "-1" gives 4294967295, and "-4294967296" clamps to
    // -4294967295, which gives 1.
    value = negative ? static_cast<uint32_t>(-static_cast<uint32_t>(-v)) : static_cast<uint32_t>(v);
    return true;
}

// Hexadecimal with an optional "0x" and no sign, clamped to 32 bits.
bool scanHex(WStringView text, uint32_t& value) {
    int64_t v;
    if (!scanInteger(text, 16, false, 0, std::numeric_limits<uint32_t>::max(), v)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Returns false when no number starts after the blanks and the sign.
bool scanDouble(WStringView text, double& value) {
    size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // Letters are gathered as well, so "inf", "nan" and "infinity" reach from_chars; its end
    // pointer stops at whatever is not part of the number.
    std::string s = takeAscii(text, i, [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || std::isalpha(static_cast<unsigned char>(c)); });
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument || r.ptr == s.data()) return false;
    // from_chars leaves the value alone when it is out of range, so the direction is chosen here:
    // "1e999" gives infinity and "1e-999" gives 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Keep the direction of the overflow or underflow.
        bool tiny = s.find_first_of("eE") != std::string::npos && s.find("e-") != std::string::npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    value = negative ? -v : v;
    return true;
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again: replacing "a" with "aa" in "aa" gives "aaaa".
void replaceAll(WString& text, WStringView pattern, WStringView replacement) {
    if (pattern.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(pattern, pos)) != WString::npos) {
        text.replace(pos, pattern.size(), replacement);
        pos += replacement.size();
    }
}

void trim(WString& text) {
    constexpr WStringView blanks = u" \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    // Text made only of blanks becomes empty, since first would otherwise be npos.
    if (first == WString::npos) {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(blanks);
    text = text.substr(first, last - first + 1);
}

// Splits at '\n' and removes one '\r' before it. A final newline adds no empty line, "a\n\nb"
// gives "a", "" and "b", and empty text gives no lines.
std::vector<WString> splitLines(WStringView text) {
    std::vector<WString> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find(u'\n', start);
        if (nl == WStringView::npos) break;
        size_t end = nl;
        if (end > start && text[end - 1] == u'\r') --end;
        lines.emplace_back(text.substr(start, end - start));
        start = nl + 1;
    }
    // The last piece has no newline after it; a '\r' at its end is kept.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Takes the text after the last '/' or '\\', so "dir/" gives an empty name and a bare name comes
// back whole.
WString getFileName(WStringView path) {
    const size_t sep = path.find_last_of(u"\\/");
    return WString(sep == WStringView::npos ? path : path.substr(sep + 1));
}

namespace {

// The length of the well-formed UTF-8 sequence at p[i] (1 to 4), or 0 when the byte there begins
// none: an overlong form, an encoded surrogate, a code point above U+10FFFF, a stray continuation
// byte or a sequence cut off by the end of the input. Reads nothing at or past p[n].
size_t wellFormedLength(const unsigned char* p, size_t i, size_t n) {
    // Bytes below 0x80 are single-byte ASCII.
    const unsigned char lead = p[i];
    if (lead < 0x80) return 1;
    auto inRange = [&](size_t k, unsigned char low, unsigned char high) { return i + k < n && p[i + k] >= low && p[i + k] <= high; };
    // C2..DF start a two-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) return inRange(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 needs A0 or more (below is overlong), ED at most 9F (above are surrogates).
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return inRange(1, low, high) && inRange(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 needs 90 or more (below is overlong), F4 at most 8F (above is past U+10FFFF).
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return inRange(1, low, high) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;  // 80-BF alone, C0, C1 (only overlong forms begin with them), F5-FF
}

// Decodes well-formed sequences; each byte that is not part of one becomes replacement(byte).
template <class Replacement>
WString decodeUtf8(std::string_view text, Replacement replacement) {
    WString out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        switch (wellFormedLength(p, i, n)) {
            // A one-byte sequence is ASCII and maps to the same value.
            case 1: out.push_back(p[i]); i += 1; break;
            case 2:
                // Five bits of the lead and six of the follower: C3 A9 gives 0xE9.
                out.push_back(static_cast<char16_t>(((p[i] & 0x1F) << 6) | (p[i + 1] & 0x3F)));
                i += 2;
                break;
            case 3:
                out.push_back(static_cast<char16_t>(((p[i] & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F)));
                i += 3;
                break;
            // Characters outside the basic plane become a surrogate pair: U+1F600 gives 0xF600
            // after subtracting 0x10000, so the high unit is 0xD800 + 0x3D = 0xD83D and the low
            // unit is 0xDC00 + 0x200 = 0xDE00.
            case 4: {
                const uint32_t cp = ((p[i] & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
                out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
                i += 4;
                break;
            }
            // Only the first bad byte is replaced, and decoding resumes at the next byte, so each
            // invalid byte gives exactly one unit.
            default: out.push_back(replacement(p[i])); i += 1; break;
        }
    }
    return out;
}

bool isHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Encodes every character and surrogate pair; a lone surrogate is written as lone(unit, out).
template <class Lone>
std::string encodeUtf8(WStringView text, Lone lone) {
    std::string out;
    // Each unit encodes to at most three bytes, and a pair of units gives four, so three times the
    // length is always enough.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // Only a high unit directly followed by a low unit makes a pair; a low unit before a high
        // one is two lone surrogates.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            lone(static_cast<char16_t>(c), out);
            continue;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // U+00E9 becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The same three bytes are written for every lone surrogate, whatever its value.
void appendReplacementCharacter(char16_t, std::string& out) { out += "\xEF\xBF\xBD"; }

// A path's byte that is not part of a valid sequence, kept as one unit of U+DC80..U+DCFF (bytes
// below 0x80 are always valid).
constexpr char16_t kEscapedByteBase = 0xDC00;

}  // namespace

WString utf8ToWide(std::string_view text) {
    // Each invalid byte becomes U+FFFD, so the original bytes cannot be recovered.
    return decodeUtf8(text, [](unsigned char) { return u'\xFFFD'; });
}

WString utf8ToWide(const char* nulEnded) {
    // A null pointer gives empty text.
    return nulEnded ? utf8ToWide(std::string_view(nulEnded)) : WString();
}

std::string wideToUtf8(WStringView text) { return encodeUtf8(text, appendReplacementCharacter); }

WString systemPathToWide(std::string_view path) {
    // Byte 0xFF, which never begins a valid sequence, becomes U+DCFF. Valid UTF-8 cannot encode a
    // surrogate, so these units never clash with decoded characters.
    return decodeUtf8(path, [](unsigned char byte) { return static_cast<char16_t>(kEscapedByteBase + byte); });
}

std::string wideToSystemPath(WStringView path) {
    return encodeUtf8(path, [](char16_t unit, std::string& out) {
        // Only the escaped-byte units go back to their byte, so 0xFF survives the round trip.
        // Other lone surrogates, including U+DC00..U+DC7F, become the replacement bytes.
        if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF)
            out.push_back(static_cast<char>(unit - kEscapedByteBase));
        else
            appendReplacementCharacter(unit, out);
    });
}

WString toLowerAscii(WStringView text) {
    WString out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

bool equalsIgnoreCaseAscii(WStringView a, WStringView b) {
    // Comparing the lengths first skips both copies for strings of different length.
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}
