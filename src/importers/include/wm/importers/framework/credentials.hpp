#pragma once
// Credentials never travel as values: an option that holds one becomes a
// Secret reference ({ secretRef = NAME }) and the import writes a Secret
// document without a value, which the user sets afterwards.

#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json.hpp"

namespace wm::importers {

// A key that names a credential: its lower-cased form, "-" read as "_", is
// password, passwd, token, secret, api_key, apikey, authorization, secret_key,
// secret_access_key, key_pwd, key_pass, cloud_auth or sasl_jaas_config, or
// ends in password, passphrase, _secret, _token or _api_key; keys ending in _file or
// _path name where a credential lies, not the credential.
bool is_credential_key(std::string_view key);

// A value that refers to a credential kept elsewhere: it holds "${", "@{" or
// "SECRET[", or is a whole "$NAME".
bool is_credential_reference(std::string_view value);

// The text with every byte outside [A-Za-z0-9_] as "_": the form of the
// Secret names the importers make up.
std::string secret_name_text(std::string_view text);

// One credential taken out of an instance's options.
struct FoundCredential {
    std::string instance;     // instance key
    std::string option_path;  // dotted path inside `options`, array elements by index
    std::string secret;       // the Secret's name
};

// Replaces every credential (a non-empty string or a number under a
// credential key, not a reference) in the `options` of each instance of
// `instances` by { secretRef = NAME }. NAME is "{layer}_{instance}_{option
// path}" with every byte outside [A-Za-z0-9_] as "_", made unique by "_2".
// The values themselves are dropped: they appear in no result.
std::vector<FoundCredential> take_credentials(Json& instances, std::string_view layer_name);

}  // namespace wm::importers
