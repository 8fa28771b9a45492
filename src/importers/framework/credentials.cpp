#include "wm/importers/framework/credentials.hpp"

#include <array>
#include <set>
#include <utility>

namespace wm::importers {

namespace {

bool is_word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

class CredentialWalk {
public:
    CredentialWalk(std::string_view layer, std::string instance, std::set<std::string>& taken,
                   std::vector<FoundCredential>& found)
        : layer_(layer), instance_(std::move(instance)), taken_(taken), found_(found) {}

    void walk(Json& value, const std::string& path, const std::string* key) {
        if (value.is_object()) {
            for (auto& [child_key, child] : value.items()) walk(child, join(path, child_key), &child_key);
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) walk(value[i], join(path, std::to_string(i)), nullptr);
        } else if (key != nullptr && is_credential_key(*key) && is_credential_value(value)) {
            std::string name = secret_name_text(std::string(layer_) + "_" + instance_ + "_" + path);
            while (taken_.count(name) != 0) name += "_2";
            taken_.insert(name);
            value = Json{{"secretRef", name}};
            found_.push_back(FoundCredential{instance_, path, std::move(name)});
        }
    }

private:
    static std::string join(const std::string& path, const std::string& piece) {
        return path.empty() ? piece : path + "." + piece;
    }

    static bool is_credential_value(const Json& value) {
        if (value.is_number()) return true;
        if (!value.is_string()) return false;
        const auto& text = value.get_ref<const std::string&>();
        return !text.empty() && !is_credential_reference(text);
    }

    std::string_view layer_;
    std::string instance_;
    std::set<std::string>& taken_;
    std::vector<FoundCredential>& found_;
};

}  // namespace

std::string secret_name_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (!is_word_char(c)) c = '_';
    }
    return out;
}

bool is_credential_key(std::string_view key) {
    std::string k(key);
    for (char& c : k) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '-') c = '_';
    }
    if (k.ends_with("_file") || k.ends_with("_path")) return false;
    static constexpr std::array<std::string_view, 13> kNames = {
        "password", "passwd",  "token",   "secret",     "api_key", "apikey",          "authorization",
        "secret_key", "secret_access_key", "key_pwd", "key_pass", "cloud_auth", "sasl_jaas_config"};
    for (std::string_view name : kNames) {
        if (k == name) return true;
    }
    return k.ends_with("password") || k.ends_with("passphrase") || k.ends_with("_secret") ||
           k.ends_with("_token") || k.ends_with("_api_key");
}

bool is_credential_reference(std::string_view value) {
    if (value.find("${") != std::string_view::npos || value.find("@{") != std::string_view::npos ||
        value.find("SECRET[") != std::string_view::npos)
        return true;
    if (value.size() < 2 || value[0] != '$') return false;
    std::string_view name = value.substr(1);
    if (name[0] >= '0' && name[0] <= '9') return false;
    for (char c : name) {
        if (!is_word_char(c)) return false;
    }
    return true;
}

std::vector<FoundCredential> take_credentials(Json& instances, std::string_view layer_name) {
    std::vector<FoundCredential> found;
    std::set<std::string> taken;
    if (!instances.is_object()) return found;
    for (auto& [key, instance] : instances.items()) {
        if (!instance.is_object()) continue;
        auto options = instance.find("options");
        if (options == instance.end()) continue;
        CredentialWalk(layer_name, key, taken, found).walk(*options, "", nullptr);
    }
    return found;
}

}  // namespace wm::importers
