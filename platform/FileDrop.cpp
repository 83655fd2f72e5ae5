/*
 * Installs an event filter on a window that handles drag and drop events itself. Drags are
 * accepted only while they carry at least one matching local file, and a drop hands the matching
 * absolute paths to the handler.
 */
#include "platform/FileDrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {
class FileDropFilter : public QObject {
public:
    FileDropFilter(QWidget *window, const QStringList &suffixes,
                   std::function<void(const QStringList &)> handler)
        : QObject(window), m_suffixes(suffixes), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        // Each move is judged again, because Qt asks whether the drag is accepted on every move as
        // well as on entry.
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (files(drag->mimeData()).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            // Returning true keeps these events from the window's own handlers.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList paths = files(drop->mimeData());
            if (paths.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            m_handler(paths);
            return true;
        }
        default:
            // Every other event goes on to the window unchanged.
            return false;
        }
    }

private:
    QStringList files(const QMimeData *data) const {
        QStringList paths;
        if (!data || !data->hasUrls())
            return paths;
        for (const QUrl &url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            const QFileInfo file(url.toLocalFile());
            // suffix() is the part after the last dot, so with the suffix gz the file a.tar.gz
            // matches; folders and missing paths fail isFile().
            if (m_suffixes.contains(file.suffix(), Qt::CaseInsensitive) && file.isFile())
                paths << file.absoluteFilePath();
        }
        return paths;
    }

    QStringList m_suffixes;
    std::function<void(const QStringList &)> m_handler;
};
} // namespace

void AcceptFileDrops(QWidget *window, const QStringList &suffixes,
                     std::function<void(const QStringList &paths)> handler) {
    window->setAcceptDrops(true);
    // The filter is a child of the window, so it is deleted with the window.
    window->installEventFilter(new FileDropFilter(window, suffixes, std::move(handler)));
}
