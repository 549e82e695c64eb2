#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace sprite {

// Shrinks a picture of `size` by whole blocks of `factor` × `factor` pixels,
// from its rows given top to bottom (32-bit ARGB, premultiplied or not, or
// RGB32): each pixel of the result is the average of its block in
// premultiplied terms, a partial block at the right or bottom averaging
// what it has. Rows can be given as a decoder makes them, while they are
// still in the cache, so that no pass over the whole picture follows.
class BlockReducer {
public:
    BlockReducer(QSize size, int factor, bool premultiplied);

    void add_row(const QRgb* line);
    bool complete() const { return rows_added_ == size_.height(); }
    // The reduced picture, premultiplied ARGB; call once every row is in.
    QImage result() const { return out_; }

private:
    void finish_block_row();

    QSize size_;
    int factor_;
    bool premultiplied_;
    int rows_added_ = 0;
    QImage out_;
    std::vector<std::uint64_t> sums_;
};

} // namespace sprite
