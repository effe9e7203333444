; The editor's colours for Python.
(comment) @comment
(string) @string
(integer) @number
(float) @number
(identifier) @variable
(function_definition name: (identifier) @function)
(call function: (identifier) @function)
(call function: (attribute attribute: (identifier) @function))
(class_definition name: (identifier) @type)
(decorator) @function
["def" "class" "return" "if" "elif" "else" "for" "while" "in" "not" "and" "or" "is" "import" "from" "as" "with"
 "try" "except" "finally" "raise" "pass" "break" "continue" "lambda" "yield" "global" "nonlocal" "assert" "del"]
 @keyword
(none) @constant.builtin
(true) @constant.builtin
(false) @constant.builtin
