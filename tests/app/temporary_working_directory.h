#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace sprite::test {

// A fresh folder that is the working directory while this lives: the
// settings file and the error log of the program under test land there.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory() : before_(QDir::currentPath())
    {
        if (!dir_.isValid() || !QDir::setCurrent(dir_.path()))
            qFatal("cannot work in a temporary folder");
    }
    ~TemporaryWorkingDirectory() { QDir::setCurrent(before_); }
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString before_;
};

// Writes the settings file in the working directory, as a past run left it.
inline bool write_settings_file(const QByteArray& text)
{
    QFile file(QStringLiteral("app_settings.json"));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace sprite::test
