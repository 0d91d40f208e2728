// The shortest round-trip text of a long double in exact integer arithmetic: the value and the two
// half-way points to its neighbours are scaled by a power of ten, digits are dropped while the
// interval still holds a shorter number, and the last digit is rounded to the nearest (ties to
// even). The layout (fixed or scientific, whichever is shorter) follows std::to_chars.

#include "cad/shortest_number.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace velsorn::cad {

namespace {

using U128 = unsigned __int128;

// The 80-bit extended format: a 64-bit significand with its leading bit stored, a 15-bit exponent.
constexpr bool kExtended = std::numeric_limits<long double>::digits == 64 &&
                           std::numeric_limits<long double>::max_exponent == 16384 &&
                           std::numeric_limits<long double>::radix == 2;

char* ByLibrary(char* out, long double value) { return std::to_chars(out, out + kShortestTextMax, value).ptr; }

// 5^26 is the largest power whose product with a 66-bit scaled significand fits in 128 bits.
constexpr int kMostScale = 26;
struct Pow5Table {
    std::uint64_t v[kMostScale + 1];
};
constexpr Pow5Table kPow5 = [] {
    Pow5Table t{};
    std::uint64_t p = 1;
    for (int i = 0; i <= kMostScale; ++i, p *= 5) t.v[i] = p;
    return t;
}();

// x / 10 and x % 10 without a 128-bit division (the library call is several times slower).
inline U128 Div10(U128 x, unsigned& rem) {
    const auto hi = static_cast<std::uint64_t>(x >> 64), lo = static_cast<std::uint64_t>(x);
    if (hi == 0) {
        rem = static_cast<unsigned>(lo % 10);
        return lo / 10;
    }
    // hi·2^64 + lo = 10·(hi/10)·2^64 + r·2^64 + lo, and 2^64 = 10·1844674407370955161 + 6.
    const std::uint64_t r = hi % 10, low = lo % 10 + 6 * r;
    const std::uint64_t q = r * 1844674407370955161ULL + lo / 10 + low / 10;
    rem = static_cast<unsigned>(low % 10);
    return (static_cast<U128>(hi / 10) << 64) | q;
}

inline U128 Div10(U128 x) {
    unsigned rem;
    return Div10(x, rem);
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the 8 digits of n < 10^8, leading zeros included, at p: four pairs, two at a time.
inline void EightDigits(char* p, std::uint32_t n) {
    const std::uint32_t high = n / 10000, low = n % 10000;
    std::memcpy(p, kPairs + 2 * (high / 100), 2);
    std::memcpy(p + 2, kPairs + 2 * (high % 100), 2);
    std::memcpy(p + 4, kPairs + 2 * (low / 100), 2);
    std::memcpy(p + 6, kPairs + 2 * (low % 100), 2);
}

// Writes n's digits ending just before `end` and returns where they begin.
char* DigitsBefore(char* end, std::uint64_t n) {
    while (n >= 100000000) {
        end -= 8;
        EightDigits(end, static_cast<std::uint32_t>(n % 100000000));
        n /= 100000000;
    }
    auto rest = static_cast<std::uint32_t>(n);
    while (rest >= 100) {
        end -= 2;
        std::memcpy(end, kPairs + 2 * (rest % 100), 2);
        rest /= 100;
    }
    if (rest >= 10) {
        end -= 2;
        std::memcpy(end, kPairs + 2 * rest, 2);
    } else {
        *--end = static_cast<char>('0' + rest);
    }
    return end;
}

// Room for the digits of a number: they end at kDigitsEnd, and fixed-size copies of kCopy bytes
// from any of them stay inside.
constexpr int kCopy = 24, kDigitsEnd = 40, kDigitsRoom = kDigitsEnd + kCopy;

// Writes the decimal digits of x (below 2^83) to end at buf + kDigitsEnd; returns where they
// begin.
const char* Digits(U128 x, char (&buf)[kDigitsRoom]) {
    char* const end = buf + kDigitsEnd;
    if (!(x >> 64)) return DigitsBefore(end, static_cast<std::uint64_t>(x));
    // x / 10^19 as (x / 2^19) / 5^19, in 64 bits.
    constexpr std::uint64_t kTen19 = 10000000000000000000ULL, kFive19 = 19073486328125ULL;
    const std::uint64_t high = static_cast<std::uint64_t>(x >> 19) / kFive19;
    char* p = DigitsBefore(end, static_cast<std::uint64_t>(x - static_cast<U128>(high) * kTen19));
    while (p > end - 19) *--p = '0';
    return DigitsBefore(p, high);
}

// Drops the last k digits of the scaled value and bounds when a number with k fewer digits still
// lies between the bounds: the same as dropping one at a time k times, with k divisions fewer.
struct Dropper {
    std::uint64_t vr, vp, vm;
    int removed;
    unsigned last;
    bool vrExact, vmExact;

    template <std::uint64_t P, int K>
    bool Drop() {
        const std::uint64_t p = vp / P, m = vm / P;
        if (p <= m) return false;
        const std::uint64_t dropped = vr % P;
        vmExact &= vm % P == 0;
        vrExact &= last == 0 && dropped % (P / 10) == 0;
        last = static_cast<unsigned>(dropped / (P / 10));
        vr /= P, vp = p, vm = m;
        removed += K;
        return true;
    }
};

// Lays out digits·10^exponent as std::to_chars does: fixed notation unless scientific is shorter
// (a tie goes to fixed); `digits` has no trailing zero and kCopy readable bytes after each digit.
// The copies are of a fixed size, which the room of kShortestTextMax allows.
char* Layout(char* out, bool negative, const char* digits, int len, int exponent) {
    int lower = -(len + 3), upper = 5;
    if (len == 1) ++lower, --upper;  // scientific notation then has no point
    if (negative) *out++ = '-';
    if (exponent >= lower && exponent <= upper) {
        if (exponent >= 0) {
            std::memcpy(out, digits, kCopy);
            out += len;
            std::memset(out, '0', 8);
            return out + exponent;
        }
        const int whole = len + exponent;
        if (whole <= 0) {
            std::memcpy(out, "0.000", 5);
            out += 2 - whole;
            std::memcpy(out, digits, kCopy);
            return out + len;
        }
        std::memcpy(out, digits, kCopy);
        out += whole;
        *out++ = '.';
        std::memcpy(out, digits + whole, kCopy);
        return out - exponent;
    }
    *out++ = digits[0];
    if (len > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, kCopy);
        out += len - 1;
    }
    int e = exponent + len - 1;
    *out++ = 'e';
    *out++ = e < 0 ? '-' : '+';
    if (e < 0) e = -e;
    if (e >= 1000) *out++ = static_cast<char>('0' + e / 1000);
    if (e >= 100) *out++ = static_cast<char>('0' + e / 100 % 10);
    *out++ = static_cast<char>('0' + e / 10 % 10);
    *out++ = static_cast<char>('0' + e % 10);
    return out;
}

// A whole number below 2^64: its own digits are the shortest text that reads back to it, since
// every other number in its rounding interval has a fraction.
char* WholeNumber(char* out, bool negative, std::uint64_t n) {
    int zeros = 0;
    while (n % 10 == 0) n /= 10, ++zeros;
    char buf[kDigitsRoom] = {};
    const char* digits = Digits(n, buf);
    return Layout(out, negative, digits, static_cast<int>(buf + kDigitsEnd - digits), zeros);
}

}  // namespace

char* ShortestText(char* out, long double value) {
    if constexpr (!kExtended) {
        return ByLibrary(out, value);
    } else {
        unsigned char bytes[sizeof(long double)];
        std::memcpy(bytes, &value, sizeof value);
        std::uint64_t m;
        std::uint16_t signExp;
        std::memcpy(&m, bytes, 8);
        std::memcpy(&signExp, bytes + 8, 2);
        const bool negative = (signExp >> 15) != 0;
        const int biased = signExp & 0x7fff;
        if (biased == 0 && m == 0) {
            if (negative) *out++ = '-';
            *out++ = '0';
            return out;
        }
        // Denormals, infinities, NaNs and unnormal encodings are left to the library.
        if (biased == 0 || biased == 0x7fff || (m >> 63) == 0) return ByLibrary(out, value);
        const int e2 = biased - 16383 - 63;  // value = ±m·2^e2
        if (e2 == 0) return WholeNumber(out, negative, m);
        if (e2 > 0) return ByLibrary(out, value);
        const int shift = -e2;
        if (shift < 64 && (m & ((std::uint64_t{1} << shift) - 1)) == 0) return WholeNumber(out, negative, m >> shift);

        // Scaled by 10^q the interval between the half-way points is wider than 1, so it holds a
        // whole number and the digit dropping below starts fine enough. floor(s·log10 2) is exact
        // as (s·78913) >> 18 for these s.
        const int q = ((shift * 78913) >> 18) + 2;
        if (q > kMostScale) return ByLibrary(out, value);
        // value·10^q = 4m·5^q / 2^(2 + shift - q), the half-way points (4m ± 2)·5^q (4m - 1 below
        // a power of two, where the neighbour below is nearer).
        const std::uint64_t p5 = kPow5.v[q];
        const int bits = 2 + shift - q;
        const U128 mid = (static_cast<U128>(m) * p5) << 2;
        const U128 up = mid + 2 * static_cast<U128>(p5);
        const U128 down = mid - (m == (std::uint64_t{1} << 63) && biased > 1 ? 1 : 2) * static_cast<U128>(p5);
        const U128 mask = (static_cast<U128>(1) << bits) - 1;
        // A half-way point reads back to the value itself when the significand is even.
        const bool acceptBounds = (m & 1) == 0;
        U128 vr = mid >> bits, vp = up >> bits, vm = down >> bits;
        bool vrExact = (mid & mask) == 0;
        bool vmExact = acceptBounds && (down & mask) == 0;
        if (!acceptBounds && (up & mask) == 0) --vp;  // the upper half-way point is outside

        int removed = 0;
        unsigned last = 0;
        // One digit at a time while the numbers need 128 bits, then in 64 bits several at a time.
        while (vp >> 64) {
            unsigned rp, rm, rr;
            const U128 p10 = Div10(vp, rp), m10 = Div10(vm, rm);
            if (p10 <= m10) break;
            const U128 r10 = Div10(vr, rr);
            vmExact &= rm == 0;
            vrExact &= last == 0;
            last = rr;
            vr = r10, vp = p10, vm = m10;
            ++removed;
        }
        if (!(vp >> 64)) {
            Dropper d{static_cast<std::uint64_t>(vr),
                      static_cast<std::uint64_t>(vp),
                      static_cast<std::uint64_t>(vm),
                      removed,
                      last,
                      vrExact,
                      vmExact};
            while (d.Drop<10000, 4>()) {
            }
            d.Drop<100, 2>();
            d.Drop<10, 1>();
            vr = d.vr, vp = d.vp, vm = d.vm, removed = d.removed, last = d.last, vrExact = d.vrExact,
            vmExact = d.vmExact;
        }
        if (vmExact) {
            // The lower half-way point itself may end in zeros and be the shortest.
            for (;;) {
                unsigned rm, rr;
                const U128 m10 = Div10(vm, rm);
                if (rm != 0) break;
                const U128 r10 = Div10(vr, rr);
                vrExact &= last == 0;
                last = rr;
                vr = r10, vp = Div10(vp), vm = m10;
                ++removed;
            }
        }
        if (vrExact && last == 5 && (static_cast<unsigned>(vr) & 1) == 0) last = 4;  // a tie goes to even
        const U128 output = vr + (((vr == vm && !vmExact) || last >= 5) ? 1 : 0);
        const int exponent = removed - q;

        char buf[kDigitsRoom] = {};
        const char* digits = Digits(output, buf);
        const int len = static_cast<int>(buf + kDigitsEnd - digits);
        // A fraction's shortest text is never a whole number; were it so, the library decides.
        if (exponent >= 0) return ByLibrary(out, value);
        return Layout(out, negative, digits, len, exponent);
    }
}

}  // namespace velsorn::cad
