/*
 * Shows Qt file dialogs for opening one or many files or saving one, converting a filter of
 * alternating descriptions and patterns separated by '|' into Qt's form. When a script is
 * installed through setScriptForTesting, it answers in place of the dialogs. show() stores the
 * first chosen path in m_fileName, with the default suffix added for Save, and all chosen paths in
 * m_fileNames for OpenMany.
 */
#include "platform/CommonDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {
// A function-local static shared by every instance, so an installed script answers for all
// dialogs.
CommonDialog::Script &script() {
    static CommonDialog::Script s;
    return s;
}

// "*.WAV" becomes "*.WAV *.wav", so that a filter finds files whatever their case.
QString casePatterns(const QString &patterns) {
    QStringList out;
    for (const QString &p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        // Duplicates are skipped: "*.Wav" gives "*.Wav *.wav *.WAV", while "*.wav" gives only
        // "*.wav *.WAV".
        for (const QString &variant : {trimmed, trimmed.toLower(), trimmed.toUpper()}) {
            if (!out.contains(variant))
                out << variant;
        }
    }
    return out.join(QLatin1Char(' '));
}
} // namespace

QString CommonDialog::qtFilter(const QString &filter) {
    // Example: "Wave files|*.wav" becomes "Wave files (*.wav *.WAV)"; a last description without
    // patterns is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], casePatterns(parts[i + 1]));
    return filters.join(QStringLiteral(";;"));
}

bool CommonDialog::ShowOpen(QWidget *parent) {
    return show(parent, Mode::Open);
}

bool CommonDialog::ShowOpenMany(QWidget *parent) {
    return show(parent, Mode::OpenMany);
}

bool CommonDialog::ShowSave(QWidget *parent) {
    return show(parent, Mode::Save);
}

bool CommonDialog::show(QWidget *parent, Mode mode) {
    QStringList chosen;
    if (script()) {
        // The script answers with paths separated by newlines; nullopt or an empty answer counts
        // as cancelled.
        const std::optional<QString> answer = script()(*this, mode);
        if (answer)
            chosen = answer->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } else if (mode == Mode::OpenMany) {
        chosen = QFileDialog::getOpenFileNames(parent, QString(), m_fileName, qtFilter(m_filter));
    } else {
        const QString path =
            mode == Mode::Open
                ? QFileDialog::getOpenFileName(parent, QString(), m_fileName, qtFilter(m_filter))
                : askForSave(parent);
        if (!path.isEmpty())
            chosen << path;
    }
    if (chosen.isEmpty())
        return false;
    // The suffix is added to script answers too, not only to dialog results.
    m_fileName = mode == Mode::Save ? withDefaultSuffix(chosen.constFirst()) : chosen.constFirst();
    if (mode == Mode::OpenMany)
        m_fileNames = chosen;
    return true;
}

// The dialog itself adds the suffix before it looks for a file to replace, so the
// question names the file that will be written.
QString CommonDialog::askForSave(QWidget *parent) const {
    QFileDialog dialog(parent, QString(), m_fileName, qtFilter(m_filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(m_defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString CommonDialog::withDefaultSuffix(const QString &path) const {
    // Example: with suffix "wav", "song" becomes "song.wav", while "my.song" stays as given
    // because its name already holds a dot.
    if (m_defaultSuffix.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + m_defaultSuffix;
}

void CommonDialog::setScriptForTesting(Script s) {
    script() = std::move(s);
}
