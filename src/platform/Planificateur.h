#pragma once

#include <QByteArray>

// The station's scheduled tasks as the current user's crontab: its whole text is read and
// written at once, as bytes: the table holds the user's own jobs too, in whatever encoding they
// were written, and they must come back unchanged. The tasks themselves (their marker comments
// and lines) are the program's business. Failures raise EPlateforme with a French message.
class IPlanificateur {
public:
    virtual ~IPlanificateur() = default;
    // The table's bytes; empty when the user has none yet.
    virtual QByteArray lire() = 0;
    // Replaces the whole table.
    virtual void ecrire(const QByteArray& texte) = 0;
};
