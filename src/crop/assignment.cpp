/*
 * Keeps positions and photos in step: assignPhoto and releaseSlot change a position's photo
 * together with that photo's useCount and its usage text, a run of entries each ended by '|'.
 * positionsOf finds the positions that really hold a photo by walking each work template's slots
 * in order. refreshUsage rebuilds a photo's usage text from those positions. checkInvariants
 * returns an empty string when the rules hold, or else the first broken rule as text.
 */
#include "crop/assignment.h"

#include "core/commands.h"
#include "core/records.h"
#include "core/text.h"
#include "crop/face_crop.h"
#include "crop/slots.h"

#include <algorithm>

namespace zanfold {

// Gives the position the initial crop of an aw x ah shape on the photo's thumbnail. A photo
// already in the position is not released here, so callers empty the position first, as
// CLIP_USEPHOTO does with releaseSlot; otherwise the earlier photo keeps counting this position.
void assignPhoto(AppState& state, int p, int w, int s, int n, int aw, int ah) {
    PhotoRecord& photo = state.Photos[p];
    SlotRecord& slot = state.Slots[CLIP_GETSLOT(state, w, s, n)];
    const CropRect c = initialCrop(state.settings, aw, ah, photo);
    slot.photo = p;
    slot.cropX = c.x;
    slot.cropY = c.y;
    slot.cropWidth = c.width;
    slot.cropHeight = c.height;
    slot.handSet = false;
    // PlacedSlots is optional; when it is set, it collects the flat index of each position filled.
    if (state.PlacedSlots) state.PlacedSlots->push_back(CLIP_GETSLOT(state, w, s, n));
    ++photo.useCount;
    appendUsage(photo.usage, {w, s, n});
}

// Crop fields keep their values; only photo and handSet are reset.
void releaseSlot(AppState& state, int w, int s, int n) {
    SlotRecord& slot = state.Slots[CLIP_GETSLOT(state, w, s, n)];
    const int p = slot.photo;
    // An empty position changes nothing.
    if (p < 0) return;
    slot.photo = -1;
    slot.handSet = false;
    PhotoRecord& photo = state.Photos[p];
    --photo.useCount;
    removeUsage(photo.usage, {w, s, n});
    // A full text did not name every position, or ends in a cut entry: now there is room, so write it anew
    // rather than leave a fragment that the next entry would run into.
    const bool cutTail = !photo.usage.isEmpty() && !photo.usage.endsWith(QLatin1Char('|'));
    // A count that differs from the parsed entries means the text had left positions out, so it is
    // rebuilt from the positions actually held.
    if (cutTail || static_cast<int>(parseUsage(photo.usage).size()) != photo.useCount) refreshUsage(state, p);
}

// Walks slots in the order of their flat indexes, so g stays aligned with (w, s, n). It returns
// one entry per position holding p, in that order.
std::vector<UsageEntry> positionsOf(const AppState& state, int p) {
    std::vector<UsageEntry> found;
    for (int w = 0; w < static_cast<int>(state.WorkTemplates.size()); ++w) {
        const TemplateRecord& t = templateOf(state, w);
        int g = state.WorkTemplates[w].firstSlot;
        for (int s = 0; s < t.pTypeSum; ++s) {
            for (int n = 0; n < t.spec[s].count; ++n, ++g) {
                if (state.Slots[g].photo == p) found.push_back({w, s, n});
            }
        }
    }
    return found;
}

// Keeps the old text's order. Each old entry goes through remap when one is given; a nullopt drops
// the entry. An entry stays only if it matches a held position, and each match is used up. Held
// positions not named are added after. Example: a text of (0,1,2),(0,0,0) with held
// (0,0,0),(1,0,3) gives (0,0,0),(1,0,3).
void refreshUsage(AppState& state, int p,
                  const std::function<std::optional<UsageEntry>(const UsageEntry&)>& remap) {
    std::vector<UsageEntry> held = positionsOf(state, p);
    std::vector<UsageEntry> entries;
    for (const UsageEntry& old : parseUsage(state.Photos[p].usage)) {
        const std::optional<UsageEntry> e = remap ? remap(old) : std::optional<UsageEntry>(old);
        if (!e) continue;
        const auto at = std::find(held.begin(), held.end(), *e);
        if (at == held.end()) continue;
        entries.push_back(*e);
        held.erase(at);
    }
    entries.insert(entries.end(), held.begin(), held.end());
    QString usage;
    for (const UsageEntry& e : entries)
        usage += usageText(e);
    state.Photos[p].usage = fitText(usage, kUsageCapacity);
}

// Turns the seven allocation commands on or off as a group.
void setAllocationCommands(Ui& ui, bool enable) {
    for (int id : {command::AllocateRemaining, command::CopyAllocation, command::ClearAllAllocation,
                   command::AllocateRemainingToCurrent, command::ClearCurrentAllocation,
                   command::CopyCurrentSpec, command::StartCropping})
        ui.setCommandEnabled(id, enable);
}

// Checks in order: valid library templates, work templates that start where the previous one
// ended, a slot total that matches, photo indexes of -1 .. photos-1 with crops of at least 1 x 1,
// then each photo's useCount and usage text.
QString checkInvariants(const AppState& state) {
    const int photos = static_cast<int>(state.Photos.size());
    int expectedFirst = 0;
    for (int w = 0; w < static_cast<int>(state.WorkTemplates.size()); ++w) {
        const WorkTemplate& wt = state.WorkTemplates[w];
        if (wt.template_ < 0 || wt.template_ >= static_cast<int>(state.Templates.size()))
            return QStringLiteral("work template %1 names library template %2").arg(w).arg(wt.template_);
        if (wt.firstSlot != expectedFirst)
            return QStringLiteral("work template %1 starts at %2, not %3")
                .arg(w)
                .arg(wt.firstSlot)
                .arg(expectedFirst);
        expectedFirst += state.Templates[wt.template_].count;
    }
    if (expectedFirst != static_cast<int>(state.Slots.size()))
        return QStringLiteral("%1 positions for templates of %2").arg(state.Slots.size()).arg(expectedFirst);
    std::vector<int> counts(photos, 0);
    for (size_t g = 0; g < state.Slots.size(); ++g) {
        const int p = state.Slots[g].photo;
        if (p < -1 || p >= photos) return QStringLiteral("position %1 holds photo %2").arg(g).arg(p);
        if (p < 0) continue;
        ++counts[p];
        if (state.Slots[g].cropWidth < 1 || state.Slots[g].cropHeight < 1)
            return QStringLiteral("position %1 has a crop of %2 x %3")
                .arg(g)
                .arg(state.Slots[g].cropWidth)
                .arg(state.Slots[g].cropHeight);
    }
    for (int p = 0; p < photos; ++p) {
        const PhotoRecord& photo = state.Photos[p];
        if (photo.useCount != counts[p])
            return QStringLiteral("photo %1 counts %2 uses, holds %3")
                .arg(p)
                .arg(photo.useCount)
                .arg(counts[p]);
        std::vector<UsageEntry> held = positionsOf(state, p);
        const std::vector<UsageEntry> named = parseUsage(photo.usage);
        // Each named entry consumes one held position, so a second entry for the same position
        // fails.
        for (const UsageEntry& e : named) {
            const auto at = std::find(held.begin(), held.end(), e);
            if (at == held.end()) return QStringLiteral("photo %1 usage names %2").arg(p).arg(usageText(e));
            held.erase(at);
        }
        // Only a full text may leave positions out or end in a cut entry.
        const bool full = gbLength(photo.usage) == kUsageCapacity - 1;
        if (!held.empty() && !full)
            return QStringLiteral("photo %1 usage misses %2").arg(p).arg(usageText(held.front()));
        if (!photo.usage.isEmpty() && !photo.usage.endsWith(QLatin1Char('|')) && !full)
            return QStringLiteral("photo %1 usage has a stray tail: %2").arg(p).arg(photo.usage);
    }
    return {};
}

} // namespace zanfold
