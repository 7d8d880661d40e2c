/*
 * Maps reference table names to their key and label columns, and builds the column mappings of
 * four reference tables. Tables holds the catalogue, built once on the first call. Trouver looks a
 * name up in it, and Verifier also checks the two columns, so every name that reaches TCTable here
 * is one of the catalogue's own strings. Each constructor declares its columns with AddChamp,
 * giving a genre and a default value, and calls BuildDefaultInsertString after its last column.
 */
#include "references/CTablesReferences.h"

#include "core/Erreur.h"

namespace CatalogueReferences {

const std::vector<TTableReference>& Tables() {
    // A function-local static, built once on the first call and never changed afterwards, so the
    // pointers and references that Trouver and Verifier hand out stay valid for the rest of the
    // program.
    static const std::vector<TTableReference> tables = {
        {Civilite, QStringLiteral("code_civilite"), QStringLiteral("lib_civilite")},
        {Ville, QStringLiteral("code_ville"), QStringLiteral("ville")},
        {TypeTelephone, QStringLiteral("code_type_telephone"),
         QStringLiteral("lib_type_telephone")},
        {CategorieGed, QStringLiteral("code_categorie"), QStringLiteral("lib_categorie")},
        {TypeCollateraux, QStringLiteral("code_type_collateraux"), QStringLiteral("libelle")},
        {CorFonction, QStringLiteral("code_cor_fonction"), QStringLiteral("lib_cor_fonction")},
        {Profession, QStringLiteral("code_profession"), QStringLiteral("lib_profession")},
        {TypeContrat, QStringLiteral("code_type_contrat"), QStringLiteral("lib_type_contrat")},
        {StatutDossier, QStringLiteral("code_statut"), QStringLiteral("lib_statut")},
        {ModeReglement, QStringLiteral("code_mode_reglement"), QStringLiteral("libelle")},
        {Groupe, QStringLiteral("code_groupe"), QStringLiteral("lib_groupe")},
        {Nomenclature, QStringLiteral("code_nomcl"), QStringLiteral("libelle")},
    };
    return tables;
}

const TTableReference* Trouver(const QString& table) {
    // Surrounding blanks are ignored and so is case: " ref_ville " finds the REF_VILLE entry.
    const QString nom = table.trimmed();
    // A linear scan of the twelve entries; the first match wins.
    for (const TTableReference& t : Tables())
        if (t.table.compare(nom, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const TTableReference& Verifier(const QString& table, const QString& cle, const QString& libelle) {
    const TTableReference* t = Trouver(table);
    if (!t)
        throw EErreur(QStringLiteral("La table « ") + table +
                      QStringLiteral(" » ne fait pas partie des tables de référence."));
    // Both columns must match the catalogue, with case and surrounding blanks ignored; the
    // messages quote the names as they were given, untrimmed.
    if (t->cle.compare(cle.trimmed(), Qt::CaseInsensitive) != 0 ||
        t->libelle.compare(libelle.trimmed(), Qt::CaseInsensitive) != 0)
        throw EErreur(QStringLiteral("Les colonnes « ") + cle + QStringLiteral(" » et « ") +
                      libelle +
                      QStringLiteral(" » ne sont pas celles de la table de référence « ") +
                      t->table + QStringLiteral(" »."));
    return *t;
}

} // namespace CatalogueReferences

TCTRef_Civilite::TCTRef_Civilite(TCConnexion& connexion)
    : TCTable(CatalogueReferences::Civilite, connexion) {
    AddChamp(QStringLiteral("code_civilite"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("lib_civilite"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("code_sexe"), GenreChamp::PetitEntier, 0);
    AddChamp(QStringLiteral("type_civilite"), GenreChamp::PetitEntier, 1);
    // ordre starts at 32767, the largest signed 16-bit value, and inactif starts at 0.
    AddChamp(QStringLiteral("ordre"), GenreChamp::PetitEntier, 32767);
    AddChamp(QStringLiteral("inactif"), GenreChamp::PetitEntier, 0);
    BuildDefaultInsertString();
}

TCTRef_Generic::TCTRef_Generic(TCConnexion& connexion, const QString& table, const QString& cle,
                               const QString& libelle, bool sansDefaut)
    : TCTable(CatalogueReferences::Verifier(table, cle, libelle).table, connexion) {
    // Verified a second time to get the entry itself, so the column names declared below are the
    // catalogue's and not the caller's.
    const TTableReference& t = CatalogueReferences::Verifier(table, cle, libelle);
    // With sansDefaut, each default is a null QVariant instead of 0, an empty text or 32767.
    AddChamp(t.cle, GenreChamp::Entier, sansDefaut ? QVariant() : QVariant(0));
    AddChamp(t.libelle, GenreChamp::TexteCourt, sansDefaut ? QVariant() : QVariant(QString()));
    AddChamp(QStringLiteral("ordre"), GenreChamp::PetitEntier,
             sansDefaut ? QVariant() : QVariant(32767));
    AddChamp(QStringLiteral("inactif"), GenreChamp::PetitEntier,
             sansDefaut ? QVariant() : QVariant(0));
    BuildDefaultInsertString();
}

TCTRef_Ville::TCTRef_Ville(TCConnexion& connexion)
    : TCTable(CatalogueReferences::Ville, connexion) {
    AddChamp(QStringLiteral("code_ville"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("code_postal"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("ville"), GenreChamp::TexteCourt, QString());
    BuildDefaultInsertString();
}

TCTRef_Nomenclature::TCTRef_Nomenclature(TCConnexion& connexion)
    : TCTable(CatalogueReferences::Nomenclature, connexion) {
    AddChamp(QStringLiteral("code_nomcl"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("code_passerelle"), GenreChamp::PetitEntier, 0);
    AddChamp(QStringLiteral("nomenclature"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("code_element"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("nature"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteLong, QString());
    AddChamp(QStringLiteral("valeur"), GenreChamp::TexteLong, QString());
    BuildDefaultInsertString();
}
