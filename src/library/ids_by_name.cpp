/*
 * Fills the open-addressing table, growing it in time for every probe to end at an empty slot.
 */
#include "library/ids_by_name.h"

#include <algorithm>

void IdsByName::insert(size_t hash, int id)
{
    // With 16 slots, the ninth id gives 18 > 16 and doubles them to 32.
    if ((m_used + 1) * 2 > m_slots.size()) {
        std::vector<Slot> slots(std::max<size_t>(16, m_slots.size() * 2));
        std::swap(slots, m_slots);
        for (const Slot &slot : slots) {
            if (slot.id >= 0)
                place(slot);
        }
    }
    place({ static_cast<quint32>(hash), id });
    ++m_used;
}

void IdsByName::place(Slot slot)
{
    // Works as a remainder only because the size is a power of two.
    const size_t mask = m_slots.size() - 1;
    size_t at = slot.hash & mask;
    while (m_slots[at].id >= 0)
        at = (at + 1) & mask;
    m_slots[at] = slot;
}
