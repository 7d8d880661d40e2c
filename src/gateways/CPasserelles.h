#pragma once

#include "gateways/CInterfaces.h"
#include "references/CNomenclature.h"
#include "settings/CRaccourcis.h"

#include <QString>
#include <QStringList>

class TCConnexion;

// What the gateways page edits: the gateways, the nomenclature elements of the gateways shown so
// far, and the shortcuts. Saved together, so that an apply writes all of it or nothing.
class TCPasserelles {
public:
    explicit TCPasserelles(TCConnexion& connexion);

    TCInterfaces Interfaces;
    TCNomenclatures Nomenclatures;
    TCRaccourcis Raccourcis;

    // The gateways and the whole list of shortcuts; the elements are loaded gateway by gateway.
    bool Charger();
    // The reason not to save, as the user reads it (a gateway whose name the user emptied);
    // empty when everything can be saved.
    QString Verifier() const;
    // What the user may want to correct before saving, one sentence each; the save goes on
    // when the user says so.
    QStringList Avertissements() const;
    // Gateways, then elements, then shortcuts. Errors are shown by the lists.
    bool Sauver(bool avecTransaction);

private:
    TCConnexion& m_connexion;
};
