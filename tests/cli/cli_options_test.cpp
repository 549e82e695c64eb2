/*
 * Feeds argument lists to parse_cli() and checks what comes back: either CliOptions with the
 * parsed values, or a CliExit with an exit code and a text. The last test goes further and holds
 * the documents to the program's own words: said_by_help() turns the --help text into records of
 * names, default and range, and the guide's table and the man page are searched for the same
 * facts. The tests share no state, so they can run in any order.
 */
#include "cli/cli_options.h"
#include "test_programs.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace sprite {
namespace {

// Puts the program name first, where parse_cli() expects it, so the tests list only real
// arguments. The 3 is the job count that applies without -j, as the defaults test confirms.
CliRequest parse(QStringList args)
{
    args.prepend(QStringLiteral("sprite-strip"));
    return parse_cli(args, 3);
}

TEST(ParseCli, DefaultsAndEveryOption)
{
    const CliRequest plain = parse({"a.png", "b.png"});
    // std::get throws when the variant holds the other type, so the type is asserted first and a
    // wrong one ends the test with a plain failure.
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
    // The hex digits may mix upper and lower case: FF is 255, 00 is 0 and aa is 170.
    EXPECT_EQ(o.process.transparency_settings, (TransparencySettings{TransparencyMode::color, Rgb{255, 0, 170}}));
    EXPECT_EQ(o.output, "out.png");
    EXPECT_EQ(o.jobs, 1);
    EXPECT_TRUE(o.quiet);
}

TEST(ParseCli, GridFromDetectionOrFrameSize)
{
    // With no assertion on the type, an unexpected CliExit makes std::get throw, which GoogleTest
    // reports as a failure of the test.
    const auto options = [](const QStringList& args) { return std::get<CliOptions>(parse(args)); };
    // The word auto is taken in either case, but only whole: "automatic" is among the usage errors
    // below.
    const CliOptions both = options({"-r", "auto", "-c", "AUTO", "a.png"});
    EXPECT_TRUE(both.rows_auto);
    EXPECT_TRUE(both.cols_auto);
    const CliOptions one = options({"-r", "auto", "-c", "6", "a.png"});
    EXPECT_TRUE(one.rows_auto);
    EXPECT_FALSE(one.cols_auto);
    EXPECT_EQ(one.cols, 6);
    const CliOptions sized = options({"--frame-size", "64x48", "a.png"});
    EXPECT_EQ(sized.frame_size, QSize(64, 48));
    // A frame size leaves both auto flags off. Giving it together with rows or columns is a usage
    // error, tested below.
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
    // --json takes no value and --apng is given "-"; both end up as "-". Two sheets are fine with
    // that, while a named file such as anim.png for two sheets is refused below.
    const CliOptions all
        = std::get<CliOptions>(parse({"--json", "--apng", "-", "--fps", "24", "--once", "a.png", "b.png"}));
    EXPECT_EQ(all.output_for(OutputId::frame_data), "-");
    EXPECT_EQ(all.output_for(OutputId::animated_png), "-");
    EXPECT_TRUE(all.output_for(OutputId::gif).isEmpty());
    EXPECT_EQ(all.timing, FrameTiming(24, false));
}

// Each list must be refused with code 2 and a text that names the program. The --max-width cases
// compare the width with one frame: 15 is less than a 16 pixel frame, 63 is less than 64, and with
// --extrude 1 a 16 pixel frame needs 16 + 2 * 1 = 18, more than 17.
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
        // The arguments are streamed into the message because the loop gives no other hint at the
        // failing case. An ASSERT ends the whole test, so cases after the first accepted one are
        // not tried.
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
    // The fields stand in the order maximum width, padding, extrusion.
    EXPECT_EQ(laid.layout, (StripLayoutOptions{4096, 2, 1}));
    EXPECT_EQ(laid.process.resize_filter, ResizeFilter::nearest);
    EXPECT_EQ(laid.output_for(OutputId::godot_frames), "-");
    // A trim may narrow the frames: the width is judged once they are cut.
    EXPECT_EQ(options({"--max-width", "10", "--frame-size", "64x48", "-t", "a.png"}).layout.max_width, 10);
    // The smallest width that fits a 16 pixel frame; 15 is refused above.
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
    // Mode words are matched exactly, by case and spelling. An empty word is an error too and does
    // not fall back to a default.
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
    // These flags come without a sheet, which alone would be a usage error with code 2, so they
    // must win over that check.
    for (const char* flag : {"-h", "--help", "-v", "--version"}) {
        const CliRequest request = parse({flag});
        ASSERT_TRUE(std::holds_alternative<CliExit>(request)) << flag;
        EXPECT_EQ(std::get<CliExit>(request).code, 0) << flag;
    }
    EXPECT_TRUE(std::get<CliExit>(parse({"--help"})).text.contains("--transparency"));
}

// What --help says of an option: its names, default and range.
struct Said {
    QStringList names; // "-r", "--rows"
    QString default_value; // empty where none is said as a value
    QString range; // "A-B"; "A-B" or "A to B" in prose
};

// Rebuilds the option entries from the wrapped --help text, then picks the facts out of each with
// patterns. A line with two spaces and a dash starts an entry, and lines indented by at least four
// spaces are joined to the latest one. A change in that indentation breaks the grouping.
std::vector<Said> said_by_help()
{
    const QString help = std::get<CliExit>(parse({"--help"})).text;
    std::vector<Said> said;
    QStringList entries;
    for (const QString& line : help.split(u'\n')) {
        if (line.startsWith(QLatin1String("  -")))
            entries << line;
        else if (line.startsWith(QLatin1String("    ")) && !entries.isEmpty())
            entries.back() += u' ' + line.trimmed();
    }
    for (const QString& entry : entries) {
        Said s;
        const QRegularExpressionMatch names
            = QRegularExpression(QStringLiteral(R"(^\s+((?:-\w, )?--[\w-]+))")).match(entry);
        // For an entry starting "  -r, --rows" this gives "-r" and "--rows". The long name is
        // last, and the document test relies on that when it takes names.back().
        s.names = names.captured(1).split(QStringLiteral(", "));
        // Options skipped here need no row in the guide, and a row for one would upset the count
        // at the end of the document test.
        if (s.names.contains(QLatin1String("--help")) || s.names.contains(QLatin1String("--help-all"))
            || s.names.contains(QLatin1String("--version")))
            continue;
        // The default must close its parenthesis: "(1-60, default 10)" gives "10". A colon or
        // another closing parenthesis after the word prevents a match, so a default explained in
        // prose stays empty.
        if (const auto d = QRegularExpression(QStringLiteral(R"(\(.*default ([^):]+)\))")).match(entry); d.hasMatch())
            s.default_value = d.captured(1).trimmed();
        // Both "1-60" and "1 to 60" become "1-60". The first such pair in the entry wins, so help
        // text that joins two other numbers this way ahead of the range would be taken for it.
        if (const auto r = QRegularExpression(QStringLiteral(R"((\d+)(?:-| to )(\d+))")).match(entry); r.hasMatch())
            s.range = r.captured(1) + u'-' + r.captured(2);
        said.push_back(s);
    }
    return said;
}

// Gives an empty string when the file cannot be opened; the caller asserts that the text is not
// empty, so a wrong path does not pass unnoticed.
QString source_text(const char* path)
{
    QFile file(QStringLiteral(SPRITE_SOURCE_DIR "/") + QLatin1String(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The option table of the command-line guide and the man page say every
// option --help gives, with its default and range as --help takes them from
// the code's own constants.
TEST(CliDocuments, SayEveryOptionWithItsDefaultAndRangeAsTheHelpDoes)
{
    const std::vector<Said> said = said_by_help();
    // A floor against an empty pass: if the help layout changed and few entries were recognised,
    // the loop below would check next to nothing.
    ASSERT_GE(said.size(), size_t(20));
    QString man = source_text("data/sprite-strip.1");
    const QString guide = source_text("docs/command-line.md");
    ASSERT_FALSE(man.isEmpty());
    ASSERT_FALSE(guide.isEmpty());
    // Strips the roff font switches and unescapes the hyphens, so that \fB\-\-rows\fR becomes
    // --rows and can be found by its plain name.
    man.remove(QRegularExpression(QStringLiteral(R"(\\f[BIR])"))).replace(QLatin1String("\\-"), QLatin1String("-"));
    // The guide's table: a row an option, its names in the first cell.
    std::map<QString, QStringList> rows;
    // Set by the header row and cleared by the first line without a leading bar, so other tables
    // in the guide are left out. The separator row under the header stays inside but is not
    // stored, as it does not begin with a quoted option.
    bool in_table = false;
    for (const QString& line : guide.split(u'\n')) {
        if (line.startsWith(QLatin1String("| option | value | default | range |")))
            in_table = true;
        else if (!line.startsWith(u'|'))
            in_table = false;
        else if (in_table && line.startsWith(QLatin1String("| `-")))
            rows[line.split(u'|').value(1).trimmed()] = line.split(u'|');
    }
    for (const Said& option : said) {
        const QString& name = option.names.back();
        const std::string shown = name.toStdString();
        // Rebuilds the first cell as the guide writes it, for example `-r`, `--rows`. The lookup
        // is exact, so the order of the names, the backquotes and the comma with its space must
        // all agree.
        QStringList quoted;
        for (const QString& n : option.names)
            quoted << u'`' + n + u'`';
        const auto row = rows.find(quoted.join(QStringLiteral(", ")));
        ASSERT_NE(row, rows.end()) << "the guide's table has no row for " << shown;
        // Compared only where the help gives a default as a value; otherwise the guide is free to
        // describe it. The leading bar makes cell 0 empty, so names are cell 1, the default is 3
        // and the range is 4.
        if (!option.default_value.isEmpty()) {
            EXPECT_EQ(row->second.value(3).trimmed(), option.default_value) << "the guide's default of " << shown;
        }
        // Compared even when empty: where the help gives no range, the guide's cell must be blank.
        EXPECT_EQ(row->second.value(4).trimmed(), option.range) << "the guide's range of " << shown;

        // The man page's entry: from the option's own line to the next one.
        const qsizetype at = man.indexOf(QRegularExpression(QStringLiteral("\n\\.BR [^\n]*%1\\b").arg(name)));
        ASSERT_GE(at, 0) << "the man page has no entry for " << shown;
        // The search for the end starts at the line break that closes the option's own line, since
        // its .BR would otherwise count as the next entry. Any line beginning with a dot ends the
        // entry, so the default and range must come before the next macro line. simplified() then
        // joins wrapped lines with single spaces, which lets "default 10" match across a line
        // break.
        const qsizetype end = man.indexOf(QLatin1String("\n."), man.indexOf(u'\n', at + 1));
        const QString entry = man.mid(at, end - at).simplified();
        if (!option.default_value.isEmpty()) {
            EXPECT_TRUE(entry.contains(QStringLiteral("default ") + option.default_value))
                << "the man page's default of " << shown << ": " << entry.toStdString();
        }
        if (!option.range.isEmpty()) {
            const QStringList ends = option.range.split(u'-');
            // The man page may use either form, so "1-60" is also accepted as "1 to 60".
            EXPECT_TRUE(entry.contains(option.range) || entry.contains(ends[0] + " to " + ends[1]))
                << "the man page's range of " << shown << ": " << entry.toStdString();
        }
    }
    // Each option has found its row by now, so a larger count here means rows that the help does
    // not back.
    EXPECT_EQ(rows.size(), said.size()) << "the guide's table has rows for options --help does not give";
}

} // namespace
} // namespace sprite
