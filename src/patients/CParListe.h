#pragma once

#include "core/CTables.h"
#include "core/GardeVie.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

class TCConnexion;
class TCGlobaleOption;

// Record mappings of the patient list models.
class TCTPar_Liste_Patient : public TCTable {
public:
    explicit TCTPar_Liste_Patient(TCConnexion& connexion);
};

class TCTPar_Liste_colonne : public TCTable {
public:
    explicit TCTPar_Liste_colonne(TCConnexion& connexion);
};

// One patient field offered for a column.
struct TChampListe {
    QString nom;
    QString libelle;
};

namespace ChampsListe {
// "inactif" of a multi-patient form list saved without a form.
constexpr int SansFormulaire = 999999;

// The custom fields are shown "champ_1" to "champ_15" and stored "champ0" to "champ14"; other
// names are the same in both forms.
QString FormeStockee(const QString& nom);
QString FormeAffichee(const QString& nom);
// The field catalogue, in the order offered; the custom fields take the practice's label of
// the free field ("CHAMP_LIBRE_" + n-1), or their name when the option does not exist.
QList<TChampListe> Catalogue(TCGlobaleOption& options);
// The name of a telephone column of one type.
QString Telephone(int codeType);
} // namespace ChampsListe

// One column of a column list. A code of 0 marks a column not yet stored, a negative code a
// stored column to delete.
class TCParListeColonne {
public:
    int code = 0;
    int code_liste_patient = 0;
    QString champ;
    QString libelle;
    int ordre = 0;
    int trier = 0;

private:
    friend class TCParListe;
    TGardeVie m_garde;
};

// A list model: a column list (type 0, "inactif" 0) or a multi-patient form list (type 1,
// "inactif" the form's code). Same code convention as the columns.
class TCParListe {
public:
    explicit TCParListe(TCConnexion& connexion) : m_connexion(connexion) {}

    int code = 0;
    QString libelle;
    int ordre = 0;
    int formulaire = 0;
    int code_filtre = 0;
    int type = 0;
    std::vector<std::unique_ptr<TCParListeColonne>> colonnes;
    bool colonnesChargees = false;

    bool ChargerColonnes(bool avecTransaction);
    // Writes the model, then its columns in list order (deleting those marked); the columns
    // deleted leave the list.
    bool Sauver(bool avecTransaction);
    // Deletes the stored model and its columns.
    bool Supprimmer(bool avecTransaction);

    // The "inactif" value written for this model.
    int InactifStocke() const;
    // Stable exchange sort of the columns on "ordre".
    void TrierColonnes();

private:
    void lireColonnes();
    void ecrire();
    void ecrireColonne(TCTPar_Liste_colonne& table, TCParListeColonne& colonne);
    void supprimer();

    TCConnexion& m_connexion;
    TGardeVie m_garde;
};

class TCParListes {
public:
    explicit TCParListes(TCConnexion& connexion) : m_connexion(connexion) {}

    std::vector<std::unique_ptr<TCParListe>> items;

    bool Charger(bool avecTransaction = true);
    // Deletes the models whose code is negative, saves the others, in list order; the deleted
    // models leave the list.
    bool Sauver(bool avecTransaction);

private:
    void lire();

    TCConnexion& m_connexion;
    TGardeVie m_garde;
};

// The released multi-patient forms (custom forms of page type 1), by name: (code, name).
namespace FormulairesMultiPatients {
bool Charger(TCConnexion& connexion, QList<QPair<int, QString>>& formulaires);
}
