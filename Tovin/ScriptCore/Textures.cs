using System;

namespace Tovin
{
    public enum TextureWrap { None = 0, Clamp = 1, Repeat = 2 }
    public enum TextureFilter { None = 0, Linear = 1, Nearest = 2 }

    // Textures made at run time: RGBA, 8 bits a channel, with mips; they live in memory only.
    public partial class Texture2D
    {
        // Null when the engine refuses the size (a side of 0).
        public static unsafe Texture2D Create(uint width, uint height, TextureWrap wrap = TextureWrap.Repeat,
                                              TextureFilter filter = TextureFilter.Linear)
        {
            ulong handle = 0;
            return InternalCalls.Texture2D_Create(width, height, (int)wrap, (int)filter, &handle) != 0 ? new Texture2D(handle) : null;
        }

        public unsafe uint Width { get { uint width = 0, height = 0; InternalCalls.Texture2D_GetSize(Handle, &width, &height); return width; } }
        public unsafe uint Height { get { uint width = 0, height = 0; InternalCalls.Texture2D_GetSize(Handle, &width, &height); return height; } }

        // Width x Height pixels, rows as stored, each channel 0..1; fewer are refused and change nothing.
        public unsafe void SetData(Vector4[] pixels)
        {
            fixed (Vector4* data = pixels)
            {
                NativeArray array = new NativeArray { Elements = (IntPtr)data, Length = pixels?.Length ?? 0 };
                InternalCalls.Texture2D_SetData(Handle, &array);
            }
        }
    }
}
