/*
 * Pins the exact bytes of the compact JSON writer. Each data row pairs an input text with the text
 * expected back; the test parses the input, writes the value again and compares byte for byte. The
 * rows cover spacing, member order, escaping and number formats, so a change in any of these fails
 * under the name of its row.
 */
#include "app/compact_json_writer.h"
#include "gui_test_registry.h"

#include <QTest>

namespace sprite {

// What a stored settings file looks like after a rewrite must not change:
// these are the bytes the original program's JSON writer gives for the same
// values, member order kept.
class CompactJsonWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writes_the_settings_form_data();
    void writes_the_settings_form();
};

void CompactJsonWriterTest::writes_the_settings_form_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("one member") << QByteArray(R"({"main_geometry":"700x750+10+20"})")
                                << QByteArray(R"({"main_geometry": "700x750+10+20"})");
    QTest::newRow("order and nesting")
        << QByteArray(R"({"b":[1,2.5,{"x":null}],"a":{"k":true,"f":false},"e":{},"l":[]})")
        << QByteArray(R"({"b": [1, 2.5, {"x": null}], "a": {"k": true, "f": false}, "e": {}, "l": []})");
    // U+1F600 needs two escapes: less 0x10000 it is 0xF600, whose upper ten bits give d83d and
    // lower ten de00.
    QTest::newRow("non-ASCII, above U+FFFF as a pair")
        << QByteArray("{\"名前\":\"é😀\"}") << QByteArray(R"({"\u540d\u524d": "\u00e9\ud83d\ude00"})");
    QTest::newRow("escapes and control characters") << QByteArray(R"({"s":"\"\\\n\r\t\b\f\u0001\u007f/~ "})")
                                                    << QByteArray(R"({"s": "\"\\\n\r\t\b\f\u0001\u007f/~ "})");
    // 1e15 is still written out in full, while 1e16 takes an exponent; at the small end 0.0001
    // stays plain and 1e-5 becomes 1e-05. Whole floats keep ".0", so they read back as floats.
    QTest::newRow("floats")
        << QByteArray("[1.0, 0.1, 1e16, 1e15, 1e-5, 0.0001, -0.0, 1.5e300, 123456789.125, 2.5e-7, 100.0, 1e22, 5e-324]")
        << QByteArray("[1.0, 0.1, 1e+16, 1000000000000000.0, 1e-05, 0.0001, -0.0, 1.5e+300, 123456789.125, "
                      "2.5e-07, 100.0, 1e+22, 5e-324]");
    // The two long values are the largest unsigned and the smallest signed 64-bit integers; going
    // through a double would lose their last digits.
    QTest::newRow("integers") << QByteArray("[-5, 0, 18446744073709551615, -9223372036854775808]")
                              << QByteArray("[-5, 0, 18446744073709551615, -9223372036854775808]");
}

void CompactJsonWriterTest::writes_the_settings_form()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    // ordered_json keeps members as they were read. The plain json type sorts by key and would put
    // "a" before "b" in the nesting row.
    const auto value = nlohmann::ordered_json::parse(input.toStdString());
    QCOMPARE(QByteArray::fromStdString(write_compact_json(value)), written);
}

} // namespace sprite

SPRITE_GUI_TEST_GUILESS(compact_json_writer_test, sprite::CompactJsonWriterTest);
#include "compact_json_writer_test.moc"
