#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// The file dialog of a window. It keeps its file name between uses; a cancelled dialog
// leaves the file name as it was. Filters are written "Name|*.EXT|Name|*.*" and match
// without regard to case. User-interface thread only.
class CommonDialog {
public:
    enum class Mode { Open, OpenMany, Save };

    QString filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    QString fileName() const { return m_fileName; }
    // Every file chosen by the last ShowOpenMany that was not cancelled, the file name
    // first.
    QStringList fileNames() const { return m_fileNames; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // The extension, without its dot, that a saved file's name gets when it has none.
    QString defaultSuffix() const { return m_defaultSuffix; }
    void setDefaultSuffix(const QString &suffix) { m_defaultSuffix = suffix; }

    // Returns true when a file was chosen; its path is then the file name. Save adds the
    // default suffix to a name without a dot, the script's answer included, and asks
    // before an existing file is replaced.
    bool ShowOpen(QWidget *parent);
    // Open letting the user choose several files at once.
    bool ShowOpenMany(QWidget *parent);
    bool ShowSave(QWidget *parent);

    // The filter in the form QFileDialog takes.
    static QString qtFilter(const QString &filter);

    // Tests answer the dialogs instead of a person: the script gets the dialog and the
    // mode and returns the chosen path (for OpenMany, the paths, each on a line of its
    // own), or nothing for a cancel. An empty function
    // restores the real dialog.
    using Script = std::function<std::optional<QString>(const CommonDialog &, Mode)>;
    static void setScriptForTesting(Script script);

private:
    bool show(QWidget *parent, Mode mode);
    QString askForSave(QWidget *parent) const;
    QString withDefaultSuffix(const QString &path) const;

    QString m_filter;
    QString m_fileName;
    QStringList m_fileNames;
    QString m_defaultSuffix;
};
