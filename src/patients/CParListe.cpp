/*
 * Reads and writes patient list models (PAR_LISTE_PATIENT) and their columns (PAR_LISTE_COLONNE).
 * It also converts free-field names between their stored and displayed forms, builds the catalogue
 * of fields a column can show, and loads the multi-patient forms. TCParListes::Charger reads every
 * model; TCParListe::ChargerColonnes reads one model's columns. Each public load, save or delete
 * runs its private worker inside ExecuterUnite, which takes an optional transaction and an error
 * text. In memory, a negative code marks an item to delete, zero marks a new one and a positive
 * code an existing row. After a save, RetirerJusquAuRetourArriere drops the deleted items from the
 * in-memory lists.
 */
#include "patients/CParListe.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "settings/COption.h"

#include <QRegularExpression>

// --- Mappings ---------------------------------------------------------------------------------

TCTPar_Liste_Patient::TCTPar_Liste_Patient(TCConnexion& connexion)
    : TCTable(QStringLiteral("PAR_LISTE_PATIENT"), connexion) {
    // Declares the columns the mapping reads and writes; BuildDefaultInsertString is called once
    // every AddChamp is done.
    AddChamp(QStringLiteral("code_liste_patient"), GenreChamp::Entier);
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("ordre"), GenreChamp::Entier);
    AddChamp(QStringLiteral("inactif"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_filtre"), GenreChamp::Entier);
    BuildDefaultInsertString();
}

TCTPar_Liste_colonne::TCTPar_Liste_colonne(TCConnexion& connexion)
    : TCTable(QStringLiteral("PAR_LISTE_COLONNE"), connexion) {
    AddChamp(QStringLiteral("code_colonne"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_liste_patient"), GenreChamp::Entier);
    AddChamp(QStringLiteral("champ"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("ordre"), GenreChamp::Entier);
    AddChamp(QStringLiteral("trier"), GenreChamp::Entier);
    BuildDefaultInsertString();
}

// --- Field names ------------------------------------------------------------------------------

namespace {
// The number after the prefix, -1 when the rest is not a plain number.
int numeroApres(const QString& nom, QLatin1String prefixe) {
    // Only one to three digits are accepted: "champ_12" gives 12, while "champ_", "champ_1a" and
    // "champ_1234" give -1.
    static const QRegularExpression chiffres(QStringLiteral("^[0-9]{1,3}$"));
    if (!nom.startsWith(prefixe))
        return -1;
    const QString reste = nom.mid(prefixe.size());
    return chiffres.match(reste).hasMatch() ? reste.toInt() : -1;
}
} // namespace

QString ChampsListe::FormeStockee(const QString& nom) {
    // Displayed numbers start at 1 and stored ones at 0: "champ_1" becomes "champ0". "champ_0"
    // gives 0, which fails n >= 1, so it is returned unchanged, like any other name.
    const int n = numeroApres(nom, QLatin1String("champ_"));
    return n >= 1 ? QStringLiteral("champ") + QString::number(n - 1) : nom;
}

QString ChampsListe::FormeAffichee(const QString& nom) {
    // "champ0" becomes "champ_1". "champ_1" also starts with "champ", but its rest "_1" fails the
    // digit test, so a displayed name passes through unchanged.
    const int n = numeroApres(nom, QLatin1String("champ"));
    return n >= 0 ? QStringLiteral("champ_") + QString::number(n + 1) : nom;
}

QString ChampsListe::Telephone(int codeType) {
    // Telephone(3) gives "telephone(3)".
    return QStringLiteral("telephone(") + QString::number(codeType) + QLatin1Char(')');
}

QList<TChampListe> ChampsListe::Catalogue(TCGlobaleOption& options) {
    // Each pair is a field name and its default label; the catalogue keeps this order, with the
    // free fields after them.
    static const char* const fixes[][2] = {{"nom", "Nom"},
                                           {"prenom", "Prénom"},
                                           {"date naissance", "Date Naissance"},
                                           {"code patient", "Code"},
                                           {"numero dossier", "Référence"},
                                           {"nom naissance", "Nom Naissance"},
                                           {"age", "Age"},
                                           {"code postal", "CP"},
                                           {"ville", "Ville"},
                                           {"telephone1", "Tél"},
                                           {"telephone2", "Tél"},
                                           {"telephone3", "Tél"},
                                           {"telephone4", "Tél"},
                                           {"telephone(type)", "Tél"},
                                           {"numero securite sociale", "No SS"},
                                           {"nom conjoint", "Nom Conjoint"},
                                           {"prenom conjoint", "Prénom Conjoint"},
                                           {"date naissance conjoint", "Date Nais. Cj"},
                                           {"code medecin", "Suivi par"},
                                           {"dernier acces", "Dernier Accès"},
                                           {"code statut", "Statut"},
                                           {"date sortiep", "sortie prévue"}};
    QList<TChampListe> champs;
    for (const auto& f : fixes)
        champs.append({QString::fromUtf8(f[0]), QString::fromUtf8(f[1])});
    // Free field n is shown as "champ_n", but its label comes from option CHAMP_LIBRE_{n-1},
    // counted from 0. When that option is missing, the name serves as the label.
    for (int n = 1; n <= TCGlobaleOption::NombreChampsLibres; ++n) {
        const QString nom = QStringLiteral("champ_") + QString::number(n);
        TCOptionItem* option = nullptr;
        const bool existe =
            options.Find(QStringLiteral("CHAMP_LIBRE_") + QString::number(n - 1), option);
        champs.append({nom, existe && option ? option->valeur_chaine : nom});
    }
    return champs;
}

// --- TCParListe -------------------------------------------------------------------------------

bool TCParListe::ChargerColonnes(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCParListe.ChargerColonnes");
    return ExecuterUnite(m_connexion, lieu, lieu,
                         QStringLiteral("Erreur lors du chargement du profile de la liste n° ") +
                             QString::number(code) + QStringLiteral("\r\nDétails : "),
                         avecTransaction, [this] { lireColonnes(); });
}

void TCParListe::lireColonnes() {
    std::unique_ptr<TCRecordSet> rs;
    // The list is cleared first, so a failed open leaves it empty; it is still marked as loaded
    // below.
    colonnes.clear();
    if (m_connexion.OpenRecordSet(QStringLiteral("SELECT * FROM PAR_LISTE_COLONNE WHERE "
                                                 "code_liste_patient = :code ORDER BY ordre"),
                                  rs, 0, {{QStringLiteral("code"), code}}))
        for (; !rs->Eof(); rs->Next()) {
            auto c = std::make_unique<TCParListeColonne>();
            // The key is read with AsInteger and the other columns with defaults, so a NULL in
            // them becomes 0 or an empty text.
            c->code = rs->AsInteger(QStringLiteral("code_colonne"));
            c->code_liste_patient = rs->AsIntegerOu(QStringLiteral("code_liste_patient"), 0);
            c->champ = rs->AsStringOu(QStringLiteral("champ"));
            c->libelle = rs->AsStringOu(QStringLiteral("libelle"));
            c->ordre = rs->AsIntegerOu(QStringLiteral("ordre"), 0);
            c->trier = rs->AsIntegerOu(QStringLiteral("trier"), 0);
            colonnes.push_back(std::move(c));
        }
    colonnesChargees = true;
}

int TCParListe::InactifStocke() const {
    // A plain list (type 0) stores 0 in the inactif column; lire reads that column back into
    // formulaire and derives type from it.
    if (type == 0)
        return 0;
    // Stored as a form list whatever happened to the choice, so it is read back as one.
    return formulaire > 0 ? formulaire : ChampsListe::SansFormulaire;
}

void TCParListe::TrierColonnes() {
    // Bubble sort on ordre, swapping only on a strict inequality, so columns with the same ordre
    // keep their relative order.
    for (size_t fin = colonnes.size(); fin > 1; --fin)
        for (size_t i = 0; i + 1 < fin; ++i)
            if (colonnes[i]->ordre > colonnes[i + 1]->ordre)
                std::swap(colonnes[i], colonnes[i + 1]);
}

bool TCParListe::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCParListe.Sauver");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde du modele de liste.\r\nDétails : "),
        avecTransaction, [this] { ecrire(); });
}

void TCParListe::ecrire() {
    TCTPar_Liste_Patient table(m_connexion);
    // Only libelle, ordre, inactif and code_filtre are listed; the filler sets the same four
    // fields.
    const bool ecrite = table.Enregistrer(
        code, m_garde, QStringLiteral("libelle, ordre, inactif, code_filtre"), [&](bool) {
            table.FieldByName(QStringLiteral("libelle")).SetAsString(libelle);
            table.FieldByName(QStringLiteral("ordre")).SetAsInteger(ordre);
            table.FieldByName(QStringLiteral("inactif")).SetAsInteger(InactifStocke());
            table.FieldByName(QStringLiteral("code_filtre")).SetAsInteger(code_filtre);
        });
    if (!ecrite)
        throw EErreur(
            QStringLiteral("Impossible de créer l'enregistrement dans la table PAR_LISTE_PATIENT"));
    // Columns are written only when the model's code is positive at this point.
    if (code <= 0)
        return;
    TCTPar_Liste_colonne tableColonnes(m_connexion);
    for (const auto& c : colonnes)
        ecrireColonne(tableColonnes, *c);
    // After the writes, the columns whose code was negative, meaning rows already deleted, are
    // dropped from the list.
    RetirerJusquAuRetourArriere(m_connexion, m_garde, colonnes,
                                [](const TCParListeColonne& c) { return c.code < 0; });
}

void TCParListe::ecrireColonne(TCTPar_Liste_colonne& table, TCParListeColonne& c) {
    // A negative code holds the row's key negated: -7 deletes row 7.
    if (c.code < 0) {
        table.Delete(-c.code, false, false);
        return;
    }
    // A new column takes the model's code before it is written.
    if (c.code == 0)
        c.code_liste_patient = code;
    const bool ecrite = table.Enregistrer(
        c.code, c.m_garde, QStringLiteral("champ, libelle, ordre, trier"), [&](bool nouvelle) {
            // The owning model is set only on a new row; an existing column keeps its owner.
            if (nouvelle)
                table.FieldByName(QStringLiteral("code_liste_patient")).SetAsInteger(code);
            // The field is stored in its 0-based form, e.g. "champ_2" as "champ1".
            table.FieldByName(QStringLiteral("champ"))
                .SetAsString(ChampsListe::FormeStockee(c.champ));
            table.FieldByName(QStringLiteral("libelle")).SetAsString(c.libelle);
            table.FieldByName(QStringLiteral("ordre")).SetAsInteger(c.ordre);
            table.FieldByName(QStringLiteral("trier")).SetAsInteger(c.trier);
        });
    if (!ecrite)
        throw EErreur(
            QStringLiteral("Impossible de créer l'enregistrement dans la table PAR_LISTE_COLONNE"));
}

bool TCParListe::Supprimmer(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCParListe.Supprimmer");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la suppresion du modèle de liste.\r\nDétails : "),
        avecTransaction, [this] { supprimer(); });
}

void TCParListe::supprimer() {
    // Either sign names the same row: a model marked for deletion (-5) or not (5) removes row 5.
    const int k = code < 0 ? -code : code;
    // The columns are deleted first, with a history entry keyed by code_colonne and labelled by
    // libelle, and then the model row, so no column is left pointing at a removed model.
    SupprimerAvecHistorique(m_connexion, {QStringLiteral("PAR_LISTE_COLONNE"),
                                          {QStringLiteral("code_colonne")},
                                          {QStringLiteral("libelle")},
                                          QStringLiteral("code_liste_patient = :code"),
                                          {{QStringLiteral("code"), k}}});
    TCTPar_Liste_Patient(m_connexion).Delete(k, false, false);
}

// --- TCParListes ------------------------------------------------------------------------------

bool TCParListes::Charger(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCParListes.Charger");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement des modèles de liste patient.\r\nDétails : "),
        avecTransaction, [this] { lire(); });
}

void TCParListes::lire() {
    // The list is cleared first, so a failed open returns an empty list.
    items.clear();
    std::unique_ptr<TCRecordSet> rs;
    if (!m_connexion.OpenRecordSet(QStringLiteral("SELECT * FROM PAR_LISTE_PATIENT ORDER BY ordre"),
                                   rs))
        return;
    for (; !rs->Eof(); rs->Next()) {
        auto l = std::make_unique<TCParListe>(m_connexion);
        l->code = rs->AsInteger(QStringLiteral("code_liste_patient"));
        l->libelle = rs->AsStringOu(QStringLiteral("libelle"));
        l->ordre = rs->AsIntegerOu(QStringLiteral("ordre"), 0);
        l->formulaire = rs->AsIntegerOu(QStringLiteral("inactif"), 0);
        l->code_filtre = rs->AsIntegerOu(QStringLiteral("code_filtre"), 0);
        // The type is derived from the stored value, mirroring InactifStocke: a positive inactif
        // means a form list.
        l->type = l->formulaire > 0 ? 1 : 0;
        items.push_back(std::move(l));
    }
}

bool TCParListes::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TfOptListePatient.Valider");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de l'enregistrement des paramètres.\r\nDétails : "),
        avecTransaction, [this] {
            // Each model is deleted when its code is negative and saved otherwise, each call
            // asking for a transaction; each result goes to Exiger.
            for (const auto& l : items)
                Exiger(l->code < 0 ? l->Supprimmer(true) : l->Sauver(true));
            RetirerJusquAuRetourArriere(m_connexion, m_garde, items,
                                        [](const TCParListe& l) { return l.code < 0; });
        });
}

// --- Multi-patient forms ----------------------------------------------------------------------

bool FormulairesMultiPatients::Charger(TCConnexion& connexion,
                                       QList<QPair<int, QString>>& formulaires) {
    const QString lieu = QStringLiteral("TCFormulairesCustom.Charger");
    // The output is cleared before the unit runs, so a failure leaves it empty.
    formulaires.clear();
    return ExecuterUnite(
        connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement de la liste des formulaires.\r\nmessage : "),
        true, [&] {
            std::unique_ptr<TCRecordSet> rs;
            // Keeps forms with type_page 1, ordre 0 and a release status of 0 or NULL, sorted by
            // name; IsNullExpr supplies the connection's own null test.
            const QString sql =
                QStringLiteral("SELECT code_formulaire, nom FROM FTD_FORMULAIRE "
                               "WHERE (type_page = 1) AND ((statut_release=0) OR ") +
                connexion.IsNullExpr(QStringLiteral("statut_release")) +
                QStringLiteral(") AND (ordre=0) ORDER BY nom");
            if (!connexion.OpenRecordSet(sql, rs))
                return;
            for (; !rs->Eof(); rs->Next())
                formulaires.append({rs->AsInteger(QStringLiteral("code_formulaire")),
                                    rs->AsStringOu(QStringLiteral("nom"))});
        });
}
