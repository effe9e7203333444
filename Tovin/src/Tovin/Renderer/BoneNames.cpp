/*
 * Rewrites the bone names of a skeleton into one common vocabulary, so that skeletons with
 * different naming habits can be matched by name. CanonicalizeBoneNames runs the passes in a fixed
 * order: lower case, prefixes off, sides to ".l"/".r", aliases to key words, trailing numbers off,
 * and last a running number for chain bones. For example "Rig_LeftUpperArm" and "Rig_LeftForeArm",
 * listed in that order next to "Rig_Hips", end as "arm.l.0" and "arm.l.1".
 */
#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "Tovin/Renderer/Retargeting.h"

namespace Tovin {

namespace {

using AliasRow = std::pair<std::string_view, std::vector<std::string_view>>;

// Searched row by row, each row's aliases left to right; the first alias found anywhere in a name wins.
const std::vector<AliasRow>& AliasTable()
{
    // Order matters within a row: "upperchest" stands before "chest", so it becomes "spine" and
    // not "upperspine". Aliases must be lower case, as the names are lowered before the search.
    static const std::vector<AliasRow> s_Table = {
        {"arm", {"upper_arm", "upper-arm", "upperarm", "up_arm", "up-arm", "uparm", "lower_arm", "lower-arm",
                 "lowerarm", "low_arm", "low-arm", "lowarm", "elbow", "forearm"}},
        {"foot", {"ankle", "heel"}},
        {"hand", {"wrist", "palm"}},
        {"hips", {"pelvis"}},
        {"index", {"finger1", "finger-1", "finger_1", "handindex", "f_index", "finger_index", "finger-index",
                   "fingerindex", "indexfinger", "index-finger", "index_finger", "index-f", "index_f"}},
        {"leg", {"thigh", "upper_leg", "upper-leg", "upperleg", "up_leg", "up-leg", "upleg", "lower_leg", "lower-leg",
                 "lowerleg", "low_leg", "low-leg", "lowleg", "knee", "shin", "calf"}},
        {"middle", {"finger2", "finger-2", "finger_2", "handmiddle", "f_middle", "finger_middle", "finger-middle",
                    "fingermiddle", "middlefinger", "middle-finger", "middle_finger", "middle-f", "middle_f"}},
        {"pinky", {"finger4", "finger-4", "finger_4", "little", "handpinky", "handlittle", "f_pinky", "finger_pinky",
                   "finger-pinky", "fingerpinky", "pinkyfinger", "pinky-finger", "pinky_finger", "pinky-f", "pinky_f"}},
        {"ring", {"finger3", "finger-3", "finger_3", "handring", "f_ring", "finger_ring", "finger-ring", "fingerring",
                  "ringfinger", "ring-finger", "ring_finger", "ring-f", "ring_f"}},
        {"shoulder", {"clavicle", "clav"}},
        {"spine", {"torso", "upperchest", "chest", "abdomen", "stomach"}},
        {"thumb", {"finger0", "finger-0", "finger_0", "handthumb"}},
        {"toe", {"ball", "toes", "toebase"}},
    };
    return s_Table;
}

const std::vector<std::string_view>& ChainNames()
{
    // Chains with a side are listed with their suffix, so left and right are numbered apart; the
    // spine has no side.
    static const std::vector<std::string_view> s_Chains = {
        "arm.l", "arm.r", "index.l", "index.r", "leg.l", "leg.r", "middle.l", "middle.r",
        "pinky.l", "pinky.r", "ring.l", "ring.r", "spine", "thumb.l", "thumb.r"};
    return s_Chains;
}

bool StartsWith(const std::string& name, std::string_view part) { return name.starts_with(part); }
bool EndsWith(const std::string& name, std::string_view part) { return name.ends_with(part); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "left"/"right" with a separator on either side (or none) becomes ".l"/".r" at the end.
bool MapSideWord(std::string& name)
{
    for (std::string_view side : {"left", "right"}) {
        for (std::string_view separator : {"_", "-", " ", ".", ""}) {
            // One separator goes with the word: "left_hand" becomes "hand.l" and "hand_left_01"
            // becomes "hand_01.l". The empty separator is tried last and catches "lefthand".
            const std::string before = std::string(separator) + std::string(side);
            const std::string after = std::string(side) + std::string(separator);
            size_t at = name.find(before);
            size_t length = before.size();
            if (at == std::string::npos) {
                at = name.find(after);
                length = after.size();
            }
            if (at != std::string::npos) {
                name.erase(at, length);
                name += '.';
                name += side[0];
                return true;
            }
        }
    }
    return false;
}

// "l_hand" and "hand_l" become "hand.l".
void MapSideLetter(std::string& name)
{
    // A name like "l_" would have nothing left once its two side characters are cut, so names this
    // short stay as they are.
    if (name.size() < 3)
        return;
    for (char letter : {'l', 'r'}) {
        for (char separator : {'-', '_', ' '}) {
            const std::string leading{letter, separator};
            const std::string trailing{separator, letter};
            if (StartsWith(name, leading))
                name.erase(0, 2);
            else if (EndsWith(name, trailing))
                name.erase(name.size() - 2);
            else
                continue;
            name += '.';
            name += letter;
            return;
        }
    }
}

void MapAlias(std::string& name)
{
    for (const auto& [key, aliases] : AliasTable()) {
        for (std::string_view alias : aliases) {
            if (const size_t at = name.find(alias); at != std::string::npos) {
                // Replaces the matched part alone, and just once: "finger11" becomes "index1",
                // whose digit CutTrailingNumber removes later.
                name.replace(at, alias.size(), key);
                return;
            }
        }
    }
}

// 'spine01' -> 'spine' ('index1a' keeps its digit), then 'spine_' -> 'spine', 'neck-2' -> 'neck'.
void CutTrailingNumber(std::string& base)
{
    const size_t digit = base.find_first_of("0123456789");
    if (digit != std::string::npos && std::all_of(base.begin() + digit, base.end(), IsDigit))
        base.erase(digit);
    for (char separator : {'.', '_', '-', ' '}) {
        const size_t at = base.rfind(separator);
        if (at == std::string::npos)
            continue;
        // A separator at the very end leaves an empty range, which all_of accepts, so the bare
        // separator goes too. The first kind of separator found, in the listed order, is the only
        // one tried.
        if (std::all_of(base.begin() + at + 1, base.end(), IsDigit))
            base.erase(at);
        return;
    }
}

} // namespace

void Retargeting::CanonicalizeBoneNames(std::vector<std::string>& names)
{
    // The side words, prefixes and aliases are lower case, hence this pass comes first. The cast
    // matters because tolower is undefined for negative char values.
    for (std::string& name : names)
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    StripBonePrefixes(names);
    for (std::string& name : names)
        MapToCanonicalName(name);
    NumberBoneChains(names);
}

void Retargeting::StripBonePrefixes(std::vector<std::string>& names)
{
    if (names.size() >= 2) {
        // The view points into one of the names, which the loop below only reads. Its length is
        // copied before the erasing starts, because erasing changes the string under the view.
        std::string_view prefix = names[0] == "root" ? names[1] : names[0];
        for (const std::string& name : names) {
            // Counting a plain "root" would cut the prefix shared by "rig_hips" and "rig_spine"
            // from "rig_" down to "r".
            if (name == "root")
                continue;
            const auto mismatch = std::mismatch(prefix.begin(), prefix.end(), name.begin(), name.end());
            prefix = prefix.substr(0, size_t(mismatch.first - prefix.begin()));
        }
        const size_t length = prefix.size();
        if (length > 0)
            for (std::string& name : names)
                if (name != "root")
                    name.erase(0, std::min(length, name.size()));
    }
    for (std::string& name : names)
        StripNamePrefix(name);
}

void Retargeting::StripNamePrefix(std::string& name)
{
    if (const size_t colon = name.rfind(':'); colon != std::string::npos)
        name.erase(0, colon + 1);
    // "bip_c_" is tested before "bip_", which would otherwise match first and leave "c_" behind.
    // At most one of these prefixes is removed.
    for (std::string_view prefix : {"def-", "bip_c_", "bip_", "sec_", "adj_"}) {
        if (StartsWith(name, prefix)) {
            name.erase(0, prefix.size());
            return;
        }
    }
}

void Retargeting::MapToCanonicalName(std::string& name)
{
    MapSideWord(name);
    MapSideLetter(name);
    MapAlias(name);
    // An exact test instead of an alias: a search for "hip" would also hit "hips" and turn it into
    // "hipss".
    if (name == "hip")
        name = "hips";
    std::string suffix;
    // The side is set aside so that a number before it sits at the end: "index1.l" is cut to
    // "index" and then gets ".l" back.
    if (name.size() >= 3 && (EndsWith(name, ".l") || EndsWith(name, ".r"))) {
        suffix = name.substr(name.size() - 2);
        name.erase(name.size() - 2);
    }
    CutTrailingNumber(name);
    name += suffix;
}

void Retargeting::NumberBoneChains(std::vector<std::string>& names)
{
    for (std::string_view chain : ChainNames()) {
        // Numbers follow the order of the list and start again for each chain: three "spine"
        // entries become "spine.0", "spine.1" and "spine.2".
        uint32_t counter = 0;
        for (std::string& name : names)
            if (name.find(chain) != std::string::npos)
                name += "." + std::to_string(counter++);
    }
}

} // namespace Tovin
