using System;
using Tovin;

namespace Game
{
    public class Player : Entity
    {
        public int Speed = 5;
        [ShowInEditor] private float m_Hidden = 2.5f;
        private float m_NotShown = 1.0f;
        [field: ShowInEditor] public int Shown { get; set; } = 3;
        public float[] Weights = { 1.0f, 2.0f, 3.0f };
        public float[] NoWeights = { };
        public string Name = "abc";
        public string Empty = "";
        public Entity Target;
        public Entity[] Friends;
        public Prefab Spawn;
        public char Letter = 'x';
        public bool Alive = true;
        public bool[] Flags = { true, false, true };
        public string[] Tags = { "a", "b" };
        public int Counter;

        protected override void OnCreate() { Counter = Speed * 100; }
        protected override void OnUpdate(float ts) { Counter += 1; }

        public float Total() => m_Hidden + m_NotShown;
    }

    public class Thrower : Entity
    {
        protected override void OnUpdate(float ts) { throw new InvalidOperationException("thrown each frame"); }
    }

    // What its fields hold when OnCreate runs: "<Label> <Weights> <Kept> <Count>", a text in quotes, an
    // array by its length, "null" for null.
    public class Defaults : Entity
    {
        public string Label;
        public float[] Weights;
        public float[] Kept = { 1.0f, 2.0f };
        public int Count = 4;
        public string Seen = "";

        private static string Show(string text) => text == null ? "null" : $"\"{text}\"";
        private static string Show(float[] array) => array == null ? "null" : array.Length.ToString();

        protected override void OnCreate() { Seen = $"{Show(Label)} {Show(Weights)} {Show(Kept)} {Count}"; }
    }

    // Its contacts, "<kind> <other ID>;" each, in the order they came.
    public class Toucher : Entity
    {
        public string Contacts = "";

        protected override void OnCollisionBegin(Entity other) { Contacts += $"CollisionBegin {other.ID};"; }
        protected override void OnCollisionEnd(Entity other) { Contacts += $"CollisionEnd {other.ID};"; }
        protected override void OnTriggerBegin(Entity other) { Contacts += $"TriggerBegin {other.ID};"; }
        protected override void OnTriggerEnd(Entity other) { Contacts += $"TriggerEnd {other.ID};"; }
    }

    public class Helper
    {
        public int Value = 1;
    }

    public class Logger : Entity
    {
        public static void Write(int level, string text)
        {
            switch (level)
            {
                case 1: Log.Trace(text); break;
                case 2: Log.Info(text); break;
                case 8: Log.Warn(text); break;
                default: Log.Error(text); break;
            }
        }
    }
}
