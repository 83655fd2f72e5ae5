#include "platform/SSTab.h"

#include "platform/TabButton.h"

#include <QMouseEvent>
#include <QStackedWidget>

SSTab::SSTab(int tabsPerRow, int tabHeight, QWidget *parent)
    : QWidget(parent), m_tabsPerRow(qMax(1, tabsPerRow)), m_tabHeight(tabHeight),
      m_stack(new QStackedWidget(this)) {
    // A plain panel's width does not depend on the style, so pages keep the origin that
    // controls were placed against.
    m_stack->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_stack->setLineWidth(1);
    m_stack->setMouseTracking(true);
    m_stack->installEventFilter(this);
    setMouseTracking(true);
}

QWidget *SSTab::addTab(const QString &caption) {
    const int index = count();
    auto *button = new TabButton(caption, this);
    button->installEventFilter(this);
    connect(button, &TabButton::clicked, this, [this, index] { setTab(index); });
    m_tabs.append(button);

    auto *page = new QWidget;
    page->setMouseTracking(true);
    page->installEventFilter(this);
    m_stack->addWidget(page);

    if (m_current < 0)
        setTab(index);
    layoutTabs();
    button->show();
    return page;
}

int SSTab::rows() const {
    return (count() + m_tabsPerRow - 1) / m_tabsPerRow;
}

QString SSTab::tabCaption(int index) const {
    return index >= 0 && index < count() ? m_tabs.at(index)->text() : QString();
}

QWidget *SSTab::page(int index) const {
    return m_stack->widget(index);
}

TabButton *SSTab::tabButton(int index) const {
    return index >= 0 && index < count() ? m_tabs.at(index) : nullptr;
}

QPoint SSTab::pageOrigin() const {
    return m_stack->pos() + m_stack->contentsRect().topLeft();
}

int SSTab::indexOf(const QWidget *control) const {
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (w->parentWidget() == m_stack)
            return m_stack->indexOf(w);
    }
    return -1;
}

void SSTab::setTab(int index) {
    if (index < 0 || index >= count())
        return;
    m_tabs.at(index)->setChecked(true);
    if (index == m_current)
        return;
    m_current = index;
    m_stack->setCurrentIndex(index);
    emit tabChanged(index);
}

bool SSTab::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseMove) {
        auto *widget = static_cast<QWidget *>(watched);
        auto *move = static_cast<QMouseEvent *>(event);
        const QPoint pos = move->position().toPoint();
        // A move that a control let through to its page is not over the surface.
        const bool isTab = m_tabs.contains(widget);
        if (isTab || widget->childAt(pos) == nullptr)
            emit surfaceMouseMoved(move->buttons(), widget->mapTo(this, pos));
    }
    return QWidget::eventFilter(watched, event);
}

void SSTab::mouseMoveEvent(QMouseEvent *event) {
    if (childAt(event->position().toPoint()) == nullptr)
        emit surfaceMouseMoved(event->buttons(), event->position().toPoint());
}

void SSTab::resizeEvent(QResizeEvent *) {
    layoutTabs();
}

void SSTab::layoutTabs() {
    const int width = this->width();
    // The rows share the width evenly; the last tab of a row takes the rounding rest.
    for (int i = 0; i < count(); ++i) {
        const int row = i / m_tabsPerRow;
        const int column = i % m_tabsPerRow;
        const int left = width * column / m_tabsPerRow;
        const int right = width * (column + 1) / m_tabsPerRow;
        m_tabs.at(i)->setGeometry(left, row * m_tabHeight, right - left, m_tabHeight);
    }
    const int top = rows() * m_tabHeight;
    m_stack->setGeometry(0, top, width, qMax(0, height() - top));
    // The stack's layout would place its pages only once shown; controls placed before
    // then must already see the pages where they will be.
    for (int i = 0; i < m_stack->count(); ++i)
        m_stack->widget(i)->setGeometry(m_stack->contentsRect());
}
