#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace sprite {

// A format a sheet is read in, as the build declares it once
// (cmake/input_formats.cmake).
struct InputFormat {
    QByteArray name; // Qt's name ("jpeg")
    QStringList extensions; // "jpg", "jpeg"
    QString mime; // "image/jpeg"
    bool needs_plugin = false; // Qt reads it only with its image-formats plugin
};

// Every input format, the common ones first.
const std::vector<InputFormat>& input_formats();

// The extensions an open dialog offers first: those of the formats this
// system reads, in the table's order.
QStringList readable_extensions();

} // namespace sprite
