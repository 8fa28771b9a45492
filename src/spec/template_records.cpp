#include "wm/spec/template_records.hpp"

#include "wm/spec/reader.hpp"

namespace wm::spec {

const RecordDef<Use>& Use::schema() {
    static const RecordDef<Use> def{
        "Use",
        {
            required("template", &Use::template_),
            defaulted("with", &Use::with),
            defaulted("tags", &Use::tags),
            defaulted("alertLabels", &Use::alert_labels),
            optional("notes", &Use::notes),
        },
    };
    return def;
}

const RecordDef<UseDefaults>& UseDefaults::schema() {
    static const RecordDef<UseDefaults> def{
        "UseDefaults",
        {
            defaulted("tags", &UseDefaults::tags),
            defaulted("alertLabels", &UseDefaults::alert_labels),
        },
    };
    return def;
}

const RecordDef<ForEach>& ForEach::schema() {
    static const RecordDef<ForEach> def{
        "ForEach",
        {
            required("param", &ForEach::param),
            optional("tag", &ForEach::tag),
        },
    };
    return def;
}

const RecordDef<Alert>& Alert::schema() {
    static const RecordDef<Alert> def{
        "Alert",
        {
            optional("expr", &Alert::expr),
            optional("absent", &Alert::absent),
            required("window", &Alert::window),
            required("for", &Alert::for_),
            optional("summary", &Alert::summary),
            optional("description", &Alert::description),
            defaulted("labels", &Alert::labels),
        },
    };
    return def;
}

}  // namespace wm::spec
