/*
 * Creates a temporary folder with home, config, data and runtime subfolders and points HOME and
 * the XDG variables at them, before the QApplication is built.
 */
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

TestEnvironment::TestEnvironment() {
    // Without the folder the variables could not be redirected, so the process stops.
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder for the test environment");
    const QString root = m_dir.path();
    for (const char *sub : {"home", "config", "data", "runtime"}) {
        QDir(root).mkpath(QString::fromLatin1(sub));
    }
    // The runtime folder is limited to its owner, as XDG runtime folders are expected to be.
    QFile::setPermissions(root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(root + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/runtime"));
}
