/*
 * Checks how failure_words builds a failure line's text from an error kind, the core's message and
 * the sheet's name. A loop over kErrorKinds holds the rules common to them, then a table pins
 * exact words for chosen kinds.
 */
#include "cli/sheet_converter.h"

#include <gtest/gtest.h>

namespace sprite {
namespace {

// Every kind of failure has the command line's words: English, without the
// sheet's name the line gives already, and the core's figures kept.
TEST(FailureWords, EveryKindHasEnglishWordsWithoutTheSheetsName)
{
    const QString sheet = QStringLiteral("walk.png");
    // The message opens with the sheet's name, so a kind that handed it on unchanged would fail
    // the prefix check below.
    const QString said = QStringLiteral("walk.png: 12 of 40 rows");
    for (const ErrorKind kind : kErrorKinds) {
        SCOPED_TRACE(int(kind));
        const QString words = failure_words(kind, said, sheet);
        EXPECT_FALSE(words.isEmpty());
        EXPECT_FALSE(words.startsWith(sheet)) << words.toStdString();
        EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](QChar c) { return c.unicode() < 0x80; }))
            << words.toStdString();
    }
    // With an empty message a kind falls back on its default words; the two no_frames rows show
    // the core's own text taking their place.
    const struct {
        ErrorKind kind;
        const char* said;
        const char* words;
    } cases[] = {
        {ErrorKind::grid_not_positive, "", "rows and columns must be 1 or more"},
        {ErrorKind::no_frames, "", "no frames could be cut"},
        {ErrorKind::no_frames, "an animation needs at least one frame", "an animation needs at least one frame"},
        {ErrorKind::over_memory_limit, "needs 900 MiB", "needs 900 MiB (see --memory-limit)"},
        {ErrorKind::damaged, "walk.png: bad CRC", "the image is damaged or cut short, or not an image (bad CRC)"},
        {ErrorKind::not_found, "walk.png: no such file", "no such file"},
        {ErrorKind::write_failed, "out.png: disk full", "out.png: disk full"}, // another file: named
        {ErrorKind::other, "", "input error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_words(c.kind, QString::fromUtf8(c.said), sheet), QString::fromUtf8(c.words)) << c.words;
}

} // namespace
} // namespace sprite
