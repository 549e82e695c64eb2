#pragma once

#include <QtGlobal>

#include <functional>

namespace sprite {

// Runs one piece of work per sheet on up to `jobs` threads, this one
// included: each thread takes the next sheet in order. The cores are shared
// among the sheets in work, so that the last ones of a batch encode on all
// of them.
class SheetPool {
public:
    SheetPool(qsizetype sheets, int jobs, int cores);

    // Calls work(i, encoder_threads) once for every sheet i and returns when
    // all are done. `work` handles its own failures: it must not throw.
    void run(const std::function<void(qsizetype sheet, int encoder_threads)>& work) const;

    // The encoder threads for sheet i: the cores divided among the sheets
    // still in work when it starts.
    int encoder_threads(qsizetype sheet) const;

private:
    qsizetype sheets_;
    qsizetype workers_;
    int cores_;
};

} // namespace sprite
