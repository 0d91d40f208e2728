// Code-page conversion with glibc iconv, and the "\U+XXXX" escapes of older DXF text.
#include "core/text_encoding.h"
#include "core/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace velsorn {

namespace {

// Turns 8-bit drawing text into UTF-8 and back through two iconv descriptors, and checks, escapes
// and unescapes UTF-8 by hand. DecodeUtf8At is the shared validity test: its callers step through
// a text by the length it returns. ConvertRun stops at the first input iconv refuses; toUtf8 and
// fromUtf8 then write a substitute, step past that input and call it again until nothing is left.
// Pure ASCII text skips iconv. The one-shot functions open a new converter for each non-ASCII
// text, so a loop over many texts should keep one CodePageConverter.
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at s[i] and its code point, or 0 when it is invalid.
std::size_t DecodeUtf8At(std::string_view s, std::size_t i, std::uint32_t& cp) {
    // Plain char may be signed; without the cast a byte such as 0xE3 would be negative and pass as
    // ASCII.
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t len;
    std::uint32_t min;
    // The lead byte fixes the length and the first bits of cp, and min is the smallest code point
    // that needs this length. E3 81 82 starts with cp 3, becomes 0xC1 and ends as 0x3042.
    if ((b & 0xE0) == 0xC0) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        // A continuation byte or 0xF8 and above cannot start a sequence. cp is not set here, so
        // callers must test the length first.
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 80 would give 0, below min 0x80), values past the Unicode range
    // and surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The code unit of a "\U+XXXX" escape at s[i], or -1 when none starts there.
long EscapeAt(std::string_view s, std::size_t i) {
    // The length test comes first because it guards the reads after it; it also lets a caller pass
    // an i beyond the end of the text.
    if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+') return -1;
    long v = 0;
    for (std::size_t k = 3; k < 7; ++k) {
        int d = HexDigit(s[i + k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// EscapeAt reads exactly four digits, so the unit is padded with zeros (0x41 gives \U+0041) and
// masked to 16 bits.
void AppendEscape(std::string& out, std::uint32_t unit) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(unit & 0xFFFF));
    out += buf;
}

// Runs one iconv conversion of a whole input; returns false at the first byte it cannot convert,
// with `in`/`inLeft` pointing there and everything before it appended to out.
bool ConvertRun(iconv_t cd, const char*& in, std::size_t& inLeft, std::string& out) {
    char buf[1024];
    while (inLeft > 0) {
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        std::size_t r = iconv(cd, const_cast<char**>(&in), &inLeft, &dst, &dstLeft);
        // A call that fails may still have converted a prefix, so its output is kept before the
        // result is examined.
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (r == static_cast<std::size_t>(-1)) {
            // E2BIG only means that buf is full: in and inLeft have moved on, and the next round
            // continues with an empty buffer.
            if (errno == E2BIG) continue;
            // The same descriptor goes on after the bad input, so it must return to its initial
            // state first.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            return false;
        }
    }
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    // With no input iconv writes what the descriptor still holds and resets it, so the next text
    // starts afresh.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    return true;
}

}  // namespace

// Does not check cp: callers must keep out surrogates and values above 0x10FFFF. 0x3042 takes the
// three-byte branch and gives E3 81 82.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string IconvNameForCodePage(std::string_view dwgCodePage) {
    std::string name = UpperAscii(dwgCodePage);
    std::string iconvName;
    if (name.rfind("ANSI_", 0) == 0 || name.rfind("DOS", 0) == 0) {
        // Only the two prefixes get here, so the first letter tells their length: "DOS437" gives
        // "CP437". A bare "DOS" leaves no digits and is refused.
        std::string digits = name.substr(name[0] == 'A' ? 5 : 3);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return "";
        iconvName = "CP" + digits;
    } else if (name == "ISO8859-1" || name == "ISO-8859-1") {
        iconvName = "ISO-8859-1";
    } else if (name == "ASCII") {
        iconvName = "CP1252";  // "ASCII" drawings routinely carry Latin-1 bytes anyway
    } else if (name == "BIG5" || name == "GBK" || name == "JOHAB") {
        iconvName = name;
    } else {
        return "";
    }
    // A well-formed name may still be unknown to this system, so it is opened once as a trial.
    iconv_t cd = iconv_open("UTF-8", iconvName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    iconv_close(cd);
    return iconvName;
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp;
        std::size_t len = DecodeUtf8At(text, i, cp);
        if (len == 0) {
            out += kReplacementUtf8;
            // Only one byte is skipped, so a valid character right after it is still found; a
            // cut-off E3 81 gives two replacement characters.
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp;
        const std::size_t len = DecodeUtf8At(text, i, cp);
        // U+0080 to U+009F are valid UTF-8 but are control characters too, so both bytes are
        // escaped: C2 85 becomes \xC2\x85. Line feeds and tabs are escaped as well.
        if (len == 0 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
            for (std::size_t k = 0; k < std::max<std::size_t>(len, 1); ++k) {
                static const char kHex[] = "0123456789ABCDEF";
                const auto byte = static_cast<unsigned char>(text[i + k]);
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            }
            i += std::max<std::size_t>(len, 1);
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string DecodeUnicodeEscapes(std::string_view text) {
    if (text.find('\\') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        long unit = EscapeAt(text, i);
        if (unit < 0) {
            out += text[i++];
            continue;
        }
        // Characters above U+FFFF are written as two escapes, high surrogate first. D83D and DE00
        // give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both escapes, 14 characters, are used
        // up.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            long low = EscapeAt(text, i + 7);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                    (static_cast<std::uint32_t>(low) - 0xDC00));
                i += 14;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) out += kReplacementUtf8;  // a lone surrogate is no character
        else AppendUtf8(out, static_cast<std::uint32_t>(unit));
        i += 7;
    }
    return out;
}

// Owns both descriptors; iconv_t(-1) marks one that is not open and must not be closed.
struct CodePageConverter::Impl {
    std::string codePage;
    iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
    iconv_t fromUtf8 = reinterpret_cast<iconv_t>(-1);

    ~Impl() {
        if (toUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8);
        if (fromUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(fromUtf8);
    }
};

CodePageConverter::CodePageConverter(std::string_view dwgCodePage) : impl_(std::make_unique<Impl>()) {
    std::string iconvName = IconvNameForCodePage(dwgCodePage);
    impl_->codePage = UpperAscii(dwgCodePage);
    // Name and codePage are replaced together, so codePage() names the code page really in use.
    if (iconvName.empty()) {
        iconvName = IconvNameForCodePage(kDefaultDwgCodePage);
        impl_->codePage = std::string(kDefaultDwgCodePage);
    }
    impl_->toUtf8 = iconv_open("UTF-8", iconvName.c_str());
    impl_->fromUtf8 = iconv_open(iconvName.c_str(), "UTF-8");
}

// Defaulted here, where Impl is complete, as unique_ptr needs for deletion. A moved-from converter
// has no Impl and may only be destroyed or assigned to.
CodePageConverter::~CodePageConverter() = default;
CodePageConverter::CodePageConverter(CodePageConverter&&) noexcept = default;
CodePageConverter& CodePageConverter::operator=(CodePageConverter&&) noexcept = default;

const std::string& CodePageConverter::codePage() const { return impl_->codePage; }

std::string CodePageConverter::toUtf8(std::string_view text) const {
    if (IsAscii(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 3 / 2);
    const char* in = text.data();
    std::size_t left = text.size();
    // With no descriptor the bytes can only be kept where they already form valid UTF-8.
    if (impl_->toUtf8 == reinterpret_cast<iconv_t>(-1)) return SanitizeUtf8(text);
    while (!ConvertRun(impl_->toUtf8, in, left, out)) {
        // An undefined byte (or a lead byte without its trail) costs one replacement character.
        out += kReplacementUtf8;
        ++in;
        --left;
    }
    return out;
}

std::string CodePageConverter::fromUtf8(std::string_view utf8) const {
    if (IsAscii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    if (impl_->fromUtf8 == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
    // Where iconv stops, one missing character costs one escape and conversion goes on after it.
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    while (!ConvertRun(impl_->fromUtf8, in, left, out)) {
        std::size_t at = static_cast<std::size_t>(in - utf8.data());
        std::uint32_t cp;
        std::size_t len = DecodeUtf8At(utf8, at, cp);
        if (len == 0) {
            out += '?';
            len = 1;
        } else if (cp >= 0x10000) {
            // Splits the code point the way DecodeUnicodeEscapes joins it: U+20000 gives D840 and
            // DC00.
            AppendEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
            AppendEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            AppendEscape(out, cp);
        }
        in += len;
        left -= len;
    }
    return out;
}

std::string CodePageToUtf8(std::string_view text, std::string_view dwgCodePage) {
    if (IsAscii(text)) return std::string(text);
    return CodePageConverter(dwgCodePage).toUtf8(text);
}

std::string Utf8ToCodePage(std::string_view utf8, std::string_view dwgCodePage) {
    if (IsAscii(utf8)) return std::string(utf8);
    return CodePageConverter(dwgCodePage).fromUtf8(utf8);
}

}  // namespace velsorn
