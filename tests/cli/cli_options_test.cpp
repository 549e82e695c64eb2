#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace sprite {
namespace {

CliRequest parse(QStringList args)
{
    args.prepend(QStringLiteral("sprite-strip"));
    return parse_cli(args, 3);
}

TEST(ParseCli, DefaultsAndEveryOption)
{
    const CliRequest plain = parse({"a.png", "b.png"});
    ASSERT_TRUE(std::holds_alternative<CliOptions>(plain));
    const auto& d = std::get<CliOptions>(plain);
    EXPECT_EQ(d.sheets, QStringList({"a.png", "b.png"}));
    EXPECT_EQ(d.rows, 4);
    EXPECT_EQ(d.cols, 4);
    EXPECT_FALSE(d.process.trim_padding);
    EXPECT_FALSE(d.process.resize_target);
    EXPECT_EQ(d.process.transparency_settings, TransparencySettings{});
    EXPECT_EQ(d.jobs, 3);
    EXPECT_TRUE(d.output.isEmpty());

    const CliRequest full = parse({"-r", "2", "--cols", "8", "-t", "-s", "64x32", "-m", "color", "-k", "#FF00aa", "-o",
        "out.png", "-j", "1", "-q", "sheet.png"});
    ASSERT_TRUE(std::holds_alternative<CliOptions>(full));
    const auto& o = std::get<CliOptions>(full);
    EXPECT_EQ(o.rows, 2);
    EXPECT_EQ(o.cols, 8);
    EXPECT_TRUE(o.process.trim_padding);
    EXPECT_EQ(o.process.resize_target, QSize(64, 32));
    EXPECT_EQ(o.process.transparency_settings, (TransparencySettings{TransparencyMode::color, Rgb{255, 0, 170}}));
    EXPECT_EQ(o.output, "out.png");
    EXPECT_EQ(o.jobs, 1);
    EXPECT_TRUE(o.quiet);
}

TEST(ParseCli, GridFromDetectionOrFrameSize)
{
    const auto options = [](const QStringList& args) { return std::get<CliOptions>(parse(args)); };
    const CliOptions both = options({"-r", "auto", "-c", "AUTO", "a.png"});
    EXPECT_TRUE(both.rows_auto);
    EXPECT_TRUE(both.cols_auto);
    const CliOptions one = options({"-r", "auto", "-c", "6", "a.png"});
    EXPECT_TRUE(one.rows_auto);
    EXPECT_FALSE(one.cols_auto);
    EXPECT_EQ(one.cols, 6);
    const CliOptions sized = options({"--frame-size", "64x48", "a.png"});
    EXPECT_EQ(sized.frame_size, QSize(64, 48));
    EXPECT_FALSE(sized.rows_auto || sized.cols_auto);
    EXPECT_TRUE(options({"--detect", "a.png"}).detect_only);
    EXPECT_FALSE(options({"a.png"}).detect_only);
    EXPECT_FALSE(options({"a.png"}).frame_size);
}

TEST(ParseCli, ExportsAndTheirSpeed)
{
    const CliOptions plain = std::get<CliOptions>(parse({"a.png"}));
    EXPECT_TRUE(plain.outputs.empty());
    EXPECT_EQ(plain.timing, FrameTiming(10, true));
    const CliOptions all
        = std::get<CliOptions>(parse({"--json", "--apng", "-", "--fps", "24", "--once", "a.png", "b.png"}));
    EXPECT_EQ(all.output_for(OutputId::frame_data), "-");
    EXPECT_EQ(all.output_for(OutputId::animated_png), "-");
    EXPECT_TRUE(all.output_for(OutputId::gif).isEmpty());
    EXPECT_EQ(all.timing, FrameTiming(24, false));
}

TEST(ParseCli, UsageErrorsExitWithTwo)
{
    const QStringList cases[] = {
        {},
        {"--bogus", "a.png"},
        {"-r", "0", "a.png"},
        {"-r", "two", "a.png"},
        {"-c", "1.5", "a.png"},
        {"-s", "64", "a.png"},
        {"-s", "0x5", "a.png"},
        {"-s", "64x-1", "a.png"},
        {"-m", "Color", "a.png"},
        {"-k", "#12345", "a.png"},
        {"-o", "x.png", "a.png", "b.png"},
        {"-j", "0", "a.png"},
        {"--frame-size", "64x48", "-r", "2", "a.png"},
        {"--frame-size", "64x48", "--cols", "auto", "a.png"},
        {"--frame-size", "64", "a.png"},
        {"--frame-size", "0x4", "a.png"},
        {"-r", "automatic", "a.png"},
        {"--fps", "0", "a.png"},
        {"--fps", "61", "a.png"},
        {"--apng", "anim.png", "a.png", "b.png"},
        {"--gif", "anim.gif", "a.png", "b.png"},
        {"--padding", "-1", "a.png"},
        {"--padding", "two", "a.png"},
        {"--extrude", "-2", "a.png"},
        {"--extrude", "1.5", "a.png"},
        {"--padding", "1025", "a.png"},
        {"--extrude", "2147483647", "a.png"},
        {"--max-width", "0", "a.png"},
        {"--max-width", "wide", "a.png"},
        {"--max-width", "+64", "a.png"},
        {"--max-width", "15", "-s", "16x16", "a.png"},
        {"--max-width", "17", "--extrude", "1", "-s", "16x16", "a.png"},
        {"--max-width", "63", "--frame-size", "64x48", "a.png"},
        {"--resize-filter", "bicubic", "a.png"},
        {"--resize-filter", "Nearest", "a.png"},
    };
    for (const QStringList& args : cases) {
        const CliRequest request = parse(args);
        ASSERT_TRUE(std::holds_alternative<CliExit>(request)) << args.join(' ').toStdString();
        EXPECT_EQ(std::get<CliExit>(request).code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(std::get<CliExit>(request).text.contains("sprite-strip")) << args.join(' ').toStdString();
    }
}

TEST(ParseCli, LayoutAndResizeFilter)
{
    const auto options = [](const QStringList& args) { return std::get<CliOptions>(parse(args)); };
    const CliOptions plain = options({"a.png"});
    EXPECT_EQ(plain.layout, StripLayoutOptions{});
    EXPECT_EQ(plain.process.resize_filter, ResizeFilter::lanczos);
    const CliOptions laid = options(
        {"--max-width", "4096", "--padding", "2", "--extrude", "1", "--resize-filter", "nearest", "--godot", "a.png"});
    EXPECT_EQ(laid.layout, (StripLayoutOptions{4096, 2, 1}));
    EXPECT_EQ(laid.process.resize_filter, ResizeFilter::nearest);
    EXPECT_EQ(laid.output_for(OutputId::godot_frames), "-");
    // A trim may narrow the frames: the width is judged once they are cut.
    EXPECT_EQ(options({"--max-width", "10", "--frame-size", "64x48", "-t", "a.png"}).layout.max_width, 10);
    EXPECT_EQ(options({"--max-width", "16", "-s", "16x16", "a.png"}).layout.max_width, 16);
    const CliExit unknown = std::get<CliExit>(parse({"--resize-filter", "cubic", "a.png"}));
    EXPECT_TRUE(unknown.text.contains("unknown resize filter 'cubic' (lanczos or nearest)"))
        << unknown.text.toStdString();
}

TEST(ParseCli, EveryModeWordAndNoOther)
{
    const std::pair<const char*, TransparencyMode> words[] = {
        {"none", TransparencyMode::none},
        {"color", TransparencyMode::color},
        {"darkness", TransparencyMode::darkness},
        {"brightness", TransparencyMode::brightness},
    };
    for (const auto& [word, mode] : words) {
        const CliRequest request = parse({"-m", word, "a.png"});
        ASSERT_TRUE(std::holds_alternative<CliOptions>(request)) << word;
        EXPECT_EQ(std::get<CliOptions>(request).process.transparency_settings.mode, mode) << word;
    }
    for (const char* unknown : {"Color", "colour", "", "dark"}) {
        const CliRequest request = parse({"-m", unknown, "a.png"});
        ASSERT_TRUE(std::holds_alternative<CliExit>(request)) << unknown;
        EXPECT_EQ(std::get<CliExit>(request).code, 2);
        EXPECT_TRUE(std::get<CliExit>(request).text.contains(
            QStringLiteral("unknown transparency mode '%1' (none, color, darkness or brightness)").arg(unknown)))
            << std::get<CliExit>(request).text.toStdString();
    }
}

TEST(ParseCli, HelpAndVersionExitWithZero)
{
    for (const char* flag : {"-h", "--help", "-v", "--version"}) {
        const CliRequest request = parse({flag});
        ASSERT_TRUE(std::holds_alternative<CliExit>(request)) << flag;
        EXPECT_EQ(std::get<CliExit>(request).code, 0) << flag;
    }
    EXPECT_TRUE(std::get<CliExit>(parse({"--help"})).text.contains("--transparency"));
}

} // namespace
} // namespace sprite
