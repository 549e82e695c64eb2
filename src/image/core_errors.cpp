// The user interface's texts for input errors.

#include "core_errors.h"

namespace sprite {

const char* input_error_text(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::grid_not_positive:
        return "行数と列数は1以上の整数である必要があります。";
    case ErrorKind::resize_not_positive:
        return "リサイズサイズは1以上の整数である必要があります。";
    case ErrorKind::grid_finer_than_sheet:
        return "行数・列数が画像のサイズを超えています。";
    case ErrorKind::no_frames:
        return "フレームの切り出しに失敗しました。";
    case ErrorKind::strip_too_large:
        return "結果のストリップが大きすぎて画像ファイルにできません。";
    case ErrorKind::over_memory_limit:
        return "画像または結果が大きすぎて変換できません（メモリの上限を超えます）。";
    case ErrorKind::other:
    case ErrorKind::not_found:
    case ErrorKind::is_folder:
    case ErrorKind::not_readable:
    case ErrorKind::not_an_image:
    case ErrorKind::damaged:
    case ErrorKind::out_of_memory:
    case ErrorKind::write_failed:
        break;
    }
    return "入力が正しくありません。";
}

InputError::InputError(ErrorKind kind, std::string detail)
    : std::runtime_error(input_error_text(kind)), kind_(kind), detail_(std::move(detail))
{ }

} // namespace sprite
