// The headers most of the core's tests include, compiled once for all of
// them: GoogleTest's and Qt's headers are most of each file's compile time.
#include "core.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
