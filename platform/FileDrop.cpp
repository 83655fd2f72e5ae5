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
                   std::function<void(const QString &)> handler)
        : QObject(window), m_suffixes(suffixes), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (firstFile(drag->mimeData()).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString path = firstFile(drop->mimeData());
            if (path.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            m_handler(path);
            return true;
        }
        default:
            return false;
        }
    }

private:
    QString firstFile(const QMimeData *data) const {
        if (!data || !data->hasUrls())
            return {};
        for (const QUrl &url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            const QFileInfo file(url.toLocalFile());
            if (m_suffixes.contains(file.suffix(), Qt::CaseInsensitive) && file.isFile())
                return file.absoluteFilePath();
        }
        return {};
    }

    QStringList m_suffixes;
    std::function<void(const QString &)> m_handler;
};
} // namespace

void AcceptFileDrops(QWidget *window, const QStringList &suffixes,
                     std::function<void(const QString &path)> handler) {
    window->setAcceptDrops(true);
    window->installEventFilter(new FileDropFilter(window, suffixes, std::move(handler)));
}
