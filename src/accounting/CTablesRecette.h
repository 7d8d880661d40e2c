#pragma once

#include "core/CTables.h"

// RCT_CLE_ACTE: the acts keys of the receipts.
class TCTRct_Cle_Acte : public TCTable {
public:
    explicit TCTRct_Cle_Acte(TCConnexion& connexion);
};

// RCT_BANQUE: the banks.
class TCTRct_Banque : public TCTable {
public:
    explicit TCTRct_Banque(TCConnexion& connexion);
};
