#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/output/agent_detail.hpp"

namespace wm::output {
namespace {

Json j(std::string_view text) { return *json::parse(text); }

TEST(AgentDetail, FullRecord) {
    const Json agent = j(R"({
        "host_name": "web-1", "kind": "vector", "version": "0.40.1", "id": "ag-1", "external_id": null,
        "health": "degraded", "health_message": "sink down", "sync": "drift", "sync_reason": "pinned",
        "desired": {"revision": 7, "hash": "0123456789abcdef"}, "served": {"hash": "fedcba9876543210"},
        "assurance": "attested", "identity_subject": "spiffe://x", "pending_approval": false,
        "quarantined": true, "quarantine_reason": "bad cert", "last_seen_at": "2024-05-01T12:34:56.789Z",
        "last_source_ip": "10.0.0.5", "pin_id": "pin-3", "rollout_id": null, "flags": {"debug": true}})");
    EXPECT_EQ(format_agent_detail(agent),
              "host:             web-1\n"
              "kind:             vector\n"
              "version:          0.40.1\n"
              "id:               ag-1\n"
              "external id:      -\n"
              "health:           degraded: sink down\n"
              "sync:             drift (pinned)\n"
              "desired:          r7 0123456789ab\n"
              "served:           fedcba987654\n"
              "applied:          -\n"
              "assurance:        attested\n"
              "identity:         spiffe://x\n"
              "pending approval: no\n"
              "quarantined:      yes: bad cert\n"
              "last seen:        2024-05-01T12:34:56Z\n"
              "source ip:        10.0.0.5\n"
              "pin:              pin-3\n"
              "flags:            debug=yes\n");
}

TEST(AgentDetail, ReplyOfAnyShapeGivesTheFixedRows) {
    for (const char* text : {"{}", "[]", "null", R"({"quarantined":"yes","flags":[],"health_message":3})"}) {
        const std::string detail = format_agent_detail(j(text));
        EXPECT_NE(detail.find("quarantined:      no\n"), std::string::npos) << text;
        EXPECT_EQ(detail.find("flags:"), std::string::npos) << text;
        EXPECT_EQ(detail.find("pin:"), std::string::npos) << text;
        EXPECT_NE(detail.find("health:           -\n"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace wm::output
