#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <simdjson.h>

namespace Tovin {

// The hub's account records. Each result starts with ok, status and error and ends with raw, the body as
// received (the transport's error text for status -1; empty for a refused organization ID).
struct HubUser {
    bool ok = false;
    int status = 0;
    std::string error;
    std::string id, username, email, name, avatarUrl, createdAt;
    std::string raw;
};

struct HubOrganization {
    std::string id, stringId, slug, name, avatarUrl, description;
    int32_t memberCount = 0;
};

struct HubOrganizationMember {
    std::string userId, username, role;
};

struct HubOrganizations {
    bool ok = false;
    int status = 0;
    std::string error;
    std::vector<HubOrganization> organizations;
    std::string raw;
};

struct HubActiveOrganization {
    bool ok = false;
    int status = 0;
    std::string error;
    HubOrganization organization;
    std::string raw;
};

struct HubOrganizationMembers {
    bool ok = false;
    int status = 0;
    std::string error;
    std::vector<HubOrganizationMember> members;
    std::string raw;
};

struct HubOrganizationStats {
    bool ok = false;
    int status = 0;
    std::string error;
    int32_t projectCount = 0, editorCount = 0, datasetCount = 0, memberCount = 0;
    std::string raw;
};

struct HubSwitchResult {
    bool ok = false;
    int status = 0;
    std::string error;
    bool switched = false;
    std::string raw;
};

// The account API, one request each through HubHttpClient; only a 200 with a JSON body is accepted.
// Members are read in camelCase or snake_case, the payload directly or inside "data". Synchronous.
namespace Hub {

HubUser GetCurrentUser();
HubOrganizations GetMyOrganizations();
HubActiveOrganization GetActiveOrganization();
HubOrganizationMembers GetOrganizationMembers(const std::string& organizationID);
HubOrganizationStats GetOrganizationStats(const std::string& organizationID);
HubSwitchResult SwitchOrganization(const std::string& organizationID);

// 1 to 128 bytes of ASCII letters, digits, '-' and '_'.
bool IsValidOrgId(const std::string& organizationID);
HubOrganization ParseOrganization(simdjson::dom::element element);

// The readers behind the calls, on a reply already received (the fuzz target's way in).
HubUser ReadUser(int status, std::string body);
HubOrganizations ReadOrganizations(int status, std::string body);
HubActiveOrganization ReadActiveOrganization(int status, std::string body);
HubOrganizationMembers ReadMembers(int status, std::string body);
HubOrganizationStats ReadStats(int status, std::string body);
HubSwitchResult ReadSwitch(int status, std::string body);

} // namespace Hub

} // namespace Tovin
