/* The five hostfxr exports the host resolves, over no runtime: initialisation succeeds with a dummy
   context and every call answers success. The threaded host tests load it through the host's
   hostfxr locator seam, so they run where the .NET runtime cannot (under the thread sanitizer). */
#include <stddef.h>
#include <stdint.h>

typedef void (*error_writer_fn)(const char* message);

static int s_Context;
static error_writer_fn s_ErrorWriter;

error_writer_fn hostfxr_set_error_writer(error_writer_fn writer)
{
    error_writer_fn previous = s_ErrorWriter;
    s_ErrorWriter = writer;
    return previous;
}

int32_t hostfxr_set_runtime_property_value(void* context, const char* name, const char* value)
{
    (void)context, (void)name, (void)value;
    return 0;
}

int32_t hostfxr_initialize_for_runtime_config(const char* config, const void* parameters, void** context)
{
    (void)config, (void)parameters;
    *context = &s_Context;
    return 0;
}

int32_t hostfxr_get_runtime_delegate(void* context, int32_t type, void** delegate)
{
    (void)context, (void)type;
    *delegate = &s_Context; /* never called: the tests resolve entry points themselves */
    return 0;
}

int32_t hostfxr_close(void* context)
{
    (void)context;
    return 0;
}
