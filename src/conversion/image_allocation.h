#pragma once

#include "frame_list.h"

#include <QImage>
#include <QSize>

#include <thread>

namespace sprite {

// Uninitialised images for the pipeline's large buffers. Large blocks are
// backed by transparent huge pages where the system offers them: first
// touching fresh memory page by page costs more than the copying itself on
// some machines. Null images when the memory cannot be had.
QImage allocate_image(QSize size, QImage::Format format);

// `count` writable images of one size and format in one block, so a frame
// list costs one allocation instead of one per frame. Each keeps the block
// alive; writing to a frame touches only its own pixels.
FrameList allocate_frames(int count, QSize size, QImage::Format format);

// Maps in a large image's pages from another thread while this one fills
// it, so that the cost of fresh memory overlaps the work of filling it. The
// pages' contents are left alone. Joins when destroyed; no thread for small
// images or where the system has no such request.
std::jthread populate_in_background(const QImage& image);

} // namespace sprite
