#pragma once

#include <cstdint>

#include "Brenn/String.h"

namespace Brenn {

using ArgumentPointers = const void* const*;
using ArgumentCodes = const int32_t*;
using ManagedHandle = void*;

#define BRENN_MANAGED_TYPE_AssemblyLoader "Brenn.Managed.AssemblyLoader, Brenn.Managed"
#define BRENN_MANAGED_TYPE_MSBuildRunner "Brenn.Managed.MSBuildRunner, Brenn.Managed"
#define BRENN_MANAGED_TYPE_TypeInterface "Brenn.Managed.TypeInterface, Brenn.Managed"
#define BRENN_MANAGED_TYPE_ManagedObject "Brenn.Managed.ManagedObject, Brenn.Managed"
#define BRENN_MANAGED_TYPE_InternalCallsManager "Brenn.Managed.Interop.InternalCallsManager, Brenn.Managed"
#define BRENN_MANAGED_TYPE_GarbageCollector "Brenn.Managed.GarbageCollector, Brenn.Managed"

// The managed entry points, resolved once at start-up in this order. X(member, managed class, method,
// native signature, result given after shutdown). Rows with the signature void() are fetched only: they
// must exist, but nothing here calls them.
#define BRENN_MANAGED_FUNCTIONS(X)                                                                            \
    X(CreateAssemblyLoadContextFptr, AssemblyLoader, "CreateAssemblyLoadContext", int32_t(String, String), -1) \
    X(UnloadAssemblyLoadContextFptr, AssemblyLoader, "UnloadAssemblyLoadContext", void(int32_t), )              \
    X(LoadAssemblyFptr, AssemblyLoader, "LoadAssembly", int32_t(int32_t, String), -1)                            \
    X(LoadAssemblyFromMemoryFptr, AssemblyLoader, "LoadAssemblyFromMemory", int32_t(int32_t, const void*, int64_t), -1) \
    X(GetLastLoadStatusFptr, AssemblyLoader, "GetLastLoadStatus", int32_t(), 5)                                  \
    X(GetAssemblyNameFptr, AssemblyLoader, "GetAssemblyName", String(int32_t, int32_t), )                        \
    X(RunMSBuildFptr, MSBuildRunner, "Run", void(), )                                                            \
    X(GetAssemblyTypesFptr, TypeInterface, "GetAssemblyTypes", void(int32_t, int32_t, int32_t*, int32_t*), )     \
    X(GetFullTypeNameFptr, TypeInterface, "GetFullTypeName", String(int32_t), )                                  \
    X(GetAssemblyQualifiedNameFptr, TypeInterface, "GetAssemblyQualifiedName", void(), )                         \
    X(GetBaseTypeFptr, TypeInterface, "GetBaseType", void(), )                                                   \
    X(GetInterfaceTypeCountFptr, TypeInterface, "GetInterfaceTypeCount", void(), )                               \
    X(GetInterfaceTypesFptr, TypeInterface, "GetInterfaceTypes", void(), )                                       \
    X(GetTypeSizeFptr, TypeInterface, "GetTypeSize", void(), )                                                   \
    X(IsTypeSubclassOfFptr, TypeInterface, "IsTypeSubclassOf", int32_t(int32_t, int32_t), 0)                     \
    X(IsTypeAssignableToFptr, TypeInterface, "IsTypeAssignableTo", void(), )                                     \
    X(IsTypeAssignableFromFptr, TypeInterface, "IsTypeAssignableFrom", void(), )                                 \
    X(IsTypeSZArrayFptr, TypeInterface, "IsTypeSZArray", int32_t(int32_t), 0)                                    \
    X(GetElementTypeFptr, TypeInterface, "GetElementType", void(int32_t, int32_t*), )                            \
    X(GetTypeMethodsFptr, TypeInterface, "GetTypeMethods", void(), )                                             \
    X(GetTypeFieldsFptr, TypeInterface, "GetTypeFields", void(int32_t, int32_t*, int32_t*), )                    \
    X(GetTypePropertiesFptr, TypeInterface, "GetTypeProperties", void(), )                                       \
    X(HasTypeAttributeFptr, TypeInterface, "HasTypeAttribute", int32_t(int32_t, int32_t), 0)                     \
    X(GetTypeAttributesFptr, TypeInterface, "GetTypeAttributes", void(), )                                       \
    X(GetTypeManagedTypeFptr, TypeInterface, "GetTypeManagedType", void(), )                                     \
    X(InvokeStaticMethodFptr, ManagedObject, "InvokeStaticMethod", void(), )                                     \
    X(InvokeStaticMethodRetFptr, ManagedObject, "InvokeStaticMethodRet",                                         \
      void(int32_t, String, ArgumentPointers, ArgumentCodes, int32_t, void*), )                                  \
    X(GetMethodInfoNameFptr, TypeInterface, "GetMethodInfoName", void(), )                                       \
    X(GetMethodInfoReturnTypeFptr, TypeInterface, "GetMethodInfoReturnType", void(), )                           \
    X(GetMethodInfoParameterTypesFptr, TypeInterface, "GetMethodInfoParameterTypes", void(), )                   \
    X(GetMethodInfoAccessibilityFptr, TypeInterface, "GetMethodInfoAccessibility", void(), )                     \
    X(GetMethodInfoAttributesFptr, TypeInterface, "GetMethodInfoAttributes", void(), )                           \
    X(GetFieldInfoNameFptr, TypeInterface, "GetFieldInfoName", String(int32_t), )                                \
    X(GetFieldInfoTypeFptr, TypeInterface, "GetFieldInfoType", void(int32_t, int32_t*), )                        \
    X(GetFieldInfoAccessibilityFptr, TypeInterface, "GetFieldInfoAccessibility", int32_t(int32_t), 0)            \
    X(GetFieldInfoAttributesFptr, TypeInterface, "GetFieldInfoAttributes", void(int32_t, int32_t*, int32_t*), )  \
    X(GetPropertyInfoNameFptr, TypeInterface, "GetPropertyInfoName", void(), )                                   \
    X(GetPropertyInfoTypeFptr, TypeInterface, "GetPropertyInfoType", void(), )                                   \
    X(GetPropertyInfoAttributesFptr, TypeInterface, "GetPropertyInfoAttributes", void(), )                       \
    X(GetAttributeFieldValueFptr, TypeInterface, "GetAttributeFieldValue", void(), )                             \
    X(GetAttributeTypeFptr, TypeInterface, "GetAttributeType", void(int32_t, int32_t*), )                        \
    X(SetInternalCallsFptr, InternalCallsManager, "SetInternalCalls", void(int32_t, const void*, int64_t), )     \
    X(CreateObjectFptr, ManagedObject, "CreateObject",                                                           \
      ManagedHandle(int32_t, int32_t, ArgumentPointers, ArgumentCodes, int32_t), nullptr)                        \
    X(CopyObjectFptr, ManagedObject, "CopyObject", ManagedHandle(ManagedHandle), nullptr)                        \
    X(InvokeMethodFptr, ManagedObject, "InvokeMethod",                                                           \
      void(ManagedHandle, String, ArgumentPointers, ArgumentCodes, int32_t), )                                   \
    X(InvokeMethodRetFptr, ManagedObject, "InvokeMethodRet", void(), )                                           \
    X(SetFieldValueFptr, ManagedObject, "SetFieldValue", void(ManagedHandle, String, const void*), )             \
    X(GetFieldValueFptr, ManagedObject, "GetFieldValue", void(ManagedHandle, String, void*), )                   \
    X(SetPropertyValueFptr, ManagedObject, "SetPropertyValue", void(), )                                         \
    X(GetPropertyValueFptr, ManagedObject, "GetPropertyValue", void(ManagedHandle, String, void*), )             \
    X(DestroyObjectFptr, ManagedObject, "DestroyObject", void(ManagedHandle), )                                  \
    X(GetObjectTypeIdFptr, ManagedObject, "GetObjectTypeId", void(ManagedHandle, int32_t*), )                    \
    X(CollectGarbageFptr, GarbageCollector, "CollectGarbage", void(), )                                          \
    X(WaitForPendingFinalizersFptr, GarbageCollector, "WaitForPendingFinalizers", void(), )

template <typename Signature>
using FunctionPtr = Signature*;

struct ManagedFunctions {
#define BRENN_DECLARE_MEMBER(member, type, method, signature, neutral) FunctionPtr<signature> member = nullptr;
    BRENN_MANAGED_FUNCTIONS(BRENN_DECLARE_MEMBER)
#undef BRENN_DECLARE_MEMBER
};

// The process-wide table every operation of the library calls through (tests fill it with fakes).
inline ManagedFunctions g_ManagedFunctions;

// Replaces every entry by a stub that returns its neutral result (and warns once): the runtime is closed.
void NeutralizeManagedFunctions();

}
