#pragma once

#include <QImage>

#include <csignal>

#include <sys/resource.h>

namespace sprite::test {

// While this lives, writes past `bytes` fail as they would on a full disk,
// even for root: a file-size limit, with its signal ignored so the write
// returns an error instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : previous_handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            return;
        rlimit small = saved_;
        small.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (active_)
            setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previous_handler_)(int);
    bool active_ = false;
};

// Pixels that compress badly, so that their PNG is about as large as they are.
inline QImage noise_image(int width, int height)
{
    QImage noise(width, height, QImage::Format_ARGB32);
    quint32 seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            noise.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
    return noise;
}

} // namespace sprite::test
