; The editor's colours for shell scripts.
(comment) @comment
(string) @string
(raw_string) @string
(number) @number
(variable_name) @variable
(command_name) @function
(function_definition name: (word) @function)
["if" "then" "else" "elif" "fi" "for" "while" "do" "done" "case" "esac" "in" "function" "export" "local"] @keyword
