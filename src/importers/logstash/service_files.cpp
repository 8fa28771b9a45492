// logstash.yml and the service environment file: the managed block and the
// settings and variables the program owns.

#include "wm/importers/logstash/service_files.hpp"

#include <array>

#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm::importers::logstash {

namespace {

constexpr std::string_view kBeginMarker = "# BEGIN wendlemarch";
constexpr std::string_view kEndMarker = "# END wendlemarch";

constexpr std::array<std::string_view, 5> kOwnedSettings = {
    "path.config", "config.string", "config.reload.automatic", "config.reload.interval", "config.support_escapes"};
constexpr std::array<std::string_view, 3> kOwnedVariables = {"WENDLEMARCH_CONFIG_URL", "RUBYOPT", "SSL_CERT_FILE"};

// Calls f(line) for each line: split at line feeds, a carriage return right
// before the line feed dropped, no line after a final line feed.
template <class F>
void for_each_line(std::string_view text, F&& f) {
    while (!text.empty()) {
        std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        f(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
}

void append_line(std::string& out, std::string_view line) {
    out += line;
    out += '\n';
}

std::string refusal_for_yml_line(std::string_view line) {
    line = line.substr(0, line.find('#'));
    if (line.empty() || line.front() == ' ' || line.front() == '\t') return {};
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    std::string_view key = unicode::trim(line.substr(0, colon));
    std::size_t first = key.find_first_not_of("\"'");
    key = first == std::string_view::npos ? std::string_view() : key.substr(first, key.find_last_not_of("\"'") + 1 - first);
    if (key == "path" || key == "config") {
        std::string owned;
        for (std::string_view setting : kOwnedSettings) {
            if (!owned.empty()) owned += ", ";
            owned += setting;
        }
        return "logstash.yml has a nested " + std::string(key) + ": map; write its settings flat (" + std::string(key) +
               ".\u2026) so Wendlemarch can own " + owned;
    }
    for (std::string_view setting : kOwnedSettings) {
        if (key == setting) return std::string(key) + " is set in logstash.yml; remove it, Wendlemarch sets it";
    }
    return {};
}

bool is_env_name(std::string_view name) {
    if (name.empty()) return false;
    auto word = [](char c, bool first) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (!first && c >= '0' && c <= '9');
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!word(name[i], i == 0)) return false;
    }
    return true;
}

// A value a shell can source as one word without running anything.
bool is_safe_env_value(std::string_view value) {
    if (value.find('`') != std::string_view::npos || value.find("$(") != std::string_view::npos) return false;
    bool control = false;
    utf8::for_each(value, [&](char32_t c, std::size_t, std::size_t) {
        control = control || unicode::general_category(c) == unicode::GeneralCategory::Cc;
    });
    if (control) return false;
    char quote = 0;  // the open quote, if any
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (quote == '\'') {
            if (c == '\'') quote = 0;
        } else if (c == '\\') {
            if (++i == value.size()) return false;  // would join the next line
        } else if (quote == '"') {
            if (c == '"') quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (std::string_view(" ;&|<>()").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return quote == 0;
}

bool is_safe_env_line(std::string_view line) {
    std::string_view rest = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    if (rest.empty() || rest.front() == '#') return true;  // blank, comment, marker
    std::size_t eq = line.find('=');
    return eq != std::string_view::npos && is_env_name(line.substr(0, eq)) && is_safe_env_value(line.substr(eq + 1));
}

}  // namespace

std::string remove_managed_block(std::string_view text) {
    std::string out;
    bool inside = false;
    for_each_line(text, [&](std::string_view line) {
        if (inside) {
            if (line.starts_with(kEndMarker)) inside = false;
        } else if (line.starts_with(kBeginMarker)) {
            inside = true;
        } else {
            append_line(out, line);
        }
    });
    return out;
}

Expected<std::string> update_logstash_yml(std::string_view current, std::string_view block) {
    std::string text = remove_managed_block(current);
    std::string refusal;
    for_each_line(text, [&](std::string_view line) {
        if (refusal.empty()) refusal = refusal_for_yml_line(line);
    });
    if (!refusal.empty()) return Error(std::move(refusal));
    if (text.size() == 1 || (text.size() > 1 && !text.ends_with("\n\n"))) text += '\n';
    text += block;
    return text;
}

bool keep_env_line(std::string_view line) {
    std::string_view rest = unicode::trim_start(line);
    while (rest.starts_with("export ")) rest.remove_prefix(7);
    for (std::string_view name : kOwnedVariables) {
        if (rest.starts_with(name) && rest.substr(name.size()).starts_with('=')) return false;
    }
    return true;
}

void strip_env_exports(std::string_view text, std::string& out) {
    for_each_line(text, [&](std::string_view line) {
        if (keep_env_line(line)) append_line(out, line);
    });
}

std::string update_logstash_env_file(std::string_view current, std::string_view block) {
    std::string out;
    strip_env_exports(remove_managed_block(current), out);
    out += block;
    return out;
}

std::optional<std::string> find_env_config_url(std::string_view text) {
    constexpr std::string_view kPrefix = "WENDLEMARCH_CONFIG_URL=";
    std::optional<std::string> found;
    for_each_line(text, [&](std::string_view line) {
        std::string_view trimmed = unicode::trim(line);
        if (!found && trimmed.starts_with(kPrefix)) found = std::string(trimmed.substr(kPrefix.size()));
    });
    return found;
}

std::optional<std::string> managed_pipeline_id(std::string_view url) {
    constexpr std::string_view kEnding = "/pipeline.conf";
    if (!url.ends_with(kEnding)) return std::nullopt;
    std::string_view dir = url.substr(0, url.size() - kEnding.size());
    std::size_t slash = dir.rfind('/');
    if (slash != std::string_view::npos) dir.remove_prefix(slash + 1);
    if (!dir.starts_with("wml_")) return std::nullopt;
    return std::string(dir);
}

Expected<void> check_env_block(std::string_view block) {
    std::optional<std::string> refused;
    for_each_line(block, [&](std::string_view line) {
        if (!refused && !is_safe_env_line(line)) refused = std::string(line);
    });
    if (refused) {
        return Error("refusing the environment block: not a comment or a plain NAME=VALUE line: " + *refused);
    }
    return {};
}

}  // namespace wm::importers::logstash
