using Tovin;

namespace Game
{
    // Entry points the render call tests reach the camera, light, mesh, texture, text, tile and scene
    // renderer calls through, as a script would.
    public static class RenderProbe
    {
        private static CameraComponent Camera(ulong id) => new Entity(id).GetComponent<CameraComponent>();

        public static void Perspective(ulong camera) => Camera(camera).SetPerspective(90.0f, 0.1f, 100.0f);
        public static void SetProjectionType(ulong camera, int type) => Camera(camera).ProjectionType = type;
        public static int GetProjectionType(ulong camera) => Camera(camera).ProjectionType;
        public static float ScreenAxis(ulong camera, float x, float y, float z, int axis)
        {
            Vector2 screen = Camera(camera).ToScreenSpace(new Vector3(x, y, z));
            return axis == 0 ? screen.X : screen.Y;
        }
        public static float RayAxis(ulong camera, float x, float y, int axis)
        {
            Vector3 ray = Camera(camera).GetRayDirection(new Vector2(x, y));
            return axis == 0 ? ray.X : axis == 1 ? ray.Y : ray.Z;
        }

        // Values no light or camera would use, stored as given.
        public static void OddValues(ulong camera, ulong point, ulong spot, ulong sky)
        {
            Camera(camera).PerspectiveNearClip = 5.0f;
            Camera(camera).PerspectiveFarClip = 0.01f;
            new Entity(point).GetComponent<PointLightComponent>().Intensity = -2.0f;
            var spotLight = new Entity(spot).GetComponent<SpotLightComponent>();
            spotLight.CastsShadows = true;
            spotLight.Radiance = new Vector3(0.25f, 0.5f, 0.75f);
            var skyLight = new Entity(sky).GetComponent<SkyLightComponent>();
            skyLight.Turbidity = 3.0f;
            skyLight.Azimuth = 0.5f;
            skyLight.Inclination = -0.25f;
        }

        // The slot's material from the mesh component, recoloured; 1 when the slot has one.
        public static int Recolour(ulong entity, uint slot)
        {
            Material material = new Entity(entity).GetComponent<MeshComponent>().GetMaterial(slot);
            if (material == null)
                return 0;
            material.AlbedoColor = new Vector3(0.0f, 1.0f, 0.0f);
            material.Set("u_MaterialUniforms.UVScale", 7.0f);
            return 1;
        }

        public static ulong CreateTexture(uint width, uint height) => Texture2D.Create(width, height)?.Handle ?? 0;
        public static uint TextureArea(ulong texture)
        {
            var made = new Texture2D(texture);
            return made.Width * 1000 + made.Height;
        }
        // Pixel 0 (1, 0.5, 0, 1.2), pixel 1 a NaN red, the rest 0; or one pixel short.
        public static void FillTexture(ulong texture, int count)
        {
            var pixels = new Vector4[count];
            pixels[0] = new Vector4(1.0f, 0.5f, 0.0f, 1.2f);
            pixels[1] = new Vector4(float.NaN, 1.0f, 1.0f, 1.0f);
            new Texture2D(texture).SetData(pixels);
        }

        public static ulong SetText(ulong entity, int which)
        {
            var text = new Entity(entity).GetComponent<TextComponent>();
            text.Text = which == 0 ? "abc" : which == 1 ? "" : "caf\u00e9";
            return text.Hash;
        }

        public static int TileCount(ulong entity, uint width, uint height)
        {
            var tiles = new Entity(entity).GetComponent<TileRendererComponent>();
            tiles.Width = width;
            tiles.Height = height;
            return tiles.MaterialIDs.Length;
        }
        public static void SetTiles(ulong entity, int count)
        {
            var ids = new byte[count];
            for (int i = 0; i < count; i++)
                ids[i] = (byte)(i + 1);
            new Entity(entity).GetComponent<TileRendererComponent>().MaterialIDs = ids;
        }

        // Bloom, depth of field and opacity 1 as bits 1, 2 and 4.
        public static int FreshSettings() =>
            (SceneRenderer.Bloom.Enabled ? 1 : 0) | (SceneRenderer.DepthOfField.Enabled ? 2 : 0) | (SceneRenderer.Opacity == 1.0f ? 4 : 0);
        public static float OddSettings()
        {
            SceneRenderer.Opacity = 7.0f;
            SceneRenderer.Bloom.Intensity = -3.5f;
            SceneRenderer.GTAO.HalfRes = true;
            return SceneRenderer.Bloom.Intensity;
        }

        public static void LineWidthLine()
        {
            DebugRenderer.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector4(1, 1, 1, 1));
            DebugRenderer.SetLineWidth(4.0f);
            DebugRenderer.DrawLine(new Vector3(0, 1, 0), new Vector3(1, 1, 0), new Vector4(1, 0, 0, 1));
        }
    }
}
