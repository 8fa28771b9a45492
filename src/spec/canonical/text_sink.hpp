#pragma once
// Where the canonical writer puts its text. A sink counts every byte written
// but keeps only the first `keep` of them, so that the size of a text too big
// to accept can be told without holding it (positional floats can expand a
// 1 MiB file some 55 times). A sink may also stop early: once more than
// `stop_after` bytes were counted, the writers give up, which is how the
// length tests of the placement rules stay cheap on large values.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "wm/core/toml_string.hpp"

namespace wm::spec::canonical {

class TextSink {
public:
    static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

    explicit TextSink(std::string& out, std::size_t keep = kAll, std::size_t stop_after = kAll)
        : out_(out), keep_(keep), stop_after_(stop_after) {}

    void append(std::string_view text) {
        if (out_.size() < keep_) out_.append(text.substr(0, keep_ - out_.size()));
        if (!text.empty()) {
            last_[0] = text.size() >= 2 ? text[text.size() - 2] : last_[1];
            last_[1] = text.back();
        }
        count_ += text.size();
    }
    void append(char c) { append(std::string_view(&c, 1)); }

    // The text as a TOML basic string (or key), escaped straight into the
    // output when everything is kept.
    void append_basic_string(std::string_view text) { append_escaped(text, false); }
    void append_key(std::string_view key) { append_escaped(key, true); }

    // Every byte written, kept or not.
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool stopped() const { return count_ > stop_after_; }
    // The text so far ends with an empty line.
    bool ends_with_blank_line() const { return count_ >= 2 && last_[0] == '\n' && last_[1] == '\n'; }

private:
    static void write_escaped(std::string& to, std::string_view text, bool key) {
        if (key && toml_string::is_bare_key(text)) {
            to += text;
        } else {
            toml_string::append_canonical_basic_string(to, text);
        }
    }

    void append_escaped(std::string_view text, bool key) {
        if (keep_ != kAll || out_.size() != count_) {
            scratch_.clear();
            write_escaped(scratch_, text, key);
            append(scratch_);
            return;
        }
        std::size_t before = out_.size();
        write_escaped(out_, text, key);
        count_ += out_.size() - before;
        last_[0] = out_.size() >= 2 ? out_[out_.size() - 2] : 0;
        last_[1] = out_.back();
    }

    std::string& out_;
    std::string scratch_;
    std::size_t keep_;
    std::size_t stop_after_;
    std::size_t count_ = 0;
    char last_[2] = {0, 0};
};

}  // namespace wm::spec::canonical
