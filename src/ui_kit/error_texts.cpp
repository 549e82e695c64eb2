// The windows' words for the core's failures.

#include "error_texts.h"

#include <QCoreApplication>

namespace sprite {

QString input_error_text(ErrorKind kind)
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
    case ErrorKind::other:
    case ErrorKind::no_whole_cell:
    case ErrorKind::not_found:
    case ErrorKind::is_folder:
    case ErrorKind::not_readable:
    case ErrorKind::not_an_image:
    case ErrorKind::damaged:
    case ErrorKind::cut_short:
    case ErrorKind::out_of_memory:
    case ErrorKind::write_failed:
        break;
    }
    return QCoreApplication::translate("ErrorTexts", "入力が正しくありません。");
}

QString failure_text(const std::exception& failure)
{
    if (const auto* input = dynamic_cast<const InputError*>(&failure))
        return input_error_text(input->kind());
    return QString::fromUtf8(failure.what());
}

} // namespace sprite
