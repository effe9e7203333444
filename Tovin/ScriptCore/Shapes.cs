namespace Tovin
{
    // The shape codes of colliders and queries.
    public enum ShapeType
    {
        Box = 0,
        Sphere = 1,
        Capsule = 2,
        ConvexMesh = 3,
        TriangleMesh = 4,
    }

    // A collision shape as scripts see it: a query shape (box, sphere, capsule), or the shape of a hit.
    public abstract class Shape
    {
        public abstract ShapeType ShapeType { get; }
    }

    public class BoxShape : Shape
    {
        public BoxShape(Vector3 halfExtent) { HalfExtent = halfExtent; }
        public override ShapeType ShapeType => ShapeType.Box;
        public Vector3 HalfExtent { get; set; }
    }

    public class SphereShape : Shape
    {
        public SphereShape(float radius) { Radius = radius; }
        public override ShapeType ShapeType => ShapeType.Sphere;
        public float Radius { get; set; }
    }

    // Height is the cylinder part's length, the caps not included.
    public class CapsuleShape : Shape
    {
        public CapsuleShape(float height, float radius) { Height = height; Radius = radius; }
        public override ShapeType ShapeType => ShapeType.Capsule;
        public float Height { get; set; }
        public float Radius { get; set; }
        public float HalfHeight => Height * 0.5f;
    }

    // The cooked hull or triangles of a mesh collider, over the mesh (Mesh or StaticMesh) it was cooked from.
    public abstract class MeshShape : Shape
    {
        protected MeshShape(AssetReference mesh) { ColliderMesh = mesh; }
        public AssetReference ColliderMesh { get; }
        public Mesh Mesh => ColliderMesh as Mesh;
        public StaticMesh StaticMesh => ColliderMesh as StaticMesh;
    }

    public class ConvexMeshShape : MeshShape
    {
        public ConvexMeshShape(AssetReference mesh) : base(mesh) { }
        public override ShapeType ShapeType => ShapeType.ConvexMesh;
    }

    public class TriangleMeshShape : MeshShape
    {
        public TriangleMeshShape(AssetReference mesh) : base(mesh) { }
        public override ShapeType ShapeType => ShapeType.TriangleMesh;
    }

    // The collider a query hit: its entity, its shape and its offset from the entity.
    public class Collider
    {
        public Collider(ulong entityID, Shape shape, Vector3 offset)
        {
            EntityID = entityID;
            Shape = shape;
            Offset = offset;
        }
        public ulong EntityID { get; }
        public Entity Entity => new Entity(EntityID);
        public Shape Shape { get; }
        public Vector3 Offset { get; }
    }
}
