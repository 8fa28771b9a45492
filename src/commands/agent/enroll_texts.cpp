#include "agent/enroll_texts.hpp"

#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/output/table.hpp"

namespace wm::commands::enroll {

namespace {

constexpr std::string_view kTokenKey = "TELEGRAF_CONTROLLER_TOKEN";

std::string member_text(const Json& reply, std::string_view key) {
    return std::string(json::string_member(reply, key).value_or(""));
}

// The member when it is a non-empty string.
std::optional<std::string> non_empty_member(const Json& reply, std::string_view key) {
    auto value = json::string_member(reply, key);
    if (!value || value->empty()) return std::nullopt;
    return std::string(*value);
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

std::string unescape_xml_text(std::string text) {
    replace_all(text, "&lt;", "<");
    replace_all(text, "&gt;", ">");
    replace_all(text, "&quot;", "\"");
    replace_all(text, "&apos;", "'");
    replace_all(text, "&amp;", "&");
    return text;
}

std::optional<std::string> env_form_token(std::string_view text) {
    const std::string prefix = std::string(kTokenKey) + "=";
    std::string_view rest = text;
    while (true) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(prefix)) {
            std::string_view token = unicode::trim(line.substr(prefix.size()));
            if (token.empty()) return std::nullopt;
            return std::string(token);
        }
        if (end == std::string_view::npos) return std::nullopt;
        rest = rest.substr(end + 1);
    }
}

std::optional<std::string> plist_form_token(std::string_view text) {
    const std::string key = "<key>" + std::string(kTokenKey) + "</key>";
    std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = unicode::trim_start(text.substr(at + key.size()));
    constexpr std::string_view open = "<string>";
    if (!rest.starts_with(open)) return std::nullopt;
    rest.remove_prefix(open.size());
    std::size_t close = rest.find("</string>");
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view escaped = unicode::trim(rest.substr(0, close));
    if (escaped.empty()) return std::nullopt;
    return unescape_xml_text(std::string(escaped));
}

}  // namespace

std::string_view default_telegraf_binary() {
#if defined(__APPLE__) && (defined(__aarch64__) || defined(__arm64__))
    return "/opt/homebrew/bin/telegraf";
#else
    return "/usr/local/bin/telegraf";
#endif
}

std::string escape_xml_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string telegraf_plist_text(const Json& reply, std::string_view agent_url, std::string_view telegraf_bin) {
    const std::string env = member_text(reply, "env");
    const std::string token =
        non_empty_member(reply, "token").value_or(output::env_file_value(env, kTokenKey).value_or(""));
    const std::string instance_id = non_empty_member(reply, "instance_id")
                                        .value_or(output::env_file_value(env, "WENDLEMARCH_INSTANCE_ID").value_or(""));
    const std::string watch_interval = non_empty_member(reply, "watch_interval").value_or("1m");
    std::string_view base = agent_url;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    const std::string config_url = std::string(base) + "/agent/v1/telegraf/config";

    std::string entries;
    auto entry = [&](std::string_view key, std::string_view value) {
        entries += "    <key>" + escape_xml_text(key) + "</key>\n    <string>" + escape_xml_text(value) + "</string>\n";
    };
    entry(kTokenKey, token);
    entry("WENDLEMARCH_INSTANCE_ID", instance_id);
    for (std::string_view key : {"WENDLEMARCH_TLS_CERT", "WENDLEMARCH_TLS_KEY"}) {
        if (auto value = output::env_file_value(env, key)) entry(key, *value);
    }

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           "<dict>\n"
           "  <key>Label</key>\n"
           "  <string>com.wendlemarch.telegraf</string>\n"
           "  <key>ProgramArguments</key>\n"
           "  <array>\n"
           "    <string>" +
           escape_xml_text(telegraf_bin) +
           "</string>\n"
           "    <string>--config</string>\n"
           "    <string>" +
           escape_xml_text(config_url) +
           "</string>\n"
           "    <string>--config-url-watch-interval</string>\n"
           "    <string>" +
           escape_xml_text(watch_interval) +
           "</string>\n"
           "    <string>--config-url-retry-attempts</string>\n"
           "    <string>-1</string>\n"
           "  </array>\n"
           "  <key>EnvironmentVariables</key>\n"
           "  <dict>\n" +
           entries +
           "  </dict>\n"
           "  <key>RunAtLoad</key>\n"
           "  <true/>\n"
           "  <key>KeepAlive</key>\n"
           "  <true/>\n"
           "  <key>ThrottleInterval</key>\n"
           "  <integer>10</integer>\n"
           "  <key>StandardOutPath</key>\n"
           "  <string>/Library/Logs/wendlemarch-telegraf.log</string>\n"
           "  <key>StandardErrorPath</key>\n"
           "  <string>/Library/Logs/wendlemarch-telegraf.log</string>\n"
           "</dict>\n"
           "</plist>\n";
}

std::string wendlemarch_agent_env_text(const Json& reply, std::string_view agent_url) {
    return "WENDLEMARCH_SERVER_URL=" + std::string(agent_url) + "\nWENDLEMARCH_AGENT_TOKEN=" +
           member_text(reply, "token") + "\nWENDLEMARCH_INSTANCE_ID=" + member_text(reply, "instance_id") + "\n";
}

std::optional<std::string> stored_telegraf_token(std::string_view text) {
    if (auto token = env_form_token(text)) return token;
    return plist_form_token(text);
}

}  // namespace wm::commands::enroll
