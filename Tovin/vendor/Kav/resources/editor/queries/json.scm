; The editor's colours for JSON.
(pair key: (string) @property)
(string) @string
(number) @number
(true) @constant.builtin
(false) @constant.builtin
(null) @constant.builtin
