/*
 * Checks the error log through the file it leaves on disk: what installing creates, what each
 * record appends, and that a path that cannot be opened does no harm.
 */
#include "platform/error_log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sprite {
namespace {

QString read_all(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened also reads as empty, so the test checks that the log exists
    // separately.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ErrorLog, RecordsAreAppendedWithAHeaderLineAndDetails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("error.log");
    ErrorLog::install(path);
    EXPECT_TRUE(QFile::exists(path)) << "the log exists from start-up on";
    EXPECT_TRUE(read_all(path).isEmpty());

    ErrorLog::record(QStringLiteral("変換処理中に予期せぬエラーが発生しました。"), QStringLiteral("Kind: 説明"));
    qWarning("not an error record");
    ErrorLog::install(path); // a second start keeps what earlier ones wrote
    ErrorLog::record(QStringLiteral("second"), QStringLiteral("More: details"));

    const QStringList lines = read_all(path).split(u'\n');
    // Two records of two lines each, plus the empty piece after the final newline, make 5; a
    // logged qWarning would add more.
    ASSERT_EQ(lines.size(), 5) << read_all(path).toStdString();
    // A header in another form captures nothing, so comparing the message checks the time stamp
    // too.
    const QRegularExpression header(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} - ERROR - (.*)$"));
    EXPECT_EQ(header.match(lines[0]).captured(1), QStringLiteral("変換処理中に予期せぬエラーが発生しました。"));
    EXPECT_EQ(lines[1], QStringLiteral("Kind: 説明"));
    EXPECT_EQ(header.match(lines[2]).captured(1), QStringLiteral("second"));
    EXPECT_EQ(lines[3], QStringLiteral("More: details"));
    EXPECT_EQ(lines[4], QString());
}

TEST(ErrorLog, AnUnopenableLogIsNoFailure)
{
    QTemporaryDir dir;
    ErrorLog::install(dir.path()); // a folder cannot be opened as the log
    ErrorLog::record(QStringLiteral("dropped"), QStringLiteral("x"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
} // namespace sprite
