#pragma once

#include "gateways/CInterfaces.h"
#include "references/CNomenclature.h"
#include "settings/CRaccourcis.h"

#include <QString>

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
    // The first reason not to save, as the user reads it; empty when everything can be saved.
    QString Verifier() const;
    // Gateways, then elements, then shortcuts. Errors are shown by the lists.
    bool Sauver(bool avecTransaction);

private:
    TCConnexion& m_connexion;
};
