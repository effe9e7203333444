#include "InternalCalls.g.h"
#include "Tovin/Net/Hub/Auth.h"
#include "Tovin/Net/Hub/HubApi.h"
#include "Tovin/Script/ScriptCall.h"

// The hub's account API and the sign-in for scripts: the hub's raw JSON on success, "{}" or "[]" for any
// failure (the hub code logs the details).
namespace Tovin::InternalCalls {

namespace {

std::string ToText(const Brenn::String& text) { return text.IsNull() ? std::string() : std::string(text); }

template <typename Result>
Brenn::String RawOr(const Result& result, const char* fallback)
{
    return Brenn::String::New(result.ok && !result.raw.empty() ? std::string_view(result.raw) : std::string_view(fallback));
}

} // namespace

Brenn::String Hub_GetCurrentUser() { return RawOr(Hub::GetCurrentUser(), "{}"); }
Brenn::String Hub_GetMyOrganizations() { return RawOr(Hub::GetMyOrganizations(), "[]"); }
Brenn::String Hub_GetActiveOrganization() { return RawOr(Hub::GetActiveOrganization(), "{}"); }
int32_t Hub_SwitchOrganization(Brenn::String organization) { return Hub::SwitchOrganization(ToText(organization)).ok ? 1 : 0; }
Brenn::String Hub_GetOrganizationMembers(Brenn::String organization)
{
    return RawOr(Hub::GetOrganizationMembers(ToText(organization)), "[]");
}
Brenn::String Hub_GetOrganizationStats(Brenn::String organization)
{
    return RawOr(Hub::GetOrganizationStats(ToText(organization)), "{}");
}

void Auth_Login() { Auth::Get().Login(); }
void Auth_Logout() { Auth::Get().Logout(); }
int32_t Auth_IsAuthenticated() { return Auth::Get().IsAuthenticated() ? 1 : 0; }
Brenn::String Auth_GetIdToken() { return Brenn::String::New(Auth::Get().GetIdToken()); }
Brenn::String Auth_GetUsername() { return Brenn::String::New(Auth::Get().GetUsername()); }
Brenn::String Auth_GetBearerHeader() { return Brenn::String::New(Auth::Get().GetBearerHeader()); }

} // namespace Tovin::InternalCalls
