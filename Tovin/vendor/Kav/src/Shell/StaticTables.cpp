/*
 * Defines the editor's fixed list of icon files and the two text measurement caches that a font
 * reload empties.
 */
#include "Shell/StaticTables.h"

#include "Core/KavLog.h"

namespace Kav {

// The order is part of the contract, since a name inserted in the middle shifts the position of
// every later one. The size is written here and in the header, and both must change together or
// the declarations conflict. Too many names do not compile, but too few do and leave empty views
// at the end. Counted from 1, tf.svg stands at 17 and 36, which are indexes 16 and 35, so a search
// by name from the front stops at 16.
const std::array<std::string_view, 228> editorIconFiles = {
    "mirel.svg", "arrow-up-solid-full.svg", "anthropic-1.svg", "grok.svg", "google-gemini.svg", "openai-light.svg",
    "accept.svg", "reject.svg", "play-solid-full.svg", "stop-solid-full.svg", "plus-solid-full.svg",
    "paperclip-solid-full.svg", "burger.svg", "copy-solid-full.svg", "backward-solid-full.svg", "as.svg", "tf.svg",
    "terminal.svg", "edit-hover.svg", "edit.svg", "terminal-hover.svg", "cshtml.svg", "green-dot.svg", "rs.svg",
    "cmake.svg", "maximize-mac.svg", "close-mac.svg", "minimize-mac.svg", "maximize-mac-hover.svg",
    "close-mac-hover.svg", "minimize-mac-hover.svg", "clangd.svg", "ini.svg", "clang-format.svg", "rb.svg", "tf.svg",
    "Dockerfile.svg", "sh.svg", "cs.svg", "csproj.svg", "md.svg", "tsx.svg", "jsx.svg", "ts.svg", "brain.svg",
    "close.svg", "gear.svg", "gear-hover.svg", "sliders-solid-full.svg", "terminal-solid-full.svg",
    "video-solid-full.svg", "expand-solid-full.svg", "py.svg", "h.svg", "hpp.svg", "gitignore.svg", "gitmodule.svg",
    "js.svg", "R.svg", "apple.svg", "argdown.svg", "asm.svg", "audio.svg", "babel.svg", "bazel.svg", "bicep.svg",
    "bower.svg", "bsl.svg", "c-sharp.svg", "c.svg", "cake.svg", "cake_php.svg", "checkbox-unchecked.svg",
    "checkbox.svg", "cjsx.svg", "clock.svg", "clojure.svg", "code-climate.svg", "code-search.svg", "coffee.svg",
    "coffee_erb.svg", "coldfusion.svg", "config.svg", "cpp.svg", "crystal.svg", "crystal_embedded.svg", "css.svg",
    "csv.svg", "cu.svg", "d.svg", "dart.svg", "db.svg", "default.svg", "deprecation-cop.svg", "docker.svg",
    "editorconfig.svg", "ejs.svg", "elixir.svg", "elixir_script.svg", "elm.svg", "error.svg", "eslint.svg",
    "ethereum.svg", "f-sharp.svg", "favicon.svg", "firebase.svg", "firefox.svg", "font.svg", "git.svg",
    "git_folder.svg", "folder.svg", "folder-open.svg", "git_ignore.svg", "github.svg", "gitlab.svg", "go.svg",
    "go2.svg", "godot.svg", "gradle.svg", "grails.svg", "graphql.svg", "grunt.svg", "gulp.svg", "hacklang.svg",
    "haml.svg", "happenings.svg", "haskell.svg", "haxe.svg", "heroku.svg", "hex.svg", "html.svg", "html_erb.svg",
    "ignored.svg", "illustrator.svg", "image.svg", "info.svg", "ionic.svg", "jade.svg", "java.svg", "javascript.svg",
    "jenkins.svg", "jinja.svg", "js_erb.svg", "json.svg", "julia.svg", "karma.svg", "kotlin.svg", "less.svg",
    "license.svg", "liquid.svg", "livescript.svg", "lock.svg", "lua.svg", "makefile.svg", "markdown.svg",
    "maven.svg", "mdo.svg", "mustache.svg", "new-file.svg", "nim.svg", "notebook.svg", "npm.svg", "npm_ignored.svg",
    "nunjucks.svg", "ocaml.svg", "odata.svg", "pddl.svg", "pdf.svg", "perl.svg", "photoshop.svg", "php.svg",
    "pipeline.svg", "plan.svg", "platformio.svg", "powershell.svg", "prisma.svg", "project.svg", "prolog.svg",
    "pug.svg", "puppet.svg", "purescript.svg", "python.svg", "rails.svg", "react.svg", "reasonml.svg",
    "rescript.svg", "rollup.svg", "ruby.svg", "rust.svg", "salesforce.svg", "sass.svg", "sbt.svg", "scala.svg",
    "search.svg", "settings.svg", "shell.svg", "slim.svg", "smarty.svg", "spring.svg", "stylelint.svg", "stylus.svg",
    "sublime.svg", "svelte.svg", "svg.svg", "png.svg", "swift.svg", "terraform.svg", "tex.svg", "time-cop.svg",
    "todo.svg", "tsconfig.svg", "twig.svg", "typescript.svg", "vala.svg", "video.svg", "vue.svg", "wasm.svg",
    "wat.svg", "webpack.svg", "wgt.svg", "windows.svg", "word.svg", "xls.svg", "xml.svg", "yarn.svg", "yml.svg",
    "zig.svg", "zip.svg"
};

// clearCharacterWidthCache does not touch this map; KavFont::finishFontReload empties it in a step
// of its own. Code that changes the font by another path has to empty both caches.
std::unordered_map<std::string, ImVec2> textMeasureCache;
// The arrays have one slot for each byte value, so an index has to be an unsigned byte: 0xE9 is
// slot 233, but it reads as -23 where plain char is signed.
CharacterWidthCache characterWidthCache;

void clearCharacterWidthCache()
{
    // Assigning a fresh value resets the widths, the known marks and companion together, so none
    // of them can outlive the others. The object stays in place, so references to it remain valid
    // and see zeros.
    characterWidthCache = {};
    if (KavLog::isEnabled())
        KavLog::write(1, "Editor", "Character width cache cleared for font reload");
}

} // namespace Kav
