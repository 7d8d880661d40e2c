#pragma once

#include "core/GardeVie.h"

#include <QDateTime>
#include <QString>

class TCConnexion;

// One row of the work journal (WRK_JOURNAL).
class TCJournalItem {
public:
    explicit TCJournalItem(TCConnexion& connexion) : m_connexion(connexion) {}

    int code = 0; // 0 or less while not stored
    int type = 0;
    QDateTime date;    // may be null (NULL in the row)
    QString signature; // the first 50 characters are kept
    QString description;
    QString journal;

    // Inserts (code 0 or less, code then taking the new key) or updates the row. Errors are
    // shown here and not passed on.
    bool Sauver(bool ownTransaction);

private:
    TCConnexion& m_connexion;
    TGardeVie m_garde;
};
