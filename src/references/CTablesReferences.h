#pragma once

#include "core/CTables.h"

#include <QString>

#include <memory>
#include <vector>

class TCConnexion;

// One reference table of the practice database: its name (the one upper-case spelling used in
// every statement), its key column and its label column.
struct TTableReference {
    QString table;
    QString cle;
    QString libelle;
};

// The reference tables the program knows. Table and column names sent to the server come from
// here and nowhere else.
namespace CatalogueReferences {
inline const QString Civilite = QStringLiteral("REF_CIVILITE");
inline const QString Ville = QStringLiteral("REF_VILLE");
inline const QString TypeTelephone = QStringLiteral("REF_TYPE_TELEPHONE");
inline const QString CategorieGed = QStringLiteral("GED_CATEGORIE");
inline const QString TypeCollateraux = QStringLiteral("REF_TYPE_COLLATERAUX");
inline const QString CorFonction = QStringLiteral("REF_COR_FONCTION");
inline const QString Profession = QStringLiteral("REF_PROFESSION");
inline const QString TypeContrat = QStringLiteral("REF_TYPE_CONTRAT");
inline const QString StatutDossier = QStringLiteral("REF_STATUTDOS");
inline const QString ModeReglement = QStringLiteral("RCT_MODE_REGLEMENT");
inline const QString Groupe = QStringLiteral("GLB_GROUPE");
inline const QString Nomenclature = QStringLiteral("REF_NOMENCLATURE");

const std::vector<TTableReference>& Tables();
// The entry of a table, whatever the case of the name given; nullptr for an unknown table.
const TTableReference* Trouver(const QString& table);
// The entry of a table whose key and label columns are the ones given (without regard to case);
// raises EErreur otherwise.
const TTableReference& Verifier(const QString& table, const QString& cle, const QString& libelle);
} // namespace CatalogueReferences

// REF_CIVILITE: code_civilite, lib_civilite, code_sexe, type_civilite, ordre, inactif.
class TCTRef_Civilite : public TCTable {
public:
    explicit TCTRef_Civilite(TCConnexion& connexion);
};

// A reference table with a key, a label, ordre and inactif. With sansDefaut every column
// defaults to NULL (the mapping TCReferences::CreerTableGenerique builds); otherwise a new
// record has ordre 32767 and inactif 0.
class TCTRef_Generic : public TCTable {
public:
    TCTRef_Generic(TCConnexion& connexion, const QString& table, const QString& cle,
                   const QString& libelle, bool sansDefaut = false);
};

// REF_VILLE: code_ville, code_postal, ville.
class TCTRef_Ville : public TCTable {
public:
    explicit TCTRef_Ville(TCConnexion& connexion);
};

// REF_NOMENCLATURE: code_nomcl, code_passerelle, nomenclature, code_element, nature, libelle,
// valeur.
class TCTRef_Nomenclature : public TCTable {
public:
    explicit TCTRef_Nomenclature(TCConnexion& connexion);
};
