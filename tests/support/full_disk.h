#pragma once

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>

#include <csignal>

#include <sched.h>
#include <sys/mount.h>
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

// A folder on a tmpfs of `bytes`: a disk that really fills up, with the
// system's own "No space left on device". It is mounted in a mount namespace
// of this thread's own, which the processes it starts inherit and nothing
// else sees; where that is not allowed (no privilege), it is not active.
class SmallTmpfs {
public:
    explicit SmallTmpfs(std::size_t bytes)
    {
        if (!folder_.isValid() || unshare(CLONE_NEWNS) != 0)
            return;
        // Keep the mount from propagating back to the host's namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        const QByteArray options = "size=" + QByteArray::number(static_cast<qulonglong>(bytes));
        active_ = mount("tmpfs", folder_.path().toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallTmpfs()
    {
        if (active_)
            umount(folder_.path().toLocal8Bit().constData());
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool active() const { return active_; }
    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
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
