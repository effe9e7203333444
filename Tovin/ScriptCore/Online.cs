namespace Tovin
{
    // Plain HTTP(S) requests. Both block until the answer (at most 30 s) and return its body, also for an
    // error status; an empty text for a request that failed (the log says why). Headers: one "Name: value"
    // a line.
    public static unsafe class Http
    {
        public static string Get(string url, string headers = "") =>
            NativeString.Pass(url, u => NativeString.Pass(headers, h => InternalCalls.Http_Get(u, h).Take())) ?? string.Empty;

        public static string Post(string url, string body, string headers = "") =>
            NativeString.Pass(url, u => NativeString.Pass(body, b => NativeString.Pass(headers,
                h => InternalCalls.Http_Post(u, b, h).Take()))) ?? string.Empty;
    }

    // The hub's account API: the hub's JSON, or "{}" / "[]" when the request failed. Each call blocks.
    public static unsafe class Hub
    {
        public static string GetCurrentUser() => InternalCalls.Hub_GetCurrentUser().Take() ?? "{}";
        public static string GetMyOrganizations() => InternalCalls.Hub_GetMyOrganizations().Take() ?? "[]";
        public static string GetActiveOrganization() => InternalCalls.Hub_GetActiveOrganization().Take() ?? "{}";
        public static bool SwitchOrganization(string organization) =>
            NativeString.Pass(organization, o => InternalCalls.Hub_SwitchOrganization(o)) != 0;
        public static string GetOrganizationMembers(string organization) =>
            NativeString.Pass(organization, o => InternalCalls.Hub_GetOrganizationMembers(o).Take()) ?? "[]";
        public static string GetOrganizationStats(string organization) =>
            NativeString.Pass(organization, o => InternalCalls.Hub_GetOrganizationStats(o).Take()) ?? "{}";
    }

    // The sign-in with the hub. Login opens the sign-in page in the browser and returns at once.
    public static unsafe class Auth
    {
        public static void Login() => InternalCalls.Auth_Login();
        public static void Logout() => InternalCalls.Auth_Logout();
        public static bool IsAuthenticated => InternalCalls.Auth_IsAuthenticated() != 0;
        public static string IdToken => InternalCalls.Auth_GetIdToken().Take() ?? string.Empty;
        public static string Username => InternalCalls.Auth_GetUsername().Take() ?? string.Empty;
        // "Authorization: Bearer {token}", one line of the headers of Http.Get or Http.Post.
        public static string BearerHeader => InternalCalls.Auth_GetBearerHeader().Take() ?? string.Empty;
    }
}
