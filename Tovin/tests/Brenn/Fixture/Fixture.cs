using System;
using System.Runtime.InteropServices;

namespace Brenn.TestFixture;

[AttributeUsage(AttributeTargets.Class | AttributeTargets.Field)]
public sealed class ShowInEditorAttribute : Attribute { }

public class Entity
{
    public readonly ulong ID;

    protected Entity() { }
    internal Entity(ulong id) { ID = id; }
}

// No constructors of its own: built with an id, it still gets it through Entity's.
[ShowInEditor]
public class Player : Entity
{
    public float Speed = 1.5f;
}

public struct Vector3
{
    public float X, Y, Z;
}

public class Fields : Entity
{
    public int Int = 7;
    private float m_Private = 0;
    protected double Protected = 0;
    internal short Internal = 0;
    protected internal long ProtectedInternal = 0;
    private protected byte PrivateProtected = 0;
    [ShowInEditor] public double Double = 2.5;
    public bool Flag = true;
    public Vector3 Position = new Vector3 { X = 1, Y = 2, Z = 3 };
    public string Name = "é€😀";
    public float[] Values = { 1, 2, 3 };
    public bool[] Flags = { true, false, true };
    public Entity Target;
    public Player Nobody;

    public Fields(ulong id) : base(id) { }

    public float Sum() => m_Private + (float)Protected + Internal + ProtectedInternal + PrivateProtected;
    public int Count => Values.Length;
}

public class Ticker
{
    public float Total;
    public int Ints;
    public ulong Id;

    public void Tick(float dt) => Total += dt;
    public void Add(int a, ulong id, float b) { Ints += a; Id = id; Total += b; }
    public void Fail() => throw new InvalidOperationException("Ticker failed on purpose");
}

public static unsafe class Greeter
{
    public static int Hello()
    {
        Console.WriteLine("Hello from Brenn.TestFixture");
        return 42;
    }

    public static string Echo(string text) => text + "!";

    [UnmanagedCallersOnly]
    public static void TickUnmanaged(float dt) => s_Ticks += dt;
    private static float s_Ticks;

    public static IntPtr GetTickUnmanaged() => (IntPtr)(delegate* unmanaged<float, void>)&TickUnmanaged;
}

#pragma warning disable CS0649 // bound by the native host
public static unsafe class InternalCalls
{
    internal static delegate* unmanaged<int, void> Bump;
    internal static delegate* unmanaged<int, void> BumpTwice;

    public static void CallBoth(int amount)
    {
        Bump(amount);
        BumpTwice(amount);
    }
}
