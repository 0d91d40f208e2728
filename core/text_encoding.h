// Text of DXF files older than AC1021: 8-bit code pages named by $DWGCODEPAGE, converted to and from
// UTF-8 with iconv, and the "\U+XXXX" escapes those files use for characters their code page lacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velsorn {

// The code page of a drawing that does not name one: Japanese drawings are Shift-JIS.
inline constexpr std::string_view kDefaultDwgCodePage = "ANSI_932";

// The iconv name of a $DWGCODEPAGE value ("ANSI_932" -> "CP932", case-insensitive), or "" when the
// value names no code page this system can convert.
std::string IconvNameForCodePage(std::string_view dwgCodePage);

// True when the text holds no byte above 0x7F; such text is the same in every supported code page.
bool IsAscii(std::string_view text);

// Valid UTF-8 stays as it is; every invalid byte becomes U+FFFD.
std::string SanitizeUtf8(std::string_view text);

// Text fit for a message on a terminal: valid UTF-8 stays, control characters and invalid bytes
// become \xNN, so bytes of a binary file cannot move the cursor or change the terminal.
std::string PrintableText(std::string_view text);

// Appends one Unicode code point as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t cp);

// Replaces every "\U+XXXX" escape (exactly four hex digits) by the UTF-8 of that code point;
// anything else, malformed escapes included, is kept as written.
std::string DecodeUnicodeEscapes(std::string_view text);

// Converts between one code page and UTF-8, keeping its iconv descriptors open for repeated use.
// One converter per thread: the descriptors carry state between calls.
class CodePageConverter {
public:
    // An unknown code page falls back to kDefaultDwgCodePage; codePage() tells what was chosen.
    explicit CodePageConverter(std::string_view dwgCodePage = kDefaultDwgCodePage);
    ~CodePageConverter();
    CodePageConverter(CodePageConverter&&) noexcept;
    CodePageConverter& operator=(CodePageConverter&&) noexcept;

    // The $DWGCODEPAGE value in use, upper-cased ("ANSI_932").
    const std::string& codePage() const;

    // 8-bit text to UTF-8; a byte sequence the code page does not define becomes U+FFFD.
    // "\U+XXXX" escapes are left alone (see DecodeUnicodeEscapes).
    std::string toUtf8(std::string_view text) const;

    // UTF-8 to 8-bit text; a character the code page lacks is written as "\U+XXXX" (code points
    // above U+FFFF as the escapes of their UTF-16 pair); invalid UTF-8 bytes become "?".
    std::string fromUtf8(std::string_view utf8) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One-shot forms of the converter, for code that converts a handful of texts.
std::string CodePageToUtf8(std::string_view text, std::string_view dwgCodePage = kDefaultDwgCodePage);
std::string Utf8ToCodePage(std::string_view utf8, std::string_view dwgCodePage = kDefaultDwgCodePage);

}  // namespace velsorn
