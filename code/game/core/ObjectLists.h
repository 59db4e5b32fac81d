#pragma once
// The Game record's live-object lists are fixed arrays with a count.  An entry
// leaves by having the last entry moved into its slot; only the snowball
// eviction of a throw shifts the list instead.
#include <cstdint>

#include "ObjectKinds.h"

// Slot of id in the list, or count when it is not listed.
inline uint32_t findInList(const ObjectId* list, uint32_t count, ObjectId id)
{
    uint32_t i = 0;
    while (i < count && list[i] != id)
        ++i;
    return i;
}

inline bool isInList(const ObjectId* list, uint32_t count, ObjectId id)
{
    return findInList(list, count, id) < count;
}

// Moves the last entry into slot i.
inline void removeListSlot(ObjectId* list, uint32_t& count, uint32_t i)
{
    list[i] = list[count - 1];
    --count;
}

// Takes id out of the list if it is there; reports whether it was.
inline bool removeFromList(ObjectId* list, uint32_t& count, ObjectId id)
{
    const uint32_t i = findInList(list, count, id);
    if (i == count)
        return false;
    removeListSlot(list, count, i);
    return true;
}
