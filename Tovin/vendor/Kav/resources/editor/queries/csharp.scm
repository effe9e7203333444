; The editor's colours for C#.
(comment) @comment
(string_literal) @string
(verbatim_string_literal) @string
(interpolated_string_expression) @string
(character_literal) @string
(integer_literal) @number
(real_literal) @number
(predefined_type) @type
(identifier) @variable
(method_declaration name: (identifier) @function)
(invocation_expression function: (identifier) @function)
(class_declaration name: (identifier) @type)
["using" "namespace" "class" "struct" "interface" "enum" "public" "private" "protected" "internal" "static"
 "readonly" "return" "if" "else" "for" "foreach" "while" "new" "var" "in" "try" "catch" "throw"]
 @keyword
(null_literal) @constant.builtin
(boolean_literal) @constant.builtin
