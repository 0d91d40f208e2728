// Block-wise line splitting for the DXF reader; its numbers are parsed by core/decimal_text.h.
#include "dxf/dxf_lines.h"

#include "core/decimal_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velsorn::dxf {

DxfLineSource::DxfLineSource(int fd, std::size_t blockSize) : fd_(fd), buf_(blockSize < 16 ? 16 : blockSize) {}

bool DxfLineSource::fill() {
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // one line longer than the block
    for (;;) {
        ssize_t n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed_ = true;
        eof_ = true;
        return false;
    }
}

bool DxfLineSource::next(std::string_view& line) {
    for (;;) {
        std::size_t avail = end_ - pos_;
        const char* start = buf_.data() + pos_;
        // Most lines are a few bytes long: a plain loop beats a library call per line.
        const char* p = start + scanned_;
        const char* const stop = start + avail;
        while (p != stop && *p != '\n') ++p;
        std::size_t len;
        if (p != stop) {
            len = static_cast<std::size_t>(p - start);
            pos_ += len + 1;
        } else if (!eof_) {
            scanned_ = avail;  // stays valid: fill() keeps the unread part at the front
            fill();
            continue;
        } else {
            if (failed_ || avail == 0) return false;
            len = avail;  // the last line may lack its line end
            pos_ = end_;
        }
        scanned_ = 0;
        if (len > 0 && start[len - 1] == '\r') --len;
        line = std::string_view(start, len);
        return true;
    }
}

bool ParseDxfInt(std::string_view text, std::int32_t& out) { return ParseDecimalInt(text, out); }

bool ParseDxfReal(std::string_view text, long double& out) { return ParseDecimalReal(text, out); }

}  // namespace velsorn::dxf
