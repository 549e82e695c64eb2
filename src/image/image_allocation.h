#pragma once

#include "frame_list.h"
#include "jobs/stoppable_thread.h"

#include <QImage>
#include <QSize>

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

// An image as allocate_image gives, with a thread that maps in a large
// image's pages while the caller fills it, so that the cost of fresh memory
// overlaps the filling instead of falling on it. The thread leaves the pages'
// contents alone and holds the memory itself; destroying or reassigning
// `mapping` stops and joins it. No thread for small images or where the
// system has no such request. The image's memory (from bits() on) holds at
// least `room` bytes, so a decoder may stage data past the pixels.
struct ImageBeingMapped {
    QImage image;
    StoppableThread mapping;
};
ImageBeingMapped allocate_image_mapped_in(QSize size, QImage::Format format, qsizetype room = 0);

// Whether large blocks ask for huge pages (the default). A long-lived
// process turns them off: there, with the system's memory fragmented, the
// kernel's compaction for each fresh huge page can stall a conversion for
// seconds, far more than the pages save.
void set_huge_pages(bool wanted);

// While a spare block is kept (SpareBlock::Keeper): makes one ready
// in the background for the next large image of `size` and `format`.
void prepare_spare_image(QSize size, QImage::Format format);

// Huge pages for the large images this thread allocates while it lives,
// whatever set_huge_pages said: for a one-off read of a sheet, where the
// faults of small pages cost more than a rare compaction.
class HugePagesOnThisThread {
public:
    HugePagesOnThisThread();
    ~HugePagesOnThisThread();
    HugePagesOnThisThread(const HugePagesOnThisThread&) = delete;
    HugePagesOnThisThread& operator=(const HugePagesOnThisThread&) = delete;

private:
    bool before_;
};

} // namespace sprite
