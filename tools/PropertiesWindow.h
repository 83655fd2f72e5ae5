#pragma once

#include "platform/Form.h"

#include <QPointer>

class AbstractMp3Play;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The file-properties window "Display File Properties". Its load step reads the player's
// engine when the controls are created, and every path the player hands over through
// setPath reads it again, so the window always describes the file in Path. Reading Path
// creates the window, hidden. Controls carry their roles as object names.
// User-interface thread only.
class PropertiesWindow : public Form {
    Q_OBJECT
public:
    explicit PropertiesWindow(QObject *parent = nullptr);

    // The player's engine, read by the load step; not owned.
    void setPlayerEngine(AbstractMp3Play *engine);
    // The window is centred on the owner when it is created.
    void setOwner(QWidget *owner);

    // The read-only box showing the file's path.
    QLineEdit *Path();
    // Shows a newly opened file: its path, and what the engine now reports.
    void setPath(const QString &path);

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;
    void onLoad() override;

private:
    void fillFromEngine();

    QPointer<AbstractMp3Play> m_engine;
    QPointer<QWidget> m_owner;

    QLineEdit *m_title = nullptr;
    QLineEdit *m_album = nullptr;
    QLineEdit *m_artist = nullptr;
    QLineEdit *m_year = nullptr;
    QLineEdit *m_genre = nullptr;
    QPlainTextEdit *m_comments = nullptr;
    QLineEdit *m_path = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_mode = nullptr;
    QLabel *m_layer = nullptr;
    QLabel *m_sampleRate = nullptr;
    QLabel *m_bitrate = nullptr;
    QLabel *m_original = nullptr;
    QLabel *m_crc = nullptr;
    QLabel *m_copyrighted = nullptr;
    QLabel *m_length = nullptr;
};
