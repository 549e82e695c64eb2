#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <mutex>
#include <vector>

namespace sprite {

// Writes `text` to `stream` in the locale's encoding, at once.
void print(std::FILE* stream, const QString& text);

// What the sheets of one run say, printed in the order the sheets were
// given whatever order they finish in: a sheet's lines wait for every
// earlier sheet's. Safe to call from the pool's threads.
class OrderedOutput {
public:
    struct Line {
        std::FILE* stream;
        QString text;
    };

    explicit OrderedOutput(qsizetype sheets);

    // Sheet `sheet` is done and says `lines`.
    void finish(qsizetype sheet, std::vector<Line> lines);

private:
    std::mutex lock_;
    std::vector<std::vector<Line>> waiting_;
    std::vector<bool> done_;
    qsizetype next_ = 0;
};

} // namespace sprite
