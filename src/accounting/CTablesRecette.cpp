#include "accounting/CTablesRecette.h"

TCTRct_Cle_Acte::TCTRct_Cle_Acte(TCConnexion& connexion)
    : TCTable(QStringLiteral("RCT_CLE_ACTE"), connexion) {
    AddChamp(QStringLiteral("code_cle_acte"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_medecin"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("code_cac"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("indice"), GenreChamp::Reel, 0.0);
    AddChamp(QStringLiteral("pourcentage"), GenreChamp::Reel, 0.0);
    AddChamp(QStringLiteral("base_calcul"), GenreChamp::Reel, 0.0);
    AddChamp(QStringLiteral("inactif"), GenreChamp::PetitEntier, 0);
    BuildDefaultInsertString();
}
