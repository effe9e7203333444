using System;
using Tovin;

namespace $NAMESPACE_NAME$
{
	public class $CLASS_NAME$ : Entity
	{
		protected override void OnCreate()
		{
		}

		protected override void OnUpdate(float ts)
		{
		}
	}
}
