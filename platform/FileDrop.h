#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Lets a top-level window take files dropped on it from a file manager (text/uri-list
// with file: addresses). Of the dropped files, the first that exists as a file and whose
// name ends in "." and one of the suffixes (without regard to case) goes to the handler;
// a drag that carries none is refused, so the file manager shows it as not taken. The
// window takes drops from then on; the filter dies with it. User-interface thread only.
void AcceptFileDrops(QWidget *window, const QStringList &suffixes,
                     std::function<void(const QString &path)> handler);
