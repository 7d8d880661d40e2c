#pragma once

#include <QString>

// The station's scheduled tasks as the current user's crontab: its whole text is read and
// written at once. The tasks themselves (their marker comments and lines) are the program's
// business. Failures raise EPlateforme with a French message.
class IPlanificateur {
public:
    virtual ~IPlanificateur() = default;
    // The table's text; empty when the user has none yet.
    virtual QString lire() = 0;
    // Replaces the whole table.
    virtual void ecrire(const QString& texte) = 0;
};
