// The windows' words for the core's failures, one for every kind.

#include "error_texts.h"

#include <QCoreApplication>

namespace sprite {

// There is no default label, so a compiler that warns about unhandled enumerators can point at a
// kind added without words. Context and text are spelled out as literals in every call because
// Qt's lupdate collects strings from the source and can't follow variables. Where no installed
// translator has an entry, translate() returns the Japanese text itself.
QString failure_wording(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::grid_not_positive:
        return QCoreApplication::translate("ErrorTexts", "行数と列数は1以上の整数である必要があります。");
    case ErrorKind::resize_not_positive:
        return QCoreApplication::translate("ErrorTexts", "リサイズサイズは1以上の整数である必要があります。");
    case ErrorKind::grid_finer_than_sheet:
        return QCoreApplication::translate("ErrorTexts", "行数・列数が画像のサイズを超えています。");
    case ErrorKind::no_frames:
        return QCoreApplication::translate("ErrorTexts", "フレームの切り出しに失敗しました。");
    case ErrorKind::strip_too_large:
        return QCoreApplication::translate("ErrorTexts", "結果のストリップが大きすぎて画像ファイルにできません。");
    case ErrorKind::over_memory_limit:
        return QCoreApplication::translate(
            "ErrorTexts", "画像または結果が大きすぎて変換できません（メモリの上限を超えます）。");
    case ErrorKind::no_whole_cell:
        return QCoreApplication::translate("ErrorTexts", "オフセットと間隔の後に、フレームが1つも収まりません。");
    case ErrorKind::not_found:
        return QCoreApplication::translate("ErrorTexts", "ファイルが見つかりません。");
    case ErrorKind::is_folder:
        return QCoreApplication::translate("ErrorTexts", "フォルダーは画像として開けません。");
    case ErrorKind::not_readable:
        return QCoreApplication::translate("ErrorTexts", "ファイルを読み込めません。アクセス権を確認してください。");
    case ErrorKind::not_an_image:
        return QCoreApplication::translate("ErrorTexts", "対応している形式の画像ではありません。");
    case ErrorKind::damaged:
        return QCoreApplication::translate("ErrorTexts", "画像ファイルが壊れています。");
    case ErrorKind::cut_short:
        return QCoreApplication::translate("ErrorTexts", "画像ファイルが途中で切れています。");
    case ErrorKind::out_of_memory:
        return QCoreApplication::translate("ErrorTexts", "メモリが足りないため処理できません。");
    case ErrorKind::write_failed:
        return QCoreApplication::translate("ErrorTexts", "ファイルを書き込めません。");
    // This kind has no words of its own and takes the general line after the switch, as would a
    // value outside the enumerators.
    case ErrorKind::other:
        break;
    }
    return QCoreApplication::translate("ErrorTexts", "入力が正しくありません。");
}

QString failure_text(const std::exception& failure)
{
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing. Input errors
    // are tested first and return the words alone, without what().
    if (const auto* input = dynamic_cast<const InputError*>(&failure))
        return failure_wording(input->kind());
    // The core's description names the file and the figures: after the
    // words, on their line.
    if (const auto* conversion = dynamic_cast<const ConversionError*>(&failure);
        conversion && conversion->kind() != ErrorKind::other)
        return failure_wording(conversion->kind()) + u' ' + QString::fromUtf8(failure.what());
    // Reached by a ConversionError of kind other and by unrelated exceptions such as
    // std::bad_alloc, whose what() is the one detail there is to show.
    return QString::fromUtf8(failure.what());
}

} // namespace sprite
