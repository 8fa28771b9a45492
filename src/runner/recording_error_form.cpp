#include "wm/runner/recording_error_form.hpp"

#include "wm/output/error_forms.hpp"

namespace wm::runner {

void fmt_debug(std::string& out, const RecordingImportError& error) {
    output::DebugForm::one_text(out, error.variant_name(), error.text);
}

}  // namespace wm::runner
