#!/usr/bin/env python3
"""Writes the internal-call sources from the signature list (Tovin/src/Tovin/Script/InternalCalls.list).

    GenerateInternalCalls.py <list> <output dir> [--components <components list>]
                                                   writes InternalCalls.g.h, InternalCallTable.g.cpp,
                                                   InternalCallStubs.g.cpp, InternalCallFields.g.cpp,
                                                   InternalCallFuzz.g.cpp (the fuzz calls),
                                                   InternalCalls.g.cs and InternalCallFields.g.cs, and with
                                                   a components list ScriptComponents.g.h and .g.cpp
    GenerateInternalCalls.py --check <list>        reads the list only

A list that breaks a rule (an unknown word, a name given twice, a position out of order, a count other
than the table's, a field row that is neither a getter nor a setter) is refused with its file and line;
nothing is written then.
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
            "vec3": "glm::vec3", "vec4": "glm::vec4", "quat": "glm::quat"}
CPP_KEYWORDS = {"default", "new", "delete", "class", "register", "template", "this", "operator", "auto", "char",
                "short", "long", "int", "signed", "unsigned", "union", "struct", "enum", "switch", "case", "do",
                "for", "while", "if", "else", "return", "break", "continue", "static", "const", "volatile",
                "namespace", "using", "public", "private", "protected", "friend", "virtual", "inline", "goto"}

LINE = re.compile(r"^(\d+) ([A-Za-z][A-Za-z0-9]*(?:_[A-Za-z0-9]+)+)\((.*)\) -> (.+?)( \[body\])?$")
FIELD = re.compile(r"^(.+?) field (\S+)((?: \S+)*)$")
FIELD_PATH = re.compile(r"^([A-Z][A-Za-z0-9]*)((?:\.[A-Za-z_][A-Za-z0-9_]*(?:\(\))?)+)$")
# The owner of a field row that is no component: the active scene renderer, whose rows take no entity.
RENDERER = "SceneRenderer"
FIELD_FLAGS = {"lenient", "sync", "finite", "true"}


class ListError(Exception):
    pass


class Entry:
    def __init__(self, position, name, arguments, result, has_body):
        self.position = position
        self.name = name
        self.arguments = arguments  # [(C++ type, C# type, C++ name)]
        self.result = result  # (C++ type, C# type) or None
        self.has_body = has_body
        self.field = None  # a Field for a field row
        self.words = []  # the list's word of each argument


class Field:
    """A field row: the body reads or writes one member of the entity's component, or of the active scene
    renderer for the owner SceneRenderer."""

    def __init__(self, line, component, members, prop, flags, kind, word, cpp, cs):
        self.line = line  # the row's line in the list
        self.component = component  # "TransformComponent"
        self.members = members  # the member path below the component, e.g. "Camera" for a property of it;
        # a segment "Name()" before the last is the accessor GetName()
        self.prop = prop  # the property's name for a last segment "Name()", else None
        self.flags = flags
        self.kind = kind  # "get" (by value), "get-out" (through the out pointer), "set" (by value), "set-pointer"
        self.word = word  # the list's word of the value ("vec3*", "String", ...)
        self.cpp = cpp  # its C++ type
        self.cs = cs  # its C# type in the row's declaration

    @property
    def path(self):
        tail = f".{self.prop}()" if self.prop else ""
        return f"{self.component}{'.' if self.members else ''}{self.members}{tail}"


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
        types = (tokens[0], tokens[0])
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
            field_spec = FIELD.match(result_text)
            if field_spec:
                if body is not None:
                    raise ListError(f"{where}: a field row has no [body]")
                result_text = field_spec.group(1)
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
            entry = Entry(position, name, arguments, result, body is not None)
            entry.words = [value_word(text)[1] for text in argument_text.split(",")] if argument_text.strip() else []
            if field_spec:
                entry.field = read_field(entry, argument_text, result_text, field_spec.group(2),
                                         field_spec.group(3).split(), number, where)
                entry.has_body = True
            entries.append(entry)
    if len(entries) != TABLE_SIZE:
        raise ListError(f"{path}: {len(entries)} entries, the table has {TABLE_SIZE}")
    return entries


# word -> (the FieldWords type of the generated body, the word the static_assert names)
FIELD_WORDS = {
    "bool": ("FieldWords::Bool", "bool"),
    "String": ("FieldWords::Text", "String"),
    "AssetHandle": ("FieldWords::Handle", "AssetHandle"),
    "int32": ("FieldWords::Plain<int32_t>", "int32"),
    "uint32": ("FieldWords::Plain<uint32_t>", "uint32"),
    "int64": ("FieldWords::Plain<int64_t>", "int64"),
    "uint64": ("FieldWords::Plain<uint64_t>", "uint64"),
    "uint8": ("FieldWords::Plain<uint8_t>", "uint8"),
    "float": ("FieldWords::Plain<float>", "float"),
    "double": ("FieldWords::Plain<double>", "double"),
    "vec2*": ("FieldWords::Pointee<glm::vec2>", "vec2"),
    "vec3*": ("FieldWords::Pointee<glm::vec3>", "vec3"),
    "vec4*": ("FieldWords::Pointee<glm::vec4>", "vec4"),
    "quat*": ("FieldWords::Pointee<glm::quat>", "quat"),
    "mat4*": ("FieldWords::Pointee<glm::mat4>", "mat4"),
    "Array of uint8": ("FieldWords::Bytes", "Array of uint8"),
}


def value_word(text):
    """The word of one argument or result, without 'out' and the role."""
    tokens = text.split()
    out = bool(tokens) and tokens[0] == "out"
    if out:
        tokens = tokens[1:]
    if len(tokens) >= 3 and tokens[:2] == ["Array", "of"]:
        return out, " ".join(tokens[:3])
    return out, tokens[0] if tokens else ""


def read_field(entry, argument_text, result_text, path, flags, number, where):
    """The field of a field row, from its signature and its 'field <Component>.<path> [flag ...]'."""
    for flag in flags:
        if flag not in FIELD_FLAGS:
            raise ListError(f"{where}: unknown field flag '{flag}'")
    match = FIELD_PATH.match(path)
    if not match:
        raise ListError(f"{where}: '{path}' is not a member path of a component")
    component, members = match.group(1), match.group(2)[1:]
    prop = None
    if members.endswith("()"):
        members, _, prop = members[:-2].rpartition(".")
    words = [value_word(text) for text in argument_text.split(",")] if argument_text.strip() else []
    result = None if result_text == "none" else value_word(result_text)
    shape = "a field row must be a getter or a setter"
    # A component's rows take the entity first; the scene renderer's take none.
    first = 0 if component == RENDERER else 1
    if component == RENDERER:
        if "lenient" in flags or "sync" in flags:
            raise ListError(f"{where}: 'lenient' and 'sync' are for a component's rows")
    elif not words or words[0] != (False, "entity"):
        raise ListError(f"{where}: {shape}")
    if len(words) == first and result is not None:
        kind, word, index = "get", result[1], None
    elif len(words) == first + 1 and words[first][0] and words[first][1].endswith("*") and \
            (result is None or (result == (False, "bool") and "true" in flags)):
        kind, word, index = "get-out", words[first][1], first
    elif len(words) == first + 1 and not words[first][0] and result is None:
        kind, word, index = ("set-pointer" if words[first][1].endswith("*") else "set"), words[first][1], first
    else:
        raise ListError(f"{where}: {shape}")
    if "true" in flags and (kind != "get-out" or result is None):
        raise ListError(f"{where}: 'true' is for a getter through an out pointer that returns bool")
    if kind.startswith("get") and "sync" in flags:
        raise ListError(f"{where}: 'sync' on a getter")
    if word not in FIELD_WORDS or (word == "Array of uint8" and kind != "get"):
        raise ListError(f"{where}: a field row takes no '{word}'")
    cpp, cs = (entry.result if index is None else entry.arguments[index][:2])
    return Field(number, component, members, prop, set(flags), kind, word, cpp, cs)


def signature(entry, with_names):
    parts = [f"{cpp} {name}" if with_names else cpp for cpp, _, name in entry.arguments]
    result = entry.result[0] if entry.result else "void"
    return f"{result} {entry.name}({', '.join(parts)})"


def header(entries):
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/InternalCalls.list.",
             "#pragma once", "", '#include "Tovin/Script/InternalCallTypes.h"', "",
             "namespace Tovin::InternalCalls {", ""]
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
              "std::span<const InternalCallEntry> GetGeneratedInternalCallTable() { return s_Table; }", "",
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


def member_path(members):
    """The member path in C++: a segment Name() is the accessor GetName()."""
    return ".".join(f"Get{segment[:-2]}()" if segment.endswith("()") else segment
                    for segment in members.split("."))


def field_access(field):
    """The C++ expressions that read and write the field, the write taking {value}."""
    owner = "renderer" if field.component == RENDERER else "component"
    base = f"{owner}->" + member_path(field.members) if field.members else f"(*{owner})"
    if field.prop:
        return f"{base}.Get{field.prop}()", f"{base}.Set{field.prop}({{value}})"
    return base, f"{base} = {{value}}"


def field_operation(entry, field, word_type, role, indent, sync_lines):
    """The lines that read or write the field once the checks passed, ending the body."""
    read, write = field_access(field)
    if field.kind == "get":
        return [f"{indent}return FieldWords::Out({word_type}{{}}, {read});"]
    if field.kind == "get-out":
        lines = [f"{indent}*{role} = FieldWords::Out({word_type}{{}}, {read});"]
        return lines + ([f"{indent}return 1;"] if entry.result else [])
    value = f"*{role}" if field.kind == "set-pointer" else role
    lines = [indent + write.format(value=f"FieldWords::In<Field>({word_type}{{}}, {value})") + ";"]
    return lines + (sync_lines if "sync" in field.flags else [])


def field_body(entry, list_name):
    field = entry.field
    word_type, word_name = FIELD_WORDS[field.word]
    read, write = field_access(field)
    default = "return {};" if entry.result else "return;"
    lookup = "LenientEntity" if "lenient" in field.flags else "Entity"
    checks = ["!component"]
    fast_checks = ["component"]
    if field.component == RENDERER:
        checks = ["!renderer"]
    role = entry.arguments[-1][2] if field.kind != "get" else None
    if field.kind in ("get-out", "set-pointer") or field.word == "String" and field.kind == "set":
        checks.append(f'!call.NotNull({role}, "{role}")')
        fast_checks.append(f"{role}.m_String" if field.word == "String" else role)
    # A member written through a pointer is checked and written in one step on the fast path (InFinite).
    fast_in_finite = "finite" in field.flags and field.kind == "set-pointer" and not field.prop
    if "finite" in field.flags and field.kind == "set-pointer":
        checks.append(f'!call.Finite(*{role}, "{role}")')
        if not fast_in_finite:
            fast_checks.append(f"ScriptCall::IsFinite(*{role})")
    elif "finite" in field.flags and field.kind == "set":
        checks.append(f'!call.Finite({role}, "{role}")')
        fast_checks.append(f"ScriptCall::IsFinite({role})")
    if field.component == RENDERER:
        lookup_lines = ["    SceneRenderer* renderer = call.SceneRenderer();"]
    elif lookup == "LenientEntity":
        lookup_lines = [f"    Entity entity = call.{lookup}(entityID);",
                        f"    auto* component = call.Component<{field.component}>(entity);"]
    else:
        # After the cache's answer below (the entry it gave, or null), which is not looked up again.
        entity_out = ", &entity" if "sync" in field.flags else ""
        lookup_lines = (["    Entity entity;"] if "sync" in field.flags else []) + [
            f"    auto* component = call.Component<{field.component}>(entityID, cached{entity_out});"]
    slow_sync = ["    if (!call.Marked(ScriptGlue::HoldsNoBody))",
                 "        ScriptGlue::SyncTransformToPhysics(entity, call.CachedEntry());"]
    checked = [f'#line {field.line} "{list_name}"', f'    ScriptCall call("{entry.name}");'] + lookup_lines + [
               f"    if ({' || '.join(checks)})", f"        {default}",
               f"    using Field = std::remove_cvref_t<decltype({read})>;",
               f'    static_assert(FieldWords::FitsV<{word_type}, Field>, "{os.path.basename(list_name)}:{field.line}: '
               f'field {field.path} is not {word_name}");']
    checked += field_operation(entry, field, word_type, role, "    ", slow_sync)
    if field.component == RENDERER or lookup != "Entity":
        return [signature(entry, True), "{"] + checked + ["}", ""]
    # An entity the thread's calls found lately, with arguments that pass every check: the body without its
    # ScriptCall, and without a frame of its own. Anything else goes on to the checked body, whose look-up
    # (after the cache's answer, which it does not look up again) and checks report.
    result = entry.result[0] if entry.result else "void"
    checked_name = f"{entry.name}_Checked"
    parameters = [f"{cpp} {name}" for cpp, _, name in entry.arguments] + ["ScriptEntityCacheEntry* cached"]
    arguments = [name for _, _, name in entry.arguments] + ["cached"]
    lines = [f"[[gnu::noinline]] static {result} {checked_name}({', '.join(parameters)})", "{"] + checked + ["}", ""]
    fast_sync = ["        if (!(cached->Marks & ScriptGlue::HoldsNoBody))",
                 "            ScriptGlue::SyncTransformToPhysics(Entity(cached->Handle, cached->Owner), cached);"]
    lines += [signature(entry, True), "{", "    ScriptEntityCacheEntry* cached = nullptr;",
              f"    if (auto* component = ScriptCall::CachedComponent<{field.component}>(entityID, &cached); "
              f"{' && '.join(fast_checks)}) [[likely]] {{"]
    if field.kind in ("set", "set-pointer") and not fast_in_finite:
        lines.append(f"        using Field = std::remove_cvref_t<decltype({read})>;")
    if fast_in_finite:
        lines.append(f"        if (FieldWords::InFinite({word_type}{{}}, *{role}, {read})) [[likely]] {{")
        lines += ["    " + line for line in (fast_sync if "sync" in field.flags else [])] + ["            return;", "        }"]
    else:
        lines += field_operation(entry, field, word_type, role, "        ", fast_sync)
        if field.kind != "get" and not (field.kind == "get-out" and entry.result):
            lines.append("        return;")
    lines += ["    }", f"    return {checked_name}({', '.join(arguments)});", "}", ""]
    return lines


def fields(entries, list_name):
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/InternalCalls.list.",
             "// The bodies of the field rows: each reads or writes one member of the entity's component. The",
             "// #line before each names the row, so the call's reports and the compiler's name it too.",
             "#include <type_traits>", "", '#include "InternalCalls.g.h"', '#include "ScriptComponents.g.h"',
             '#include "Tovin/Renderer/SceneRenderer.h"', '#include "Tovin/Scene/Components.h"',
             '#include "Tovin/Script/FieldWords.h"',
             '#include "Tovin/Script/ScriptCall.h"', '#include "Tovin/Script/ScriptEntityCache.h"',
             '#include "Tovin/Script/ScriptGlue.h"', "",
             "namespace Tovin::InternalCalls {", ""]
    for entry in entries:
        if entry.field:
            lines += field_body(entry, list_name)
    lines += ["} // namespace Tovin::InternalCalls", ""]
    return "\n".join(lines)


# word -> C# type of the property
FIELD_CS = {"bool": "bool", "String": "string", "AssetHandle": "ulong", "int32": "int", "uint32": "uint",
            "int64": "long", "uint64": "ulong", "uint8": "byte", "float": "float", "double": "double",
            "vec2*": "Vector2", "vec3*": "Vector3", "vec4*": "Vector4", "quat*": "Quaternion", "mat4*": "Matrix4",
            "Array of uint8": "byte[]"}
# native component -> its C# class, where the names differ
MANAGED_COMPONENTS = {"SubmeshComponent": "MeshComponent"}


def property_name(entry):
    """The property of a row: the last segment of its name less Get, Set or Is."""
    name = entry.name.split("_")[-1]
    for prefix in ("Get", "Set", "Is"):
        if name.startswith(prefix) and len(name) > len(prefix):
            return name[len(prefix):]
    return name


def nested_classes(entry):
    """The middle segments of a row's name, one nested static class each: SceneRenderer_Bloom_GetKnee is
    Tovin.SceneRenderer.Bloom.Knee."""
    return tuple(entry.name.split("_")[1:-1])


def field_accessor(entry, kind, word, owner_static):
    call = f"InternalCalls.{entry.name}"
    first = "" if owner_static else "Entity.ID, "
    if kind == "get":
        if word == "bool":
            return f"get => {call}({first[:-2]}) != 0;"
        if word == "String":
            return f"get => {call}({first[:-2]}).Take();"
        if word == "Array of uint8":
            return f"get => {call}({first[:-2]}).TakeBytes();"
        return f"get => {call}({first[:-2]});"
    if kind == "get-out":
        return f"get {{ {FIELD_CS[word]} value = default; {call}({first}&value); return value; }}"
    if kind == "set-pointer":
        return f"set => {call}({first}&value);"
    if word == "bool":
        return f"set => {call}({first}value ? 1 : 0);"
    if word == "String":
        return f"set {{ NativeString text = NativeString.From(value); {call}({first}text); text.Free(); }}"
    if word == "Array of uint8":
        return (f"set {{ fixed (byte* data = value) {{ NativeArray ids = new NativeArray {{ Elements = (System.IntPtr)data, "
                f"Length = value?.Length ?? 0 }}; {call}({first}&ids); }} }}")
    return f"set => {call}({first}value);"


# The groups whose hand-written setters are properties with their field getters (the other groups' scripts
# call their setters as methods).
JOINED_SETTERS = {"CameraComponent", "TextComponent", "TileRendererComponent"}


def fields_managed(entries):
    classes = {}
    owners = {}
    for entry in entries:
        if entry.field:
            component = entry.field.component
            managed_class = MANAGED_COMPONENTS.get(component, component)
            owners[managed_class] = component
            props = classes.setdefault((managed_class,) + (nested_classes(entry) if component == RENDERER else ()), {})
            props.setdefault(property_name(entry), []).append((entry, entry.field.kind, entry.field.word))
    # In the groups of JOINED_SETTERS, a hand-written setter joins the property of its field getter: Text of
    # TextComponent_GetText (field) and TextComponent_SetText ([body]).
    for entry in entries:
        if entry.field or entry.result or len(entry.words) != 2 or entry.words[0] != "entity":
            continue
        group = entry.name.split("_")[0]
        if group not in JOINED_SETTERS:
            continue
        managed_class = MANAGED_COMPONENTS.get(group, group)
        props = classes.get((managed_class,))
        rows = props.get(property_name(entry)) if props else None
        word = entry.words[1]
        if not rows or not entry.name.split("_")[-1].startswith("Set") or any(k.startswith("set") for _, k, _ in rows):
            continue
        if word not in FIELD_CS or FIELD_CS[word] != FIELD_CS[rows[0][2]]:
            continue
        rows.append((entry, "set-pointer" if word.endswith("*") else "set", word))
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/InternalCalls.list.",
             "// The component members of the field rows: a getter and a setter of one name make one property.",
             "// The scene renderer's rows are static properties of Tovin.SceneRenderer and its nested classes.",
             "// Each accessor is inlined into the script method that uses it, so the call's transition into",
             "// native code is the caller's own inline one rather than a frame set up per access.",
             "using System.Runtime.CompilerServices;", "", "namespace Tovin", "{"]
    renderer_classes = [key for key in classes if key[0] == RENDERER]
    for key, props in classes.items():
        managed_class = key[0]
        if managed_class == RENDERER:
            continue
        # The core assembly built without a component class (TV_CORE_WITHOUT_<NAME>) lacks its members too.
        lines.append(f"#if !TV_CORE_WITHOUT_{managed_class.removesuffix('Component').upper()}")
        lines += [f"    public partial class {managed_class}", "    {"]
        lines += property_lines(props, "        ", False)
        lines += ["    }", "#endif", ""]
    if renderer_classes:
        lines += [f"    public static partial class {RENDERER}", "    {"]
        for key in sorted(renderer_classes, key=len):
            indent = "        " + "    " * (len(key) - 1)
            if len(key) > 1:
                lines += [f"        public static class {'_'.join(key[1:])}", "        {"]
            lines += property_lines(classes[key], indent, True)
            if len(key) > 1:
                lines += ["        }"]
        lines += ["    }", ""]
    lines += ["}", ""]
    return "\n".join(lines)


def property_lines(props, indent, owner_static):
    lines = []
    for name, rows in props.items():
        cs_type = FIELD_CS[rows[0][2]]
        lines.append(f"{indent}public {'static ' if owner_static else ''}unsafe {cs_type} {name}")
        lines.append(f"{indent}{{")
        lines += [f"{indent}    [MethodImpl(MethodImplOptions.AggressiveInlining)] " +
                  field_accessor(entry, kind, word, owner_static)
                  for entry, kind, word in sorted(rows, key=lambda r: r[1][:3] != "get")]
        lines.append(f"{indent}}}")
    return lines


# The rows whose bodies free their String arguments, as the managed side hands them over: the fuzz calls
# leave those buffers to the call.
RELEASES_STRINGS = {"Log_LogMessage", "Message_Info", "Message_Warning", "Message_Error", "Message_Success",
                    "Observer_RegisterTask"}


def fuzz_argument(cpp, releases):
    """The FuzzArguments expression that makes one argument of that C++ type."""
    if cpp == "uint64_t":
        return "arguments.UInt64()"
    if cpp == "Brenn::String":
        return f"arguments.Text({'true' if releases else 'false'})"
    if cpp == "ObjectRecord":
        return "ObjectRecord{}"
    if cpp.endswith("*") and cpp[:-1] in RECORDS:
        return f"arguments.Record<{cpp[:-1]}>()"
    if cpp.startswith("Brenn::InteropArray<"):
        element = cpp[len('Brenn::InteropArray<'):-2]
        if element in RECORDS:
            return f"arguments.RecordArray<{element}>()"
        return f"arguments.Array<{element}>()"
    if cpp.endswith("*"):
        return f"arguments.Pointer<{cpp[:-1]}>()"
    return f"arguments.Value<{cpp}>()"


def fuzz_calls(entries):
    """Every row with a body, called with arguments decoded from the fuzzer's input."""
    lines = ["// Written by Tools/InternalCalls/GenerateInternalCalls.py from Script/InternalCalls.list.",
             "// Every row with a body, called with arguments decoded from a fuzzer's input (Tovin/fuzz/ScriptCalls.cpp).",
             '#include "InternalCalls.g.h"', '#include "Support/FuzzArguments.h"', "",
             "namespace Tovin::Fuzzing {", "", "using namespace Tovin::InternalCalls;", "", "namespace {", ""]
    bodied = [e for e in entries if e.has_body]
    bodied_names = {e.name for e in bodied}
    for entry in bodied:
        releases = entry.name in RELEASES_STRINGS
        lines.append(f"void Call_{entry.name}(FuzzArguments& arguments)")
        lines.append("{")
        names = []
        # Caller memory of a count's elements: blocks of that count (the native side cannot measure them).
        counted = any(cpp == "int32_t" and name == "count" for cpp, _, name in entry.arguments)
        if counted:
            lines.append("    const int32_t count = arguments.Count();")
        # A pointer followed by its own count ("defaults, defaultCount"): a block of that count.
        paired = {}
        for index, (cpp, _, name) in enumerate(entry.arguments[:-1]):
            next_cpp, _, next_name = entry.arguments[index + 1]
            if cpp in ("uint32_t*", "int32_t*", "float*") and next_cpp == "int32_t" and next_name.endswith("Count"):
                paired[index] = f"count{index + 1}"
                lines.append(f"    const int32_t count{index + 1} = arguments.Count();")
        for index, (cpp, _, name) in enumerate(entry.arguments):
            # An entity is one of the fixture's, a destroyed one or any number; a handle any number or 0.
            word = entry.words[index]
            expression = {"entity": "arguments.EntityID()", "AssetHandle": "arguments.Handle()"}.get(
                word, fuzz_argument(cpp, releases))
            # A native handle a script holds: one made in this input, a destroyed one or any number.
            if word == "uint64" and name in ("handle", "manager", "client", "server"):
                expression = "arguments.ObjectHandle()"
            if index in paired:
                expression = f"arguments.Block<{cpp[:-1]}>({paired[index]})"
            elif index - 1 in paired:
                expression = paired[index - 1]
            elif counted and name == "count":
                expression = "count"
            elif counted and cpp in ("uint32_t*", "int32_t*", "float*"):
                expression = f"arguments.Block<{cpp[:-1]}>(count)"
            lines.append(f"    auto a{index} = {expression};")
            names.append(f"a{index}")
        call = f"{entry.name}({', '.join(names)})"
        group = entry.name.rsplit("_", 1)[0]
        destructor = f"{group}_Destructor" if entry.name.endswith("_Constructor") else f"{group}_Destroy"
        if entry.name.endswith(("_Constructor", "_Create")) and entry.result and destructor in bodied_names:
            # An object the script owns until it destroys it: destroyed when the input ends, if not before.
            lines.append(f"    arguments.Made({call}, &{destructor});")
        elif entry.result and (entry.result[0] == "Brenn::String" or entry.result[0].startswith("Brenn::InteropArray<")):
            lines.append(f"    auto result = {call};")
            lines.append("    result.Free();")
        elif entry.result:
            lines.append(f"    (void){call};")
        else:
            lines.append(f"    {call};")
        lines += ["}", ""]
    lines += ["const FuzzCall s_Calls[] = {"]
    lines += [f'    {{"{e.name}", &Call_{e.name}}},' for e in bodied]
    lines += ["};", "", "} // namespace", "", "std::span<const FuzzCall> GetFuzzCalls() { return s_Calls; }", "",
              "} // namespace Tovin::Fuzzing", ""]
    return "\n".join(lines)


def list_display_name(path):
    """The list's path below the repository root when it lies there (the reports name it so), else as given."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    full = os.path.abspath(path)
    return os.path.relpath(full, root) if full.startswith(root + os.sep) else full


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
    write(os.path.join(output_dir, "InternalCallFields.g.cpp"), fields(entries, list_display_name(list_path)))
    write(os.path.join(output_dir, "InternalCallFuzz.g.cpp"), fuzz_calls(entries))
    write(os.path.join(output_dir, "InternalCalls.g.cs"), managed(entries))
    write(os.path.join(output_dir, "InternalCallFields.g.cs"), fields_managed(entries))
    if components is not None:
        write(os.path.join(output_dir, "ScriptComponents.g.h"), component_access(components))
        write(os.path.join(output_dir, "ScriptComponents.g.cpp"), component_registration(components))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
