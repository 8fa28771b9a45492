// Unpacking revision archives: what is kept, what is skipped, and every
// archive a hostile or broken server could send.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "tar_fixture.hpp"
#include "wm/commands/working_copy.hpp"

namespace wm::commands {
namespace {

using wm::testing::gzip;
using wm::testing::gzip_with_zeros;
using wm::testing::pax_path;
using wm::testing::tar_end;
using wm::testing::tar_entry;
using wm::testing::tar_header;
using wm::testing::tar_of;
using wm::testing::TarEntry;

std::string error_of(const Expected<SpecFileMap>& result) { return result ? "ok" : result.error().full_text(); }

TEST(SpecArchive, KeepsOnlyRegularFiles) {
    std::string tar;
    tar += tar_entry(TarEntry("layers/", "", '5'));
    tar += tar_entry(TarEntry("layers/web.toml", "web"));
    tar += tar_entry(TarEntry("layers/old.toml", "old", '\0'));
    tar += tar_entry(TarEntry("layers/contiguous.toml", "contiguous", '7'));
    tar += tar_entry(TarEntry("layers/link.toml", "", '2').link_to("/etc/passwd"));
    tar += tar_entry(TarEntry("layers/hard.toml", "", '1').link_to("layers/web.toml"));
    tar += tar_entry(TarEntry("layers/dev.toml", "", '3'));
    tar += tar_entry(TarEntry("layers/fifo.toml", "", '6'));
    // 512 stored bytes that would expand to almost 8 GiB.
    tar += tar_entry(TarEntry("layers/sparse.toml", std::string(512, 'x')).sparse(077777777777ull));
    tar += tar_entry(TarEntry("routes/a.toml", "first"));
    tar += tar_entry(TarEntry("routes/a.toml", "second"));
    tar += pax_path("layers/caf\xC3\xA9.toml");
    tar += tar_entry(TarEntry("layers/cafe-ascii-fallback.toml", "pax"));
    tar += tar_end();
    const SpecFileMap expected = {
        {"layers/caf\xC3\xA9.toml", "pax"}, {"layers/contiguous.toml", "contiguous"},
        {"layers/old.toml", "old"},         {"layers/web.toml", "web"},
        {"routes/a.toml", "second"},
    };
    // A library that sets the locale must not change what names come out.
    for (const char* locale : {"C", "C.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, locale) == nullptr) continue;
        auto files = read_spec_archive(gzip(tar));
        ASSERT_TRUE(files) << locale << ": " << files.error().full_text();
        EXPECT_EQ(*files, expected) << locale;
    }
    std::setlocale(LC_CTYPE, "C");

    auto empty = read_spec_archive(gzip(tar_end()));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(SpecArchive, RefusesHostileAndBrokenArchives) {
    const std::string good = tar_entry(TarEntry("layers/web.toml", "web"));
    std::string truncated = gzip(tar_of({{"layers/web.toml", std::string(100000, 'a')}}));
    truncated.resize(truncated.size() / 2);
    struct Case {
        std::string what;
        std::string bytes;
        std::string error;  // the whole text, or its start when it ends in "…"
    };
    const std::vector<Case> cases = {
        {"absolute name", gzip(good + tar_entry(TarEntry("/etc/x.toml")) + tar_end()),
         "archive contains an invalid path /etc/x.toml"},
        {"name going up", gzip(tar_entry(TarEntry("layers/../../x.toml")) + tar_end()),
         "archive contains an invalid path layers/../../x.toml"},
        {"name with ./", gzip(tar_entry(TarEntry("./layers/web.toml")) + tar_end()),
         "archive contains an invalid path ./layers/web.toml"},
        {"control character shown escaped", gzip(tar_entry(TarEntry("layers/\x1b[2J.toml")) + tar_end()),
         "archive contains an invalid path layers/\\x1b[2J.toml"},
        {"plain tar", good + tar_end(), "the revision archive is not gzip data"},
        {"empty body", "", "the revision archive is not gzip data"},
        {"bad second checksum",
         gzip(good + tar_entry(TarEntry("layers/b.toml", "b").with_bad_checksum()) + tar_end()),
         "reading the revision archive: …"},
        {"truncated gzip", truncated, "reading the revision archive: …"},
        {"gzip of no archive", gzip("just text, not a tar archive"), "reading the revision archive: …"},
        {"name not UTF-8", gzip(tar_entry(TarEntry("layers/caf\xE9.toml")) + tar_end()),
         "reading the revision archive: archive entry name layers/caf\\xe9.toml is not UTF-8"},
        {"file is another's directory",
         gzip(tar_entry(TarEntry("a.toml")) + tar_entry(TarEntry("a.toml/b.toml")) + tar_end()),
         "reading the revision archive: a.toml is both a file and the directory of a.toml/b.toml"},
        {"declared size over the limit, few bytes sent",
         gzip(tar_header(TarEntry("layers/big.toml").declaring((16u << 20) + 1)) + std::string(512, 'a')),
         "archive entry layers/big.toml is larger than 16 MiB"},
        // 2 GiB of zeros in about 2 MB: refused from the header, before any
        // of it is unpacked or allocated.
        {"2 GiB entry of zeros",
         gzip_with_zeros(tar_header(TarEntry("layers/zeros.toml").declaring(2ull << 30)), 2ull << 30,
                         tar_end()),
         "archive entry layers/zeros.toml is larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        std::string error = error_of(read_spec_archive(c.bytes));
        if (c.error.ends_with("…")) {
            std::string start = c.error.substr(0, c.error.size() - std::string("…").size());
            EXPECT_TRUE(error.starts_with(start) && error.size() > start.size()) << c.what << ": " << error;
        } else {
            EXPECT_EQ(error, c.error) << c.what;
        }
    }
}

TEST(SpecArchive, LimitsTheUnpackedTotal) {
    const std::string mib(1 << 20, 'a');
    const std::string almost(mib.size() - 1024, 'a');  // room for a name and its share of the map
    const ArchiveLimits limits{.entry_bytes = 1 << 20, .total_bytes = 3 << 20};
    // Three entries fit; a name given again replaces its bytes instead of
    // adding to them.
    std::string tar;
    for (const char* name : {"a.toml", "b.toml", "c.toml", "a.toml"}) tar += tar_entry(TarEntry(name, almost));
    auto fits = read_spec_archive(gzip(tar + tar_end()), limits);
    ASSERT_TRUE(fits) << fits.error().full_text();
    EXPECT_EQ(fits->size(), 3u);

    EXPECT_EQ(error_of(read_spec_archive(gzip(tar_of({{"a.toml", mib}, {"b.toml", mib}, {"c.toml", mib}})),
                                         limits)),
              "the revision archive unpacks to more than 3 MiB");
    EXPECT_EQ(error_of(read_spec_archive(gzip(tar_of({{"a.toml", mib + "x"}})), limits)),
              "archive entry a.toml is larger than 1 MiB");

    // Empty files count by their names: many of them are bounded too.
    std::map<std::string, std::string> empty;
    for (int i = 0; i < 1000; ++i) empty["layers/" + std::to_string(i) + ".toml"] = "";
    EXPECT_EQ(error_of(read_spec_archive(gzip(tar_of(empty)), {.entry_bytes = 1 << 20, .total_bytes = 64 << 10})),
              "the revision archive unpacks to more than 65536 bytes");
}

}  // namespace
}  // namespace wm::commands
