// sprite-strip's command line: options to a CliOptions record, or text and an exit code.

#include "cli_options.h"

#include "export/texture_limit.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace sprite {
namespace {

// Turns a command line into either a filled CliOptions record or a text with an exit code for the
// caller to print. parse_cli declares the options, lets QCommandLineParser split the arguments,
// answers help and version, then converts the values one after another. The small converters above
// it return an empty optional for malformed text, and parse_cli turns that into a usage_error and
// stops, so the first bad value is the one reported. Defaults are given to the parser as text and
// pass through the same converters as typed values. Sheets and output paths stay plain strings
// here; no file is opened.
constexpr int kUsageError = 2;

// toInt clears ok for text that is not a number and for one too large for an int; 0 and negative
// numbers parse and then fail the range check.
std::optional<int> positive_int(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 1 ? std::optional(value) : std::nullopt;
}

// "64x48" or "64X48" gives 64 by 48. The pattern only settles the shape: "0x48" matches it and is
// refused by positive_int, as is a number too large for an int.
std::optional<QSize> size_of(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)[xX](\\d+)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<int> w = positive_int(m.captured(1));
    const std::optional<int> h = positive_int(m.captured(2));
    if (!w || !h)
        return std::nullopt;
    return QSize(*w, *h);
}

// A whole number of 0 or more.
std::optional<int> count_of(const QString& text)
{
    // The pattern comes before toInt because toInt would also accept a sign, as in "+5".
    static const QRegularExpression form(QStringLiteral("^\\d+$"));
    bool ok = false;
    // If the pattern fails, toInt is not called and ok stays false, so the -1 never leaves the
    // function. A long run of digits passes the pattern but overflows toInt, which clears ok as
    // well.
    const int value = form.match(text).hasMatch() ? text.toInt(&ok) : -1;
    return ok ? std::optional(value) : std::nullopt;
}

// "X,Y" of whole numbers of 0 or more; with `one_for_both`, "N" means N,N.
std::optional<QPoint> pair_of(const QString& text, bool one_for_both)
{
    // The second number is an optional group, so "10,4" and "4" both match; whether the short form
    // is allowed is decided by `one_for_both` below, not by the pattern.
    static const QRegularExpression form(QStringLiteral("^(\\d+)(?:,(\\d+))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch() || (!one_for_both && !m.hasCaptured(2)))
        return std::nullopt;
    bool ok_x = false;
    // Starts true because the second number may be absent: y then copies x, and ok_x already
    // answers for both.
    bool ok_y = true;
    const int x = m.captured(1).toInt(&ok_x);
    const int y = m.hasCaptured(2) ? m.captured(2).toInt(&ok_y) : x;
    if (!ok_x || !ok_y)
        return std::nullopt;
    return QPoint(x, y);
}

// The mode a command-line word names; the words are the modes' own names.
std::optional<TransparencyMode> mode_of(const QString& text)
{
    // The comparison is exact, case included: "Color" names no mode.
    static const std::pair<const char*, TransparencyMode> modes[] = {
        {"none", TransparencyMode::none},
        {"color", TransparencyMode::color},
        {"darkness", TransparencyMode::darkness},
        {"brightness", TransparencyMode::brightness},
    };
    for (const auto& [word, mode] : modes)
        if (text == QLatin1String(word))
            return mode;
    return std::nullopt;
}

std::optional<Rgb> colour_of(const QString& text)
{
    // The # may be left out, which spares quoting it in a shell. Three-digit forms and colour
    // names do not match.
    static const QRegularExpression form(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // No ok flag is needed: the pattern guarantees six hex digits, which fit in 24 bits.
    const uint v = m.captured(1).toUInt(nullptr, 16);
    // Each cast keeps the low eight bits only. For 12ab34, the shift by 16 gives 12, the shift by
    // 8 gives 12ab and is cut to ab, and the last cast leaves 34.
    return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Adds the program's name, the hint and the line ends, so callers pass the bare message without a
// prefix or a final newline.
CliExit usage_error(const QString& message)
{
    return {QStringLiteral("sprite-strip: %1\nTry 'sprite-strip --help'.\n").arg(message), kUsageError};
}

// The help line of an output kind's option.
QString output_help(OutputId kind)
{
    // There is no default label, so a compiler that checks switches over enums can point here when
    // a kind is added. The strip itself falls out to the empty text.
    switch (kind) {
    case OutputId::frame_data:
        return QStringLiteral("Also write the frame data for game engines, NAME_strip.json.");
    case OutputId::godot_frames:
        return QStringLiteral("Also write a Godot 4 SpriteFrames resource, NAME_strip.tres.");
    case OutputId::animated_png:
        return QStringLiteral("Also write the animation as an animated PNG; - for NAME_anim.png beside the sheet.");
    case OutputId::gif:
        return QStringLiteral("Also write the animation as a GIF; - for NAME_anim.gif beside the sheet.");
    case OutputId::strip:
        break;
    }
    return {};
}

} // namespace

// Extrusion widens a frame on both sides, hence twice: a frame 64 wide with an extrusion of 2 is
// reported as 68 px. Padding is left out, since it lies between frames and a single frame has
// none.
QString narrower_than_a_frame(const StripLayoutOptions& layout, QSize frame)
{
    return QStringLiteral("--max-width %1 is narrower than one frame (%2 px%3)")
        .arg(layout.max_width)
        .arg(frame.width() + 2 * layout.extrude)
        .arg(layout.extrude > 0 ? QStringLiteral(" with its extrusion") : QString());
}

// Returns the recorded text unchanged, so "-" reaches the caller as it is and still has to be
// turned into a name. Empty means the kind was not asked for.
QString CliOptions::output_for(OutputId kind) const
{
    for (const auto& [id, path] : outputs)
        if (id == kind)
            return path;
    return {};
}

// `arguments` includes the program's name first, as QCommandLineParser expects and skips it.
// `default_jobs` is used unchecked when --jobs is absent.
CliRequest parse_cli(const QStringList& arguments, int default_jobs)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cuts sprite sheets (grids of equally sized frames) into one-row strips saved as PNG."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Defaults and ranges come from the core's own constants.
    const QString default_rows = QString::number(GridRequest::kDefaultRows);
    const QString default_cols = QString::number(GridRequest::kDefaultCols);
    // With a default value, parser.value(rows) gives usable text even when the option is absent,
    // while isSet(rows) still tells whether it was typed. The checks below rely on both.
    const QCommandLineOption rows({"r", "rows"},
        QStringLiteral("Grid rows, or auto to detect them (default %1).").arg(default_rows), "N", default_rows);
    const QCommandLineOption cols({"c", "cols"},
        QStringLiteral("Grid columns, or auto to detect them (default %1).").arg(default_cols), "N", default_cols);
    // Has no default, so its absence must be tested with isSet before the value is read.
    const QCommandLineOption frame_size(QStringLiteral("frame-size"),
        "Frame size; the rows and columns are as many as fit the sheet (not with -r or -c).", "WxH");
    // One option for each output kind that has one, in the table's order.
    std::vector<std::pair<const OutputKind*, QCommandLineOption>> output_options;
    for (const OutputKind& kind : output_kinds())
        if (kind.cli_option) {
            // A kind that comes with itself is a file of its own and takes a path. For one that
            // comes with another kind the value name stays empty, which makes the option a plain
            // flag.
            const bool takes_path = kind.comes_with == kind.id;
            // Keeps the address of the table's entry, so the entries must outlive this vector: the
            // loops below read them again.
            output_options.emplace_back(&kind,
                QCommandLineOption(QLatin1String(kind.cli_option), output_help(kind.id),
                    takes_path ? QStringLiteral("PATH") : QString()));
        }
    const QCommandLineOption dither(
        QStringLiteral("dither"), "Diffuse the GIF's colours (Floyd-Steinberg) when more than 255 are used.");
    const QString default_fps = QString::number(FrameTiming::kDefaultFps);
    const QCommandLineOption fps(QStringLiteral("fps"),
        QStringLiteral("Frames per second of the animation and the frame data (%1-%2, default %3).")
            .arg(FrameTiming::kMinFps)
            .arg(FrameTiming::kMaxFps)
            .arg(default_fps),
        "N", default_fps);
    const QCommandLineOption once(QStringLiteral("once"), "The animation plays once instead of looping.");
    // The default has to be written as a pair: it goes through pair_of, which refuses a single
    // number for this option. The one for --spacing may be a plain 0.
    const QCommandLineOption offset(
        QStringLiteral("offset"), "Margin before the first cell, left and top, in pixels (default 0,0).", "X,Y", "0,0");
    const QCommandLineOption spacing(QStringLiteral("spacing"),
        "Gap between neighbouring cells, across and down, in pixels; N means N,N (default 0).", "X,Y", "0");
    const QCommandLineOption tags(
        QStringLiteral("tags"), "rows: the frame data gets a frame tag for each row of the sheet too.", "rows");
    const QCommandLineOption split(QStringLiteral("split"),
        "rows: one strip for each row of the sheet, NAME_row1_strip.png ..., with its own files.", "rows");
    const QCommandLineOption max_width(QStringLiteral("max-width"),
        QStringLiteral("Wrap the frames into rows no wider than N pixels (engines load at most %1).")
            .arg(kEngineTextureLimit),
        "N");
    const QCommandLineOption padding(QStringLiteral("padding"),
        QStringLiteral("Transparent pixels between neighbouring frames, 0 to %1 (default 0).")
            .arg(StripLayoutOptions::kMostPadding),
        "N", "0");
    const QCommandLineOption extrude(QStringLiteral("extrude"),
        QStringLiteral(
            "Repeat each frame's edge pixels N pixels outward, against filtering seams, 0 to %1 (default 0).")
            .arg(StripLayoutOptions::kMostPadding),
        "N", "0");
    const QCommandLineOption resize_filter(QStringLiteral("resize-filter"),
        "lanczos | nearest: the resize's filter; nearest keeps pixel art's pixels (default lanczos).", "F", "lanczos");
    const QCommandLineOption detect(QStringLiteral("detect"),
        "Print each sheet's detected grid with its confidence and convert nothing (exit 1 if one has no sure grid: "
        "why, and the best guess).");
    const QCommandLineOption trim({"t", "trim"}, "Trim the margins no frame uses, one box for all frames.");
    const QCommandLineOption resize({"s", "resize"}, "Resize every frame to W x H pixels.", "WxH");
    const QCommandLineOption mode(
        {"m", "transparency"}, "none | color | darkness | brightness (default none).", "M", "none");
    const Rgb key_default = TransparencySettings().color;
    // Two digits with a leading zero for each part, so that a part of 5 becomes 05. The text must
    // keep all six digits, because colour_of reads it back when --key-color is absent.
    const QString default_key = QStringLiteral("#%1%2%3")
                                    .arg(key_default.red, 2, 16, QLatin1Char('0'))
                                    .arg(key_default.green, 2, 16, QLatin1Char('0'))
                                    .arg(key_default.blue, 2, 16, QLatin1Char('0'));
    const QCommandLineOption key({"k", "key-color"},
        QStringLiteral("Key colour of color mode (default %1).").arg(default_key), "#rrggbb", default_key);
    const QCommandLineOption output(
        {"o", "output"}, "Output file (one SHEET only); default: beside the sheet, named NAME_strip.png.", "PATH");
    const QCommandLineOption jobs({"j", "jobs"}, "Sheets converted at once (default: number of cores).", "N");
    const QCommandLineOption quiet({"q", "quiet"}, "Print failures and warnings only.");
    const QString default_memory = QString::number(SpriteLogic::kDefaultMemoryLimitMib);
    const QCommandLineOption memory(QStringLiteral("memory-limit"),
        QStringLiteral("Most memory one conversion may take, in MiB (default %1).").arg(default_memory), "MiB",
        default_memory);
    // The help text lists options in the order they are added, so the split into three steps puts
    // the output kinds right after --output.
    parser.addOptions(
        {rows, cols, frame_size, offset, spacing, detect, trim, resize, resize_filter, mode, key, output});
    for (const auto& [kind, option] : output_options)
        parser.addOption(option);
    parser.addOptions({tags, split, max_width, padding, extrude, dither, fps, once, jobs, quiet, memory});
    parser.addPositionalArgument("SHEET", "Sprite sheet images to convert.", "SHEET...");

    // parse() only reports an error, where process() would print it and end the program; here the
    // caller keeps control of the printing and the exit code.
    if (!parser.parse(arguments))
        return usage_error(parser.errorText());
    // Comes before the SHEET check, so --help works without a sheet. An unknown option still wins
    // over it, as parse() has failed by then.
    if (parser.isSet(help))
        return CliExit{parser.helpText(), 0};
    if (parser.isSet(version))
        return CliExit{QStringLiteral("sprite-strip %1\n").arg(QStringLiteral(SPRITE_TOOL_VERSION)), 0};

    CliOptions options;
    options.sheets = parser.positionalArguments();
    if (options.sheets.isEmpty())
        return usage_error(QStringLiteral("no SHEET given"));

    options.detect_only = parser.isSet(detect);
    if (parser.isSet(frame_size)) {
        // Tests isSet rather than the values, which are present through their defaults. Typing the
        // default number along with --frame-size is therefore refused too.
        if (parser.isSet(rows) || parser.isSet(cols))
            return usage_error(QStringLiteral("--frame-size cannot be combined with --rows or --cols"));
        options.frame_size = size_of(parser.value(frame_size));
        if (!options.frame_size)
            return usage_error(QStringLiteral("--frame-size takes WxH with whole numbers of 1 or more, e.g. 64x48"));
    }
    const auto is_auto
        = [](const QString& text) { return text.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0; };
    options.rows_auto = is_auto(parser.value(rows));
    options.cols_auto = is_auto(parser.value(cols));
    // For auto, 1 is a filler that passes the check below; rows_auto tells that the number is not
    // the user's.
    const std::optional<int> r = options.rows_auto ? std::optional(1) : positive_int(parser.value(rows));
    const std::optional<int> c = options.cols_auto ? std::optional(1) : positive_int(parser.value(cols));
    if (!r || !c)
        return usage_error(QStringLiteral("rows and columns must be whole numbers of 1 or more, or auto"));
    options.rows = *r;
    options.cols = *c;
    options.process.trim_padding = parser.isSet(trim);
    // Only the pair is taken here: "10" is an error, whereas --spacing 4 below means 4 across and
    // 4 down.
    const std::optional<QPoint> margin = pair_of(parser.value(offset), false);
    if (!margin)
        return usage_error(QStringLiteral("--offset takes X,Y with whole numbers of 0 or more, e.g. 10,4"));
    options.process.offset = *margin;
    const std::optional<QPoint> gap = pair_of(parser.value(spacing), true);
    if (!gap)
        return usage_error(QStringLiteral("--spacing takes X,Y or N with whole numbers of 0 or more, e.g. 4"));
    // The first number, across, becomes the width and the second, down, the height.
    options.process.spacing = QSize(gap->x(), gap->y());

    if (parser.isSet(resize)) {
        options.process.resize_target = size_of(parser.value(resize));
        if (!options.process.resize_target)
            return usage_error(QStringLiteral("--resize takes WxH with whole numbers of 1 or more, e.g. 64x64"));
    }

    const QString filter = parser.value(resize_filter);
    // lanczos is accepted without assigning anything, so the field keeps the value the record was
    // built with.
    if (filter == QLatin1String("nearest"))
        options.process.resize_filter = ResizeFilter::nearest;
    else if (filter != QLatin1String("lanczos"))
        return usage_error(QStringLiteral("unknown resize filter '%1' (lanczos or nearest)").arg(filter));

    const std::optional<TransparencyMode> mode_named = mode_of(parser.value(mode));
    if (!mode_named)
        return usage_error(QStringLiteral("unknown transparency mode '%1' (none, color, darkness or brightness)")
                               .arg(parser.value(mode)));
    // Checked whatever the mode: a malformed key colour is an error even with mode none.
    const std::optional<Rgb> key_colour = colour_of(parser.value(key));
    if (!key_colour)
        return usage_error(QStringLiteral("--key-color takes #rrggbb"));
    options.process.transparency_settings = {*mode_named, *key_colour};

    const std::optional<int> mib = positive_int(parser.value(memory));
    if (!mib)
        return usage_error(QStringLiteral("--memory-limit takes a whole number of MiB, 1 or more"));
    options.memory_limit_mib = *mib;

    options.output = parser.value(output);
    // An empty value counts as no --output at all, so --output "" with several sheets passes.
    if (!options.output.isEmpty() && options.sheets.size() > 1)
        return usage_error(QStringLiteral("--output takes one SHEET only"));
    // Follows the table's order, not the order typed, so options.outputs is filled the same way
    // however the user arranges the options.
    for (const auto& [kind, option] : output_options) {
        if (!parser.isSet(option))
            continue;
        const QString name = QLatin1String(kind->cli_option);
        // A flag has no path to read, so the kind is recorded with "-", like a path option left to
        // name its own file.
        if (kind->comes_with != kind->id) {
            options.outputs.emplace_back(kind->id, QStringLiteral("-"));
            continue;
        }
        const QString path = parser.value(option);
        // An empty path must not be recorded, since output_for uses the empty string for a kind
        // that was not asked for.
        if (path.isEmpty())
            return usage_error(QStringLiteral("--%1 takes a PATH, or - for a name beside each sheet").arg(name));
        if (path != QLatin1String("-") && options.sheets.size() > 1)
            return usage_error(QStringLiteral("--%1 PATH takes one SHEET only (- names one beside each)").arg(name));
        options.outputs.emplace_back(kind->id, path);
    }
    options.dither = parser.isSet(dither);
    // The one way of grouping frames there is today; the word leaves room for others.
    const auto rows_only = [&](const QCommandLineOption& option, bool& set) {
        // An absent option is valid and leaves the flag untouched. Otherwise the comparison serves
        // as both the flag and the verdict: "rows" gives true for both, any other word false and a
        // usage error.
        if (!parser.isSet(option))
            return true;
        set = parser.value(option) == QLatin1String("rows");
        return set;
    };
    if (!rows_only(tags, options.row_tags))
        return usage_error(QStringLiteral("--tags takes rows"));
    if (!rows_only(split, options.split_rows))
        return usage_error(QStringLiteral("--split takes rows"));
    if (parser.isSet(max_width)) {
        // count_of refuses signs but lets 0 through, hence the extra test for less than 1.
        const std::optional<int> widest = count_of(parser.value(max_width));
        if (!widest || *widest < 1)
            return usage_error(QStringLiteral("--max-width takes a whole number of pixels, 1 or more"));
        options.layout.max_width = *widest;
    }
    // Shared by --padding and --extrude, which have the same upper bound; 0 is valid and is the
    // default of both.
    const auto up_to_most = [](const QString& text) {
        const std::optional<int> n = count_of(text);
        return n && *n <= StripLayoutOptions::kMostPadding ? n : std::nullopt;
    };
    const std::optional<int> between = up_to_most(parser.value(padding));
    if (!between)
        return usage_error(QStringLiteral("--padding takes a whole number of pixels from 0 to %1")
                               .arg(StripLayoutOptions::kMostPadding));
    const std::optional<int> edge = up_to_most(parser.value(extrude));
    if (!edge)
        return usage_error(QStringLiteral("--extrude takes a whole number of pixels from 0 to %1")
                               .arg(StripLayoutOptions::kMostPadding));
    options.layout.padding = *between;
    options.layout.extrude = *edge;
    // Frames whose width is known now must fit a row; others are checked once cut.
    const std::optional<QSize> known_frame = options.process.resize_target
        ? options.process.resize_target
        : (options.process.trim_padding ? std::nullopt : options.frame_size);
    // Needs max_width, padding and extrude already set above. A resize decides the final width
    // even after a trim, so it comes first: --frame-size 64x48 with --resize 32x32 is checked as
    // 32 wide. With a trim alone the width depends on the picture, and with rows and columns on
    // the sheet's size, so neither is checked here.
    if (known_frame && !StripLayout::fits(*known_frame, options.layout))
        return usage_error(narrower_than_a_frame(options.layout, *known_frame));
    const std::optional<int> speed = positive_int(parser.value(fps));
    // The order matters: an empty result stops the test before *speed is read.
    if (!speed || !FrameTiming::in_range(*speed))
        return usage_error(QStringLiteral("--fps takes a whole number from %1 to %2")
                               .arg(FrameTiming::kMinFps)
                               .arg(FrameTiming::kMaxFps));
    // The option is worded the other way round from the argument: --once passes false, its absence
    // true.
    options.timing = FrameTiming(*speed, !parser.isSet(once));

    // The option was declared without a default value, so the caller's number is set first and
    // replaced only by a typed one.
    options.jobs = default_jobs;
    if (parser.isSet(jobs)) {
        const std::optional<int> j = positive_int(parser.value(jobs));
        if (!j)
            return usage_error(QStringLiteral("--jobs must be a whole number of 1 or more"));
        options.jobs = *j;
    }
    options.quiet = parser.isSet(quiet);
    // Reached only when every check above has passed; the record converts to the CliRequest the
    // caller receives, as the CliExit values do.
    return options;
}

} // namespace sprite
