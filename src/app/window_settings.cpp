// The settings file: window geometry read and written, every other member kept.

#include "window_settings.h"

#include "compact_json_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace sprite {
namespace {

using Json = nlohmann::ordered_json;

// Nesting deeper than this counts as damage, as it does for the original
// program's reader; it also bounds the writer's recursion.
constexpr int kDeepestNesting = 900;

bool nested_too_deep(const QByteArray& text)
{
    int depth = 0;
    bool in_string = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if ((c == '[' || c == '{') && ++depth > kDeepestNesting) {
            return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Settings are a few lines; a larger file is damage, not worth the seconds
// a parse of it would cost at every start and close.
constexpr qint64 kLargestFile = qint64{1} << 20;

// The parsed file; a discarded value when it is missing, does not parse, or
// is too large to be ours.
Json read_settings(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Json(Json::value_t::discarded);
    if (in.size() > kLargestFile) {
        qWarning().noquote() << QStringLiteral("%1: %2 bytes, more than a settings file holds; it is ignored and "
                                               "replaced at the next write")
                                    .arg(file)
                                    .arg(in.size());
        return Json(Json::value_t::discarded);
    }
    const QByteArray text = in.readAll();
    if (nested_too_deep(text))
        return Json(Json::value_t::discarded);
    return Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
}

} // namespace

WindowSettings::WindowSettings(QString file) : file_(std::move(file)) { }

std::optional<QString> WindowSettings::geometry(const char* key) const
{
    const Json settings = read_settings(file_);
    if (!settings.is_object() || !settings.contains(key) || !settings[key].is_string())
        return std::nullopt;
    return QString::fromStdString(settings[key].get<std::string>());
}

void WindowSettings::store_geometry(const char* key, const QString& geometry) const
{
    const QFileInfo info(file_);
    // Replacing a file we may not write by a rename would write it behind
    // the user's back. The mode bits count even for root, who may write anything.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return;
    // One we may not read could hold the user's members: left as it is.
    if (info.exists() && (!info.isReadable() || !(info.permissions() & QFileDevice::ReadOwner)))
        return;
    Json settings = read_settings(file_);
    // Damaged, or something other than an object (which can hold no member
    // of anyone's): replaced.
    if (!settings.is_object())
        settings = Json::object();
    settings[key] = geometry.toStdString();
    const std::string text = write_compact_json(settings);
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly))
        return;
    if (out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !out.flush()) {
        out.cancelWriting();
        return;
    }
    out.commit();
}

} // namespace sprite
