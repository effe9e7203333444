// The hub's account replies: one body read by all six account readers as a 200 answer.
#include "Support/FuzzTarget.h"
#include "Tovin/Net/Hub/HubApi.h"

namespace Tovin::Fuzzing {

// Passes one body to six readers in turn with the status fixed at 200 and drops what they return,
// so a run shows only whether a reader raises or crashes.
void Setup() {}

void Run(std::span<const uint8_t> input)
{
    const std::string body(AsText(input));
    Hub::ReadUser(200, body);
    Hub::ReadOrganizations(200, body);
    Hub::ReadActiveOrganization(200, body);
    Hub::ReadMembers(200, body);
    Hub::ReadStats(200, body);
    Hub::ReadSwitch(200, body);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("user.json", R"({"data":{"id":"u1","username":"ada","fullName":"Ada","avatar_url":"a.png"}})");
    // 4294967296 is 2^32, one more than 32 unsigned bits hold, and the count appears under two
    // spellings with different values.
    seeds.Add("organizations.json",
              R"({"data":[{"id":"o1","stringId":"acme","memberCount":4294967296,"member_count":3},7,{"name":"x"}]})");
    seeds.Add("members.json", R"([1,{"user_id":"u2","role":"admin"}])");
    seeds.Add("stats.json", R"({"project_count":2,"editorCount":1,"datasetCount":-1,"memberCount":3.5})");
}

} // namespace Tovin::Fuzzing
