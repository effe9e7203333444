#include "ShaderCompiler.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <fmt/format.h>
#include <shaderc/shaderc.h>

#include "BuildError.h"

namespace Tovin::ShaderBuild {

namespace {
    struct StageKind {
        const char* Name;
        uint16_t Stage;
        shaderc_shader_kind Kind;
    };
    constexpr StageKind kStages[] = {
        { "vertex", 0x0001, shaderc_vertex_shader },
        { "fragment", 0x0010, shaderc_fragment_shader },
        { "compute", 0x0020, shaderc_compute_shader },
    };

    // The macros every program is built with, the values the renderer sets at start-up.
    constexpr std::pair<const char*, const char*> kMacros[] = {
        { "__TV_REFLECTION_OCCLUSION_METHOD", "0" },
        { "__TV_AO_METHOD", "2" },
        { "__TV_GTAO_COMPUTE_BENT_NORMALS", "0" },
    };

    // Returns false and leaves the text untouched when the file cannot be opened.
    bool ReadFile(const std::filesystem::path& path, std::string& text)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return false;
        std::ostringstream contents;
        contents << file.rdbuf();
        text = contents.str();
        return true;
    }

    // The text of one stage (index into kStages), or empty when the source has no section of it.
    struct Section {
        const StageKind* Kind;
        std::string Text;
    };

    std::vector<Section> SplitStages(const std::string& source, const std::string& shown)
    {
        std::vector<std::string> lines;
        std::vector<int> owner; // -1: every stage
        std::istringstream input(source);
        int current = -1;
        std::vector<int> present;
        for (std::string line; std::getline(input, line);) {
            const size_t start = line.find_first_not_of(" \t");
            if (start != std::string::npos && line.compare(start, 7, "#pragma") == 0) {
                std::istringstream words(line.substr(start + 7));
                std::string keyword, name;
                words >> keyword >> name;
                if (keyword == "stage") {
                    // -2 marks a name not found, since -1 already means shared by every stage.
                    current = -2;
                    for (int i = 0; i < int(std::size(kStages)); i++)
                        if (name == kStages[i].Name)
                            current = i;
                    if (current == -2)
                        throw BuildError(shown, fmt::format("unknown stage '{}'", name));
                    for (int seen : present)
                        if (seen == current)
                            throw BuildError(shown, fmt::format("the stage '{}' is given twice", name));
                    present.push_back(current);
                    lines.emplace_back();
                    owner.push_back(-1);
                    continue;
                }
            }
            lines.push_back(line);
            owner.push_back(current);
        }
        if (present.empty())
            throw BuildError(shown, "no '#pragma stage' line");
        std::vector<Section> sections;
        // Sections come out in the order the source names them, not in the order of kStages.
        for (int stage : present) {
            std::string text;
            for (size_t i = 0; i < lines.size(); i++) {
                if (owner[i] == -1 || owner[i] == stage)
                    text += lines[i];
                text += '\n';
            }
            sections.push_back({ &kStages[stage], std::move(text) });
        }
        return sections;
    }

    struct IncludeContext {
        std::filesystem::path Root;
    };

    // Keeps the strings alive that Result points into, for as long as shaderc uses the include.
    struct IncludeData {
        std::string Name;
        std::string Content;
        shaderc_include_result Result {};
    };

    // Looks beside the requesting file first and then in the include root. The include type is
    // ignored, so quotes and angle brackets behave alike.
    shaderc_include_result* ResolveInclude(void* userData, const char* requested, int type, const char* requesting, size_t depth)
    {
        const auto* context = static_cast<IncludeContext*>(userData);
        auto* data = new IncludeData();
        for (const std::filesystem::path& base : { std::filesystem::path(requesting).parent_path(), context->Root }) {
            const std::filesystem::path candidate = base / requested;
            if (std::filesystem::is_regular_file(candidate) && ReadFile(candidate, data->Content)) {
                // shaderc passes this name back as the requesting file of nested includes, so
                // their paths start from this file's folder.
                data->Name = candidate.lexically_normal().string();
                break;
            }
        }
        // An empty name tells shaderc that the include failed, and the content is then taken as
        // the error message.
        if (data->Name.empty())
            data->Content = fmt::format("cannot find '{}'", requested);
        // Filled in last, because changing the strings afterwards could leave these pointers
        // dangling.
        data->Result = { data->Name.c_str(), data->Name.size(), data->Content.c_str(), data->Content.size(), data };
        return &data->Result;
    }

    // The result is a member of the IncludeData, so deleting that object frees both.
    void ReleaseInclude(void* userData, shaderc_include_result* result) { delete static_cast<IncludeData*>(result->user_data); }

    // Releases a shaderc handle at the end of its scope, also when a BuildError is thrown.
    template <typename T, void (*Release)(T)>
    struct Owned {
        T Value;
        ~Owned() { Release(Value); }
    };
}

std::vector<CompiledStage> CompileProgram(const ManifestEntry& entry, const std::filesystem::path& includeRoot)
{
    const std::string shown = entry.Source.string();
    std::string source;
    if (!ReadFile(entry.Source, source))
        throw BuildError(shown, "the source cannot be read");

    Owned<shaderc_compiler_t, shaderc_compiler_release> compiler { shaderc_compiler_initialize() };
    Owned<shaderc_compile_options_t, shaderc_compile_options_release> options { shaderc_compile_options_initialize() };
    shaderc_compile_options_set_target_env(options.Value, shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_3);
    shaderc_compile_options_set_source_language(options.Value, entry.Language == SourceLanguage::HLSL ? shaderc_source_language_hlsl
                                                                                                    : shaderc_source_language_glsl);
    for (const auto& [name, value] : kMacros)
        shaderc_compile_options_add_macro_definition(options.Value, name, std::strlen(name), value, std::strlen(value));
    // shaderc keeps only a pointer to this, so it has to stay in scope for all compile calls
    // below.
    IncludeContext context { includeRoot };
    shaderc_compile_options_set_include_callbacks(options.Value, ResolveInclude, ReleaseInclude, &context);

    std::vector<CompiledStage> stages;
    for (const Section& section : SplitStages(source, shown)) {
        // The path passed as the file name is also what ResolveInclude gets as the requesting file
        // for includes in the source itself.
        Owned<shaderc_compilation_result_t, shaderc_result_release> result {
            shaderc_compile_into_spv(compiler.Value, section.Text.data(), section.Text.size(), section.Kind->Kind, shown.c_str(),
                                     "main", options.Value)
        };
        if (shaderc_result_get_compilation_status(result.Value) != shaderc_compilation_status_success) {
            std::string message = shaderc_result_get_error_message(result.Value);
            // Trailing newlines are cut because main ends the message with its own.
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            throw BuildError(shown, message);
        }
        // The length is in bytes and SPIR-V words have four, so 1000 bytes become 250 words. They
        // are copied because the result is released at the end of this pass.
        const size_t bytes = shaderc_result_get_length(result.Value);
        CompiledStage stage { section.Kind->Stage, std::vector<uint32_t>(bytes / 4) };
        std::memcpy(stage.Words.data(), shaderc_result_get_bytes(result.Value), bytes);
        stages.push_back(std::move(stage));
    }
    return stages;
}

} // namespace Tovin::ShaderBuild
