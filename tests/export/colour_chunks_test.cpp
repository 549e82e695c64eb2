/*
 * Checks that colour information stored in a PNG sheet survives the export to a strip and to an
 * animated PNG. Sheets are assembled chunk by chunk, so a test decides exactly which chunks stand
 * before the image data. prepare_frames reads such a sheet and records its colour chunks and
 * warnings in a StripOrigin, which ExportPlan then receives together with the frames. The written
 * files are split into chunks again and compared as bytes, and the strip's pixels are read back
 * through libpng.
 */
#include "support/libpng_pixels.h"
#include "support/test_images.h"

#include "conversion/sprite_logic.h"
#include "export/export_plan.h"

#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace sprite::colour_chunks {
namespace {

using Chunks = std::vector<std::pair<QByteArray, QByteArray>>;

// A file that cannot be opened gives an empty array, which chunks_before_data turns into an empty
// list.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The chunks of a PNG file before its image data, IHDR left out.
Chunks chunks_before_data(const QByteArray& file)
{
    Chunks chunks;
    // Starts after the 8-byte signature. Around its data a chunk has 12 more bytes: length, type
    // and checksum of 4 each. A chunk with 4 bytes of data therefore moves the position on by 16.
    for (qsizetype at = 8; at + 12 <= file.size();) {
        // The length is big-endian. Going through quint8 keeps bytes of 0x80 and above from
        // turning negative where char is signed.
        const auto length = qsizetype(quint8(file[at])) << 24 | qsizetype(quint8(file[at + 1])) << 16
            | qsizetype(quint8(file[at + 2])) << 8 | quint8(file[at + 3]);
        const QByteArray type = file.mid(at + 4, 4);
        if (type == "IDAT")
            break;
        if (type != "IHDR")
            chunks.emplace_back(type, file.mid(at + 8, length));
        at += length + 12;
    }
    return chunks;
}

// Two 4 x 4 RGBA frames, with `before_data` chunks ahead of the image data.
QString sheet_with(test::SheetFolder& folder, const Chunks& before_data)
{
    QByteArray raw;
    for (int y = 0; y < 4; ++y) {
        // Each PNG scanline starts with a filter byte; 0 means the row is stored unfiltered.
        raw += char(0);
        // Column 1 of each frame is opaque, and the others are fully transparent but still hold a
        // colour.
        for (int x = 0; x < 8; ++x)
            raw += QByteArray::fromHex(x % 4 == 1 ? "c81e3cff" : "10203000");
    }
    // The IHDR fields: width 8 and height 4 as big-endian 32-bit numbers whose last bytes are 3
    // and 7, then 8 bits per sample and colour type 6, which is RGBA. The remaining bytes stay 0.
    QByteArray header(13, '\0');
    header[3] = 8;
    header[7] = 4;
    header[8] = 8;
    header[9] = 6;
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + test::png_chunk("IHDR", header);
    for (const auto& [type, body] : before_data)
        file += test::png_chunk(type.constData(), body);
    file += test::png_chunk("IDAT", test::zlib_of(raw)) + test::png_chunk("IEND", {});
    const QString path = folder.path("sheet.png");
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(file);
    return path;
}

// The sheet's colour chunks reach the strip and the animated PNG byte for
// byte, the pixels unconverted; a malformed one stays behind, said.
TEST(ColourChunks, TheSheetsColourReachesTheStripAndTheAnimation)
{
    // The explicit length of 15 keeps both zero bytes after the 13 letters: the end of the
    // profile's name and the compression method. Without it the array would end at the first zero.
    const QByteArray icc = QByteArray("sheet profile\0\0", 15) + test::zlib_of(QByteArray(300, 'p'));
    const Chunks colour = {{"sRGB", QByteArray(1, '\1')}, {"gAMA", QByteArray::fromHex("0000b18f")}, {"iCCP", icc}};
    Chunks with_damage = colour;
    with_damage.emplace_back("cHRM", QByteArray(5, '\0')); // 32 bytes when whole
    test::SheetFolder folder;
    const QString sheet = sheet_with(folder, with_damage);
    StripOrigin origin;
    const FrameList frames = SpriteLogic::prepare_frames(sheet, 1, 2, {}, &origin);
    ASSERT_EQ(origin.notes().warnings.size(), 1);
    EXPECT_TRUE(origin.notes().warnings.front().contains("cHRM chunk is malformed"));

    const QString strip = folder.path("strip.png");
    const QString animation = folder.path("anim.png");
    const ExportPlan plan(sheet, {{OutputId::strip, strip}, {OutputId::animated_png, animation}});
    plan.write(plan.encode({.frames = frames, .origin = origin, .sheet = sheet, .timing = FrameTiming()}));
    // Compares the complete list, so the damaged chunk must be gone and no other chunk may be
    // added before the image data.
    EXPECT_EQ(chunks_before_data(read_all(strip)), colour);
    const Chunks in_animation = chunks_before_data(read_all(animation));
    // Just the first three are compared, since an animated PNG has to hold its acTL chunk before
    // the image data as well.
    EXPECT_EQ(Chunks(in_animation.begin(), in_animation.begin() + 3), colour);
    // Still a PNG libpng reads, with the sheet's pixels as they were.
    const QImage read = test::libpng_rgba(read_all(strip));
    ASSERT_EQ(read.size(), QSize(8, 4));
    EXPECT_EQ(read.pixelColor(1, 0), QColor(200, 30, 60));
    EXPECT_EQ(read.pixelColor(0, 0).alpha(), 0);
}

TEST(ColourChunks, AnAnimatedSheetIsSaidToGiveItsDefaultImage)
{
    test::SheetFolder folder;
    // The acTL chunk is what marks a PNG as animated. No further animation chunks are added, so
    // the warning has to follow from this marker alone.
    const QString sheet = sheet_with(folder, {{"acTL", QByteArray::fromHex("0000000200000000")}});
    StripOrigin origin;
    SpriteLogic::prepare_frames(sheet, 1, 2, {}, &origin);
    ASSERT_EQ(origin.notes().warnings.size(), 1);
    EXPECT_TRUE(origin.notes().warnings.front().contains("animated PNG"))
        << origin.notes().warnings.front().toStdString();
    // The marker is not colour information and must not be carried along to the exported files.
    EXPECT_TRUE(origin.notes().colour.empty());
}

} // namespace
} // namespace sprite::colour_chunks
