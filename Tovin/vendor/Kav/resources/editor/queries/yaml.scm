; The editor's colours for YAML and the engine's YAML documents.
(comment) @comment
(double_quote_scalar) @string
(single_quote_scalar) @string
(integer_scalar) @number
(float_scalar) @number
(boolean_scalar) @constant.builtin
(null_scalar) @constant.builtin
(block_mapping_pair key: (flow_node) @property)
(anchor) @type
(alias) @type
(tag) @type
