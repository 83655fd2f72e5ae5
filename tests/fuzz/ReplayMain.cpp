// Runs a fuzz target's entry point once on every file named, or found in the folders
// named, in name order: how the ordinary tests replay the inputs fuzzing kept.
#include "FuzzInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv) {
    // The targets' scratch files go into a folder removed on the way out.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString name = QFile::decodeName(argv[i]);
        QStringList files;
        if (QFileInfo(name).isDir()) {
            const QDir dir(name);
            for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(file);
        } else {
            files << name;
        }
        for (const QString &path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray data = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(data.constData()),
                                   std::size_t(data.size()));
            ++runs;
        }
    }
    std::printf("%d inputs replayed\n", runs);
    return 0;
}
