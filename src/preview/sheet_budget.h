#pragma once

#include <QtGlobal>

#include <functional>
#include <list>

namespace sprite {

// The decoded sheets that preview windows keep, so that a change of
// transparency and the eyedropper need no second decode, under one byte
// budget for the whole program. Past it, the sheets used least recently are
// let go; their windows read the file again when they next need it. GUI
// thread only.
class SheetBudget {
public:
    static constexpr qint64 kDefaultLimit = qint64{1} << 30;

    static SheetBudget& instance();

    void set_limit(qint64 bytes);
    qint64 limit() const { return limit_; }
    qint64 held() const;

    // `holder` keeps a sheet of `bytes` (replacing what it held) and has just
    // used it. Others are asked through their `let_go` to give theirs up,
    // least recently used first, until all fit; the newest always stays.
    // Without a `let_go` the sheet is only counted (work that still holds it)
    // until released.
    void hold(const void* holder, qint64 bytes, std::function<void()> let_go);
    // `holder` used its sheet: it goes last in line.
    void touch(const void* holder);
    void release(const void* holder);

private:
    struct Entry {
        const void* holder;
        qint64 bytes;
        std::function<void()> let_go;
    };
    std::list<Entry>::iterator find(const void* holder);

    std::list<Entry> entries_; // least recently used first
    qint64 limit_ = kDefaultLimit;
};

} // namespace sprite
