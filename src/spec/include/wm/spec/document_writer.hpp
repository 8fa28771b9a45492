#pragma once
// Spec documents back to their JSON form: the value tree that the document
// reader takes, with every key under the name the reader knows and a key left
// out only where the reader takes its absence as the same value. Typed bodies
// come from their records' field tables; Layer, Route and Template bodies and
// instance tables, which are read by hand, are written here. Writing never
// fails and only reads its input.

#include <map>
#include <string>

#include "wm/core/json_fwd.hpp"
#include "wm/spec/bodies.hpp"
#include "wm/spec/document.hpp"

namespace wm::spec {

// { apiVersion = "v1", kind, metadata, spec }.
Json to_json_value(const SpecDocument& document);

// The `spec` object of a document's body. A Settings body is written as the
// settings record it holds; the document's name chooses it again on reading.
Json body_to_json_value(const SpecBody& body);

Json to_json_value(const Layer& layer);
Json to_json_value(const Route& route);
Json to_json_value(const Template& tmpl);

// The `instances` object: one object per instance key, holding `ensure` only
// for an absent instance, and `options`, `merge`, `raw` and `notes` when set.
Json instances_to_json_value(const std::map<std::string, Instance>& instances);
// The same for a template, with `forEach` added where the instance has one.
Json instances_to_json_value(const std::map<std::string, TemplateInstance>& instances);

}  // namespace wm::spec
