#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

class QStackedWidget;
class TabButton;

// The tabbed dialog control: tab captions in rows of a fixed number of tabs over a stack
// of pages, one page shown at a time. Rows keep their places whichever tab is chosen.
//
// Controls of a tab are children of its page(); their places are designed in the tab
// control's own coordinates, so a page's position inside the control is pageOrigin().
//
// surfaceMouseMoved reports the mouse moving over the control's own surface: a tab
// caption, or a page (or the page frame) where no control lies. User-interface thread only.
class SSTab : public QWidget {
    Q_OBJECT
public:
    SSTab(int tabsPerRow, int tabHeight, QWidget *parent);

    // Adds a tab at the end and returns its page.
    QWidget *addTab(const QString &caption);

    int count() const { return static_cast<int>(m_tabs.size()); }
    int tabsPerRow() const { return m_tabsPerRow; }
    int rows() const;
    QString tabCaption(int index) const;
    QWidget *page(int index) const;
    TabButton *tabButton(int index) const;
    QPoint pageOrigin() const;
    // The tab whose page holds the control, or -1.
    int indexOf(const QWidget *control) const;

    // The index of the tab shown.
    int Tab() const { return m_current; }
    void setTab(int index);

signals:
    void tabChanged(int index);
    void surfaceMouseMoved(Qt::MouseButtons buttons, QPoint pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTabs();

    int m_tabsPerRow;
    int m_tabHeight;
    int m_current = -1;
    QList<TabButton *> m_tabs;
    QStackedWidget *m_stack;
};
