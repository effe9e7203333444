using Tovin;

namespace Sandbox
{
    // Asks for the arm's hold policy when the scene starts; the policy node of the arm's motion graph loads
    // it and drives both joints from then on.
    public class PolicyArm : Entity
    {
        protected override void OnCreate()
        {
            Command.Policy("Policies/Arm/hold.json");
        }
    }
}
