#include "playlist/PlaylistWindow.h"

#include "platform/SkinFont.h"
#include "platform/Twips.h"
#include "playlist/PlaylistBuilder.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"
#include "settings/SettingNames.h"
#include "settings/SettingsPaths.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>

namespace {
const QString GeometryPath = SettingNames::PlaylistWindowPath;
const QString GeometryValue = SettingNames::PlaylistWindowGeometryValue;
const QString ListFilter = QStringLiteral("Playlists (*.m3u8 *.m3u *.pls)");

// The player's face: a black display with light text, the title's red for the track
// that plays.
const QColor FaceColor(0x40, 0x40, 0x40);
const QColor DisplayColor(Qt::black);
const QColor TextColor(0xC0, 0xC0, 0xFF);
const QColor PlayingColor(255, 128, 128);
const QColor SelectionColor(0x20, 0x30, 0x80);
// The player's own text size.
constexpr double SkinPointSize = 8.25;
// The longest length the Length column makes room for: nine hours and more are cut.
const QString WidestLength = QStringLiteral("0:00:00");
// Room beside a column's text so that it does not touch the next column's.
constexpr int CellPadding = 6;
// The window manager's frame is not known before the window is first shown: this much
// beyond a title bar's height is kept free for it above the window, and this much below.
constexpr int FrameAllowance = 8;

QPalette skinPalette(QPalette palette) {
    palette.setColor(QPalette::Window, FaceColor);
    palette.setColor(QPalette::WindowText, TextColor);
    palette.setColor(QPalette::Base, DisplayColor);
    palette.setColor(QPalette::AlternateBase, DisplayColor);
    palette.setColor(QPalette::Text, TextColor);
    palette.setColor(QPalette::Button, FaceColor);
    palette.setColor(QPalette::ButtonText, TextColor);
    palette.setColor(QPalette::Highlight, SelectionColor);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, TextColor.darker(150));
    return palette;
}

QStringList defaultFilesToAdd(QWidget *parent) {
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Add Files"), QString(),
                                         QStringLiteral("MP3 Files (*.mp3 *.MP3)"));
}
} // namespace

PlaylistWindow::PlaylistWindow(Playlist *list, PlaylistBuilder *builder, QObject *parent)
    : Form(parent), m_list(list), m_builder(builder) {
    m_questions.filesToAdd = defaultFilesToAdd;
    m_questions.folderToAdd = [](QWidget *parent) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Add Folder"));
    };
    m_questions.listToOpen = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open Playlist"), QString(),
                                            ListFilter);
    };
    m_questions.listToSave = [](QWidget *parent) {
        QFileDialog dialog(parent, QStringLiteral("Save Playlist"), QString(),
                           QStringLiteral("Playlists (*.m3u8)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("m3u8"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    connect(m_builder, &PlaylistBuilder::problem, this, &PlaylistWindow::problem);
    // Lengths arrive one entry at a time while a large list fills in: the sum is made
    // once for a burst of them.
    m_totalsDue.setSingleShot(true);
    m_totalsDue.setInterval(TotalsDelayMs);
    connect(&m_totalsDue, &QTimer::timeout, this, &PlaylistWindow::showTotals);
    connect(m_list, &Playlist::changed, &m_totalsDue, qOverload<>(&QTimer::start));
    connect(m_list, &Playlist::entryChanged, &m_totalsDue, qOverload<>(&QTimer::start));
}

PlaylistWindow::~PlaylistWindow() = default;

void PlaylistWindow::createControls(FormWindow *window) {
    window->setWindowFlags(Qt::Tool);
    window->setWindowTitle(QStringLiteral("Playlist Editor"));
    window->setFont(skinFont(SkinPointSize));
    window->setPalette(skinPalette(window->palette()));
    window->setAutoFillBackground(true);
    window->resize(twipsToPixels(DefaultWidthTwips), twipsToPixels(DefaultHeightTwips));
    window->installEventFilter(this);

    auto *layout = new QVBoxLayout(window);
    m_find = new QLineEdit(window);
    m_find->setObjectName(QStringLiteral("find"));
    m_find->setPlaceholderText(QStringLiteral("Find"));
    m_find->setClearButtonEnabled(true);
    layout->addWidget(m_find);

    m_model = new PlaylistModel(m_list, window);
    m_model->setPlayingColor(PlayingColor);
    connect(m_model, &PlaylistModel::filesDropped, this,
            [this](const QStringList &paths, int row) { addPaths(paths, row); });
    m_filter = new QSortFilterProxyModel(window);
    m_filter->setSourceModel(m_model);
    m_filter->setFilterKeyColumn(PlaylistModel::TitleColumn);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_table = new QTableView(window);
    m_table->setObjectName(QStringLiteral("tracks"));
    m_table->setModel(m_filter);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setDragDropMode(QAbstractItemView::DragDrop);
    m_table->setDefaultDropAction(Qt::MoveAction);
    m_table->setDragDropOverwriteMode(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    QHeaderView *header = m_table->horizontalHeader();
    // The number and length columns are as wide as their widest possible text, worked out
    // from the fonts: sized to their contents, they measured a thousand rows at every
    // change of a large list.
    header->setSectionResizeMode(PlaylistModel::NumberColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(PlaylistModel::TitleColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(PlaylistModel::LengthColumn, QHeaderView::Fixed);
    header->setHighlightSections(false);
    header->resizeSection(PlaylistModel::LengthColumn,
                          columnWidth(PlaylistModel::LengthColumn, WidestLength));
    fitNumberColumn();
    connect(m_list, &Playlist::changed, m_table, [this] { fitNumberColumn(); });
    m_table->installEventFilter(this);
    connect(m_table, &QTableView::doubleClicked, this, &PlaylistWindow::playRow);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption, auto &&action) {
        auto *b = new QPushButton(caption, window);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        // Captions are never cut: the window does not shrink below its buttons.
        b->setMinimumWidth(b->sizeHint().width());
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        return b;
    };
    button("addFiles", QStringLiteral("Add Files"), [this] { addFiles(); });
    button("addFolder", QStringLiteral("Add Folder"), [this] { addFolder(); });
    button("remove", QStringLiteral("Remove"), [this] { removeSelected(); });
    button("clear", QStringLiteral("Clear"), [this] { m_list->clear(); });
    // A push button with a menu, so that it looks like its neighbours.
    auto *sort = new QPushButton(QStringLiteral("Sort"), window);
    sort->setObjectName(QStringLiteral("sort"));
    sort->setAutoDefault(false);
    auto *sortMenu = new QMenu(sort);
    sortMenu->setObjectName(QStringLiteral("sortMenu"));
    const std::pair<const char *, Playlist::SortKey> keys[] = {
        {"By Title", Playlist::SortKey::Title},
        {"By Artist", Playlist::SortKey::Artist},
        {"By Album", Playlist::SortKey::Album},
        {"By Track Number", Playlist::SortKey::TrackNumber},
        {"By Path", Playlist::SortKey::Path}};
    for (const auto &[caption, key] : keys)
        sortMenu->addAction(QLatin1String(caption), this, [this, key = key] { m_list->sort(key); });
    sortMenu->addSeparator();
    sortMenu->addAction(QStringLiteral("Reverse"), this, [this] { m_list->reverse(); });
    sort->setMenu(sortMenu);
    sort->setMinimumWidth(sort->sizeHint().width());
    buttons->addWidget(sort);
    buttons->addStretch(1);
    button("open", QStringLiteral("Open..."), [this] { openList(); });
    button("save", QStringLiteral("Save..."), [this] { saveList(); });
    layout->addLayout(buttons);

    m_totals = new QLabel(window);
    m_totals->setObjectName(QStringLiteral("totals"));
    layout->addWidget(m_totals);

    // The layout keeps the window from shrinking below its controls.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    connect(m_find, &QLineEdit::textChanged, this, &PlaylistWindow::setFilter);
    showTotals();
}

// Wide enough for the text in the current track's bold and for the column's caption.
int PlaylistWindow::columnWidth(int column, const QString &widest) const {
    QFont bold = m_table->font();
    bold.setBold(true);
    QStyle *style = m_table->style();
    // The item delegate's margin on either side of its text.
    const int cellMargin =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1);
    const int cell = QFontMetrics(bold).horizontalAdvance(widest) + cellMargin + CellPadding;
    QHeaderView *header = m_table->horizontalHeader();
    const QString caption = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int captionWidth = header->fontMetrics().horizontalAdvance(caption) +
                             2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                             CellPadding;
    return std::max(cell, captionWidth);
}

void PlaylistWindow::fitNumberColumn() {
    const int digits = int(QString::number(std::max(m_list->size(), 1)).size());
    const int width = columnWidth(PlaylistModel::NumberColumn, QString(digits, QLatin1Char('0')));
    QHeaderView *header = m_table->horizontalHeader();
    if (header->sectionSize(PlaylistModel::NumberColumn) != width)
        header->resizeSection(PlaylistModel::NumberColumn, width);
}

void PlaylistWindow::forgetControls() {
    m_model = nullptr;
    m_filter = nullptr;
    m_table = nullptr;
    m_find = nullptr;
    m_totals = nullptr;
}

// The window comes back where it was left, at the size it had.
void PlaylistWindow::onLoad() {
    const QStringList parts =
        RegGetString(GeometryPath, GeometryValue).toText().split(QLatin1Char(','));
    if (parts.size() == 4) {
        QList<int> numbers;
        for (const QString &part : parts)
            numbers << part.toInt();
        if (numbers[2] > 0 && numbers[3] > 0) {
            window()->setGeometry(numbers[0], numbers[1], numbers[2], numbers[3]);
            return;
        }
    }
    if (m_owner)
        placeBesideOwner();
}

// The player stays above other windows, so the editor must not open under it: below it
// where its controls fit there, else above it, its height giving way to the room left.
// Where neither fits it opens below and the window manager keeps it on the screen. A
// window not yet shown is placed by its inside: its frame is added around that.
void PlaylistWindow::placeBesideOwner() {
    QWidget *editor = window();
    const QRect owner = m_owner->frameGeometry();
    QScreen *screen = m_owner->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const int frameTop = editor->style()->pixelMetric(QStyle::PM_TitleBarHeight) + FrameAllowance;
    const int frameBottom = FrameAllowance;
    const int least = editor->minimumSizeHint().height();
    const int belowTop = owner.bottom() + 1 + frameTop;
    const int below = area.bottom() + 1 - frameBottom - belowTop;
    const int aboveBottom = owner.top() - frameBottom;
    const int above = aboveBottom - frameTop - area.top();
    const int x = area.isValid()
                      ? std::clamp(owner.left(), area.left(),
                                   std::max(area.left(), area.right() + 1 - editor->width()))
                      : owner.left();
    if (below < least && above >= least) {
        const int height = std::min(editor->height(), above);
        editor->resize(editor->width(), height);
        editor->move(x, aboveBottom - height);
        return;
    }
    if (below >= least)
        editor->resize(editor->width(), std::min(editor->height(), below));
    editor->move(x, belowTop);
}

void PlaylistWindow::onCloseRequest(bool &) {
    saveGeometry();
}

void PlaylistWindow::saveGeometry() {
    const QRect place = window()->geometry();
    RegCreateKeyPath(GeometryPath);
    RegSetString(GeometryPath, GeometryValue,
                 QStringLiteral("%1,%2,%3,%4")
                     .arg(place.x())
                     .arg(place.y())
                     .arg(place.width())
                     .arg(place.height()));
}

bool PlaylistWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Hide && isLoaded() && watched == window())
        saveGeometry();
    if (event->type() != QEvent::KeyPress || watched != m_table)
        return Form::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        playRow(m_table->currentIndex());
        return true;
    }
    if (key->key() == Qt::Key_Delete) {
        removeSelected();
        return true;
    }
    if (key->matches(QKeySequence::Undo)) {
        m_list->undo();
        return true;
    }
    if (key->modifiers() == Qt::AltModifier &&
        (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        moveSelected(key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    }
    return Form::eventFilter(watched, event);
}

void PlaylistWindow::playRow(const QModelIndex &index) {
    if (index.isValid())
        emit playRequested(m_filter->mapToSource(index).row());
}

QList<int> PlaylistWindow::selectedRows() const {
    QList<int> rows;
    if (!m_table)
        return rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << m_filter->mapToSource(index).row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PlaylistWindow::selectRows(const QList<int> &rows) {
    window();
    m_table->clearSelection();
    for (int row : rows) {
        const QModelIndex index = m_filter->mapFromSource(m_model->index(row, 0));
        if (index.isValid())
            m_table->selectionModel()->select(index, QItemSelectionModel::Select |
                                                         QItemSelectionModel::Rows);
    }
}

void PlaylistWindow::removeSelected() {
    m_list->remove(selectedRows());
}

// Moving is for the whole list: while the find box filters it, rows stay where they are.
void PlaylistWindow::moveSelected(int direction) {
    if (!m_filter->filterRegularExpression().pattern().isEmpty())
        return;
    const QList<int> rows = selectedRows();
    selectRows(direction < 0 ? m_list->moveUp(rows) : m_list->moveDown(rows));
}

void PlaylistWindow::setFilter(const QString &text) {
    window();
    m_filter->setFilterFixedString(text);
}

void PlaylistWindow::addPaths(const QStringList &paths, int row) {
    m_builder->add(paths, row);
}

void PlaylistWindow::addFiles() {
    const QStringList files = m_questions.filesToAdd(window());
    if (!files.isEmpty())
        addPaths(files, m_list->size());
}

void PlaylistWindow::addFolder() {
    const QString folder = m_questions.folderToAdd(window());
    if (!folder.isEmpty())
        addFolder(folder);
}

void PlaylistWindow::addFolder(const QString &folder) {
    addPaths({folder}, m_list->size());
}

bool PlaylistWindow::scanning() const {
    return m_builder->busy();
}

void PlaylistWindow::openList() {
    const QString path = m_questions.listToOpen(window());
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        emit problem(QStringLiteral("The playlist \u201C%1\u201D cannot be found.")
                         .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Read in the background, so that a list of a hundred thousand lines does not stop the
    // window; the list it replaces can be had back with undo.
    m_builder->cancel();
    m_list->clear();
    addPaths({path}, 0);
}

void PlaylistWindow::saveList() {
    const QString path = m_questions.listToSave(window());
    QString error;
    if (!path.isEmpty() && !PlaylistFile::write(path, m_list->entries(), &error))
        emit problem(error);
}

QString PlaylistWindow::totalsText() const {
    qint64 seconds = 0;
    bool unknown = false;
    for (const PlaylistEntry &entry : m_list->entries()) {
        if (entry.lengthSeconds < 0)
            unknown = true;
        else
            seconds += entry.lengthSeconds;
    }
    const QString tracks = m_list->size() == 1 ? QStringLiteral("1 track")
                                               : QStringLiteral("%1 tracks").arg(m_list->size());
    if (m_list->isEmpty())
        return tracks;
    return QStringLiteral("%1, %2%3")
        .arg(tracks, PlaylistModel::lengthText(int(std::min<qint64>(seconds, INT_MAX))),
             unknown ? QStringLiteral(" and more") : QString());
}

void PlaylistWindow::showTotals() {
    if (m_totals)
        m_totals->setText(totalsText());
}
