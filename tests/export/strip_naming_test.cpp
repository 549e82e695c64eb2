/*
 * Tables of paths pin down how the strip's default name, the source folder and the file stem are
 * derived from a path, including where the result depends on the platform's separator.
 */
#include "export/strip_naming.h"

#include <gtest/gtest.h>

namespace sprite {
namespace {

TEST(DefaultStripPath, SplitsTheNameAtItsLastDot)
{
    // A dot counts only inside the name, so a.b in a folder is left alone. It must also have
    // something other than dots before it: .hidden and ..png keep their whole name, while walk.
    // loses just the dot.
    const std::pair<const char*, const char*> cases[] = {
        {"walk.png", "walk_strip.png"},
        {"walk.sheet.png", "walk.sheet_strip.png"},
        {"walk", "walk_strip.png"},
        {"C:/art/walk.png", "C:/art/walk_strip.png"},
        {"/home/a.b/walk", "/home/a.b/walk_strip.png"},
        {"art\\walk cycle.bmp", "art\\walk cycle_strip.png"},
        {".hidden", ".hidden_strip.png"},
        {"dir/..png", "dir/..png_strip.png"},
        {"walk.", "walk_strip.png"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(default_strip_path(QString::fromUtf8(source)).toStdString(), expected) << source;
    EXPECT_EQ(default_strip_name(QStringLiteral("C:/art/walk.png")).toStdString(), "walk_strip.png");
}

TEST(SourceFolder, IsThePathUpToTheName)
{
    // A root keeps its slash, because C: alone would mean the drive's current folder on Windows. A
    // bare name gives an empty folder.
    const std::pair<const char*, const char*> cases[] = {
        {"C:/art/walk.png", "C:/art"},
        {"/home/a.b/walk", "/home/a.b"},
#ifdef Q_OS_WIN
        {"art\\walk cycle.bmp", "art"},
#else
        {"art\\walk cycle.bmp", ""}, // a backslash is part of the name
#endif
        {"walk.png", ""},
        {"/walk.png", "/"},
        {"C:/walk.png", "C:/"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(source_folder(QString::fromUtf8(source)).toStdString(), expected) << source;
}

// The frame data names its frames after the stem.
TEST(FileStem, IsTheNameWithoutItsLastExtension)
{
    // Where a backslash is no separator, it stays in the stem along with what precedes it.
    const std::pair<const char*, const char*> cases[] = {
        {"art/walk.png", "walk"},
        {"art/walk.sheet.png", "walk.sheet"},
        {".hidden", ".hidden"},
#ifdef Q_OS_WIN
        {"art\\walk cycle.bmp", "walk cycle"},
#else
        {"art\\walk cycle.bmp", "art\\walk cycle"},
#endif
    };
    for (const auto& [path, stem] : cases)
        EXPECT_EQ(file_stem(QString::fromUtf8(path)).toStdString(), stem) << path;
}

} // namespace
} // namespace sprite
