#pragma once

#include <QtGlobal>
#include <vector>

// Ids found by a name that the caller keeps: a hash table of ids alone (open addressing), so that
// a name is never copied into it. Tens of thousands of names cost eight bytes of table each
// instead of a string and a node of their own.
class IdsByName
{
public:
    // The id of the name, given its hash and a test of whether an id's name is that name; -1 for
    // none.
    template <typename IsName> [[nodiscard]] int find(size_t hash, IsName &&isName) const
    {
        if (m_slots.empty())
            return -1;
        const auto wanted = static_cast<quint32>(hash);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = wanted & mask;; at = (at + 1) & mask) {
            const Slot &slot = m_slots[at];
            if (slot.id < 0)
                return -1;
            if (slot.hash == wanted && isName(slot.id))
                return slot.id;
        }
    }
    // Adds an id whose name is not in the table yet.
    void insert(size_t hash, int id);

private:
    struct Slot
    {
        quint32 hash = 0;
        int id = -1; // -1: empty
    };
    void place(Slot slot);

    std::vector<Slot> m_slots; // a power of two of them, at most half used
    size_t m_used = 0;
};
