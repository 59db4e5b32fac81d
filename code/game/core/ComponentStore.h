#pragma once
// Dense per-system storage of one component type, keyed by ObjectId.
// Components sit contiguously; removing one moves the last component into
// the freed slot, so slot order changes only on removal.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "InvariantCheck.h"
#include "ObjectKinds.h"

template <typename T>
class ComponentStore {
public:
    // Runs on a component just before its slot is dropped (destroys a body,
    // stops a sound...).  Not run when the whole store is destroyed.
    using RemoveAction = void (*)(T& component);

    explicit ComponentStore(RemoveAction action = nullptr) : onRemove(action) {}

    // Precondition: o has no component yet (ids are never reused).
    void add(ObjectId o, const T& value)
    {
        objToId[o] = static_cast<uint32_t>(components.size());
        idToObj.push_back(o);
        components.push_back(value);
    }

    // Null when o has no component.  Valid until the next add or removeAll.
    T* get(ObjectId o)
    {
        auto idIt = objToId.find(o);
        if (idIt == objToId.end())
            return nullptr;
        INVARIANT_CHECK(idIt->second < components.size());
        return &components[idIt->second];
    }

    const T* get(ObjectId o) const { return const_cast<ComponentStore*>(this)->get(o); }

    // Removes every listed id the store holds; others are skipped.
    void removeAll(const std::vector<ObjectId>& ids)
    {
        for (ObjectId o : ids) {
            auto it = objToId.find(o);
            if (it == objToId.end())
                continue;
            const uint32_t i = it->second;
            const size_t last = components.size() - 1;
            if (i != last) {
                const ObjectId q = idToObj[last];
                auto objToIdIt = objToId.find(q);
                INVARIANT_CHECK(objToIdIt != objToId.end());
                objToIdIt->second = i;
                idToObj[i] = q;
                std::swap(components[i], components[last]);
            }
            if (onRemove)
                onRemove(components[last]);
            idToObj.pop_back();
            components.pop_back();
            objToId.erase(o);
        }
        INVARIANT_CHECK(components.size() == idToObj.size());
        INVARIANT_CHECK(objToId.size() == idToObj.size());
    }

    size_t size() const { return components.size(); }
    bool empty() const { return components.empty(); }

    std::unordered_map<ObjectId, uint32_t> objToId;
    std::vector<ObjectId> idToObj;
    std::vector<T> components;
    RemoveAction onRemove;
};
