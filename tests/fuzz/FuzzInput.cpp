/*
 * Writes fuzz input bytes to a temporary file named after the process id and a suffix, overwriting
 * it on each call.
 */
#include "FuzzInput.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace FuzzInput {

QString writeFile(const std::uint8_t *data, std::size_t size, const QString &suffix) {
    const QString path =
        QDir::tempPath() +
        QStringLiteral("/jorvane-fuzz-%1%2").arg(QString::number(::getpid()), suffix);
    QFile file(path);
    // Truncate makes each call's bytes replace the previous input completely. The path is returned
    // whether or not the write succeeded.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

} // namespace FuzzInput
