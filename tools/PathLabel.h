#pragma once

#include <QLabel>

// A one-line label for a file path. Its text is the whole path; when the path is wider
// than the label it is painted with its middle elided, so that the file name stays in
// sight. User-interface thread only.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    PathLabel(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
