/*
 * Checks the texts shown for failures at two levels: the fixed wording of each error kind, and the
 * full text built from an exception, which may add the exception's own message.
 */
#include "gui_test_registry.h"

#include "ui_kit/error_texts.h"

#include <QSet>
#include <QTest>

namespace sprite {

class ErrorTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void every_kind_has_its_own_words();
    void a_failure_shows_its_words_then_what_the_core_names();
};

// Every kind has the windows' words, in Japanese, each its own; the Part's
// texts stay as they were.
void ErrorTextsTest::every_kind_has_its_own_words()
{
    QSet<QString> seen;
    // Kana and kanji lie at U+3000 and above, so a single such character shows that a wording was
    // not left in English. The set catches two kinds sharing the same words.
    for (const ErrorKind kind : kErrorKinds) {
        const QString words = failure_wording(kind);
        QVERIFY2(
            std::any_of(words.begin(), words.end(), [](QChar c) { return c.unicode() >= 0x3000; }), qPrintable(words));
        QVERIFY2(!seen.contains(words), qPrintable(words));
        seen.insert(words);
    }
    QCOMPARE(
        failure_wording(ErrorKind::grid_not_positive), QStringLiteral("行数と列数は1以上の整数である必要があります。"));
    QCOMPARE(failure_wording(ErrorKind::other), QStringLiteral("入力が正しくありません。"));
}

void ErrorTextsTest::a_failure_shows_its_words_then_what_the_core_names()
{
    // The detail "12 cells" is left out here, while the path below follows its wording after a
    // space. Without a kind, the message stands alone.
    QCOMPARE(failure_text(InputError(ErrorKind::no_frames, "12 cells")), failure_wording(ErrorKind::no_frames));
    QCOMPARE(failure_text(ConversionError("/art/walk.png: no such file", ErrorKind::not_found)),
        failure_wording(ErrorKind::not_found) + QStringLiteral(" /art/walk.png: no such file"));
    QCOMPARE(failure_text(ConversionError("the frames differ in size")), QStringLiteral("the frames differ in size"));
}

} // namespace sprite

SPRITE_GUI_TEST(error_texts_test, sprite::ErrorTextsTest);
#include "error_texts_test.moc"
