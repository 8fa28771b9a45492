#pragma once
// Revision archives made by hand: tar headers field by field (so a test can
// declare sizes, types and names no archiver would write) and gzip around
// them.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wm::testing {

struct TarEntry {
    std::string name;
    std::string content;
    char type = '0';
    std::string linkname;
    std::optional<std::uint64_t> declared_size;  // the size field, when not the content's
    bool bad_checksum = false;
    // Old GNU sparse entry ('S'): the real size, with the content as one data
    // region at its end.
    std::optional<std::uint64_t> sparse_real_size;

    explicit TarEntry(std::string n, std::string c = "", char t = '0')
        : name(std::move(n)), content(std::move(c)), type(t) {}
    TarEntry link_to(std::string target) && {
        linkname = std::move(target);
        return std::move(*this);
    }
    TarEntry declaring(std::uint64_t size) && {
        declared_size = size;
        return std::move(*this);
    }
    TarEntry with_bad_checksum() && {
        bad_checksum = true;
        return std::move(*this);
    }
    TarEntry sparse(std::uint64_t real_size) && {
        type = 'S';
        sparse_real_size = real_size;
        return std::move(*this);
    }
};

inline void put_octal(char* field, std::size_t width, std::uint64_t value) {
    std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
}

inline std::string tar_header(const TarEntry& e) {
    char h[512] = {};
    if (e.name.size() > 100) throw std::logic_error("use a pax record for long names");
    std::memcpy(h, e.name.data(), e.name.size());
    put_octal(h + 100, 8, 0644);
    put_octal(h + 108, 8, 1000);
    put_octal(h + 116, 8, 1000);
    put_octal(h + 124, 12, e.declared_size.value_or(e.content.size()));
    put_octal(h + 136, 12, 1700000000);
    h[156] = e.type;
    std::memcpy(h + 157, e.linkname.data(), std::min<std::size_t>(e.linkname.size(), 100));
    if (e.sparse_real_size) {
        std::memcpy(h + 257, "ustar  ", 8);
    } else {
        std::memcpy(h + 257, "ustar", 6);
        std::memcpy(h + 263, "00", 2);
    }
    if (e.sparse_real_size) {
        // One region: the stored bytes sit at the very end of the real size.
        put_octal(h + 386, 12, *e.sparse_real_size - e.content.size());
        put_octal(h + 398, 12, e.content.size());
        put_octal(h + 483, 12, *e.sparse_real_size);
    }
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    if (e.bad_checksum) sum += 1;
    std::snprintf(h + 148, 8, "%06o", sum);
    h[155] = ' ';
    return std::string(h, 512);
}

inline std::string tar_padding(std::uint64_t size) { return std::string((512 - size % 512) % 512, '\0'); }

inline std::string tar_entry(const TarEntry& e) { return tar_header(e) + e.content + tar_padding(e.content.size()); }

// A pax extended header giving `path` to the entry that follows.
inline std::string pax_path(std::string_view path) {
    std::string body = " path=" + std::string(path) + "\n";
    std::size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length) ++length;
    return tar_entry(TarEntry("PaxHeader", std::to_string(length) + body, 'x'));
}

inline std::string tar_end() { return std::string(1024, '\0'); }

// Regular files in map order, then the end blocks.
inline std::string tar_of(const std::map<std::string, std::string>& files) {
    std::string out;
    for (const auto& [name, content] : files) out += tar_entry(TarEntry(name, content));
    return out + tar_end();
}

inline std::string gzip(std::string_view data) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib deflate");
    out.resize(z.total_out);
    return out;
}

// A valid gzip stream of `head`, `zeros` zero bytes and `tail`, built without
// compressing every zero: after a full flush deflate starts afresh, so one
// compressed megabyte of zeros can be repeated. Used for archives whose
// declared contents are far larger than their bodies.
inline std::string gzip_with_zeros(std::string_view head, std::uint64_t zeros, std::string_view tail) {
    constexpr std::size_t kChunk = 1 << 20;
    if (zeros % kChunk != 0 || zeros < 2 * kChunk) throw std::logic_error("zeros must be whole megabytes, two or more");
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib");
    auto run = [&](std::string_view in, int flush) {
        std::string out(deflateBound(&z, in.size()) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    const std::string zero_chunk(kChunk, '\0');
    std::string body = run(head, Z_FULL_FLUSH);
    const std::string chunk = run(zero_chunk, Z_FULL_FLUSH);
    if (run(zero_chunk, Z_FULL_FLUSH) != chunk) throw std::runtime_error("deflate output does not repeat");
    body += chunk;
    body += chunk;
    for (std::uint64_t i = 2; i < zeros / kChunk; ++i) body += chunk;
    body += run(tail, Z_FINISH);
    deflateEnd(&z);

    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    const uLong chunk_crc = crc32(0, reinterpret_cast<const Bytef*>(zero_chunk.data()), kChunk);
    for (std::uint64_t i = 0; i < zeros / kChunk; ++i) crc = crc32_combine(crc, chunk_crc, kChunk);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(tail.data()), static_cast<uInt>(tail.size()));
    const std::uint64_t total = head.size() + zeros + tail.size();

    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += body;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((crc >> (8 * i)) & 0xff));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((total >> (8 * i)) & 0xff));
    return out;
}

}  // namespace wm::testing
