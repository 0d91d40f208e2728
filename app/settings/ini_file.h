// An INI text kept line by line, so that rewriting settings keeps the sections, keys and comments
// it does not know. Section and key names compare without regard to ASCII case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velsorn {

class IniFile {
public:
    // Lines that are neither "[section]" nor "key=value" are kept as they stand and otherwise ignored.
    static IniFile Parse(std::string_view utf8);

    // The value with surrounding blanks removed and one pair of enclosing double quotes taken off.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // A value that is not a whole decimal number within 32 bits gives def.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // Any non-zero integer is true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Replaces the key's value in place, or appends the key to its section (the section to the end).
    void WriteString(std::string_view section, std::string_view key, const std::string& value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The whole text, lines ended by "\n".
    std::string Text() const;

private:
    struct Line {
        std::string raw;    // the text of a line that is not a key
        std::string key;    // empty for a raw line
        std::string value;  // as written in the file
    };
    struct Section {
        std::string name;  // empty for the lines before the first section
        std::vector<Line> lines;
    };
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;

    std::vector<Section> sections_{Section{}};
};

}  // namespace velsorn
