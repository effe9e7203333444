namespace Tovin
{
    public static class UUID
    {
        // A new random entity or asset ID.
        public static unsafe ulong Generate() => InternalCalls.UUID_Generate();
    }

    public static class Identifier
    {
        // The engine's 32-bit hash of the name's UTF-8 bytes.
        public static unsafe uint Get(string name) => NativeString.Pass(name, text => InternalCalls.Identifier_Get(text));
    }

    public static class AssetHandle
    {
        public static unsafe bool IsValid(ulong handle) => InternalCalls.AssetHandle_IsValid(handle) != 0;
    }
}
