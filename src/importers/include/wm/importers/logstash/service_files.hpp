#pragma once
// Text rules for the two files through which an enrolled Logstash finds its
// pipeline: logstash.yml and the service's environment file. The program
// writes its part of each as a managed block:
//
//   # BEGIN wendlemarch
//   ...
//   # END wendlemarch
//
// and on a later run replaces exactly that block. Everything here is a pure
// text transformation; nothing reads or writes a file. Lines end at line
// feeds (a carriage return before the line feed is dropped); every kept line
// is written back with a single line feed.

#include <optional>
#include <string>
#include <string_view>

#include "wm/core/expected.hpp"

namespace wm::importers::logstash {

// The text without its managed blocks. A block without an end line runs to
// the end of the text; markers count only at the very start of a line.
std::string remove_managed_block(std::string_view text);

// The new logstash.yml: the old text without its managed block, one empty
// line, then `block` as given. Refused when the user's part sets one of the
// settings the program owns (path.config, config.string,
// config.reload.automatic, config.reload.interval, config.support_escapes)
// or holds a nested `path:` or `config:` map that could hide them.
Expected<std::string> update_logstash_yml(std::string_view current, std::string_view block);

// The new environment file: the old text without its managed block and
// without the lines that set WENDLEMARCH_CONFIG_URL, RUBYOPT or
// SSL_CERT_FILE, followed directly by `block`. Call check_env_block on a
// block that came from elsewhere first.
std::string update_logstash_env_file(std::string_view current, std::string_view block);

// False when the line sets one of the variables the program owns, after
// leading white space and any number of "export " prefixes.
bool keep_env_line(std::string_view line);

// Appends the lines of `text` that keep_env_line keeps, each followed by a
// line feed.
void strip_env_exports(std::string_view text, std::string& out);

// The value of the first (trimmed) line "WENDLEMARCH_CONFIG_URL=..." of an
// environment file; quotes are kept, an `export` line does not count.
std::optional<std::string> find_env_config_url(std::string_view text);

// "wml_ab12" for ".../wml_ab12/pipeline.conf": the last directory of a
// configuration address ending in "/pipeline.conf", when it begins with
// "wml_"; nothing otherwise.
std::optional<std::string> managed_pipeline_id(std::string_view url);

// Accepts an environment block only when each line is blank, a comment, or
// NAME=VALUE where NAME is [A-Za-z_][A-Za-z0-9_]* and VALUE can be neither
// run nor split by a shell that sources the file: no control characters, no
// backquote, no "$(", and outside quotes no white space or ; & | < >, with
// every quote closed. The error names the first offending line.
Expected<void> check_env_block(std::string_view block);

}  // namespace wm::importers::logstash
