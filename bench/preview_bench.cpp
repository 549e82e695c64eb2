// The preview's two displays against one straight pass that writes an image
// of the same size (allocate and fill), against a pass that only samples the
// strip (for the strip display, whose cost is reading the strip), and against
// the plain three-pass way
// (Qt's nearest-neighbour scaling, a new checkerboard, QPainter's over),
// measured side by side:
// - the strip display of 16 frames of 256 x 256, fitted to 760 pixels;
// - one animation draw of a 256 x 256 frame at zoom 10 (2560 x 2560);
// - one re-processing after a change of key colour: the M sheet (2048 x 2048,
//   8 x 8 frames) converted again from disk, colour mode and trim, then the
//   strip display refreshed; against the same conversion alone, which is what
//   sprite-strip does for that work before it encodes.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=N.

#include "sheet_generator.h"

#include "codecs/image_file_writer.h"
#include "codecs/sheet_reader.h"
#include "conversion/frame_boxes.h"
#include "conversion/sprite_logic.h"
#include "image/fitted_copy.h"
#include "image/image_allocation.h"
#include "preview/checkerboard.h"
#include "preview/key_coverage.h"
#include "preview/strip_display.h"

#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// 16 sprite-like frames of 256 x 256, laid out as a strip.
const QImage& strip()
{
    static const QImage image = [] {
        const QImage sheet = sprite::bench::make_sheet(1024, 4);
        QImage row(4096, 256, QImage::Format_ARGB32);
        for (int i = 0; i < 16; ++i)
            for (int y = 0; y < 256; ++y)
                std::memcpy(
                    row.scanLine(y) + i * 256 * 4, sheet.constScanLine((i / 4) * 256 + y) + (i % 4) * 256 * 4, 256 * 4);
        return row;
    }();
    return image;
}

QSize fitted()
{
    return sprite::StripDisplay::fit_to_width(strip().size()).size;
}

const QImage& frame()
{
    static const QImage image = strip().copy(0, 0, 256, 256);
    return image;
}

void straight_pass(benchmark::State& state, QSize size)
{
    for (auto _ : state) {
        QImage image = sprite::allocate_image(size, QImage::Format_RGB32);
        image.fill(0xff808080u);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void three_passes(benchmark::State& state, const QImage& source, QSize size)
{
    for (auto _ : state) {
        const QImage scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QImage shown = sprite::create_checkerboard(size.width(), size.height());
        QPainter painter(&shown);
        painter.drawImage(0, 0, scaled);
        painter.end();
        benchmark::DoNotOptimize(shown.constBits());
    }
}

void BM_StripRefresh(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sprite::render_over_checkerboard(strip(), fitted()).constBits());
}

void BM_StripRefreshBaseline(benchmark::State& state)
{
    straight_pass(state, fitted());
}

// The least any display of the strip must do: fetch the pixel under each
// target centre from the strip and store it, with neither backdrop nor blend.
void BM_StripRefreshSampleOnly(benchmark::State& state)
{
    const QImage& source = strip();
    const QSize size = fitted();
    for (auto _ : state) {
        QImage image = sprite::allocate_image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(
                source.constScanLine(int((2 * qint64{y} + 1) * source.height() / (2 * size.height()))));
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                out[x] = in[(2 * qint64{x} + 1) * source.width() / (2 * size.width())];
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_StripRefreshThreePasses(benchmark::State& state)
{
    three_passes(state, strip(), fitted());
}

void BM_AnimationDrawZoom10(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sprite::render_over_checkerboard(frame(), QSize(2560, 2560)).constBits());
}

void BM_AnimationDrawZoom10Baseline(benchmark::State& state)
{
    straight_pass(state, QSize(2560, 2560));
}

void BM_AnimationDrawZoom10ThreePasses(benchmark::State& state)
{
    three_passes(state, frame(), QSize(2560, 2560));
}

const QString& m_sheet()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath("M_rgb.png");
        sprite::write_image_atomically(sprite::bench::make_sheet(2048, 8, true), file, "png");
        return file;
    }();
    return path;
}

sprite::ProcessResult convert_keyed()
{
    const sprite::TransparencySettings magenta{sprite::TransparencyMode::color, sprite::Rgb{255, 0, 255}};
    return sprite::SpriteLogic::process_image(
        m_sheet(), 8, 8, {.transparency_settings = magenta, .trim_padding = true});
}

void BM_ReprocessM(benchmark::State& state)
{
    for (auto _ : state) {
        const sprite::ProcessResult result = convert_keyed();
        const QSize shown = sprite::StripDisplay::fit_to_width(result.strip_img.size()).size;
        benchmark::DoNotOptimize(sprite::render_over_checkerboard(result.strip_img, shown).constBits());
    }
}

void BM_ConvertOnlyM(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(convert_keyed().strip_img.constBits());
}

// One update of the eyedropper's hover on the M sheet's strip (64 frames of
// 256 x 256, shown 760 pixels wide): the tint over the strip display and the
// count of the pixels the colour would remove.
void BM_KeyHoverM(benchmark::State& state)
{
    const sprite::ProcessResult result = sprite::SpriteLogic::process_image(m_sheet(), 8, 8);
    const QSize strip = result.strip_img.size();
    const sprite::KeyCoverage coverage = sprite::KeyCoverage::of(result.origin, strip);
    const QSize shown = sprite::StripDisplay::fit_to_width(strip).size;
    const sprite::Rgb magenta{255, 0, 255};
    for (auto _ : state) {
        benchmark::DoNotOptimize(coverage.keyed_by(magenta));
        benchmark::DoNotOptimize(sprite::KeyCoverage::tint(result.origin, strip, shown, magenta).constBits());
    }
}

// Counting once per conversion what every key would remove (in the background).
void BM_KeyCoverageM(benchmark::State& state)
{
    const sprite::ProcessResult result = sprite::SpriteLogic::process_image(m_sheet(), 8, 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(sprite::KeyCoverage::of(result.origin, result.strip_img.size()).pixels());
}

// What a preview measures after each conversion of the L sheet (8192 x 8192,
// 256 frames of 512 x 512, transparent around its figures): the frames' own
// boxes, which the line under the info line waits for, then the key coverage.
const sprite::ProcessResult& l_result()
{
    static QTemporaryDir dir;
    static const sprite::ProcessResult result = [] {
        const QString file = dir.filePath("L.png");
        sprite::write_image_atomically(sprite::bench::make_sheet(8192, 16), file, "png");
        return sprite::SpriteLogic::process_image(file, 16, 16);
    }();
    return result;
}

void BM_FrameBoxesL(benchmark::State& state)
{
    const sprite::ProcessResult& result = l_result();
    for (auto _ : state)
        benchmark::DoNotOptimize(sprite::FrameBoxes::of(result.frames).across);
}

void BM_KeyCoverageL(benchmark::State& state)
{
    const sprite::ProcessResult& result = l_result();
    for (auto _ : state)
        benchmark::DoNotOptimize(sprite::KeyCoverage::of(result.origin, result.strip_img.size()).pixels());
}

// The sheet view's read of the L sheet: decoding it, and fitting it to the
// view's 1024 pixels.
const QString& l_file()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath("L.png");
        sprite::write_image_atomically(sprite::bench::make_sheet(8192, 16), path, "png");
        return path;
    }();
    return file;
}

void BM_SheetViewDecodeL(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sprite::read_sheet(l_file()).constBits());
}

void BM_SheetViewFitL(benchmark::State& state)
{
    const QImage sheet = sprite::read_sheet(l_file());
    for (auto _ : state)
        benchmark::DoNotOptimize(sprite::fitted_copy(sheet, 1024).constBits());
}

// What it replaced: Qt's smooth scaling of the whole sheet.
void BM_SheetViewFitLBaseline(benchmark::State& state)
{
    const QImage sheet = sprite::read_sheet(l_file());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            sheet.scaled(QSize(1024, 1024), Qt::KeepAspectRatio, Qt::SmoothTransformation).constBits());
}

BENCHMARK(BM_StripRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StripRefreshBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StripRefreshSampleOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StripRefreshThreePasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimationDrawZoom10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationDrawZoom10Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationDrawZoom10ThreePasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReprocessM)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOnlyM)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyHoverM)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyCoverageM)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameBoxesL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyCoverageL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetViewDecodeL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetViewFitL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetViewFitLBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
