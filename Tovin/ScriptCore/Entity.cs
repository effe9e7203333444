using System;

namespace Tovin
{
    // The base of every script class: one object per entity that carries the script, made by the engine
    // with the entity's ID.
    [EditorAssignable]
    public partial class Entity
    {
        public ulong ID;

        public Entity() { }
        public Entity(ulong id) { ID = id; }

        protected virtual void OnCreate() { }
        protected virtual void OnDestroy() { }

        protected virtual void OnPreUpdate(float ts) { }
        protected virtual void OnUpdate(float ts) { }
        protected virtual void OnPostUpdate(float ts) { }
        protected virtual void OnLateUpdate(float ts) { }
        protected virtual void OnPhysicsUpdate(float ts) { }
        protected virtual void OnFreePreUpdate(float ts) { }
        protected virtual void OnFreePostUpdate(float ts) { }

        private void OnDestroyInternal() { OnDestroy(); }

        // The event record the engine points at stays valid only during the call.
        private void OnAnimationEventInternal(IntPtr record) { }
        private void OnRobotControllerEventInternal(IntPtr record) { }

        private void OnCollisionBeginInternal(ulong other) { }
        private void OnCollisionEndInternal(ulong other) { }
        private void OnTriggerBeginInternal(ulong other) { }
        private void OnTriggerEndInternal(ulong other) { }
    }
}
