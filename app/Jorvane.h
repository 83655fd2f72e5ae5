#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AbstractMp3Play;
class EngineWatch;
class MprisService;
class PlayerWindow;
class PreferencesWindow;
class StripWindow;
class UpdateWindow;
class EncoderWindow;
class DecoderWindow;
class PropertiesWindow;
class VersionCheck;

// The application: owns every window and the player engine for the life of the program,
// and lets windows reach each other through jorvane(). Exactly one exists at a time.
// User-interface thread only.
class Jorvane : public QObject {
    Q_OBJECT
public:
    // engine becomes the player window's Mp3Play1; commandLine is the text after the
    // program's name, as the shell gave it.
    Jorvane(std::unique_ptr<AbstractMp3Play> engine, const QString &commandLine,
            QObject *parent = nullptr);
    ~Jorvane() override;

    static QString title() { return QStringLiteral("Jorvane"); }

    PlayerWindow *player() const { return m_player.get(); }
    PreferencesWindow *pref() const { return m_pref.get(); }
    StripWindow *shade() const { return m_shade.get(); }
    AbstractMp3Play *engine() const { return m_engine.get(); }
    // The same engine, as the desktop's media controls follow it.
    EngineWatch *engineWatch() const { return m_watch; }
    QString commandLine() const { return m_commandLine; }

    UpdateWindow *update() const { return m_update.get(); }
    EncoderWindow *encoder() const { return m_encoder.get(); }
    DecoderWindow *decoder() const { return m_decoder.get(); }
    PropertiesWindow *tags() const { return m_tags.get(); }

    // Connects the player's start-up to the services that reach outside the program: the
    // version check on the maker's server and the MP3 association of the desktop. The
    // program calls it before start(); tests of the windows leave it out.
    void connectSystemServices();

    // Loads the player, which runs start-up, and shows it unless start-up ended the program;
    // a player that stays then offers itself to the desktop's media controls.
    void start();

    // Ends the program at once: every window is hidden and no further event is handled.
    void end();
    bool isEnding() const { return m_ending; }

    // Tests see the end instead of the event loop stopping; an empty function restores it.
    static void setTerminatorForTesting(std::function<void()> terminator);

private:
    void connectToolWindows();

    std::unique_ptr<AbstractMp3Play> m_engine;
    QString m_commandLine;
    std::unique_ptr<PreferencesWindow> m_pref;
    std::unique_ptr<StripWindow> m_shade;
    std::unique_ptr<UpdateWindow> m_update;
    std::unique_ptr<EncoderWindow> m_encoder;
    std::unique_ptr<DecoderWindow> m_decoder;
    std::unique_ptr<PropertiesWindow> m_tags;
    std::unique_ptr<PlayerWindow> m_player;
    VersionCheck *m_versionCheck = nullptr;
    EngineWatch *m_watch = nullptr;
    MprisService *m_mpris = nullptr;
    bool m_ending = false;
};

Jorvane &jorvane();
