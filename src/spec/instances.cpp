// Instance tables of Layer and Template bodies.

#include <array>

#include "wm/core/quoted.hpp"
#include "wm/spec/bodies.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {

constexpr std::array<std::string_view, 5> kInstanceKeys = {"ensure", "options", "merge", "raw", "notes"};

bool is_instance_key(std::string_view key) {
    for (auto k : kInstanceKeys)
        if (k == key) return true;
    return false;
}

// "instances.{key, quoted}"
std::string instance_prefix(std::string_view key) { return "instances." + quoted(key); }

}  // namespace

Result<const Json*> check_table_keys(const Json& value, std::span<const std::string_view> allowed) {
    if (!value.is_object()) return fail("expected a table");
    for (const auto& [key, _] : value.items()) {
        bool known = false;
        for (auto name : allowed) {
            if (name == key) {
                known = true;
                break;
            }
        }
        if (!known) return fail("unknown field " + quoted(key));
    }
    return &value;
}

std::string instance_key_hint(const Json& value, std::string_view key, std::string_view failure) {
    // A key written without quotes, such as inputs.cpu, reaches us as the
    // instance "inputs" holding the table "cpu".
    if (value.is_object() && !value.empty() && key.find('.') == std::string_view::npos &&
        value.begin().value().is_object()) {
        const std::string& first = value.begin().key();
        const Json& inner = value.begin().value();
        std::string suggestion = std::string(key) + "." + first;
        for (const auto& [k, _] : inner.items()) {
            if (!is_instance_key(k)) {
                suggestion += "." + k;
                break;
            }
        }
        return instance_prefix(key) + ": " + std::string(failure) +
               "; instance keys are one quoted key: [spec.instances.\"" + suggestion + "\"]";
    }
    return instance_prefix(key) + ": " + std::string(failure);
}

Result<std::map<std::string, Instance>> read_layer_instances(const Json* value) {
    std::map<std::string, Instance> out;
    if (value == nullptr) return out;
    if (!value->is_object()) return fail("instances must be a table");
    for (const auto& [key, entry] : value->items()) {
        auto checked = check_table_keys(entry, kInstanceKeys);
        if (!checked) return fail(instance_key_hint(entry, key, checked.error()));
        const std::string prefix = instance_prefix(key);
        Instance instance;

        if (auto it = entry.find("ensure"); it != entry.end()) {
            if (it->is_string() && it->get_ref<const std::string&>() == "present") {
                instance.ensure = Ensure::Present;
            } else if (it->is_string() && it->get_ref<const std::string&>() == "absent") {
                instance.ensure = Ensure::Absent;
            } else {
                return fail(prefix + ".ensure must be \"present\" or \"absent\"");
            }
        }
        if (auto it = entry.find("options"); it != entry.end()) {
            if (!it->is_object()) return fail(prefix + ".options must be a table");
            instance.options = *it;
        }
        if (auto it = entry.find("merge"); it != entry.end()) {
            if (!it->is_object()) return fail(prefix + ".merge must be a table");
            for (const auto& [path_text, directive] : it->items()) {
                if (!directive.is_string() || directive.get_ref<const std::string&>() != "append")
                    return fail(prefix + ".merge." + quoted(path_text) + ": the only directive is append");
                auto path = KeyPath::parse(path_text);
                if (!path) return fail(prefix + ".merge: " + path.error());
                instance.merge.insert(std::move(*path));
            }
        }
        for (std::string_view text_key : {std::string_view("raw"), std::string_view("notes")}) {
            auto it = entry.find(std::string(text_key));
            if (it == entry.end()) continue;
            if (!it->is_string()) return fail(prefix + "." + std::string(text_key) + " must be a string");
            (text_key == "raw" ? instance.raw : instance.notes) = it->get<std::string>();
        }
        out.emplace(key, std::move(instance));
    }
    return out;
}

Result<std::map<std::string, TemplateInstance>> read_template_instances(const Json* value) {
    std::map<std::string, TemplateInstance> out;
    if (value == nullptr) return out;
    if (!value->is_object()) return fail("instances must be a table");

    // Template-only rules run over every instance before the common ones, so
    // they are reported first whichever instance breaks them.
    Json stripped = Json::object();
    std::map<std::string, ForEach> for_each;
    for (const auto& [key, entry] : value->items()) {
        const std::string prefix = instance_prefix(key);
        if (!entry.is_object()) return fail(prefix + " must be a table");
        Json copy = entry;
        if (auto it = copy.find("forEach"); it != copy.end()) {
            auto read = read_value<ForEach>(*it);
            if (!read) return fail(prefix + ".forEach: " + read.error().message());
            for_each.emplace(key, std::move(*read));
            copy.erase(it);
        }
        for (const char* refused : {"ensure", "merge"}) {
            if (copy.contains(refused)) return fail(prefix + ": template instances take no " + refused);
        }
        stripped[key] = std::move(copy);
    }

    auto common = read_layer_instances(&stripped);
    if (!common) return fail(common.error());
    for (auto& [key, instance] : *common) {
        TemplateInstance t;
        static_cast<Instance&>(t) = std::move(instance);
        if (auto it = for_each.find(key); it != for_each.end()) t.for_each = std::move(it->second);
        out.emplace(key, std::move(t));
    }
    return out;
}

}  // namespace wm::spec
