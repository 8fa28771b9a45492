#include "wm/spec/base64.hpp"

#include <array>
#include <cstdint>

namespace wm::spec {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> make_table() {
    std::array<int, 256> t{};
    for (auto& v : t) v = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    return t;
}

constexpr std::array<int, 256> kTable = make_table();

Failure error_at(std::string_view reason, std::size_t position) {
    return fail(std::string(reason) + " at " + std::to_string(position));
}

}  // namespace

Result<std::string> decode_base64_strict(std::string_view text) {
    if (text.size() % 4 != 0) return error_at("invalid length", text.size() - text.size() % 4);
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t block = 0; block < text.size(); block += 4) {
        std::string_view chunk = text.substr(block, 4);
        // Padding sits at the end of a block: 1 or 2 "=" leave 3 or 2 symbols.
        std::size_t pads = 0;
        while (pads < 4 && chunk[3 - pads] == '=') ++pads;
        std::size_t symbols = 4 - pads;
        if (symbols < 2) return error_at("invalid padding length", block + symbols);
        // Padding ends the data: a block after it is not part of the encoding.
        if (pads > 0 && block + 4 < text.size()) return error_at("invalid padding", block + symbols);
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < symbols; ++k) {
            int v = kTable[static_cast<unsigned char>(chunk[k])];
            if (v < 0) return error_at("invalid symbol", block + k);
            bits = (bits << 6) | static_cast<std::uint32_t>(v);
        }
        bits <<= 6 * (4 - symbols);
        std::size_t bytes = symbols - 1;
        // Low bits of the last symbol that carry no data must be zero.
        std::uint32_t unused_mask = (1u << (8 * (3 - bytes))) - 1u;
        if ((bits & unused_mask) != 0) return error_at("non-zero trailing bits", block + symbols - 1);
        for (std::size_t k = 0; k < bytes; ++k) out += static_cast<char>((bits >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

std::string encode_base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        std::size_t left = bytes.size() - i;
        if (left > 1) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += left > 1 ? kAlphabet[(n >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[n & 63] : '=';
    }
    return out;
}

}  // namespace wm::spec
