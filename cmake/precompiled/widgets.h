// The headers most of the windows' files include, compiled once for all of
// them: parsing Qt's headers is most of each file's compile time.
#include "core.h"

#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWidget>
