#pragma once
// A writer over a text the test keeps, so output can be read after the
// streams were moved into an output context and dropped.

#include <string>
#include <string_view>

#include "wm/output/io.hpp"

namespace wm::commands::testing {

class KeptWriter final : public output::Writer {
public:
    explicit KeptWriter(std::string& text) : text_(text) {}
    void write_all(std::string_view bytes) override { text_.append(bytes); }
    void flush() override { ++flushes; }
    int flushes = 0;

private:
    std::string& text_;
};

}  // namespace wm::commands::testing
