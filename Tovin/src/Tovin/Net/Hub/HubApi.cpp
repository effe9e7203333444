/*
 * Turns the hub's REST replies into the typed account records. Each call builds its path, sends it
 * through HubHttpClient and hands the status and body to its reader, so the readers also work on a
 * reply obtained elsewhere. The calls that take an organization ID check it first and answer with
 * a local 400, without a request, when it fails. Apart from the switch, which goes by the status
 * alone, the readers pass through one shared gate for status, raw body and parse, and set ok last.
 * They use one parser a thread, so a parsed element is good only until the next reply is parsed on
 * that thread.
 */
#include "Tovin/Net/Hub/HubApi.h"

#include <cctype>
#include <initializer_list>

#include "Tovin/Net/Http/HttpHelpers.h"
#include "Tovin/Net/Http/HubLog.h"
#include "Tovin/Net/Hub/HubHttpClient.h"

namespace Tovin::Hub {

namespace {

using simdjson::dom::element;

// The first of the names that gives a non-empty text.
std::string FirstString(element payload, std::initializer_list<const char*> names)
{
    // An empty text counts as absent, so the order of the names is their priority: with "name"
    // empty and "fullName" set to "x", the result is "x".
    for (const char* name : names)
        if (std::string text = GetJsonString(payload, name); !text.empty())
            return text;
    return {};
}

// The first of the names whose low 32 bits are not 0.
int32_t FirstCount(element payload, std::initializer_list<const char*> names)
{
    // A 0 moves on to the next name, so memberCount 0 beside member_count 7 gives 7. When all
    // names give 0 the result is 0, and the caller cannot tell a real zero from a missing member.
    for (const char* name : names)
        if (const int32_t count = int32_t(uint32_t(uint64_t(GetJsonInt64(payload, name)))); count != 0)
            return count;
    return 0;
}

// Status, raw body and parse, common to every reader: the root on a 200 with JSON, false otherwise.
// One parser a thread, kept between replies so that its buffers are made once.
simdjson::dom::parser& Parser()
{
    thread_local simdjson::dom::parser s_Parser;
    return s_Parser;
}

// Fills the fields that the result types have in common, so any record with status, raw and error
// fits. On false the caller returns the result as it stands, with ok still false and error set.
template <typename Result>
bool Accept(Result& result, int status, std::string body, element& root)
{
    result.status = status;
    // The body is kept before any check, so a refused reply still carries the server's text in
    // raw. A failed transfer comes through here too: status -1 gives the error "HTTP -1", with the
    // transport's own message in raw.
    result.raw = std::move(body);
    if (status != 200) {
        result.error = "HTTP " + std::to_string(status);
        return false;
    }
    // The root points into this thread's parser, not into the result. It must be read to the end
    // before another reply is parsed on the same thread.
    if (Parser().parse(result.raw).get(root) != simdjson::SUCCESS) {
        result.error = "JSON parse error";
        return false;
    }
    return true;
}

// An object's "data" member, whatever its type; the root otherwise.
element Payload(element root)
{
    element data;
    // The type is tested first because a root array or plain value has no members to look up.
    // {"data":{"id":"a"}} and {"id":"a"} therefore lead the readers to the same fields.
    if (root.is_object() && root.get_object()["data"].get(data) == simdjson::SUCCESS)
        return data;
    return root;
}

// The array of a list reply: "data" of an object (which must be an array), or the root array.
bool ListPayload(element root, simdjson::dom::array& array)
{
    if (root.is_object()) {
        element data;
        // An object without "data", or with "data" that is no array, is refused and not read as an
        // empty list. {"data":[]} passes with no entries, {"items":[]} does not.
        return root.get_object()["data"].get(data) == simdjson::SUCCESS && data.get_array().get(array) == simdjson::SUCCESS;
    }
    return root.get_array().get(array) == simdjson::SUCCESS;
}

// Returns true when the ID is refused and the result is ready to hand back. The 400 is made here
// without any request, and raw stays empty.
template <typename Result>
bool RefuseOrgId(Result& result, const std::string& organizationID)
{
    if (IsValidOrgId(organizationID))
        return false;
    HubLog::Error("Hub: invalid org ID: '{}'", organizationID);
    result.status = 400;
    result.error = "Invalid org ID";
    return true;
}

HubResponse Fetch(const std::string& path) { return HubHttpClient::Get(path); }

} // namespace

// The ID is pasted into a URL path unescaped, so characters such as '/', '?' or '%' must not get
// through: they would make it a different path.
bool IsValidOrgId(const std::string& organizationID)
{
    if (organizationID.empty() || organizationID.size() > 128)
        return false;
    // The unsigned type matters, since std::isalnum is undefined for negative values. The test for
    // c < 128 keeps out letters that a locale adds beyond ASCII.
    for (unsigned char c : organizationID)
        if (!(std::isalnum(c) && c < 128) && c != '-' && c != '_')
            return false;
    return true;
}

// Shared by the list and the active organization, so both accept the same spellings. No field is
// required; the caller decides what an empty id means.
HubOrganization ParseOrganization(element element)
{
    HubOrganization organization;
    organization.id = GetJsonString(element, "id");
    organization.stringId = FirstString(element, {"stringId", "string_id"});
    organization.slug = GetJsonString(element, "slug");
    organization.name = GetJsonString(element, "name");
    organization.avatarUrl = FirstString(element, {"avatarUrl", "avatar_url"});
    organization.description = GetJsonString(element, "description");
    organization.memberCount = FirstCount(element, {"memberCount", "member_count"});
    return organization;
}

HubUser ReadUser(int status, std::string body)
{
    HubUser user;
    element root;
    if (!Accept(user, status, std::move(body), root))
        return user;
    // The payload is a view into the parser, while the strings read from it are the record's own
    // and outlast the next parse.
    const element payload = Payload(root);
    user.id = GetJsonString(payload, "id");
    user.username = GetJsonString(payload, "username");
    user.email = GetJsonString(payload, "email");
    user.name = FirstString(payload, {"name", "fullName", "full_name"});
    user.avatarUrl = FirstString(payload, {"image", "avatarUrl", "avatar_url"});
    user.createdAt = FirstString(payload, {"createdAt", "created"});
    user.ok = true;
    return user;
}

// An empty array is a success with no organizations. A body of the wrong shape leaves ok false
// with status 200, so callers must test ok and not the status.
HubOrganizations ReadOrganizations(int status, std::string body)
{
    HubOrganizations result;
    element root;
    if (!Accept(result, status, std::move(body), root))
        return result;
    simdjson::dom::array array;
    if (!ListPayload(root, array)) {
        result.error = "Unexpected response format";
        return result;
    }
    for (element entry : array)
        result.organizations.push_back(ParseOrganization(entry));
    result.ok = true;
    return result;
}

// No field is checked, so ok tells that a 200 with JSON came, not that it named an organization.
HubActiveOrganization ReadActiveOrganization(int status, std::string body)
{
    HubActiveOrganization result;
    element root;
    if (!Accept(result, status, std::move(body), root))
        return result;
    result.organization = ParseOrganization(Payload(root));
    result.ok = true;
    return result;
}

HubOrganizationMembers ReadMembers(int status, std::string body)
{
    HubOrganizationMembers result;
    element root;
    if (!Accept(result, status, std::move(body), root))
        return result;
    simdjson::dom::array array;
    if (!ListPayload(root, array)) {
        result.error = "Unexpected format";
        return result;
    }
    for (element entry : array)
        result.members.push_back({FirstString(entry, {"userId", "user_id"}), GetJsonString(entry, "username"),
                                  GetJsonString(entry, "role")});
    result.ok = true;
    return result;
}

// A count that is absent under both spellings stays 0 and does not fail the read.
HubOrganizationStats ReadStats(int status, std::string body)
{
    HubOrganizationStats result;
    element root;
    if (!Accept(result, status, std::move(body), root))
        return result;
    const element payload = Payload(root);
    result.projectCount = FirstCount(payload, {"projectCount", "project_count"});
    result.editorCount = FirstCount(payload, {"editorCount", "editor_count"});
    result.datasetCount = FirstCount(payload, {"datasetCount", "dataset_count"});
    result.memberCount = FirstCount(payload, {"memberCount", "member_count"});
    result.ok = true;
    return result;
}

// The body is kept but not parsed, so a 200 with an empty body is a success. Other statuses fail,
// 204 included, which gives "HTTP 204".
HubSwitchResult ReadSwitch(int status, std::string body)
{
    HubSwitchResult result;
    result.status = status;
    result.raw = std::move(body);
    result.ok = result.switched = status == 200;
    if (!result.ok)
        result.error = "HTTP " + std::to_string(status);
    return result;
}

HubUser GetCurrentUser()
{
    HubResponse response = Fetch("/api/users/me");
    return ReadUser(response.status, std::move(response.body));
}

HubOrganizations GetMyOrganizations()
{
    HubResponse response = Fetch("/api/organizations/my");
    return ReadOrganizations(response.status, std::move(response.body));
}

HubActiveOrganization GetActiveOrganization()
{
    HubResponse response = Fetch("/api/organizations/active");
    return ReadActiveOrganization(response.status, std::move(response.body));
}

// The local result serves only the refusal; after a request the reader builds a new one.
HubOrganizationMembers GetOrganizationMembers(const std::string& organizationID)
{
    HubOrganizationMembers result;
    if (RefuseOrgId(result, organizationID))
        return result;
    HubResponse response = Fetch("/api/organizations/" + organizationID + "/members");
    return ReadMembers(response.status, std::move(response.body));
}

HubOrganizationStats GetOrganizationStats(const std::string& organizationID)
{
    HubOrganizationStats result;
    if (RefuseOrgId(result, organizationID))
        return result;
    HubResponse response = Fetch("/api/organizations/" + organizationID + "/stats");
    return ReadStats(response.status, std::move(response.body));
}

HubSwitchResult SwitchOrganization(const std::string& organizationID)
{
    HubSwitchResult result;
    if (RefuseOrgId(result, organizationID))
        return result;
    // The request has nothing to say beyond its path, but it is sent as JSON, so the body is an
    // empty object and not an empty text.
    HubResponse response = HubHttpClient::Post("/api/organizations/" + organizationID + "/switch", "{}");
    return ReadSwitch(response.status, std::move(response.body));
}

} // namespace Tovin::Hub
