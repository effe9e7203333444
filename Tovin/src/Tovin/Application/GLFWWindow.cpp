/*
 * Opens a GLFW window, builds the Vulkan device, surface and swap chain for it, and turns GLFW
 * callbacks into Input state and engine events. Init goes from library to window to graphics to
 * callbacks; Shutdown, which the destructor also calls, takes them down again. The callbacks
 * capture nothing and find their data through GLFW's user pointer to m_Data, so the object must
 * keep its address while the window exists. ProcessEvents is where polling makes those callbacks
 * run.
 */
#include "Tovin/Application/GLFWWindow.h"

#include <cstdlib>
#include <cstring>

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Tovin/Core/Events/KeyEvent.h"
#include "Tovin/Core/Events/MouseEvent.h"
#include "Tovin/Core/Input.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Platform/Vulkan/DeviceSelection.h"
#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"
#include "Tovin/Renderer/VulkanSwapChain.h"
#include "Tovin/Renderer/TextureImporter.h"

namespace Tovin {

namespace {
    // Shared by the whole process. Shutdown clears it again, so a later Init can restart the
    // library.
    bool s_GLFWInitialized = false;

    void OnGLFWError(int error, const char* description) { TV_CORE_ERROR_TAG("GLFW", "GLFW Error ({0}): {1}", error, description); }

    // Usable only once Init has set the user pointer; until then GLFW returns null and this would
    // dereference it.
    GLFWWindow::WindowData& DataOf(GLFWwindow* window)
    {
        return *static_cast<GLFWWindow::WindowData*>(glfwGetWindowUserPointer(window));
    }

    // Without an event callback the event is dropped, but Input changes made by the caller remain.
    void Dispatch(GLFWwindow* window, Event& event)
    {
        GLFWWindow::WindowData& data = DataOf(window);
        if (data.EventCallback)
            data.EventCallback(event);
    }

    bool EnvironmentIs(const char* name, const char* value)
    {
        const char* text = std::getenv(name);
        return text && std::strcmp(text, value) == 0;
    }

    void SetIcon(GLFWwindow* window, const std::filesystem::path& path)
    {
        if (path.empty())
            return;
        ImageFormat format = ImageFormat::RGBA;
        uint32_t width = 0, height = 0;
        Buffer pixels = TextureImporter::ToBufferFromFile(path, format, width, height);
        if (!pixels)
            return;
        // GLFWimage holds 8-bit RGBA pixels, so with another format the window keeps its default
        // icon. GLFW copies the pixels during the call, which is why the buffer can be released
        // right after.
        if (format == ImageFormat::RGBA) {
            GLFWimage image { int(width), int(height), pixels.As<unsigned char>() };
            glfwSetWindowIcon(window, 1, &image);
        }
        pixels.Release();
    }
}

GLFWWindow::GLFWWindow(const WindowSpecification& specification) : m_Specification(specification) {}

GLFWWindow::~GLFWWindow() { Shutdown(); }

// When GLFW or the window cannot be created, this logs and returns early without reporting it to
// the caller. The methods that act on the window therefore test m_Window first.
void GLFWWindow::Init()
{
    m_Data.Title = m_Specification.Title;
    m_Data.Width = m_Specification.Width;
    m_Data.Height = m_Specification.Height;
    TV_CORE_INFO_TAG("GLFW", "Creating window {0} ({1}, {2})", m_Specification.Title, m_Specification.Width, m_Specification.Height);
    if (!s_GLFWInitialized) {
        // Set before glfwInit, which GLFW permits, so that errors during initialization are logged
        // too.
        glfwSetErrorCallback(OnGLFWError);
        if (!glfwInit()) {
            TV_CORE_ERROR_TAG("GLFW", "Could not initialize GLFW");
            return;
        }
        s_GLFWInitialized = true;
    }

    // Hints persist from one window creation to the next, so they start from the defaults each
    // time.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 1);
    glfwWindowHint(GLFW_REFRESH_RATE, GLFW_DONT_CARE);
    // No OpenGL context is made; GLFW requires this of a window that is to get a Vulkan surface.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    // The window stays hidden until Show, which RunFrame calls when its frame count is 2, after
    // maximizing or centering it.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    // This GLFW draws no application title bar: an undecorated window is a plain undecorated one.
    if (!m_Specification.Decorated)
        glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
    // GLFW may enlarge the window by the monitor's content scale: on Windows, 1280 by 720 at a
    // scale of 1.5 becomes 1920 by 1080. The real size is therefore read back after creation.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);

    GLFWmonitor* monitor = m_Specification.Fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    m_Window = glfwCreateWindow(int(m_Specification.Width), int(m_Specification.Height), m_Data.Title.c_str(), monitor, nullptr);
    if (!m_Window) {
        TV_CORE_ERROR_TAG("GLFW", "Could not create the window '{}'", m_Data.Title);
        return;
    }
    if (monitor) {
        glfwSetWindowMonitor(m_Window, monitor, 0, 0, int(m_Specification.Width), int(m_Specification.Height), GLFW_DONT_CARE);
    } else {
        int width = 0, height = 0;
        glfwGetWindowSize(m_Window, &width, &height);
        m_Data.Width = uint32_t(width);
        m_Data.Height = uint32_t(height);
    }
    SetIcon(m_Window, m_Specification.IconPath);

    // Runs before any event callback is installed, so no event is dispatched while the device and
    // swap chain are being made.
    CreateGraphics();

    // Must come before InstallCallbacks, since the callbacks reach their data through this
    // pointer.
    glfwSetWindowUserPointer(m_Window, &m_Data);
    // Raw motion takes effect only while the cursor is disabled; setting it here does not change a
    // visible cursor.
    if (glfwRawMouseMotionSupported())
        glfwSetInputMode(m_Window, GLFW_RAW_MOUSE_MOTION, GLFW_TRUE);
    else
        TV_CORE_WARN_TAG("Platform", "Raw mouse motion not supported.");
    InstallCallbacks();
    // The loop runs over m_Cursors, so that array must not outgrow these eight shapes. A repeated
    // arrow still gets its own cursor object, which lets Shutdown destroy every slot separately.
    const int shapes[8] = { GLFW_ARROW_CURSOR, GLFW_IBEAM_CURSOR, GLFW_ARROW_CURSOR, GLFW_VRESIZE_CURSOR,
                            GLFW_HRESIZE_CURSOR, GLFW_ARROW_CURSOR, GLFW_ARROW_CURSOR, GLFW_HAND_CURSOR };
    for (size_t i = 0; i < m_Cursors.size(); i++)
        m_Cursors[i] = glfwCreateStandardCursor(shapes[i]);
    int width = 0, height = 0;
    // For a fullscreen window this is the first time the real size replaces the requested one.
    glfwGetWindowSize(m_Window, &width, &height);
    m_Data.Width = uint32_t(width);
    m_Data.Height = uint32_t(height);
    float xScale = 1.0f, yScale = 1.0f;
    glfwGetWindowContentScale(m_Window, &xScale, &yScale);
    m_Data.ContentScale = xScale;
    TV_CORE_INFO_TAG("GLFW", "Window content scale: {}", xScale);
    glfwSetWindowContentScaleCallback(m_Window, [](GLFWwindow* window, float xs, float) {
        WindowData& data = DataOf(window);
        data.ContentScale = xs;
        int windowWidth = 0, windowHeight = 0, framebufferWidth = 0, framebufferHeight = 0;
        glfwGetWindowSize(window, &windowWidth, &windowHeight);
        glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
        // Separates the scale the framebuffer already applies from what the UI must still add. At
        // content scale 2, a 1280-wide window with a 2560-wide framebuffer gives 2 / 2 = 1; if
        // both are 1280 wide, it gives 2 / 1 = 2. A zero width falls back to 1 to avoid dividing
        // by zero.
        const float frameScale = windowWidth >= 1 ? float(framebufferWidth) / float(windowWidth) : 1.0f;
        const float uiScale = xs / frameScale;
        WindowDpiScaleChangedEvent event(uiScale);
        Dispatch(window, event);
        TV_CORE_INFO_TAG("GLFW", "Content scale changed: contentScale={}, fbScale={}, uiScale={}", xs, frameScale, uiScale);
    });
}

// The device as the headless window makes it, for a surface: GLFW's instance extensions and its answer to
// which queue family presents. TV_VK_VALIDATION=1 adds the validation layer.
void GLFWWindow::CreateGraphics()
{
    DeviceSpecification spec;
    spec.debugRuntime = EnvironmentIs("TV_VK_VALIDATION", "1");
    spec.headless = false;
    uint32_t extensionCount = 0;
    // GLFW returns null when it finds no way to create Vulkan surfaces; the list then gets no
    // entries from here.
    if (const char** extensions = glfwGetRequiredInstanceExtensions(&extensionCount))
        for (uint32_t i = 0; i < extensionCount; i++)
            spec.requiredInstanceExtensions.emplace_back(extensions[i]);
    spec.presentSupport = [](VkInstance instance, VkPhysicalDevice device, uint32_t family) {
        return glfwGetPhysicalDevicePresentationSupport(instance, device, family) == GLFW_TRUE;
    };
    spec.backBufferWidth = m_Data.Width;
    spec.backBufferHeight = m_Data.Height;
    spec.swapChainImageCount = 3;
    spec.swapChainFormat = rhi::Format::BGRA8_UNORM;
    spec.sampleCount = 1;
    spec.maxFramesInFlight = 3;
    spec.vsync = m_Specification.VSync;
    spec.rayTracingExtensions = true;
    spec.ignoredDebugReportLocations = { 0xC81AD50E };

    m_DeviceManager = std::make_unique<VulkanDeviceManager>(m_Window);
    // On failure the manager is dropped, so both graphics getters return null and SwapBuffers does
    // nothing, while the window itself stays open.
    if (!m_DeviceManager->CreateInstanceAndDevice(spec)) {
        TV_CORE_ERROR("Cannot initialize a {} graphics device.", "VULKAN");
        m_DeviceManager.reset();
        return;
    }
    TV_CORE_INFO("Successfully created {} device!", "VULKAN");
    const VkResult result = glfwCreateWindowSurface(m_DeviceManager->GetVkInstance(), m_Window, nullptr, &m_Surface);
    if (result != VK_SUCCESS) {
        TV_CORE_ERROR("Failed to create a GLFW window surface, error code = {}", VulkanSelection::ResultName(result));
        m_Surface = VK_NULL_HANDLE;
    }
    m_DeviceManager->InitSurfaceCapabilities(m_Surface);
    // The swap chain gets a raw pointer to the device manager, which therefore has to outlive it;
    // Shutdown keeps to that order.
    m_SwapChain = std::make_unique<VulkanSwapChain>(m_DeviceManager.get(), m_Surface);
    int width = 0, height = 0;
    // The swap chain is sized in pixels, not in the screen coordinates of m_Data.Width and
    // m_Data.Height; the two can differ on a scaled display.
    glfwGetFramebufferSize(m_Window, &width, &height);
    m_SwapChain->Create(uint32_t(width), uint32_t(height), VK_NULL_HANDLE, true);
}

void GLFWWindow::InstallCallbacks()
{
    // The window size, in screen coordinates, only updates m_Data. The framebuffer size, in
    // pixels, is what raises the resize event that OnWindowResize passes on to the swap chain.
    glfwSetWindowSizeCallback(m_Window, [](GLFWwindow* window, int width, int height) {
        WindowData& data = DataOf(window);
        data.Width = uint32_t(width);
        data.Height = uint32_t(height);
    });
    glfwSetFramebufferSizeCallback(m_Window, [](GLFWwindow* window, int width, int height) {
        WindowResizeEvent event{uint32_t(width), uint32_t(height)};
        Dispatch(window, event);
    });
    glfwSetWindowCloseCallback(m_Window, [](GLFWwindow* window) {
        WindowCloseEvent event;
        Dispatch(window, event);
    });
    glfwSetWindowIconifyCallback(m_Window, [](GLFWwindow* window, int iconified) {
        WindowMinimizeEvent event(iconified != 0);
        Dispatch(window, event);
    });
    glfwSetKeyCallback(m_Window, [](GLFWwindow* window, int key, int, int action, int mods) {
        // GLFW's six modifier bits add up to at most 63: Shift (1) with Control (2) gives 3. With
        // no modifier the value is 0 and the stored state becomes empty.
        Input::SetKeyModifiers(mods >= 1 && mods <= 63 ? std::optional<int>(mods) : std::nullopt);
        const KeyCode code = KeyCode(key);
        if (action == GLFW_RELEASE) {
            // Input changes before the event goes out, here and in the branches below, so a
            // handler that asks Input sees the new state.
            Input::UpdateKeyState(code, KeyState::Released);
            KeyReleasedEvent event(code);
            Dispatch(window, event);
        } else if (action == GLFW_PRESS) {
            Input::UpdateKeyState(code, KeyState::Pressed);
            // The second argument tells a first press (0) from a repeat while the key is held (1).
            KeyPressedEvent event(code, 0);
            Dispatch(window, event);
        } else if (action == GLFW_REPEAT) {
            Input::UpdateKeyState(code, KeyState::Held);
            KeyPressedEvent event(code, 1);
            Dispatch(window, event);
        }
    });
    glfwSetCharCallback(m_Window, [](GLFWwindow* window, unsigned int codePoint) {
        // This KeyCode carries a Unicode code point, not a key number: typing a lowercase "a"
        // delivers 97, while the key callback reports 65 for that key.
        KeyTypedEvent event{KeyCode(codePoint)};
        Dispatch(window, event);
    });
    glfwSetMouseButtonCallback(m_Window, [](GLFWwindow* window, int button, int action, int) {
        const MouseButton code = MouseButton(button);
        if (action == GLFW_PRESS) {
            Input::UpdateButtonState(code, KeyState::Pressed);
            MouseButtonPressedEvent event(code);
            Dispatch(window, event);
        } else if (action == GLFW_RELEASE) {
            Input::UpdateButtonState(code, KeyState::Released);
            MouseButtonReleasedEvent event(code);
            Dispatch(window, event);
        }
    });
    glfwSetScrollCallback(m_Window, [](GLFWwindow* window, double x, double y) {
        Input::SetScrollDelta(float(x), float(y));
        MouseScrolledEvent event{float(x), float(y)};
        Dispatch(window, event);
    });
    glfwSetCursorPosCallback(m_Window, [](GLFWwindow* window, double x, double y) {
        MouseMovedEvent event{float(x), float(y)};
        Dispatch(window, event);
    });
}

void GLFWWindow::Shutdown()
{
    // The swap chain goes before the device it uses, the window after both, and GLFW itself last.
    // Handles are cleared along the way, so the destructor can run this again after an explicit
    // Shutdown.
    if (m_SwapChain) {
        m_SwapChain->Destroy(true, false);
        m_SwapChain.reset();
    }
    m_Surface = VK_NULL_HANDLE;
    if (m_DeviceManager) {
        m_DeviceManager->Shutdown();
        m_DeviceManager.reset();
    }
    for (GLFWcursor*& cursor : m_Cursors) {
        if (cursor)
            glfwDestroyCursor(cursor);
        cursor = nullptr;
    }
    if (m_Window) {
        glfwDestroyWindow(m_Window);
        m_Window = nullptr;
    }
    if (s_GLFWInitialized) {
        glfwTerminate();
        s_GLFWInitialized = false;
    }
}

void GLFWWindow::ProcessEvents()
{
    // The transitions come before the poll so that they act on presses from earlier calls; placed
    // after it, they would also catch presses that have only just arrived.
    Input::TransitionPressedKeys();
    Input::TransitionPressedButtons();
    // Callbacks run inside this call, so window events have been dispatched by the time it
    // returns. GLFW requires it to be called on the main thread.
    glfwPollEvents();
    Input::UpdateControllers();
}

void GLFWWindow::SwapBuffers()
{
    if (m_SwapChain)
        m_SwapChain->Present();
}

void GLFWWindow::Show()
{
    if (m_Window)
        glfwShowWindow(m_Window);
}

void GLFWWindow::Hide()
{
    if (m_Window)
        glfwHideWindow(m_Window);
}

std::pair<float, float> GLFWWindow::GetWindowPos() const
{
    int x = 0, y = 0;
    if (m_Window)
        glfwGetWindowPos(m_Window, &x, &y);
    // Without a window the result is (0, 0), which a caller cannot tell from a window at the
    // origin.
    return { float(x), float(y) };
}

void GLFWWindow::SetVSync(bool enabled)
{
    if (enabled == m_Specification.VSync)
        return;
    // Stored even without a device, so that a later CreateGraphics picks it up. An existing swap
    // chain is asked to be recreated, because its present mode is chosen at creation.
    m_Specification.VSync = enabled;
    if (m_DeviceManager) {
        m_DeviceManager->SetVSyncEnabled(enabled);
        if (m_SwapChain)
            m_SwapChain->RequestRecreate();
    }
}

void GLFWWindow::SetResizable(bool resizable)
{
    if (m_Window)
        glfwSetWindowAttrib(m_Window, GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
}

void GLFWWindow::Maximize()
{
    if (m_Window && !m_Specification.Fullscreen)
        glfwMaximizeWindow(m_Window);
}

void GLFWWindow::CenterWindow()
{
    if (!m_Window)
        return;
    // Casting to int before subtracting keeps the arithmetic signed. A 1280 by 720 window on a
    // 1920 by 1080 monitor lands at (320, 180); a 1920-wide window on a 1280-wide monitor starts
    // at -320.
    if (const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor()))
        glfwSetWindowPos(m_Window, mode->width / 2 - int(m_Data.Width) / 2, mode->height / 2 - int(m_Data.Height) / 2);
}

void GLFWWindow::SetTitle(const std::string& title)
{
    // Init copies the title from the specification, so a title set before Init is replaced.
    m_Data.Title = title;
    if (m_Window)
        glfwSetWindowTitle(m_Window, title.c_str());
}

// Ownership stays with the window. The pointer is null before Init and after Shutdown, so callers
// such as RunFrame's render commands test it.
SwapChain* GLFWWindow::GetSwapChain() { return m_SwapChain.get(); }
DeviceManager* GLFWWindow::GetDeviceManager() { return m_DeviceManager.get(); }

} // namespace Tovin
