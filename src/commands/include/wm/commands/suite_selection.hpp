#pragma once
// Which Test files of a revision a Suite selects, and the short texts that
// describe a Suite's selection in listings. Only the suite commands include
// this header: it brings in the spec records.

#include <optional>
#include <string>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/spec/test_records.hpp"

namespace wm::commands {

// One selected Test file and why: the pattern that matched its name first, or
// "testSelector({selector})".
struct SuiteTestEntry {
    Json item;  // the Test file item as listed
    std::string entry;
};

struct SuiteTestSelection {
    std::vector<SuiteTestEntry> entries;  // ordered by test name, one per name
    std::vector<std::string> unmatched;   // the patterns that matched no Test, in the Suite's order
};

// The labels of the Test files of one listing, each read (validated) the
// first time a test selector asks, so many Suites resolved against the same
// listing validate every file once at most.
struct TestLabelCache {
    std::vector<std::optional<LabelMap>> labels;  // by position in "items"
};

// The Test files of `tests` (a files listing with contents) that `suite`
// selects by its name patterns and its test selector.
SuiteTestSelection resolve_suite_tests(const spec::Suite& suite, const Json& tests);
SuiteTestSelection resolve_suite_tests(const spec::Suite& suite, const Json& tests, TestLabelCache& cache);

// The Suite in a file item, when its path and content validate as a Suite.
std::optional<spec::Suite> parse_spec_file_item(const Json& item);

// The patterns and "selector({...})" joined by ","; "-" for neither.
std::string describe_suite_tests(const spec::Suite& suite);
// The runner selector's JSON text, or "each test's own".
std::string describe_suite_selector(const spec::Suite& suite);

}  // namespace wm::commands
