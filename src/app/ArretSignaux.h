#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program as closing its main window does. The handler only
// marks the run as ending (Application::signalerArret, which long work asks between its steps)
// and writes the signal's number to a pipe; the message loop reads it and runs the shutdown,
// where anything may be done.
//
// The embedded Firebird engine installs handlers of its own for these signals when it attaches
// a database; they close its attachments and leave the program running without a connection.
// So ours are put back after each connection (Reaffirmer) and checked again twice a second, in
// case the engine installs its handlers again on a later attachment.
class TArretSignaux : public QObject {
public:
    // arreter receives the signal's number, once.
    explicit TArretSignaux(std::function<void(int)> arreter, QObject* parent = nullptr);
    ~TArretSignaux() override;
    TArretSignaux(const TArretSignaux&) = delete;
    TArretSignaux& operator=(const TArretSignaux&) = delete;

    // Installs our handlers again on the signals where another one took their place.
    void Reaffirmer();
    static QList<int> Signaux();

private:
    void lire();

    std::function<void(int)> m_arreter;
    int m_tube[2] = {-1, -1};
    QSocketNotifier* m_notificateur = nullptr;
    QTimer m_verification;
    bool m_recu = false;
};
