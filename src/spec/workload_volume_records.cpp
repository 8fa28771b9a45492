// The environment variables and volumes of a workload.

#include "wm/spec/reader.hpp"
#include "wm/spec/workload_records.hpp"

namespace wm::spec {

const RecordDef<WorkloadKeyRef>& WorkloadKeyRef::schema() {
    static const RecordDef<WorkloadKeyRef> def{
        "WorkloadKeyRef",
        {
            required("name", &WorkloadKeyRef::name),
            required("key", &WorkloadKeyRef::key),
            optional("optional", &WorkloadKeyRef::optional_),
        },
    };
    return def;
}

const RecordDef<WorkloadFieldRef>& WorkloadFieldRef::schema() {
    static const RecordDef<WorkloadFieldRef> def{"WorkloadFieldRef",
                                                 {required("fieldPath", &WorkloadFieldRef::field_path)}};
    return def;
}

const RecordDef<WorkloadResourceFieldRef>& WorkloadResourceFieldRef::schema() {
    static const RecordDef<WorkloadResourceFieldRef> def{
        "WorkloadResourceFieldRef",
        {
            required("resource", &WorkloadResourceFieldRef::resource),
            optional("divisor", &WorkloadResourceFieldRef::divisor),
        },
    };
    return def;
}

const RecordDef<WorkloadEnvSource>& WorkloadEnvSource::schema() {
    static const RecordDef<WorkloadEnvSource> def{
        "WorkloadEnvSource",
        {
            optional("configMapKeyRef", &WorkloadEnvSource::config_map_key_ref),
            optional("secretKeyRef", &WorkloadEnvSource::secret_key_ref),
            optional("fieldRef", &WorkloadEnvSource::field_ref),
            optional("resourceFieldRef", &WorkloadEnvSource::resource_field_ref),
        },
    };
    return def;
}

const RecordDef<WorkloadEnv>& WorkloadEnv::schema() {
    static const RecordDef<WorkloadEnv> def{
        "WorkloadEnv",
        {
            required("name", &WorkloadEnv::name),
            optional("value", &WorkloadEnv::value),
            optional("valueFrom", &WorkloadEnv::value_from),
        },
    };
    return def;
}

const RecordDef<WorkloadKeyPath>& WorkloadKeyPath::schema() {
    static const RecordDef<WorkloadKeyPath> def{
        "WorkloadKeyPath",
        {
            required("key", &WorkloadKeyPath::key),
            required("path", &WorkloadKeyPath::path),
        },
    };
    return def;
}

const RecordDef<WorkloadFieldPath>& WorkloadFieldPath::schema() {
    static const RecordDef<WorkloadFieldPath> def{
        "WorkloadFieldPath",
        {
            required("path", &WorkloadFieldPath::path),
            required("fieldPath", &WorkloadFieldPath::field_path),
        },
    };
    return def;
}

const RecordDef<WorkloadProjectedObject>& WorkloadProjectedObject::schema() {
    static const RecordDef<WorkloadProjectedObject> def{
        "WorkloadProjectedObject",
        {
            required("name", &WorkloadProjectedObject::name),
            defaulted("items", &WorkloadProjectedObject::items),
            optional("optional", &WorkloadProjectedObject::optional_),
        },
    };
    return def;
}

const RecordDef<WorkloadDownwardApi>& WorkloadDownwardApi::schema() {
    static const RecordDef<WorkloadDownwardApi> def{"WorkloadDownwardApi",
                                                    {required("items", &WorkloadDownwardApi::items)}};
    return def;
}

const RecordDef<WorkloadProjection>& WorkloadProjection::schema() {
    static const RecordDef<WorkloadProjection> def{
        "WorkloadProjection",
        {
            optional("configMap", &WorkloadProjection::config_map),
            optional("secret", &WorkloadProjection::secret),
            optional("downwardAPI", &WorkloadProjection::downward_api),
        },
    };
    return def;
}

const RecordDef<WorkloadProjected>& WorkloadProjected::schema() {
    static const RecordDef<WorkloadProjected> def{"WorkloadProjected",
                                                  {required("sources", &WorkloadProjected::sources)}};
    return def;
}

const RecordDef<WorkloadEmptyDir>& WorkloadEmptyDir::schema() {
    static const RecordDef<WorkloadEmptyDir> def{
        "WorkloadEmptyDir",
        {
            optional("sizeLimit", &WorkloadEmptyDir::size_limit),
            optional("medium", &WorkloadEmptyDir::medium),
        },
    };
    return def;
}

const RecordDef<WorkloadVolume>& WorkloadVolume::schema() {
    static const RecordDef<WorkloadVolume> def{
        "WorkloadVolume",
        {
            required("name", &WorkloadVolume::name),
            required("mountPath", &WorkloadVolume::mount_path),
            defaulted("readOnly", &WorkloadVolume::read_only, true).always_written(),
            optional("configMap", &WorkloadVolume::config_map),
            optional("secret", &WorkloadVolume::secret),
            optional("persistentVolumeClaim", &WorkloadVolume::persistent_volume_claim),
            optional("emptyDir", &WorkloadVolume::empty_dir),
            optional("projected", &WorkloadVolume::projected),
        },
    };
    return def;
}

}  // namespace wm::spec
