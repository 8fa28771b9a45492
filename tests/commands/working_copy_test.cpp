// The working copy on disk: which files a tree walk takes, how files are
// written and removed without following links, discovery, checkout and the
// overlay against the base tree.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using wm::api::testing::TempDir;

std::string error_text(const Error& e) { return e.full_text(); }

std::string read_file(const fs::path& p) { return TempDir::read(p); }

// Every entry below `dir` (hidden ones included), "/"-joined, directories
// ending in "/".
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string name = fs::relative(e.path(), dir).string();
        if (e.is_directory() && !e.is_symlink()) name += "/";
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string layer(std::string_view name) {
    return "apiVersion = \"v1\"\nkind = \"Layer\"\n\n[metadata]\nname = \"" + std::string(name) +
           "\"\nowner = \"team-web\"\n\n[spec]\nprecedence = 0\nagentKind = \"telegraf\"\nselector = {}\n";
}

std::string canonical(std::string_view path, std::string_view text) {
    auto c = spec::canonicalize_spec_file(path, text);
    EXPECT_TRUE(c);
    return c ? *c : std::string();
}

TEST(TreeRead, TakesOnlySpecFilesAtSpecPaths) {
    TempDir dir;
    dir.write("layers/web.toml", "web");
    dir.write("deep/a/b/c.toml", "deep");
    for (const char* skipped : {"layers/web.TOML", "layers/web.toml.bak", ".hidden/x.toml", "layers/.x.toml",
                                "layers/a\x01.toml", "layers/caf\xE9.toml", "layers/.wm-write-1-0", "notes.txt"})
        dir.write(skipped, "skipped");
    fs::create_symlink(dir / "layers/web.toml", dir / "layers/link.toml");
    fs::create_symlink(dir / "layers", dir / "linked");
    fs::create_symlink("/etc", dir / "etc.toml");
    // A FIFO with a spec name is neither read nor waited on.
    ASSERT_EQ(::mkfifo((dir / "layers/fifo.toml").c_str(), 0600), 0);

    auto files = read_spec_tree(dir.path());
    ASSERT_TRUE(files) << error_text(files.error());
    EXPECT_EQ(*files, (SpecFileMap{{"deep/a/b/c.toml", "deep"}, {"layers/web.toml", "web"}}));

    for (const fs::path& nothing : {dir / "absent", dir / "notes.txt"}) {
        auto empty = read_spec_tree(nothing);
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->empty());
    }
}

TEST(TreeRead, LimitsFileSize) {
    TempDir dir;
    fs::path big = dir.write("layers/big.toml", "");
    fs::resize_file(big, 16u << 20);
    auto at_limit = read_spec_tree(dir.path());
    ASSERT_TRUE(at_limit);
    EXPECT_EQ(at_limit->at("layers/big.toml").size(), 16u << 20);

    fs::resize_file(big, (16u << 20) + 1);
    auto over = read_spec_tree(dir.path());
    ASSERT_FALSE(over);
    EXPECT_EQ(error_text(over.error()), "reading " + big.string() + ": larger than 16 MiB");
}

TEST(TreeWrite, WritesAndRemovesFiles) {
    TempDir dir;
    const fs::path top = dir / "top";
    ASSERT_TRUE(write_tree_file(top, "layers/a/web.toml", "one"));
    EXPECT_EQ(read_file(top / "layers/a/web.toml"), "one");

    // Replacing keeps the file's permissions and leaves no temporary file.
    ::chmod((top / "layers/a/web.toml").c_str(), 0600);
    ASSERT_TRUE(write_tree_file(top, "layers/a/web.toml", "two"));
    EXPECT_EQ(read_file(top / "layers/a/web.toml"), "two");
    EXPECT_EQ(fs::status(top / "layers/a/web.toml").permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(listing(top), (std::vector<std::string>{"layers/", "layers/a/", "layers/a/web.toml"}));

    ASSERT_TRUE(write_tree_file(top, "layers/keep.toml", "keep"));
    ASSERT_TRUE(remove_tree_file(top, "layers/a/web.toml"));
    EXPECT_EQ(listing(top), (std::vector<std::string>{"layers/", "layers/keep.toml"}));
    ASSERT_TRUE(remove_tree_file(top, "layers/keep.toml"));
    EXPECT_TRUE(fs::is_directory(top));
    EXPECT_TRUE(fs::is_empty(top));

    // An absent file is no error; directories it would have left empty go.
    fs::create_directories(top / "routes/x");
    ASSERT_TRUE(remove_tree_file(top, "routes/x/gone.toml"));
    EXPECT_TRUE(fs::is_empty(top));
    ASSERT_TRUE(remove_tree_file(dir / "absent", "a.toml"));

    auto bad = write_tree_file(top, "../escape.toml", "x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(error_text(bad.error()), "writing " + (top / "../escape.toml").string() +
                                           ": invalid spec path \"../escape.toml\"");
    EXPECT_FALSE(fs::exists(dir / "escape.toml"));
}

TEST(TreeWrite, NeverFollowsLinks) {
    TempDir dir;
    const fs::path top = dir / "top";
    const fs::path outside = dir / "outside";
    fs::create_directories(top);
    fs::create_directories(outside);
    dir.write("outside/x.toml", "outside");
    fs::create_symlink(outside, top / "layers");

    auto write = write_tree_file(top, "layers/web.toml", "x");
    ASSERT_FALSE(write);
    EXPECT_EQ(error_text(write.error()),
              "writing " + (top / "layers/web.toml").string() + ": " + (top / "layers").string() +
                  " is a symbolic link");
    auto remove = remove_tree_file(top, "layers/x.toml");
    ASSERT_FALSE(remove);
    EXPECT_EQ(error_text(remove.error()),
              "removing " + (top / "layers/x.toml").string() + ": " + (top / "layers").string() +
                  " is a symbolic link");
    EXPECT_EQ(listing(outside), (std::vector<std::string>{"x.toml"}));
    EXPECT_EQ(read_file(outside / "x.toml"), "outside");

    // A link at the file's own name is replaced, not written through.
    fs::create_symlink(outside / "x.toml", top / "web.toml");
    ASSERT_TRUE(write_tree_file(top, "web.toml", "mine"));
    EXPECT_FALSE(fs::is_symlink(top / "web.toml"));
    EXPECT_EQ(read_file(top / "web.toml"), "mine");
    EXPECT_EQ(read_file(outside / "x.toml"), "outside");
}

// A working copy at `root` of revision `revision`, written by checkout.
WorkingCopy checked_out(const fs::path& root, std::int64_t revision, const SpecFileMap& tree) {
    auto wc = WorkingCopy::checkout(root, revision, tree);
    EXPECT_TRUE(wc) << (wc ? "" : error_text(wc.error()));
    return wc ? *wc : WorkingCopy{};
}

TEST(Discovery, FindsTheDeepestWorkingCopyAbove) {
    TempDir dir;
    const fs::path outer = dir / "outer";
    const fs::path inner = outer / "sub/inner";
    checked_out(outer, 7, {});
    checked_out(inner, 8, {});
    fs::create_directories(outer / "sub/x/y");
    fs::create_directories(inner / "deeper");

    struct Case {
        fs::path start;
        fs::path root;
        std::int64_t revision;
    };
    for (const Case& c : {Case{outer, outer, 7}, Case{outer / "sub/x/y", outer, 7}, Case{inner / "deeper", inner, 8},
                          Case{outer / "not/yet/made", outer, 7}}) {
        auto wc = WorkingCopy::discover(c.start);
        ASSERT_TRUE(wc) << c.start;
        ASSERT_TRUE(*wc) << c.start;
        EXPECT_EQ((*wc)->root, c.root);
        EXPECT_EQ((*wc)->base.revision, c.revision);
    }

    for (const fs::path& none : {fs::path("/"), dir / "elsewhere/deep", fs::path("")}) {
        auto wc = WorkingCopy::discover(none);
        ASSERT_TRUE(wc) << none;
        EXPECT_FALSE(*wc) << none;
    }
    auto missing = WorkingCopy::open(dir.path());
    ASSERT_FALSE(missing);
    EXPECT_EQ(error_text(missing.error()), "not in a working copy (run `wendlectl spec pull` first)");
}

TEST(Discovery, ReadsBaseJson) {
    TempDir dir;
    dir.write("a/.wendlemarch/base.json", R"({"extra":[1],"revision":3,"change_set":null})");
    dir.write("b/.wendlemarch/base.json", R"({"change_set":{"id":"cs","number":7}})");
    fs::create_directories(dir / "c/.wendlemarch/base.json");  // a directory does not count

    auto a = WorkingCopy::open(dir / "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->base, (BaseInfo{3, std::nullopt}));

    auto b = WorkingCopy::discover(dir / "b/layers");
    ASSERT_FALSE(b);
    EXPECT_EQ(error_text(b.error()),
              "reading " + (dir / "b/.wendlemarch/base.json").string() + ": missing field `revision` at line 1 column 37");

    auto c = WorkingCopy::discover(dir / "c");
    ASSERT_TRUE(c);
    EXPECT_FALSE(*c);
}

TEST(Checkout, PullsAndRefreshesInPlace) {
    TempDir dir;
    const fs::path root = dir / "new/wc";
    dir.write("new/wc/README.md", "readme");
    const SpecFileMap r41 = {{"layers/web.toml", "web 41"}, {"layers/old/a.toml", "a"}, {"routes/r.toml", "r"}};
    WorkingCopy first = checked_out(root, 41, r41);
    EXPECT_EQ(first.root, root);
    EXPECT_EQ(read_file(root / ".wendlemarch/base.json"), "{\n  \"revision\": 41\n}\n");
    EXPECT_EQ(read_spec_tree(root).value(), r41);
    EXPECT_EQ(first.read_base().value(), r41);

    dir.write("new/wc/layers/mine.toml", "mine");  // in neither revision: left alone
    const SpecFileMap r42 = {{"layers/web.toml", "web 42"}, {"routes/r.toml", "r"}, {"tests/t.toml", "t"}};
    WorkingCopy second = checked_out(root, 42, r42);
    EXPECT_EQ(second.read_base().value(), r42);
    EXPECT_EQ(read_file(root / ".wendlemarch/base.json"), "{\n  \"revision\": 42\n}\n");
    EXPECT_EQ(listing(root),
              (std::vector<std::string>{".wendlemarch/", ".wendlemarch/base.json", ".wendlemarch/base/",
                                        ".wendlemarch/base/layers/", ".wendlemarch/base/layers/web.toml",
                                        ".wendlemarch/base/routes/", ".wendlemarch/base/routes/r.toml",
                                        ".wendlemarch/base/tests/", ".wendlemarch/base/tests/t.toml", "README.md",
                                        "layers/", "layers/mine.toml", "layers/web.toml", "routes/", "routes/r.toml",
                                        "tests/", "tests/t.toml"}));

    // A base tree left half written by an interrupted pull is cleared.
    dir.write("new/wc/.wendlemarch/base.new/layers/junk.toml", "junk");
    checked_out(root, 42, r42);
    EXPECT_FALSE(fs::exists(root / ".wendlemarch/base.new"));
    EXPECT_EQ(second.read_base().value(), r42);
}

TEST(Checkout, RefusesLinkedMetadataAndLinkedDirectories) {
    TempDir dir;
    const fs::path outside = dir / "outside";
    dir.write("outside/keep.txt", "keep");
    const SpecFileMap tree = {{"layers/web.toml", "web"}};

    // A linked .wendlemarch or base tree: refused before anything is written.
    for (const auto& [linked, name] : {std::pair{".wendlemarch", "wc-meta"}, std::pair{".wendlemarch/base", "wc-base"}}) {
        const fs::path root = dir / name;
        fs::create_directories((root / linked).parent_path());
        fs::create_symlink(outside, root / linked);
        auto wc = WorkingCopy::checkout(root, 1, tree);
        ASSERT_FALSE(wc) << linked;
        EXPECT_EQ(error_text(wc.error()), "writing " + root.string() + ": " +
                                              (root / linked).string() + " is a symbolic link");
        EXPECT_FALSE(fs::exists(root / "layers")) << linked;
    }

    // layers/ linked outside: the pull that must write there fails and the
    // outside directory is unchanged.
    const fs::path root = dir / "wc";
    checked_out(root, 1, {{"routes/r.toml", "r"}});
    fs::create_symlink(outside, root / "layers");
    auto wc = WorkingCopy::checkout(root, 2, tree);
    ASSERT_FALSE(wc);
    EXPECT_EQ(error_text(wc.error()), "writing " + (root / "layers/web.toml").string() + ": " +
                                          (root / "layers").string() + " is a symbolic link");
    EXPECT_EQ(listing(outside), (std::vector<std::string>{"keep.txt"}));
}

TEST(Overlay, ComparesWithTheBaseTree) {
    const std::string web = layer("web");
    const std::string base_web = canonical("layers/web.toml", web);
    // Only formatting differs: the canonical form is the base's bytes.
    const std::string reformatted = "kind=\"Layer\"\napiVersion=\"v1\"\n" + web.substr(web.find("\n\n"));
    ASSERT_NE(reformatted, base_web);
    ASSERT_EQ(canonical("layers/web.toml", reformatted), base_web);

    const SpecFileMap base = {{"layers/web.toml", base_web},
                              {"layers/db.toml", canonical("layers/db.toml", layer("db"))},
                              {"layers/gone.toml", "gone"},
                              {"layers/bytes.toml", "caf\xC3\xA9"}};
    const SpecFileMap working = {{"layers/web.toml", reformatted},
                                 {"layers/db.toml", "kind = = \"Layer\"\n"},
                                 {"layers/bytes.toml", "caf\xE9"},
                                 {"layers/new.toml", layer("new")}};
    ValidationCache cache;
    const Overlay overlay = compute_overlay(base, working, &cache);
    EXPECT_EQ(overlay, (Overlay{{"layers/bytes.toml", "caf\xE9"},
                                {"layers/db.toml", "kind = = \"Layer\"\n"},
                                {"layers/gone.toml", std::nullopt},
                                {"layers/new.toml", layer("new")}}));
    std::vector<std::string> kinds;
    for (const auto& [path, entry] : overlay) kinds.emplace_back(change_kind(base, path, entry));
    EXPECT_EQ(kinds, (std::vector<std::string>{"modified", "modified", "deleted", "added"}));

    // Text that is not UTF-8 is one finding; the outcome comes from the cache
    // while the bytes stay the same.
    const auto& bytes = cache.check("layers/bytes.toml", "caf\xE9");
    EXPECT_EQ(bytes.diagnostics.size(), 1u);
    EXPECT_EQ(&cache.check("layers/bytes.toml", "caf\xE9"), &bytes);
    EXPECT_TRUE(cache.check("layers/bytes.toml", layer("bytes")).diagnostics.empty());
    EXPECT_EQ(compute_overlay(base, working), overlay);
}

TEST(Overlay, WithoutBaseTreeEverythingIsAdded) {
    TempDir dir;
    dir.write("wc/.wendlemarch/base.json", "{\"revision\":1}");
    dir.write("wc/layers/a.toml", "a");
    auto wc = WorkingCopy::open(dir / "wc/layers");
    ASSERT_TRUE(wc);
    auto overlay = wc->changes();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(*overlay, (Overlay{{"layers/a.toml", "a"}}));
}

TEST(Paths, UserPathsRelativeToTheRoot) {
    const WorkingCopy wc{"/w/wc", {}};
    struct Case {
        const char* cwd;
        const char* given;
        const char* result;  // or the error
    };
    const Case cases[] = {
        {"/w/wc", ".", ""},
        {"/w/wc", "", ""},
        {"/w/wc/layers", "web.toml", "layers/web.toml"},
        {"/w/wc/layers/", "./a/../web.toml", "layers/web.toml"},
        {"/w/wc/a", "../../wc/b.toml", "b.toml"},
        {"/elsewhere", "/w/wc/x/", "x"},
        {"/w/wc", "../x", "../x is outside the working copy /w/wc"},
        {"/w/wc", "/w/wcx/a.toml", "/w/wcx/a.toml is outside the working copy /w/wc"},
        {"/w/wc", "../../../..", "../../../.. is outside the working copy /w/wc"},
    };
    for (const Case& c : cases) {
        auto rel = wc.relative_path(c.cwd, c.given);
        EXPECT_EQ(rel ? *rel : error_text(rel.error()), c.result) << c.cwd << " + " << c.given;
    }

    const std::pair<const char*, const char*> normal[] = {
        {"/a/./b/../c", "/a/c"}, {"/../a", "/a"}, {"a/../../b", "../b"}, {"wc/sub/..", "wc"}, {"./", ""},
    };
    for (const auto& [in, out] : normal) EXPECT_EQ(normalize_path(in), fs::path(out)) << in;

    EXPECT_EQ(relative_spec_path("/a/b", "/a/b/c/d.toml"), "c/d.toml");
    EXPECT_EQ(relative_spec_path("/a/b", "/a/b"), "");
    EXPECT_EQ(relative_spec_path("/a/b", "/a/bc/d.toml"), "a/bc/d.toml");
}

TEST(Paths, Filters) {
    const std::set<std::string> none;
    EXPECT_TRUE(path_matches_filters("layers/web.toml", none));
    struct Case {
        std::set<std::string> filters;
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        {{"layers"}, "layers/web.toml", true},
        {{"layers/"}, "layers/web.toml", true},
        {{"layers//"}, "layers/web.toml", true},
        {{"layers"}, "layers2/web.toml", false},
        {{"layers/web.toml"}, "layers/web.toml", true},
        {{"layers/web"}, "layers/web.toml", false},
        {{"/"}, "layers/web.toml", false},
        {{""}, "layers/web.toml", true},
        {{"routes", "layers"}, "layers/web.toml", true},
    };
    for (const Case& c : cases) EXPECT_EQ(path_matches_filters(c.path, c.filters), c.matches) << *c.filters.begin();
}

}  // namespace
}  // namespace wm::commands
