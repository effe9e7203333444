; The editor's colours for C: capture names the theme maps ("keyword", "string", "number", "comment", "type",
; "function", "variable").
(comment) @comment
(string_literal) @string
(char_literal) @string
(system_lib_string) @string
(number_literal) @number
(primitive_type) @type
(type_identifier) @type
(identifier) @variable
(field_identifier) @property
(function_declarator declarator: (identifier) @function)
(call_expression function: (identifier) @function)
(preproc_directive) @keyword
["if" "else" "for" "while" "do" "switch" "case" "default" "return" "break" "continue" "goto" "struct" "union"
 "enum" "typedef" "static" "const" "extern" "sizeof" "#include" "#define" "#if" "#ifdef" "#ifndef" "#endif"
 "#else"] @keyword
(null) @constant.builtin
(true) @constant.builtin
(false) @constant.builtin
