#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace sprite::fuzz {

// Reads a fuzzer's bytes front to back; past the end it gives zeros, so
// every input, however short, is a valid choice of parameters.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { }

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A number in [low, high].
    int in_range(int low, int high)
    {
        const int high_byte = byte(); // two statements: the order of reading matters
        const int value = high_byte << 8 | byte();
        return low + value % (high - low + 1);
    }
    bool flag() { return byte() & 1; }
    QByteArray rest()
    {
        const auto* first = reinterpret_cast<const char*>(data_ + at_);
        const auto count = static_cast<qsizetype>(size_ - at_);
        at_ = size_;
        return QByteArray(first, count);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Libraries' warnings about damaged input are expected by the million here.
inline void silence_qt_messages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// A folder for the files a target reads and writes, for the whole run.
inline const QTemporaryDir& scratch_folder()
{
    static const QTemporaryDir folder;
    return folder;
}

// Stops the run with the fuzzer's crash report when an invariant is broken.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            qInstallMessageHandler(nullptr);                                                                           \
            qFatal("check failed at %s:%d: %s", __FILE__, __LINE__, #condition);                                       \
        }                                                                                                              \
    } while (false)

} // namespace sprite::fuzz
