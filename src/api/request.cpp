#include "wm/api/request.hpp"

#include "ascii.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"

namespace wm::api {

const char* method_name(ApiMethod method) {
    switch (method) {
        case ApiMethod::GET: return "GET";
        case ApiMethod::POST: return "POST";
        case ApiMethod::PUT: return "PUT";
        case ApiMethod::PATCH: return "PATCH";
        case ApiMethod::DELETE: return "DELETE";
    }
    return "GET";
}

ApiRequest ApiRequest::with_header(std::string name, std::string value) && {
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
}

ApiRequest ApiRequest::with_header_str(std::string_view name, std::string_view value) && {
    headers.emplace_back(std::string(name), std::string(value));
    return std::move(*this);
}

ApiRequest ApiRequest::with_json_body(const Json& value) && {
    body = json::to_compact(value);
    headers.emplace_back("content-type", "application/json");
    return std::move(*this);
}

namespace {


bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

void percent_encode(std::string& out, std::string_view text, bool space_as_plus) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (is_unreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ' && space_as_plus) {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
}

}  // namespace

std::optional<std::string_view> ApiResponse::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (detail::ascii_iequal(n, name)) return std::string_view(v);
    }
    return std::nullopt;
}

ApiClient::~ApiClient() = default;

std::string encode_path_segment(std::string_view text) {
    std::string out;
    // A segment of dots alone ("." and ".." above all) would be read as a
    // step within the path; encoded, it is a name like any other.
    if (!text.empty() && text.find_first_not_of('.') == std::string_view::npos) {
        out.reserve(3 * text.size());
        for (std::size_t i = 0; i < text.size(); ++i) out += "%2E";
        return out;
    }
    out.reserve(text.size());
    percent_encode(out, text, false);
    return out;
}

std::optional<std::string> path_segment_problem(std::string_view value, std::string_view what) {
    if (value.empty() || value == "." || value == "..") {
        return quoted(value) + " is not a valid " + std::string(what);
    }
    return std::nullopt;
}

std::string path_with_query(std::string_view path,
                            const std::vector<std::pair<std::string, std::optional<std::string>>>& pairs) {
    std::string out(path);
    bool first = true;
    for (const auto& [key, value] : pairs) {
        if (!value) continue;
        out.push_back(first ? '?' : '&');
        first = false;
        percent_encode(out, key, true);
        out.push_back('=');
        percent_encode(out, *value, true);
    }
    return out;
}

}  // namespace wm::api
