#include "Tovin/Script/ScriptCall.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/TickClock.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

namespace {

// Leaked on purpose: calls may still report while statics are destroyed at exit. Replaced only by
// ResetReports, which tests call while no other thread makes calls.
[[gnu::always_inline]] inline RepeatLimiter*& LimiterSlot()
{
    static RepeatLimiter* s_Limiter = new RepeatLimiter(&TickClock::Now);
    return s_Limiter;
}

[[gnu::always_inline]] inline RepeatLimiter& Limiter() { return *LimiterSlot(); }

// Raised by ResetReports, so that no thread keeps a key of the limiter it replaced.
std::atomic<uint64_t> s_LimiterGeneration{1};

// Each thread's keys of the calls it reported last, by where the call's name lies: a call that fails
// every frame finds its key without the limiter's lock. The text of a name that is no literal is
// compared too, so a name from a buffer that was reused for another name finds its own key.
struct CachedKey {
    const char* Name = nullptr;
    size_t Size = 0;
    uint64_t Generation = 0;
    RepeatLimiter::Key* Key = nullptr;
    // Below this TickClock value the key's occurrences are held back (RepeatLimiter::HeldBackUntil, taken
    // after each decision): an occurrence then costs a compare and the count, without the limiter.
    int64_t HeldBackUntil = INT64_MIN;
    bool Literal = false; // found for a literal name
};
constexpr size_t kCachedKeys = 64;
thread_local std::array<CachedKey, kCachedKeys> t_Keys;

// Call names are a few dozen bytes: compared in place, eight at a time, rather than through memcmp.
bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y)
            return false;
    }
    for (; i < a.size(); i++)
        if (a[i] != b[i])
            return false;
    return true;
}

CachedKey& CachedKeySlot(std::string_view name)
{
    return t_Keys[(reinterpret_cast<uintptr_t>(name.data()) >> 3) % kCachedKeys];
}

// The key this thread found for the name, or null.
[[gnu::always_inline]] inline RepeatLimiter::Key* CachedKeyOf(std::string_view name, bool literal)
{
    const CachedKey& cached = CachedKeySlot(name);
    // A literal cached at this address is this one: the same text, and the same length unless the cache
    // holds a name in a buffer that now lies there, which the length or the text tells apart.
    if (cached.Name == name.data() && cached.Size == name.size() &&
        cached.Generation == s_LimiterGeneration.load(std::memory_order_relaxed) &&
        (literal ? cached.Literal : SameText(cached.Key->Text(), name))) [[likely]]
        return cached.Key;
    return nullptr;
}

RepeatLimiter::Key& KeyOf(std::string_view name, bool literal)
{
    if (RepeatLimiter::Key* key = CachedKeyOf(name, literal))
        return *key;
    RepeatLimiter::Key& key = Limiter().Intern(name);
    CachedKeySlot(name) = {name.data(), name.size(), s_LimiterGeneration.load(std::memory_order_relaxed), &key, INT64_MIN,
                           literal};
    return key;
}

// An occurrence of a name this thread reported before, within the interval its last decision left: counted
// and true. False, with nothing changed, when the limiter must decide.
[[gnu::always_inline]] inline bool HeldBackHere(std::string_view name, bool literal)
{
    CachedKey& cached = CachedKeySlot(name);
    // A bound is set only on the tick clock, which its decision started.
    if (TickClock::NowIfStarted() >= cached.HeldBackUntil) [[unlikely]]
        return false;
    RepeatLimiter::Key* key = CachedKeyOf(name, literal);
    if (!key) [[unlikely]]
        return false;
    RepeatLimiter::CountHeldBack(*key);
    return true;
}

} // namespace

// Inlined into each report: an occurrence held back (all but about one a second) of a name this thread
// reported before costs the key's look-up in the thread's cache, the clock's load, a compare and the count's
// increment; the rest (a key to find, a line to decide) is out of line, and nothing is formatted before a
// line is due.
[[gnu::always_inline]] inline bool ScriptCall::Admit(uint64_t& heldBack)
{
    if (HeldBackHere(m_Name, m_NameIsLiteral)) [[likely]]
        return false;
    return Decide(heldBack);
}

bool ScriptCall::Decide(uint64_t& heldBack)
{
    RepeatLimiter& limiter = Limiter();
    RepeatLimiter::Key& key = KeyOf(m_Name, m_NameIsLiteral);
    const RepeatLimiter::Verdict verdict = limiter.Occur(key);
    // KeyOf left the key in the name's slot.
    CachedKeySlot(m_Name).HeldBackUntil = limiter.HeldBackUntil(key);
    // The count includes this occurrence, which is the one written.
    heldBack = verdict.Repeats > 1 ? verdict.Repeats - 1 : 0;
    return verdict.First || verdict.Repeats > 0;
}

// Called on every failed look-up of a destroyed entity: the held-back occurrence returns before anything
// that needs a frame of its own.
void ScriptCall::ReportEntityNotInScene(UUID id)
{
    if (HeldBackHere(m_Name, m_NameIsLiteral)) [[likely]]
        return;
    DecideEntityNotInScene(id);
}

void ScriptCall::DecideEntityNotInScene(UUID id)
{
    uint64_t heldBack = 0;
    if (!Decide(heldBack))
        return;
    Write(LogSeverity::Error, heldBack,
          fmt::format("{}: {}: entity {} is not in the active scene",
                      Log::MakeVerifyPrefix(m_Where.file_name(), int(m_Where.line())), m_Name, uint64_t(id)));
}

void ScriptCall::ReportMissingComponent(Tovin::Entity entity, std::string_view component)
{
    uint64_t heldBack = 0;
    if (!Admit(heldBack))
        return;
    const std::string& tag = entity.Name();
    const std::string problem =
        tag.empty() ? fmt::format("entity {} has no {}", uint64_t(entity.GetUUID()), component)
                    : fmt::format("entity {} (\"{}\") has no {}", uint64_t(entity.GetUUID()), tag, component);
    Write(LogSeverity::Error, heldBack,
          fmt::format("{}: {}: {}", Log::MakeVerifyPrefix(m_Where.file_name(), int(m_Where.line())), m_Name, problem));
}

void ScriptCall::Warn(std::string_view role, std::string_view problem)
{
    uint64_t heldBack = 0;
    if (Admit(heldBack))
        Write(LogSeverity::Warn, heldBack, fmt::format("{}: argument '{}' {}", m_Name, role, problem));
}

bool ScriptCall::CountIsUsable(int32_t count, bool hasData, std::string_view role)
{
    if (count < 0) {
        Warn(role, fmt::format("has a negative count {}", count));
        return false;
    }
    if (count > 0 && !hasData) {
        Warn(role, fmt::format("has count {} and no data", count));
        return false;
    }
    return true;
}

void ScriptCall::ReportBroken(std::string_view problem)
{
    uint64_t heldBack = 0;
    if (Admit(heldBack))
        Write(LogSeverity::Error, heldBack,
              fmt::format("{}: {}: {}", Log::MakeVerifyPrefix(m_Where.file_name(), int(m_Where.line())), m_Name, problem));
}

void ScriptCall::ReportWarning(std::string_view problem)
{
    uint64_t heldBack = 0;
    if (Admit(heldBack))
        Write(LogSeverity::Warn, heldBack, fmt::format("{}: {}", m_Name, problem));
}

void ScriptCall::ReportError(std::string_view problem)
{
    uint64_t heldBack = 0;
    if (Admit(heldBack))
        Write(LogSeverity::Error, heldBack, fmt::format("{}: {}", m_Name, problem));
}

void ScriptCall::Write(LogSeverity level, uint64_t heldBack, std::string text)
{
    if (heldBack > 0)
        text += fmt::format(" (and {} more since the last report)", heldBack);
    if (Log::ShouldLog("Scripting", level))
        Log::WriteTagged(Log::Type::Core, level, "Scripting", text);
}

void ScriptCall::ResetReports(RepeatLimiter::Clock clock)
{
    RepeatLimiter* previous = LimiterSlot();
    LimiterSlot() = new RepeatLimiter(std::move(clock));
    s_LimiterGeneration.fetch_add(1, std::memory_order_relaxed);
    delete previous;
}

} // namespace Tovin
