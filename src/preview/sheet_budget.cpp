/*
 * Keeps byte counts in order of last use: hold() and touch() put a holder at the end, and hold()
 * lets go from the front while the sum is over the limit.
 */
#include "sheet_budget.h"

#include <algorithm>

namespace sprite {

SheetBudget& SheetBudget::instance()
{
    static SheetBudget budget;
    return budget;
}

// Lets nothing go by itself; a lower limit takes effect at the next hold().
void SheetBudget::set_limit(qint64 bytes)
{
    limit_ = bytes;
}

qint64 SheetBudget::held() const
{
    qint64 total = 0;
    for (const Entry& entry : entries_)
        total += entry.bytes;
    return total;
}

std::list<SheetBudget::Entry>::iterator SheetBudget::find(const void* holder)
{
    return std::find_if(entries_.begin(), entries_.end(), [holder](const Entry& e) { return e.holder == holder; });
}

void SheetBudget::hold(const void* holder, qint64 bytes, std::function<void()> let_go)
{
    release(holder);
    entries_.push_back({holder, bytes, std::move(let_go)});
    // Summed anew each round, as a let_go may change the list. With a limit of 100, holding 50
    // after 60 and 30 makes 140; the 60 goes, leaving 80.
    while (held() > limit_) {
        // The oldest that can let go, never the newest.
        const auto oldest = std::find_if(
            entries_.begin(), std::prev(entries_.end()), [](const Entry& e) { return static_cast<bool>(e.let_go); });
        // Only counted entries precede the newest, so the total stays over the limit.
        if (oldest == std::prev(entries_.end()))
            break;
        // Out of the list first: letting go may come back here.
        Entry entry = std::move(*oldest);
        entries_.erase(oldest);
        entry.let_go();
    }
}

void SheetBudget::touch(const void* holder)
{
    const auto at = find(holder);
    if (at != entries_.end())
        entries_.splice(entries_.end(), entries_, at);
}

// Drops the entry without calling its let_go; an unknown holder is ignored.
void SheetBudget::release(const void* holder)
{
    const auto at = find(holder);
    if (at != entries_.end())
        entries_.erase(at);
}

} // namespace sprite
