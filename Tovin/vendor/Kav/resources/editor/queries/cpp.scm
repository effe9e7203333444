; The editor's colours for C++.
(comment) @comment
(string_literal) @string
(raw_string_literal) @string
(char_literal) @string
(system_lib_string) @string
(number_literal) @number
(primitive_type) @type
(type_identifier) @type
(namespace_identifier) @type
(identifier) @variable
(field_identifier) @property
(function_declarator declarator: (identifier) @function)
(function_declarator declarator: (field_identifier) @function)
(function_declarator declarator: (qualified_identifier name: (identifier) @function))
(call_expression function: (identifier) @function)
(call_expression function: (field_expression field: (field_identifier) @function))
["if" "else" "for" "while" "do" "switch" "case" "default" "return" "break" "continue" "struct" "union" "enum"
 "typedef" "static" "const" "extern" "sizeof" "class" "namespace" "template" "typename" "using" "public"
 "private" "protected" "virtual" "override" "new" "delete" "try" "catch" "throw" "constexpr"
 "#include" "#define" "#if" "#ifdef" "#ifndef" "#endif" "#else"] @keyword
(this) @keyword
(null) @constant.builtin
(true) @constant.builtin
(false) @constant.builtin
