#include "wm/core/shared_library.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace wm {
namespace {

struct StringFunctions {
    decltype(&::strlen) strlen = nullptr;
    decltype(&::strlen) missing = nullptr;
};

std::string failure_text(const SharedLibrary& library) {
    Expected<void> status = library.status();
    return status ? "" : status.error().full_text();
}

TEST(SharedLibrary, ResolvesNamedFunctionsOfAnOpenedLibrary) {
    SharedLibrary library("the C library", "libc.so.6");
    StringFunctions f;
    library.resolve("strlen", f.strlen);
    ASSERT_TRUE(library.ok()) << failure_text(library);
    EXPECT_EQ(f.strlen("four"), 4u);
}

TEST(SharedLibrary, NamesTheLibraryAndTheFirstFailure) {
    SharedLibrary absent("the test library", "libwm-absent.so.7");
    EXPECT_FALSE(absent.ok());
    const std::string text = failure_text(absent);
    EXPECT_EQ(text.rfind("the test library libwm-absent.so.7 cannot be loaded: ", 0), 0u) << text;
    EXPECT_NE(text.find("libwm-absent.so.7: cannot open shared object file"), std::string::npos) << text;

    SharedLibrary incomplete("the C library", "libc.so.6");
    StringFunctions f;
    incomplete.resolve("wm_absent_function", f.missing);
    incomplete.resolve("strlen", f.strlen);
    incomplete.fail("its initialisation failed");
    EXPECT_EQ(f.strlen, nullptr) << "nothing is resolved after a failure";
    EXPECT_EQ(failure_text(incomplete), "the C library libc.so.6 cannot be loaded: no symbol wm_absent_function");
}

// Loaded once per call site: the table is filled on the first call, and a
// failure is the same error on every call without trying again.
template <int Site>
Expected<const StringFunctions*> load(const char* soname, const char* symbol, int& fills) {
    return load_library_once<StringFunctions>("the test library", soname,
                                              [&](SharedLibrary& library, StringFunctions& f) {
                                                  ++fills;
                                                  library.resolve(symbol, f.strlen);
                                              });
}

TEST(LoadLibraryOnce, FillsOnceAndRepeatsTheFailure) {
    int fills = 0;
    auto first = load<1>("libc.so.6", "strlen", fills);
    auto second = load<1>("libc.so.6", "strlen", fills);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ((*first)->strlen("ab"), 2u);
    EXPECT_EQ(fills, 1);

    int failed_fills = 0;
    for (int call = 0; call < 2; ++call) {
        auto missing = load<2>("libc.so.6", "wm_absent_function", failed_fills);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().full_text(),
                  "the test library libc.so.6 cannot be loaded: no symbol wm_absent_function");
    }
    EXPECT_EQ(failed_fills, 1);

    int absent_fills = 0;
    auto absent = load<3>("libwm-absent.so.7", "strlen", absent_fills);
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent_fills, 0) << "an unopened library is not filled";
}

}  // namespace
}  // namespace wm
