#pragma once
// The standard streams as owned reader and writer objects. Every command
// writes through these; tests use the in-memory ones.

#include <memory>
#include <string>
#include <string_view>

namespace wm::output {

class Writer {
public:
    virtual ~Writer();
    // Writes every byte or throws wm::Error with the system's I/O error text.
    virtual void write_all(std::string_view bytes) = 0;
    virtual void flush() {}
};

class Reader {
public:
    virtual ~Reader();
    // Reads up to `size` bytes; 0 at the end. Throws wm::Error on failure.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // Reads everything that is left.
    std::string read_to_end();
};

// A file descriptor of the process (not closed on destruction). Writes go out
// at once, so a closed pipe fails the write that meets it.
class FdWriter final : public Writer {
public:
    explicit FdWriter(int fd) : fd_(fd) {}
    void write_all(std::string_view bytes) override;

private:
    int fd_;
};

class FdReader final : public Reader {
public:
    explicit FdReader(int fd) : fd_(fd) {}
    std::size_t read(char* buffer, std::size_t size) override;

private:
    int fd_;
};

// Collects what is written; `fail` makes every write throw (a closed stream).
class StringWriter final : public Writer {
public:
    std::string text;
    bool fail = false;
    void write_all(std::string_view bytes) override;
};

class StringReader final : public Reader {
public:
    explicit StringReader(std::string text) : text_(std::move(text)) {}
    std::size_t read(char* buffer, std::size_t size) override;

private:
    std::string text_;
    std::size_t pos_ = 0;
};

}  // namespace wm::output
