/*
 * Each sheet's lines are parked under its index until all earlier sheets have finished. Whichever
 * thread closes the gap prints everything that has become due, while holding the one lock.
 */
#include "ordered_output.h"

namespace sprite {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

OrderedOutput::OrderedOutput(qsizetype sheets)
    : waiting_(static_cast<size_t>(sheets)), done_(static_cast<size_t>(sheets), false)
{ }

void OrderedOutput::finish(qsizetype sheet, std::vector<Line> lines)
{
    const std::lock_guard guard(lock_);
    waiting_[static_cast<size_t>(sheet)] = std::move(lines);
    done_[static_cast<size_t>(sheet)] = true;
    // If sheet 1 finishes first, nothing is printed; when sheet 0 finishes, both are, and next_
    // becomes 2.
    for (; next_ < static_cast<qsizetype>(done_.size()) && done_[static_cast<size_t>(next_)]; ++next_) {
        for (const Line& line : waiting_[static_cast<size_t>(next_)])
            print(line.stream, line.text);
        waiting_[static_cast<size_t>(next_)].clear();
    }
}

} // namespace sprite
