#!/usr/bin/env python3
"""Writes the internal-call sources from the signature list (Tovin/src/Tovin/Script/InternalCalls.list).

    GenerateInternalCalls.py <list> <output dir> [--components <components list>]
                                                   writes InternalCalls.g.h, InternalCallTable.g.cpp,
                                                   InternalCallStubs.g.cpp and InternalCalls.g.cs, and with
                                                   a components list ScriptComponents.g.h and .g.cpp
    GenerateInternalCalls.py --check <list>        reads the list only

A list that breaks a rule (an unknown word, a name given twice, a position out of order, a count other
than the table's) is refused with its file and line; nothing is written then.
"""

import os
import re
import sys

TABLE_SIZE = 555

# word -> (C++ type, C# type)
PLAIN = {
    "entity": ("uint64_t", "ulong"),
    "AssetHandle": ("uint64_t", "ulong"),
    "uint64": ("uint64_t", "ulong"),
    "bool": ("int32_t", "int"),
    "type": ("int32_t", "int"),
    "int32": ("int32_t", "int"),
    "uint32": ("uint32_t", "uint"),
    "int64": ("int64_t", "long"),
    "uint8": ("uint8_t", "byte"),
    "float": ("float", "float"),
    "double": ("double", "double"),
    "String": ("Brenn::String", "NativeString"),
    "object": ("ObjectRecord", "NativeObject"),
}
POINTERS = {
    "vec2*": ("glm::vec2*", "Vector2*"),
    "vec3*": ("glm::vec3*", "Vector3*"),
    "vec4*": ("glm::vec4*", "Vector4*"),
    "quat*": ("glm::quat*", "Quaternion*"),
    "mat4*": ("glm::mat4*", "Matrix4*"),
    "Transform*": ("TransformRecord*", "Transform*"),
    "float*": ("float*", "float*"),
    "int32*": ("int32_t*", "int*"),
    "uint32*": ("uint32_t*", "uint*"),
    "AssetHandle*": ("uint64_t*", "ulong*"),
}
RECORDS = {"ColliderMaterial", "ScriptQueryHit", "ScriptShapeQuery", "ScriptRayQuery", "ScriptRaycast2DQuery",
           "ScriptRaycast2DHit"}
ELEMENTS = {"uint8": "uint8_t", "int32": "int32_t", "uint32": "uint32_t", "uint64": "uint64_t", "float": "float",
            "vec4": "glm::vec4"}
CPP_KEYWORDS = {"default", "new", "delete", "class", "register", "template", "this", "operator", "auto", "char",
                "short", "long", "int", "signed", "unsigned", "union", "struct", "enum", "switch", "case", "do",
                "for", "while", "if", "else", "return", "break", "continue", "static", "const", "volatile",
                "namespace", "using", "public", "private", "protected", "friend", "virtual", "inline", "goto"}

LINE = re.compile(r"^(\d+) ([A-Za-z][A-Za-z0-9]*(?:_[A-Za-z0-9]+)+)\((.*)\) -> (.+?)( \[body\])?$")


class ListError(Exception):
    pass


class Entry:
    def __init__(self, position, name, arguments, result, has_body):
        self.position = position
        self.name = name
        self.arguments = arguments  # [(C++ type, C# type, C++ name)]
        self.result = result  # (C++ type, C# type) or None
        self.has_body = has_body


def element_type(word, where):
    if word in ELEMENTS:
        return ELEMENTS[word]
    if word in RECORDS:
        return word
    raise ListError(f"{where}: unknown word 'Array of {word}'")


def parse_value(text, where, is_result):
    """One argument or the result: ([out] word [role]) -> (C++ type, C# type, role)."""
    tokens = text.split()
    if not tokens:
        raise ListError(f"{where}: empty argument")
    out = tokens[0] == "out"
    if out:
        tokens = tokens[1:]
    if len(tokens) >= 3 and tokens[0] == "Array" and tokens[1] == "of":
        element = element_type(tokens[2], where)
        if is_result:
            types = (f"Brenn::InteropArray<{element}>", "NativeArray")
        else:
            types = (f"Brenn::InteropArray<{element}>*", "NativeArray*")
        rest = tokens[3:]
    elif tokens and tokens[0] in PLAIN:
        types = PLAIN[tokens[0]]
        rest = tokens[1:]
    elif tokens and tokens[0] in POINTERS:
        types = POINTERS[tokens[0]]
        rest = tokens[1:]
    elif tokens and tokens[0].endswith("*") and tokens[0][:-1] in RECORDS:
        types = ("void*", "void*")
        rest = tokens[1:]
    else:
        raise ListError(f"{where}: unknown word '{tokens[0] if tokens else text}'")
    if out and not types[0].endswith("*"):
        raise ListError(f"{where}: 'out' before '{text}', which is no pointer")
    if len(rest) > 1 or (rest and not re.fullmatch(r"[A-Za-z][A-Za-z0-9]*", rest[0])):
        raise ListError(f"{where}: unknown word '{' '.join(rest)}'")
    return types[0], types[1], rest[0] if rest else None


def read_list(path):
    entries = []
    names = {}
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            line = raw.rstrip("\n").strip()
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{number}"
            match = LINE.match(line)
            if not match:
                raise ListError(f"{where}: not an entry: '{line}'")
            position, name, argument_text, result_text, body = match.groups()
            position = int(position)
            if position != len(entries) + 1:
                raise ListError(f"{where}: position {position} out of order (expected {len(entries) + 1})")
            if name in names:
                raise ListError(f"{where}: '{name}' given twice (first at line {names[name]})")
            names[name] = number
            arguments = []
            if argument_text.strip():
                for index, text in enumerate(argument_text.split(",")):
                    cpp, cs, role = parse_value(text.strip(), where, False)
                    role = role or {"entity": "entityID", "type": "typeID"}.get(text.split()[0], f"arg{index}")
                    if role in CPP_KEYWORDS or any(role == other[2] for other in arguments):
                        role = f"{role}{index}"
                    arguments.append((cpp, cs, role))
            result = None
            if result_text != "none":
                cpp, cs, _ = parse_value(result_text, where, True)
                result = (cpp, cs)
            entries.append(Entry(position, name, arguments, result, body is not None))
    if len(entries) != TABLE_SIZE:
        raise ListError(f"{path}: {len(entries)} entries, the table has {TABLE_SIZE}")
    return entries


def signature(entry, with_names):
    parts = [f"{cpp} {name}" if with_names else cpp for cpp, _, name in entry.arguments]
    result = entry.result[0] if entry.result else "void"
    return f"{result} {entry.name}({', '.join(parts)})"


def header(entries):
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/InternalCalls.list.",
             "#pragma once", "", '#include "Tovin/Script/InternalCallTypes.h"', "",
             "namespace Tovin::InternalCalls {", ""]
    records = sorted({r for e in entries for cpp, _, _ in e.arguments for r in RECORDS if f"<{r}>" in cpp} |
                     {r for e in entries if e.result for r in RECORDS if f"<{r}>" in e.result[0]})
    lines += [f"struct {record};" for record in records] + [""]
    lines += [signature(entry, True) + ";" for entry in entries]
    lines += ["", "} // namespace Tovin::InternalCalls", ""]
    return "\n".join(lines)


def table(entries):
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/InternalCalls.list.",
             '#include "Tovin/Script/InternalCallTable.h"', '#include "InternalCalls.g.h"', "",
             "namespace Tovin {", "", "namespace {", "",
             f"const InternalCallEntry s_Table[{len(entries)}] = {{"]
    lines += [f'    {{"{e.name}", reinterpret_cast<void*>(&InternalCalls::{e.name})}},' for e in entries]
    lines += ["};", "", "} // namespace", "",
              "std::span<const InternalCallEntry> GetInternalCallTable() { return s_Table; }", "",
              "} // namespace Tovin", ""]
    return "\n".join(lines)


def stubs(entries):
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/InternalCalls.list.",
             "// Every entry without a body: it reports itself once and returns its default; out-parameters",
             "// stay as they are.", '#include "Tovin/Script/InternalCallTable.h"', '#include "InternalCalls.g.h"',
             "", "namespace Tovin::InternalCalls {", ""]
    for entry in entries:
        if entry.has_body:
            continue
        lines.append(signature(entry, False))
        lines.append("{")
        lines.append("    static std::atomic<bool> s_Reported{false};")
        lines.append(f'    ReportUnavailableInternalCall(s_Reported, "{entry.name}");')
        if entry.result:
            lines.append("    return {};")
        lines.append("}")
        lines.append("")
    lines += ["} // namespace Tovin::InternalCalls", ""]
    return "\n".join(lines)


def managed(entries):
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/InternalCalls.list.",
             "namespace Tovin", "{",
             "    // The native functions scripts call, in registration order; the engine fills every field when",
             "    // the project's runtime starts, before any script code runs.",
             "    internal static unsafe class InternalCalls", "    {", "#pragma warning disable 0649"]
    for entry in entries:
        types = [cs for _, cs, _ in entry.arguments] + [entry.result[1] if entry.result else "void"]
        lines.append(f"        internal static delegate* unmanaged<{', '.join(types)}> {entry.name};")
    lines += ["#pragma warning restore 0649", "    }", "}", ""]
    return "\n".join(lines)


def read_components(path):
    """The component list: one C++ type a line, in registration order; '#' starts a comment line."""
    components = []
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if not re.fullmatch(r"[A-Z][A-Za-z0-9]*", line):
                raise ListError(f"{path}:{number}: not a component type: '{line}'")
            if line in components:
                raise ListError(f"{path}:{number}: '{line}' given twice")
            components.append(line)
    return components


ACCESS = ["{c}& Entity::AddComponent<{c}>()", "{c}& Entity::GetComponent<{c}>()",
          "const {c}& Entity::GetComponent<{c}>() const", "{c}* Entity::TryGetComponent<{c}>()",
          "bool Entity::HasComponent<{c}>()", "bool Entity::HasComponent<{c}>() const",
          "void Entity::RemoveComponentIfExists<{c}>()"]


def component_access(components):
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/ScriptComponents.list.",
             "// The entity's component access for every component scripts reach, instantiated once, in",
             "// ScriptComponents.g.cpp: a source that includes this header calls those instead of instantiating",
             "// its own (the test programs do, through their precompiled header).", "#pragma once", "",
             '#include "Tovin/Scene/Components.h"', '#include "Tovin/Scene/Scene.h"', "", "namespace Tovin {", ""]
    for c in components:
        lines += [f"extern template {access.format(c=c)};" for access in ACCESS]
    lines += ["", "} // namespace Tovin", ""]
    return "\n".join(lines)


def component_registration(components):
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/ScriptComponents.list.",
             "// The registration template and the entity's component access are instantiated here once per",
             "// component, and only here.",
             '#include "ScriptComponents.g.h"', '#include "Tovin/Script/ScriptGlue.h"',
             '#include "Tovin/Script/ScriptGlueHelpers.h"', "", "namespace Tovin {", ""]
    for c in components:
        lines += [f"template {access.format(c=c)};" for access in ACCESS]
        lines.append(f"template void RegisterManagedComponent<{c}>(Brenn::ManagedAssembly& coreAssembly);")
    lines += ["", "void ScriptGlue::RegisterComponentTypes(Brenn::ManagedAssembly& coreAssembly)", "{"]
    lines += [f"    RegisterManagedComponent<{c}>(coreAssembly);" for c in components]
    lines += ["}", "", "} // namespace Tovin", ""]
    return "\n".join(lines)


def write(path, text):
    with open(path + ".tmp", "w", encoding="utf-8") as target:
        target.write(text)
    os.replace(path + ".tmp", path)


def main(argv):
    components_path = None
    if len(argv) == 5 and argv[3] == "--components":
        components_path = argv[4]
        argv = argv[:3]
    if len(argv) == 3 and argv[1] == "--check":
        list_path, output_dir = argv[2], None
    elif len(argv) == 3:
        list_path, output_dir = argv[1], argv[2]
    else:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        entries = read_list(list_path)
        components = read_components(components_path) if components_path else None
    except (ListError, OSError) as error:
        print(f"GenerateInternalCalls: {error}", file=sys.stderr)
        return 1
    if output_dir is None:
        return 0
    os.makedirs(output_dir, exist_ok=True)
    write(os.path.join(output_dir, "InternalCalls.g.h"), header(entries))
    write(os.path.join(output_dir, "InternalCallTable.g.cpp"), table(entries))
    write(os.path.join(output_dir, "InternalCallStubs.g.cpp"), stubs(entries))
    write(os.path.join(output_dir, "InternalCalls.g.cs"), managed(entries))
    if components is not None:
        write(os.path.join(output_dir, "ScriptComponents.g.h"), component_access(components))
        write(os.path.join(output_dir, "ScriptComponents.g.cpp"), component_registration(components))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
