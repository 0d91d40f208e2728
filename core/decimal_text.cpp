// Integers and decimal reals of text files parsed in the C locale, whatever the user's locale:
// the common short forms exactly and quickly, the rest through strtold.
#include "core/decimal_text.h"

#include <locale.h>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace velsorn {

namespace {

// A line feed is not a blank here, so both parsers refuse text that still carries one.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result is a view into the caller's characters. Text of blanks alone becomes empty, which
// both parsers refuse.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr long double kLargestDouble = std::numeric_limits<double>::max();

// Powers of ten that extended precision holds exactly (5^27 < 2^64).
constexpr int kMaxExactPow10 = 27;

// e must lie in 0..kMaxExactPow10, as nothing checks it here; ParseDecimalReal tests the exponent
// before it calls. The table is built once, on the first call.
long double Pow10(int e) {
    static const auto table = [] {
        std::array<long double, kMaxExactPow10 + 1> t{};
        long double p = 1;
        for (int i = 0; i <= kMaxExactPow10; ++i, p *= 10) t[static_cast<std::size_t>(i)] = p;
        return t;
    }();
    return table[static_cast<std::size_t>(e)];
}

// ParseDecimalReal has already checked the syntax, so words and hexadecimal forms that strtold
// would accept do not get this far. The copy supplies the terminating zero that strtold needs.
bool SlowParse(std::string_view s, long double& out) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string copy(s);
    char* end = nullptr;
    errno = 0;
    long double v = strtold_l(copy.c_str(), &end, cLocale);
    // Beyond double's range a value would be written back as infinity by every 64-bit reader.
    if (end != copy.c_str() + copy.size() || !std::isfinite(v) || std::fabs(v) > kLargestDouble) return false;
    // Only the upper end is limited: a value too small for extended precision arrives as zero or
    // nearly zero and is accepted.
    out = v;
    return true;
}

}  // namespace

bool ParseDecimalInt(std::string_view text, std::int32_t& out) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    std::int64_t v = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
        // Testing after each digit keeps v far from 64-bit overflow however long the text is.
        // 2147483648 must pass here because it is valid after a minus sign; without one, the test
        // below the loop refuses it.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool ParseDecimalReal(std::string_view text, long double& out) {
    std::string_view s = Trim(text);
    std::size_t i = 0, n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::uint64_t mantissa = 0;
    int digits = 0;    // significant digits taken into the mantissa
    int exponent = 0;  // decimal exponent of the mantissa's last digit
    bool anyDigit = false, exact = true;
    for (; i < n && IsDigit(s[i]); ++i) {
        anyDigit = true;
        // Leading zeros must not use up the 19 digits, the most that are sure to fit 64 bits.
        if (mantissa == 0 && s[i] == '0') continue;
        if (digits < 19) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
            ++digits;
        } else {
            ++exponent;
            // A dropped zero loses nothing: 12345678901234567890 is held exactly as
            // 1234567890123456789 with exponent 1.
            if (s[i] != '0') exact = false;
        }
    }
    if (i < n && s[i] == '.') {
        for (++i; i < n && IsDigit(s[i]); ++i) {
            anyDigit = true;
            if (mantissa == 0 && s[i] == '0') {
                // In "0.05" the zero after the point makes the exponent -1 and the 5 makes it -2,
                // giving 5 / 100.
                --exponent;
                continue;
            }
            if (digits < 19) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
                ++digits;
                --exponent;
            } else if (s[i] != '0') {
                exact = false;
            }
        }
    }
    // Refuses a lone sign or point, while "5." and ".5" pass.
    if (!anyDigit) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negExp = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
        if (i == n || !IsDigit(s[i])) return false;
        int e = 0;
        // The cap stops e at 999999 at most, so it cannot overflow, yet the remaining digits are
        // still consumed.
        for (; i < n && IsDigit(s[i]); ++i)
            if (e < 100000) e = e * 10 + (s[i] - '0');
        exponent += negExp ? -e : e;
    }
    if (i != n) return false;
    // Zero is settled before the exponent is looked at, so "0e999999" is simply zero; "-0" keeps
    // its sign.
    if (mantissa == 0) {
        out = negative ? -0.0L : 0.0L;
        return true;
    }
    if (!exact || exponent > kMaxExactPow10 || exponent < -kMaxExactPow10) return SlowParse(s, out);
    // Both operands are exact, so one multiplication or division rounds once, like strtold.
    long double m = static_cast<long double>(mantissa);
    // Negative exponents divide because 0.1 and its powers have no exact binary form: "12.5"
    // becomes 125 / 10.
    long double v = exponent >= 0 ? m * Pow10(exponent) : m / Pow10(-exponent);
    out = negative ? -v : v;
    return true;
}

}  // namespace velsorn
