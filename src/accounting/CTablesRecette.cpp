/*
 * Describes the columns of the two accounting tables to TCTable, each with its kind and, for some,
 * a default value, and then builds the insert statement from them.
 */
#include "accounting/CTablesRecette.h"

TCTRct_Cle_Acte::TCTRct_Cle_Acte(TCConnexion& connexion)
    : TCTable(QStringLiteral("RCT_CLE_ACTE"), connexion) {
    AddChamp(QStringLiteral("code_cle_acte"), GenreChamp::Entier);
    // The owner columns and the decimal columns are declared with 0 defaults; the key column and
    // the bank's text columns have none.
    AddChamp(QStringLiteral("code_medecin"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("code_cac"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("indice"), GenreChamp::Reel, 0.0);
    AddChamp(QStringLiteral("pourcentage"), GenreChamp::Reel, 0.0);
    AddChamp(QStringLiteral("base_calcul"), GenreChamp::Reel, 0.0);
    AddChamp(QStringLiteral("inactif"), GenreChamp::PetitEntier, 0);
    BuildDefaultInsertString();
}

TCTRct_Banque::TCTRct_Banque(TCConnexion& connexion)
    : TCTable(QStringLiteral("RCT_BANQUE"), connexion) {
    AddChamp(QStringLiteral("code_banque"), GenreChamp::Entier);
    AddChamp(QStringLiteral("raison_sociale"), GenreChamp::TexteLong);
    // All six address columns are declared, even though TCBanques::Sauver fills only ville among
    // them.
    for (const char* colonne :
         {"adresse1", "adresse2", "code_postal", "ville", "telephone", "interlocuteur"})
        AddChamp(QString::fromLatin1(colonne), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("note"), GenreChamp::TexteLong);
    AddChamp(QStringLiteral("ordre"), GenreChamp::Entier);
    AddChamp(QStringLiteral("inactif"), GenreChamp::PetitEntier, 0);
    // Called after every AddChamp, so the insert built here covers all the columns declared above.
    BuildDefaultInsertString();
}
