#include "Tovin/Core/Ref.h"

#include "Tovin/Core/LiveReferences.h"

namespace Tovin {

RefCounted::RefCounted() { LiveReferences::Add(this); }

// A copy is a new object with its own count of zero.
RefCounted::RefCounted(const RefCounted&) { LiveReferences::Add(this); }

RefCounted::~RefCounted() { LiveReferences::Remove(this); }

} // namespace Tovin
