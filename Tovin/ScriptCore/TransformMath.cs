namespace Tovin
{
    public partial struct Transform
    {
        public static Transform Identity => new Transform { Scale = new Vector3(1, 1, 1) };

        public unsafe Transform Inverse()
        {
            Transform self = this, result = default;
            InternalCalls.Transform_Inverse(&self, &result);
            return result;
        }

        // b is applied first.
        public static unsafe Transform operator *(Transform a, Transform b)
        {
            Transform result = default;
            InternalCalls.Transform_Multiply(&a, &b, &result);
            return result;
        }
    }

    public unsafe partial struct Matrix4
    {
        public float this[int column, int row]
        {
            get => Elements[column * 4 + row];
            set => Elements[column * 4 + row] = value;
        }

        public static Matrix4 Identity
        {
            get
            {
                Matrix4 identity = default;
                for (int i = 0; i < 4; i++)
                    identity[i, i] = 1.0f;
                return identity;
            }
        }

        // The right-handed view matrix of an eye looking at center.
        public static Matrix4 LookAt(Vector3 eye, Vector3 center, Vector3 up)
        {
            Matrix4 result = default;
            InternalCalls.Matrix4_LookAt(&eye, &center, &up, &result);
            return result;
        }

        public Matrix4 Inverse()
        {
            Matrix4 self = this, result = default;
            InternalCalls.Matrix4_Inverse(&self, &result);
            return result;
        }

        // x, y, z of the matrix times (point, 1), without the division by w.
        public Vector3 MultiplyPoint(Vector3 point)
        {
            Matrix4 self = this;
            Vector3 result = default;
            InternalCalls.Matrix4_MultiplyPoint(&self, &point, &result);
            return result;
        }

        // x, y, z of the matrix times (direction, 0).
        public Vector3 MultiplyVector(Vector3 direction)
        {
            Matrix4 self = this;
            Vector3 result = default;
            InternalCalls.Matrix4_MultiplyVector(&self, &direction, &result);
            return result;
        }
    }
}
