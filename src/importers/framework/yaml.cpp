#include "wm/importers/framework/yaml.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <streambuf>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/utf8.hpp"

namespace wm::importers {

namespace {

constexpr std::string_view kCoreTag = "tag:yaml.org,2002:";

// The text as a stream without copying it.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(std::string_view text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// Thrown by the handler to stop the parser.
struct Stop {
    std::string message;
    YAML::Mark mark;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_of(std::string_view text, bool (*pred)(char)) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!pred(c)) return false;
    }
    return true;
}

bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool one_of(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words) {
        if (text == w) return true;
    }
    return false;
}

bool is_null_text(std::string_view t) { return one_of(t, {"", "~", "null", "Null", "NULL"}); }

std::optional<bool> bool_text(std::string_view t, bool yaml11) {
    if (one_of(t, {"true", "True", "TRUE"})) return true;
    if (one_of(t, {"false", "False", "FALSE"})) return false;
    if (yaml11) {
        if (one_of(t, {"yes", "Yes", "YES", "on", "On", "ON"})) return true;
        if (one_of(t, {"no", "No", "NO", "off", "Off", "OFF"})) return false;
    }
    return std::nullopt;
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool is_float_text(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t int_digits = 0, frac_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++int_digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i])) ++i, ++frac_digits;
    }
    if (int_digits == 0 && frac_digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        std::size_t exp_digits = 0;
        while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == t.size();
}

Json float_value(const std::string& text) {
    errno = 0;
    double d = std::strtod(text.c_str(), nullptr);
    return d;
}

// An integer in `base` from `digits`, negative when `negative`; a value
// beyond 64 bits becomes a float.
std::optional<Json> integer_value(std::string_view digits, int base, bool negative) {
    unsigned __int128 n = 0;
    for (char c : digits) {
        int d = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        n = n * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (n > static_cast<unsigned __int128>(std::numeric_limits<std::uint64_t>::max()) + 1) return std::nullopt;
    }
    if (!negative) {
        if (n > std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
        return Json(static_cast<std::uint64_t>(n));
    }
    if (n == 0) return Json(std::uint64_t{0});
    if (n > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + 1) return std::nullopt;
    return Json(static_cast<std::int64_t>(-static_cast<__int128>(n)));
}

std::optional<Json> int_text(const std::string& t) {
    std::string_view v = t;
    bool negative = false;
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        negative = v[0] == '-';
        v.remove_prefix(1);
        if (all_of(v, is_digit)) {
            if (auto n = integer_value(v, 10, negative)) return n;
            return float_value(t);
        }
        return std::nullopt;
    }
    if (v.size() > 2 && v[0] == '0' && v[1] == 'o' && all_of(v.substr(2), is_octal_digit))
        return integer_value(v.substr(2), 8, false).value_or(float_value(t));
    if (v.size() > 2 && v[0] == '0' && v[1] == 'x' && all_of(v.substr(2), is_hex_digit)) {
        if (auto n = integer_value(v.substr(2), 16, false)) return n;
        return Json(t);
    }
    if (all_of(v, is_digit)) {
        if (auto n = integer_value(v, 10, false)) return n;
        return float_value(t);
    }
    return std::nullopt;
}

std::optional<Json> special_float_text(std::string_view t) {
    std::string_view v = t;
    bool negative = false;
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        negative = v[0] == '-';
        v.remove_prefix(1);
    }
    if (one_of(v, {".inf", ".Inf", ".INF"}))
        return Json(negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    if (v.size() == t.size() && one_of(v, {".nan", ".NaN", ".NAN"}))
        return Json(std::numeric_limits<double>::quiet_NaN());
    return std::nullopt;
}

// A plain scalar under the core schema.
Json plain_scalar(const std::string& text, bool yaml11) {
    if (is_null_text(text)) return nullptr;
    if (auto b = bool_text(text, yaml11)) return *b;
    if (text.empty()) return text;
    char first = text[0];
    if (is_digit(first) || first == '-' || first == '+' || first == '.') {
        if (auto n = int_text(text)) return *n;
        if (is_float_text(text)) return float_value(text);
        if (auto f = special_float_text(text)) return *f;
    }
    return text;
}

// Counts and sizes of a value, for aliases and the depth check.
struct Measure {
    std::size_t values = 0;
    std::size_t bytes = 0;
    std::size_t height = 0;  // 0 for a scalar, 1 + the deepest child for a collection
};

struct Anchored {
    Json value;
    Measure measure;
};

// The parser writes the escapes \N and \_ of double-quoted scalars as the
// single bytes 0x85 and 0xA0, not as UTF-8: every byte outside valid UTF-8 is
// taken as the code point of its value.
std::string utf8_scalar(const std::string& text) {
    if (utf8::is_valid(text)) return text;
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        utf8::Decoded d = utf8::decode(text, pos);
        if (d.ok) {
            out.append(text, pos, d.length);
        } else {
            for (std::size_t i = 0; i < d.length; ++i)
                utf8::append(out, static_cast<unsigned char>(text[pos + i]));
        }
        pos += d.length;
    }
    return out;
}

class Builder final : public YAML::EventHandler {
public:
    explicit Builder(bool yaml11) : yaml11_(yaml11) {}

    std::optional<Json> result;
    int documents = 0;

    void OnDocumentStart(const YAML::Mark& mark) override {
        if (++documents > 1) throw Stop{"more than one document", mark};
    }
    void OnDocumentEnd() override {}

    void OnAnchor(const YAML::Mark&, const std::string& name) override { pending_anchor_name_ = name; }

    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        name_anchor(anchor);
        if (expecting_key()) {
            key("null", false, mark, anchor);
            return;
        }
        scalar_value(nullptr, 0, mark, anchor);
    }

    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  const std::string& parsed) override {
        const std::string value = utf8_scalar(parsed);
        name_anchor(anchor);
        if (expecting_key()) {
            bool merge = (tag == "?" && value == "<<") || tag == std::string(kCoreTag) + "merge";
            key(value, merge, mark, anchor);
            return;
        }
        scalar_value(typed(tag, value, mark), value.size(), mark, anchor);
    }

    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        auto found = anchors_.find(anchor);
        if (found == anchors_.end())
            throw Stop{"alias *" + anchor_name(anchor) + " is used inside its own anchor", mark};
        const Anchored& anchored = found->second;
        charge(anchored.measure, mark);
        if (frames_.size() + anchored.measure.height > kMaxYamlDepth) throw depth_error(mark);
        if (expecting_key()) {
            if (!anchored.value.is_string()) throw Stop{"a mapping key must be a scalar", mark};
            key(anchored.value.get<std::string>(), false, mark, 0);
            return;
        }
        deliver(Json(anchored.value), anchored.measure, mark);
    }

    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(mark, anchor, false);
    }
    void OnSequenceEnd() override { close(); }

    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(mark, anchor, true);
    }
    void OnMapEnd() override { close(); }

private:
    struct Frame {
        Json value;
        bool is_map = false;
        YAML::Mark mark;
        YAML::anchor_t anchor = 0;
        Measure measure;
        // Mappings: the key waiting for its value, and the merge sources.
        bool have_key = false;
        bool key_is_merge = false;
        std::string key;
        YAML::Mark key_mark;
        std::vector<Json> merges;
    };

    // Every value copied for an alias counts against the budgets.
    void charge(const Measure& measure, const YAML::Mark& mark) {
        alias_values_ += measure.values;
        alias_bytes_ += measure.bytes;
        if (alias_values_ > kMaxYamlValues)
            throw Stop{"aliases expand to more than " + std::to_string(kMaxYamlValues) + " values", mark};
        if (alias_bytes_ > kMaxYamlAliasBytes)
            throw Stop{"aliases expand to more than " + std::to_string(kMaxYamlAliasBytes >> 20) + " MiB of text",
                       mark};
    }

    static Stop depth_error(const YAML::Mark& mark) {
        return Stop{"nesting deeper than " + std::to_string(kMaxYamlDepth), mark};
    }

    bool expecting_key() const { return !frames_.empty() && frames_.back().is_map && !frames_.back().have_key; }

    void name_anchor(YAML::anchor_t anchor) {
        if (anchor != 0 && !pending_anchor_name_.empty()) names_[anchor] = std::move(pending_anchor_name_);
        pending_anchor_name_.clear();
    }

    std::string anchor_name(YAML::anchor_t anchor) const {
        auto found = names_.find(anchor);
        return found == names_.end() ? std::to_string(anchor) : found->second;
    }

    Json typed(const std::string& tag, const std::string& text, const YAML::Mark& mark) const {
        if (tag == "?") return plain_scalar(text, yaml11_);
        if (tag.compare(0, kCoreTag.size(), kCoreTag) != 0) {
            // "!" (quoted, or the non-specific tag) and tags of other vocabularies.
            return tag == "!" ? Json(text) : plain_scalar(text, yaml11_);
        }
        std::string_view type = std::string_view(tag).substr(kCoreTag.size());
        if (type == "str") return text;
        Json value = plain_scalar(text, yaml11_);
        bool fits = (type == "null" && value.is_null()) || (type == "bool" && value.is_boolean()) ||
                    (type == "int" && value.is_number_integer()) || (type == "float" && value.is_number());
        if (type == "float" && value.is_number_integer()) return float_value(text);
        if (fits) return value;
        if (type == "null" || type == "bool" || type == "int" || type == "float")
            throw Stop{wm::quoted(text) + " is not a valid !!" + std::string(type), mark};
        return value;
    }

    void key(std::string text, bool merge, const YAML::Mark& mark, YAML::anchor_t anchor) {
        Frame& frame = frames_.back();
        frame.measure.bytes += text.size();
        if (anchor != 0) anchors_[anchor] = Anchored{Json(text), Measure{1, text.size(), 0}};
        frame.have_key = true;
        frame.key_is_merge = merge;
        frame.key = std::move(text);
        frame.key_mark = mark;
    }

    void scalar_value(Json value, std::size_t bytes, const YAML::Mark& mark, YAML::anchor_t anchor) {
        Measure measure{1, bytes, 0};
        if (anchor != 0) anchors_[anchor] = Anchored{value, measure};
        deliver(std::move(value), measure, mark);
    }

    void open(const YAML::Mark& mark, YAML::anchor_t anchor, bool is_map) {
        name_anchor(anchor);
        if (expecting_key()) throw Stop{"a mapping key must be a scalar", mark};
        if (frames_.size() + 1 > kMaxYamlDepth) throw depth_error(mark);
        Frame frame;
        frame.value = is_map ? Json::object() : Json::array();
        frame.is_map = is_map;
        frame.mark = mark;
        frame.anchor = anchor;
        frame.measure = Measure{1, 0, 1};
        frames_.push_back(std::move(frame));
    }

    void close() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        if (frame.is_map) apply_merges(frame);
        if (frame.anchor != 0) {
            // Keeping a copy for later aliases is work done for them: it counts.
            charge(frame.measure, frame.mark);
            anchors_[frame.anchor] = Anchored{frame.value, frame.measure};
        }
        deliver(std::move(frame.value), frame.measure, frame.mark);
    }

    // Keys of the merged mappings that the mapping does not set itself; of two
    // merged mappings the first wins.
    static void apply_merges(Frame& frame) {
        for (Json& source : frame.merges) {
            for (auto& [key, value] : source.items()) {
                if (!frame.value.contains(key)) frame.value[key] = std::move(value);
            }
        }
    }

    void deliver(Json value, const Measure& measure, const YAML::Mark& mark) {
        if (frames_.empty()) {
            result = std::move(value);
            return;
        }
        Frame& parent = frames_.back();
        parent.measure.values += measure.values;
        parent.measure.bytes += measure.bytes;
        if (measure.height + 1 > parent.measure.height) parent.measure.height = measure.height + 1;
        if (!parent.is_map) {
            parent.value.push_back(std::move(value));
            return;
        }
        parent.have_key = false;
        if (parent.key_is_merge) {
            if (value.is_object()) {
                parent.merges.push_back(std::move(value));
                return;
            }
            if (value.is_array()) {
                for (Json& element : value) {
                    if (!element.is_object()) throw Stop{"a merge key (<<) takes a mapping or a list of mappings", mark};
                }
                for (Json& element : value) parent.merges.push_back(std::move(element));
                return;
            }
            throw Stop{"a merge key (<<) takes a mapping or a list of mappings", mark};
        }
        auto [it, inserted] = parent.value.emplace(parent.key, Json());
        if (!inserted) throw Stop{"duplicate key " + wm::quoted(parent.key), parent.key_mark};
        it.value() = std::move(value);
    }

    bool yaml11_;
    std::vector<Frame> frames_;
    std::map<YAML::anchor_t, Anchored> anchors_;
    std::map<YAML::anchor_t, std::string> names_;
    std::string pending_anchor_name_;
    std::size_t alias_values_ = 0;
    std::size_t alias_bytes_ = 0;
};

Error located(std::string_view name, const std::string& message, const YAML::Mark& mark) {
    std::string text = std::string(name) + ": " + message;
    if (mark.is_null() || mark.line < 0 || mark.column < 0) return Error(std::move(text));
    auto line = static_cast<std::uint32_t>(mark.line + 1);
    auto column = static_cast<std::uint32_t>(mark.column + 1);
    text += " at line " + std::to_string(line) + ", column " + std::to_string(column);
    return Error(std::move(text), std::make_shared<YamlPosition>(line, column));
}

// YAML texts hold no control characters but tab, line feed and carriage
// return; the parser underneath misreads a NUL byte (it takes the byte after
// it as an escape and yields text that is not UTF-8), so they are refused
// before it runs.
std::optional<Error> control_character_error(std::string_view name, std::string_view text) {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            std::string message = std::string(name) + ": control character U+00" + kHex[c >> 4] + kHex[c & 0xF] +
                                  " at line " + std::to_string(line) + ", column " + std::to_string(column);
            return Error(std::move(message), std::make_shared<YamlPosition>(line, column));
        }
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::nullopt;
}

}  // namespace

Expected<std::optional<Json>> read_yaml_document(std::string_view name, std::string_view text, YamlSchema schema) {
    if (auto refused = control_character_error(name, text)) return std::move(*refused);
    MemoryBuffer buffer(text);
    std::istream in(&buffer);
    Builder builder(schema == YamlSchema::CoreWithYaml11Booleans);
    try {
        YAML::Parser parser(in);
        if (!parser.HandleNextDocument(builder)) return std::optional<Json>();
        while (parser.HandleNextDocument(builder)) {
        }
    } catch (const Stop& stop) {
        return located(name, stop.message, stop.mark);
    } catch (const YAML::Exception& e) {
        return located(name, e.msg, e.mark);
    }
    if (!builder.result) return std::optional<Json>(Json(nullptr));
    return std::optional<Json>(std::move(*builder.result));
}

Expected<Json> read_yaml_value(std::string_view name, std::string_view text, YamlSchema schema) {
    auto document = read_yaml_document(name, text, schema);
    if (!document) return std::move(document).error();
    return document->value_or(Json(nullptr));
}

}  // namespace wm::importers
