/*
 * Connects each accessor to its Tree-sitter grammar function when KAV_HAVE_GRAMMARS is non-zero;
 * otherwise the accessors return null, which callers must test for.
 */
#include "Highlight/TreeSitter/Grammars.h"

#if KAV_HAVE_GRAMMARS
extern "C" {
const TSLanguage* tree_sitter_c();
const TSLanguage* tree_sitter_cpp();
const TSLanguage* tree_sitter_python();
const TSLanguage* tree_sitter_c_sharp();
const TSLanguage* tree_sitter_json();
const TSLanguage* tree_sitter_bash();
const TSLanguage* tree_sitter_toml();
const TSLanguage* tree_sitter_yaml();
}
// The argument is pasted into the function name, so c_sharp calls tree_sitter_c_sharp; the other
// branch refers to no grammar symbol.
#define KAV_GRAMMAR(NAME) return tree_sitter_##NAME()
#else
#define KAV_GRAMMAR(NAME) return nullptr
#endif

namespace Kav::Grammars {

const TSLanguage* c() { KAV_GRAMMAR(c); }
const TSLanguage* cpp() { KAV_GRAMMAR(cpp); }
const TSLanguage* python() { KAV_GRAMMAR(python); }
const TSLanguage* cSharp() { KAV_GRAMMAR(c_sharp); }
const TSLanguage* json() { KAV_GRAMMAR(json); }
const TSLanguage* bash() { KAV_GRAMMAR(bash); }
const TSLanguage* toml() { KAV_GRAMMAR(toml); }
const TSLanguage* yaml() { KAV_GRAMMAR(yaml); }
bool available() { return KAV_HAVE_GRAMMARS; }

} // namespace Kav::Grammars
