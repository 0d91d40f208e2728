// The low level of the DXF reader: lines of a file read in large blocks, and the numbers of its value
// lines parsed in the C locale whatever the user's locale is.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velsorn::dxf {

// Hands out the lines of an open file descriptor without their line ends (LF or CR LF).
// A line of any length is handed out whole; the file is not closed here.
class DxfLineSource {
public:
    explicit DxfLineSource(int fd, std::size_t blockSize = 1 << 20);

    // The next line, valid until the next call; false at the end of the file or after a read error.
    bool next(std::string_view& line);
    bool readFailed() const { return failed_; }

private:
    bool fill();

    int fd_;
    std::vector<char> buf_;
    std::size_t pos_ = 0;      // start of the unread part
    std::size_t end_ = 0;      // end of the data in buf_
    std::size_t scanned_ = 0;  // bytes after pos_ known to hold no line end
    bool eof_ = false;
    bool failed_ = false;
};

// Integer value of a code or value line; blanks around it are allowed. False when it is no integer
// or does not fit 32 bits.
bool ParseDxfInt(std::string_view text, std::int32_t& out);

// Decimal real of a value line (blanks around it allowed), rounded once to extended precision.
// False when it is no finite decimal number.
bool ParseDxfReal(std::string_view text, long double& out);

}  // namespace velsorn::dxf
