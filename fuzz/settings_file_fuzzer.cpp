// Any bytes as the window settings file, read and then rewritten with a
// geometry drawn from the input: the file must stay valid JSON that reads
// back to the same members, the new value in its place.

#include "fuzz_input.h"

#include "app/window_settings.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace sprite;
using Json = nlohmann::ordered_json;

namespace {

int depth_of(const Json& value)
{
    int deepest = 0;
    if (value.is_structured())
        for (const Json& item : value)
            deepest = std::max(deepest, depth_of(item));
    return value.is_structured() ? deepest + 1 : 0;
}

// What a reader of the file sees: nothing for a file that does not parse or
// nests deeper than the program reads.
Json parse(const QByteArray& text)
{
    Json value = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    return !value.is_discarded() && depth_of(value) > 900 ? Json(Json::value_t::discarded) : value;
}

QByteArray content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silence_qt_messages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const int length = input.byte() % 24;
    QByteArray geometry_bytes;
    for (int i = 0; i < length; ++i)
        geometry_bytes.append(static_cast<char>(input.byte()));
    const QString geometry = QString::fromUtf8(geometry_bytes);
    const QByteArray before = input.rest();

    const QString path = fuzz::scratch_folder().filePath(QStringLiteral("app_settings.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(before);
    }
    const WindowSettings settings(path);
    const Json old = parse(before);
    const std::optional<QString> stored = settings.geometry("preview_geometry");
    const bool has_string = old.is_object() && old.contains("preview_geometry") && old["preview_geometry"].is_string();
    FUZZ_CHECK(stored.has_value() == has_string);
    if (has_string)
        FUZZ_CHECK(stored->toStdString() == old["preview_geometry"].get<std::string>());

    settings.store_geometry("main_geometry", geometry);
    const QByteArray after = content(path);
    // Anything but an object is damage, replaced by an object of our member.
    Json expected = old.is_object() ? old : Json::object();
    expected["main_geometry"] = geometry.toStdString();
    const Json written = parse(after);
    FUZZ_CHECK(written == expected);
    FUZZ_CHECK(after.indexOf('\n') < 0);
    FUZZ_CHECK(settings.geometry("main_geometry") == geometry);
    return 0;
}
