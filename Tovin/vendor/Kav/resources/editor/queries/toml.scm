; The editor's colours for TOML.
(comment) @comment
(string) @string
(integer) @number
(float) @number
(boolean) @constant.builtin
(bare_key) @property
(table (bare_key) @type)
