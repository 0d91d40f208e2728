// The built-in city list and the reader of the user's replacement list.
#include "app/settings/city_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/text_encoding.h"

namespace velsorn {
namespace {

// UTF-16 without its mark; unpaired surrogates become U+FFFD, an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
    std::string out;
    // The casts to unsigned char keep bytes of 0x80 and above from widening to negative numbers,
    // which would spoil the shift and the OR. The caller must see to it that i + 1 lies inside the
    // text.
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        // A pair takes four bytes from i on, so a high surrogate at the very end is not paired
        // with bytes past the text.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of 2 then skips the low half.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        // After a lone high surrogate i has not moved on, so the unit behind it is still decoded
        // in its own right.
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}

}  // namespace

const std::vector<std::string>& BuiltInCities() {
    static const std::vector<std::string> cities = {
        "基準  ,36°00′", "北海道,43°04′", "青森  ,40°49′", "岩手  ,39°42′", "宮城  ,38°16′", "秋田  ,39°43′",
        "山形  ,38°14′", "福島  ,37°45′", "茨城  ,36°22′", "栃木  ,36°34′", "群馬  ,36°23′", "埼玉  ,35°51′",
        "千葉  ,35°36′", "東京  ,35°40′", "神奈川,35°27′", "新潟  ,37°54′", "富山  ,36°42′", "金沢  ,36°34′",
        "福井  ,36°04′", "山梨  ,35°40′", "長野  ,36°39′", "岐阜  ,35°23′", "静岡  ,34°58′", "愛知  ,35°11′",
        "三重  ,34°44′", "滋賀  ,35°00′", "京都  ,35°01′", "大阪  ,34°41′", "兵庫  ,34°41′", "奈良  ,34°41′",
        "和歌山,34°13′", "鳥取  ,35°30′", "島根  ,35°28′", "岡山  ,34°39′", "広島  ,34°24′", "山口  ,34°11′",
        "徳島  ,34°04′", "香川  ,34°20′", "愛媛  ,33°50′", "高知  ,33°33′", "福岡  ,33°36′", "佐賀  ,33°15′",
        "長崎  ,32°44′", "熊本  ,32°47′", "大分  ,33°14′", "宮崎  ,31°54′", "鹿児島,31°36′", "沖縄  ,26°12′",
    };
    return cities;
}

std::string DecodeTextFile(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return SanitizeUtf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
    // Unchanged by sanitizing means valid UTF-8, and plain ASCII passes here too. CP932 comes last
    // because nothing checks whether the bytes really are in it.
    if (SanitizeUtf8(bytes) == bytes) return std::string(bytes);
    return CodePageToUtf8(bytes, "ANSI_932");
}

std::vector<std::string> ParseCityList(std::string_view text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Either character ends a line, so CR LF leaves an empty piece between the two, which the
        // blank test drops. Kept lines are not trimmed.
        auto end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (line.find_first_not_of(" \t") != std::string_view::npos) out.emplace_back(line);
        pos = end + 1;
    }
    return out;
}

std::string LoadCityListFile(const std::filesystem::path& file, std::vector<std::string>& cities) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return "";
    if (!std::filesystem::is_regular_file(file, ec)) return "not a regular file";
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::strerror(errno);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::strerror(errno);
    auto entries = ParseCityList(DecodeTextFile(bytes));
    // The list is replaced as a whole and only after a complete read, so each early return leaves
    // the caller's entries untouched.
    if (!entries.empty()) cities = std::move(entries);
    return "";
}

}  // namespace velsorn
