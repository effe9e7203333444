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

        // Contacts of this entity's body, delivered after the physics step of the tick that saw them; other
        // is the entity on the other side.
        protected virtual void OnCollisionBegin(Entity other) { }
        protected virtual void OnCollisionEnd(Entity other) { }
        protected virtual void OnTriggerBegin(Entity other) { }
        protected virtual void OnTriggerEnd(Entity other) { }

        private void OnCollisionBeginInternal(ulong other) { OnCollisionBegin(new Entity(other)); }
        private void OnCollisionEndInternal(ulong other) { OnCollisionEnd(new Entity(other)); }
        private void OnTriggerBeginInternal(ulong other) { OnTriggerBegin(new Entity(other)); }
        private void OnTriggerEndInternal(ulong other) { OnTriggerEnd(new Entity(other)); }
    }
}
