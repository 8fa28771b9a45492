#include "wm/output/io.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wm/core/error.hpp"
#include "wm/core/io_error.hpp"

namespace wm::output {

Writer::~Writer() = default;
Reader::~Reader() = default;

std::string Reader::read_to_end() {
    std::string out;
    char buffer[65536];
    while (true) {
        std::size_t n = read(buffer, sizeof buffer);
        if (n == 0) break;
        out.append(buffer, n);
    }
    return out;
}

void FdWriter::write_all(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw io_error(errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::size_t FdReader::read(char* buffer, std::size_t size) {
    while (true) {
        ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw io_error(errno);
    }
}

void StringWriter::write_all(std::string_view bytes) {
    if (fail) throw io_error(EPIPE);
    text.append(bytes);
}

std::size_t StringReader::read(char* buffer, std::size_t size) {
    std::size_t n = std::min(size, text_.size() - pos_);
    std::memcpy(buffer, text_.data() + pos_, n);
    pos_ += n;
    return n;
}

}  // namespace wm::output
