#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Lets a top-level window take files dropped on it from a file manager (text/uri-list
// with file: addresses). The dropped files that exist as files and whose names end in "."
// and one of the suffixes (without regard to case) go to the handler, in the drag's order;
// a drag that carries none is refused, so the file manager shows it as not taken. The
// window takes drops from then on; the filter dies with it. User-interface thread only.
void AcceptFileDrops(QWidget *window, const QStringList &suffixes,
                     std::function<void(const QStringList &paths)> handler);
