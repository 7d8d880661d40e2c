/*
 * Maps users and groups to GLB_MEDECIN and GLB_GROUPE. TCMedecin reads a row by column positions,
 * keeps the raw row until its loaded values are needed, and saves through TCTGlb_Medecin inside a
 * unit, reloading itself when the row was changed on another workstation; its permission flags
 * live in option rows. TCMedecins loads all users on the first Count and numbers the active ones.
 * TCUtilisateur gathers the logged user's options, antecedent classes, styles and the doctors the
 * user works for. TCGroupes loads groups and saves them, deleting those whose code is negative.
 */
#include "users/CMedecin.h"

#include "clinical/CAntecedent.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/Secret.h"
#include "core/StrMan.h"
#include "references/CReferences.h"
#include "settings/COption.h"
#include "settings/CStyle.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>

namespace {
const QString kDetails = QStringLiteral("\r\nDétails : ");
const QString kSuperviseur = QStringLiteral("superviseur");
const QString kDoctor = QStringLiteral("doctor");
const QString kListeResponsables = QStringLiteral("LISTE_RESPONSABLES");
const QString kDernierResponsable = QStringLiteral("DERNIER_RESPONSABLE");

// These are the columns a save writes, matching what remplirTable sets; code_medecin, connected
// and dernier_responsable are read but not among them.
const QString kColonnesMedecin = QStringLiteral(
    "nom, prenom, titre, titre_suite, initiales, code_groupe, adresse, code_postal, ville, "
    "cps_empreinte2, telephone1, telephone2, telephone3, telephone4, type_tel1, type_tel2, "
    "type_tel3, type_tel4, e_mail, mot_passe_medecin, mot_passe_secretaire, est_medecin, "
    "cps_empreinte, cps_numero, est_remplacant, inactif, info_pers1, info_pers2, info_pers3, "
    "info_pers4, adeli, ref_interface");
// The four group columns that sauverGroupe sets.
const QString kColonnesGroupe = QStringLiteral("lib_groupe, est_medecin, ordre, inactif");

// The sort order is pasted into the statement: it may only name columns.
void verifierOrdre(const QString& ordre) {
    // Accepts only comma-separated column names, each optionally followed by ASC or DESC in any
    // case. "nom, prenom DESC" passes; "nom)" or "nom; x" is refused with an exception before any
    // query runs.
    static const QRegularExpression motif(
        QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*(\\s+(ASC|DESC))?"
                       "(\\s*,\\s*[A-Za-z_][A-Za-z0-9_]*(\\s+(ASC|DESC))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!motif.match(ordre).hasMatch())
        throw EErreur(QStringLiteral("Ordre de tri invalide : ") + ordre);
}

bool nomEst(const QString& nom, const QString& compte) {
    // compte is compared as given, so callers pass it already in lowercase, as kSuperviseur and
    // kDoctor are.
    return StrMan().LowerStr(nom) == compte;
}

void poser(TCTable& table, const char* colonne, const QString& valeur) {
    table.FieldByName(QLatin1String(colonne)).SetAsString(valeur);
}

void poser(TCTable& table, const char* colonne, int valeur) {
    table.FieldByName(QLatin1String(colonne)).SetAsInteger(valeur);
}
} // namespace

// --- TCTGlb_Medecin ---------------------------------------------------------------------------

TCTGlb_Medecin::TCTGlb_Medecin(TCConnexion& connexion)
    : TCTable(QStringLiteral("GLB_MEDECIN"), connexion) {
    // Some fields get an empty-string default, some 0 and the others none; telephone and type
    // columns are declared interleaved: telephone1, type_tel1, telephone2 and so on.
    const QString vide = QStringLiteral("");
    AddChamp(QStringLiteral("code_medecin"), GenreChamp::Entier);
    AddChamp(QStringLiteral("nom"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("prenom"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("titre"), GenreChamp::TexteLong);
    AddChamp(QStringLiteral("titre_suite"), GenreChamp::TexteLong);
    AddChamp(QStringLiteral("initiales"), GenreChamp::Texte);
    AddChamp(QStringLiteral("code_groupe"), GenreChamp::Entier);
    AddChamp(QStringLiteral("adresse"), GenreChamp::TexteMoyen);
    AddChamp(QStringLiteral("code_postal"), GenreChamp::Texte);
    AddChamp(QStringLiteral("ville"), GenreChamp::TexteCourt);
    for (int n = 1; n <= 4; ++n) {
        AddChamp(QStringLiteral("telephone") + QString::number(n), GenreChamp::TexteCourt, vide);
        AddChamp(QStringLiteral("type_tel") + QString::number(n), GenreChamp::Entier);
    }
    AddChamp(QStringLiteral("e_mail"), GenreChamp::TexteMoyen);
    // Marked Secret, like mot_passe_secretaire below.
    AddChamp(QStringLiteral("mot_passe_medecin"), GenreChamp::TexteLong).Secret = true;
    AddChamp(QStringLiteral("mot_passe_secretaire"), GenreChamp::TexteLong).Secret = true;
    AddChamp(QStringLiteral("est_medecin"), GenreChamp::PetitEntier);
    AddChamp(QStringLiteral("connected"), GenreChamp::TexteCourt, vide);
    AddChamp(QStringLiteral("dernier_responsable"), GenreChamp::TexteLong);
    AddChamp(QStringLiteral("inactif"), GenreChamp::PetitEntier, 0);
    for (int n = 1; n <= 4; ++n)
        AddChamp(QStringLiteral("info_pers") + QString::number(n), GenreChamp::TexteLong, vide);
    AddChamp(QStringLiteral("adeli"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("ref_interface"), GenreChamp::TexteLong);
    AddChamp(QStringLiteral("cps_empreinte"), GenreChamp::GrandTexte);
    AddChamp(QStringLiteral("cps_numero"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("est_remplacant"), GenreChamp::PetitEntier, 0);
    AddChamp(QStringLiteral("cps_empreinte2"), GenreChamp::GrandTexte);
    // Called last, once every field is declared.
    BuildDefaultInsertString();
}

// --- TCMedecin --------------------------------------------------------------------------------

namespace {
// The telephone field n (1 to 4) of the four given.
template <class T> T& champTelephone(int n, T& t1, T& t2, T& t3, T& t4) {
    // Serves both the QString telephones and the int types; the returned reference lets callers
    // assign through it.
    T* const champs[] = {&t1, &t2, &t3, &t4};
    // Example: n = 3 returns t3 (champs[2]); 0 or 5 throws.
    if (n < 1 || n > 4)
        throw EErreur(QStringLiteral("Numéro de téléphone hors limite : ") + QString::number(n));
    return *champs[n - 1];
}
} // namespace

QString& TCMedecin::Telephone(int n) {
    return champTelephone(n, telephone1, telephone2, telephone3, telephone4);
}

int& TCMedecin::TypeTel(int n) {
    return champTelephone(n, type_tel1, type_tel2, type_tel3, type_tel4);
}

bool TCMedecin::EstSuperviseur() const {
    // A case-insensitive match of the name, through nomEst.
    return nomEst(nom, kSuperviseur);
}

bool TCMedecin::EstDoctor() const {
    return nomEst(nom, kDoctor);
}

namespace {
// The columns a user is read from, in the order of their positions below.
const QStringList kColonnesLues =
    QStringLiteral("code_medecin,nom,prenom,titre,titre_suite,initiales,code_groupe,adresse,"
                   "code_postal,ville,telephone1,telephone2,telephone3,telephone4,type_tel1,"
                   "type_tel2,type_tel3,type_tel4,e_mail,mot_passe_medecin,mot_passe_secretaire,"
                   "est_medecin,connected,dernier_responsable,inactif,info_pers1,info_pers2,"
                   "info_pers3,info_pers4,adeli,ref_interface,cps_empreinte,cps_numero,"
                   "cps_empreinte2,est_remplacant")
        .split(QLatin1Char(','));
// clang-format off
enum ColonneMedecin {
    // Each enumerator is the index of its column in kColonnesLues. The jumps of 4 skip
    // telephone1-4 (10 to 13), type_tel1-4 (14 to 17) and info_pers1-4 (25 to 28), so
    // cEstRemplacant is 34, the last of the 35 names. A column added to one list must be added to
    // the other at the same place.
    cCode, cNom, cPrenom, cTitre, cTitreSuite, cInitiales, cGroupe, cAdresse, cCodePostal, cVille,
    cTelephone1, cTypeTel1 = cTelephone1 + 4, cEmail = cTypeTel1 + 4, cMotPasseMedecin,
    cMotPasseSecretaire, cEstMedecin, cConnected, cDernierResponsable, cInactif, cInfoPers1,
    cAdeli = cInfoPers1 + 4, cRefInterface, cCpsEmpreinte, cCpsNumero, cCpsEmpreinte2,
    cEstRemplacant
};
// clang-format on
} // namespace

void TCMedecin::Charger(TCRecordSet& rs) {
    // The raw row is kept and m_lue emptied; lue() turns the row into a hash only when it is first
    // needed.
    m_brute = rs.LigneBrute();
    m_lue.clear();
    // p[c] is the record-set position of the c-th name in kColonnesLues.
    const QList<int>& p = rs.Positions(kColonnesLues);
    const auto texte = [&](int c) { return rs.AsStringEn(p[c]); };
    const auto entier = [&](int c) { return rs.AsIntegerEn(p[c], 0); };
    code_medecin = entier(cCode);
    nom = texte(cNom);
    prenom = texte(cPrenom);
    titre = texte(cTitre);
    titre_suite = texte(cTitreSuite);
    initiales = texte(cInitiales);
    code_groupe = entier(cGroupe);
    adresse = texte(cAdresse);
    code_postal = texte(cCodePostal);
    ville = texte(cVille);
    for (int n = 1; n <= 4; ++n) {
        // Telephone and TypeTel return references, so these assignments fill telephone1-4 and
        // type_tel1-4.
        Telephone(n) = texte(cTelephone1 + n - 1);
        TypeTel(n) = entier(cTypeTel1 + n - 1);
    }
    e_mail = texte(cEmail);
    mot_passe_medecin = texte(cMotPasseMedecin);
    mot_passe_secretaire = texte(cMotPasseSecretaire);
    est_medecin = entier(cEstMedecin);
    connected = texte(cConnected);
    // The last-responsable text is compacted on load.
    dernier_responsable = StrMan().Compact(texte(cDernierResponsable));
    inactif = entier(cInactif);
    info_pers1 = texte(cInfoPers1);
    info_pers2 = texte(cInfoPers1 + 1);
    info_pers3 = texte(cInfoPers1 + 2);
    info_pers4 = texte(cInfoPers1 + 3);
    adeli = texte(cAdeli);
    ref_interface = texte(cRefInterface);
    cps_empreinte = texte(cCpsEmpreinte);
    cps_numero = entier(cCpsNumero);
    cps_empreinte2 = texte(cCpsEmpreinte2);
    CalculerEstMedecin();
    // Computed after CalculerEstMedecin, so a user who is not a doctor is never a replacement,
    // whatever the column holds.
    est_remplacant = EstMedecin && entier(cEstRemplacant) != 0;
}

void TCMedecin::CalculerEstMedecin() {
    // est_medecin -1 forces doctor and -9 forces non-doctor; any other value defers to the group.
    // With 0 and a group whose EstGroupeMedecin is true, the user is a doctor.
    if (est_medecin == -1) {
        EstMedecin = true;
    } else if (est_medecin == -9) {
        EstMedecin = false;
    } else {
        TCRefGroupeItem* groupe = nullptr;
        // Without references, or with an unknown group code, the user is not a doctor.
        EstMedecin = m_references && m_references->GroupeParCode(code_groupe, groupe) && groupe &&
                     groupe->EstGroupeMedecin();
    }
    if (!EstMedecin)
        est_remplacant = false;
}

void TCMedecin::remplirTable(TCTGlb_Medecin& t) const {
    poser(t, "nom", nom);
    poser(t, "prenom", prenom);
    poser(t, "titre", titre);
    poser(t, "titre_suite", titre_suite);
    poser(t, "initiales", initiales);
    poser(t, "code_groupe", code_groupe);
    poser(t, "adresse", adresse);
    poser(t, "code_postal", code_postal);
    poser(t, "ville", ville);
    poser(t, "cps_empreinte2", cps_empreinte2);
    const QString tels[] = {telephone1, telephone2, telephone3, telephone4};
    const int types[] = {type_tel1, type_tel2, type_tel3, type_tel4};
    for (int n = 1; n <= 4; ++n) {
        t.FieldByName(QStringLiteral("telephone") + QString::number(n)).SetAsString(tels[n - 1]);
        t.FieldByName(QStringLiteral("type_tel") + QString::number(n)).SetAsInteger(types[n - 1]);
    }
    poser(t, "e_mail", e_mail);
    poser(t, "mot_passe_medecin", mot_passe_medecin);
    poser(t, "mot_passe_secretaire", mot_passe_secretaire);
    // est_medecin is written back raw, so a forced -1 or -9 survives a save.
    poser(t, "est_medecin", est_medecin);
    poser(t, "cps_empreinte", cps_empreinte);
    poser(t, "cps_numero", cps_numero);
    // Stored as -1 for true and 0 for false.
    poser(t, "est_remplacant", est_remplacant ? -1 : 0);
    poser(t, "inactif", inactif);
    poser(t, "info_pers1", info_pers1);
    poser(t, "info_pers2", info_pers2);
    poser(t, "info_pers3", info_pers3);
    poser(t, "info_pers4", info_pers4);
    poser(t, "adeli", adeli);
    poser(t, "ref_interface", ref_interface);
}

TLigneLue& TCMedecin::lue() {
    // The raw row is converted once; later calls return the same hash, which ecrire and its
    // rollback handler then update.
    if (!m_brute.vide()) {
        m_lue = m_brute.Hash();
        m_brute = {};
    }
    return m_lue;
}

QString TCMedecin::libelleLu() {
    const TLigneLue& l = lue();
    // Built from the row as loaded, not from the edited fields, so messages name the user as
    // stored.
    return StrMan().Compact(l.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
                            l.value(QStringLiteral("prenom")).toString());
}

void TCMedecin::ecrire() {
    // Both flags are cleared at each attempt; only the conflict path below sets m_modifieAilleurs
    // again.
    m_modifieAilleurs = false;
    m_recharge = false;
    TCTGlb_Medecin table(m_connexion);
    try {
        // The loaded row goes to Enregistrer along with the key and guard; a conflict with another
        // workstation comes back as ELigneModifiee.
        if (!table.Enregistrer(
                code_medecin, m_garde, kColonnesMedecin, [&](bool) { remplirTable(table); },
                &lue()))
            throw EErreur(QStringLiteral("La fiche n'a pas été créée dans la table GLB_MEDECIN."));
    } catch (const ELigneModifiee&) {
        m_modifieAilleurs = true;
        // The message announces a reload; the reload itself happens in Sauver, through
        // RechargerSiModifieAilleurs.
        throw ELigneModifiee(QStringLiteral("L'utilisateur ") + libelleLu() +
                             QStringLiteral(" a été modifié sur un autre poste depuis son "
                                            "chargement : ses données ont été rechargées. "
                                            "Refaites vos modifications."));
    }
    // A copy of the loaded values is taken before NoterEcrits updates m_lue to what was written.
    // If the connection rolls back, the handler restores the copy, so the next save compares
    // against the row as it is still stored.
    const TLigneLue avant = lue();
    table.NoterEcrits(m_lue);
    m_connexion.AuRetourArriere(m_garde.proteger([this, avant] { m_lue = avant; }));
}

bool TCMedecin::RechargerSiModifieAilleurs() {
    // Returns false when no conflict was recorded, and true once a reload was tried, even if it
    // failed.
    if (!m_modifieAilleurs)
        return false;
    m_modifieAilleurs = false;
    // m_recharge tells that the record now holds reloaded values.
    m_recharge = true;
    std::unique_ptr<TCRecordSet> rs;
    try {
        // Reloaded from the row with the same code; when no row comes back, the record keeps its
        // values.
        if (m_connexion.OpenRecordSetWhere(QStringLiteral("GLB_MEDECIN"),
                                           QStringLiteral("code_medecin"), code_medecin, rs))
            Charger(*rs);
    } catch (const EErreur&) {
        // Shown by the connection; the record keeps what it holds.
    }
    return true;
}

bool TCMedecin::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCMedecin.Sauver");
    const bool reussi = ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegade de la fiche "
                       "Utilisateur/Médecin") +
            kDetails,
        avecTransaction, [this] {
            try {
                ecrire();
            } catch (const ELigneModifiee&) {
                // A conflict is rethrown unchanged so that its message reaches the user.
                throw;
            } catch (const std::exception&) {
                // A server may quote the refused value: never the password.
                throw EErreur(MasquerSecret(MessageErreurCourante(), mot_passe_medecin));
            }
        });
    // The reload runs only when the connection is not in a transaction; inside a caller's
    // transaction the conflict flag stays set.
    if (!reussi && !m_connexion.DansTransaction())
        RechargerSiModifieAilleurs();
    return reussi;
}

const TDroits& TCMedecin::DroitsParDefaut() {
    // The five flags, with the defaults used for any user without stored values.
    static const TDroits droits = {
        {QStringLiteral("PEUT_FILTRE"), false},       {QStringLiteral("PEUT_MODELE"), true},
        {QStringLiteral("PEUT_HPRIM"), false},        {QStringLiteral("PEUT_FTTOPDF"), false},
        {QStringLiteral("PEUT_PROFILSORTIE"), false},
    };
    return droits;
}

TDroits TCMedecin::LireDroits() const {
    TDroits droits = DroitsParDefaut();
    // A user not yet saved (code 0 or less) gets the defaults without any database access.
    if (code_medecin <= 0)
        return droits;
    for (auto& droit : droits) {
        TCOptionItem item(m_connexion);
        // A missing flag is written with its default, -1 for true and 0 for false, then read back:
        // an absent PEUT_MODELE becomes -1 and reads as true.
        if (!item.Charger(code_medecin, droit.first, true)) {
            item.valeur_num = droit.second ? -1 : 0;
            item.Sauver(true);
        }
        droit.second = item.AsBoolean();
    }
    return droits;
}

// Inside the caller's unit: a flag whose load failed is not written again (that would add a
// second row), and the unit rolls back.
void TCMedecin::sauverDroits(const TDroits& droits) {
    for (const auto& droit : droits) {
        TCOptionItem item(m_connexion);
        // The load's result is not checked here; a failed load is caught on the next line through
        // the unit's state.
        item.Charger(code_medecin, droit.first, false);
        Exiger(!m_connexion.UniteCondamnee());
        // Stored as -1 and 0, as in LireDroits.
        item.valeur_num = droit.second ? -1 : 0;
        Exiger(item.Sauver(false));
    }
}

// The user first, so that a new user's flags are written under the code it has just been given.
// User and flags are one unit even when the caller did not ask for one: a half-saved user would
// get a second copy of its flags at the next save.
bool TCMedecin::SauverAvecDroits(const TDroits& droits, bool /*avecTransaction*/) {
    // avecTransaction is ignored: the unit always runs with a transaction (the true below).
    const QString lieu = QStringLiteral("TCMedecin.Sauver");
    return ExecuterUnite(m_connexion, lieu, lieu,
                         QStringLiteral("Erreur lors de la sauvegade de la fiche "
                                        "Utilisateur/Médecin") +
                             kDetails,
                         true, [&] {
                             // Sauver(false) runs inside this unit; a failed save or a code still
                             // 0 stops the unit before any flag is written.
                             Exiger(Sauver(false) && code_medecin > 0);
                             sauverDroits(droits);
                         });
}

// --- TCMedecins -------------------------------------------------------------------------------

TCMedecins::TCMedecins(TCConnexion& connexion, TCReferences* references)
    : m_connexion(connexion), m_references(references) {}

TCMedecins::~TCMedecins() = default;

int TCMedecins::Count() {
    // -9 makes Count report 0 without loading; any other negative value triggers the first load,
    // sorted by name and then first name.
    if (m_count == -9)
        return 0;
    if (m_count < 0)
        Charger(QStringLiteral("nom, prenom"));
    return m_count;
}

void TCMedecins::chargerLignes(const QString& ordre) {
    // Checked before the statement is built, since the order is pasted into it.
    verifierOrdre(ordre);
    std::unique_ptr<TCRecordSet> rs;
    if (!m_connexion.OpenRecordSet(QStringLiteral("SELECT * FROM GLB_MEDECIN ORDER BY ") + ordre,
                                   rs))
        return;
    // Active users are numbered 0, 1, 2… in load order, while inactive and service accounts get
    // -1. Example: rows A active, B inactive and C active give 0, -1 and 1.
    int rang = -1;
    for (; !rs->Eof(); rs->Next()) {
        auto medecin = std::make_unique<TCMedecin>(m_connexion, m_references);
        medecin->Charger(*rs);
        if (medecin->inactif != 0 || medecin->EstCompteService())
            medecin->RangActif = -1;
        else
            medecin->RangActif = ++rang;
        m_liste.push_back(std::move(medecin));
    }
}

void TCMedecins::Charger(const QString& ordre) {
    const QString lieu = QStringLiteral("TCMedecins.Charger");
    // m_count is made non-negative before loading, so Count does not start another load even when
    // this one fails.
    m_count = 0;
    try {
        chargerLignes(ordre);
    } catch (...) {
        ErreurApp(nullptr,
                  QStringLiteral("Erreur lors du chargement de la liste des utilisateurs.") +
                      kDetails + MessageErreurCourante(),
                  lieu);
    }
    // Set from the list even after an error, so rows read before the failure are counted.
    m_count = static_cast<int>(m_liste.size());
}

TCMedecin* TCMedecins::Ajouter(std::unique_ptr<TCMedecin> medecin) {
    // Loads the stored users first; otherwise the size set below would mark the list as loaded
    // with only this entry in it.
    Count();
    m_liste.push_back(std::move(medecin));
    m_count = static_cast<int>(m_liste.size());
    return m_liste.back().get();
}

TCMedecin* TCMedecins::MedecinByIndex(int index) {
    // Count also performs the load on first use.
    if (index < 0 || index >= Count())
        RaiseErreur(QStringLiteral("Appel à MedecinByIndex avec un paramètre hors limite"),
                    QStringLiteral("TCMedecins.MedecinByIndex"));
    return m_liste.at(static_cast<size_t>(index)).get();
}

bool TCMedecins::ParCode(int code, TCMedecin*& medecin) {
    Count();
    for (const auto& m : m_liste) {
        // The first match wins; medecin is left unchanged when nothing matches.
        if (m->code_medecin == code) {
            medecin = m.get();
            return true;
        }
    }
    return false;
}

TCMedecin* TCMedecins::ParRangActif(int rang) {
    Count();
    // The ranks come from chargerLignes.
    for (const auto& m : m_liste)
        if (m->RangActif == rang)
            return m.get();
    return nullptr;
}

int TCMedecins::NombreActifs() {
    Count();
    int n = 0;
    for (const auto& m : m_liste)
        if (m->RangActif >= 0)
            ++n;
    return n;
}

TCMedecin* TCMedecins::premierNomme(const QString& nomMinuscule) {
    Count();
    // Returns the first user, in load order, whose lowercased name equals nomMinuscule.
    for (const auto& m : m_liste)
        if (nomEst(m->nom, nomMinuscule))
            return m.get();
    return nullptr;
}

TCMedecin* TCMedecins::Superviseur() {
    return premierNomme(kSuperviseur);
}

TCMedecin* TCMedecins::Doctor() {
    return premierNomme(kDoctor);
}

// --- TCUtilisateur ----------------------------------------------------------------------------

TCUtilisateur::TCUtilisateur(TCMedecin* medecin, TCMedecins& medecins, int groupeReferent,
                             TCAntecedents* antecedents)
    : Medecin(medecin), Responsable(medecin), m_medecins(medecins), m_antecedents(antecedents),
      m_options(std::make_unique<TCUserOption>(medecins.connexion(),
                                               medecin ? medecin->code_medecin : 0,
                                               medecin ? medecin->code_groupe : 0)),
      m_classes(std::make_unique<TCClassesAntecedent>(medecins.connexion(), groupeReferent)),
      m_styles(std::make_unique<TCStylesUtilisateur>(medecins.connexion())) {}

TCUtilisateur::~TCUtilisateur() = default;

void TCUtilisateur::ChargerContexte() {
    // Without a user record nothing is loaded.
    if (!Medecin)
        return;
    // Options come first, because the classes are loaded for the group and user codes the options
    // hold.
    m_options->Charger();
    m_classes->Charger(m_options->code_groupe, m_options->code_medecin, false);
    // Runs after the classes are loaded, since it assigns from them.
    AssignerClasseAntecedent();
    m_styles->Charger(Medecin->code_medecin, true);
}

void TCUtilisateur::AssignerClasseAntecedent() {
    try {
        if (m_antecedents)
            m_classes->AssignerClasse(*m_antecedents, true);
    } catch (...) {
        ErreurApp(nullptr,
                  QStringLiteral("Erreur au chargement des assignations Antécédent/Classe "
                                 "d'antécédent.\r\nerr : ") +
                      MessageErreurCourante(),
                  QStringLiteral("TCUserOption.AssignerClasseAntecedent"));
    }
}

TCOptionItem* TCUtilisateur::option(const QString& mnemonique, int num, const QString& chaine) {
    TCOptionItem* item = nullptr;
    // An existing option is returned as it is; the defaults apply only when it is created.
    if (m_options->Find(mnemonique, item))
        return item;
    return m_options->Ajouter(m_options->code_medecin, mnemonique, true, num, chaine);
}

TCOptionItem* TCUtilisateur::OptionNum(const QString& mnemonique, int defaut) {
    return option(mnemonique, defaut, QString());
}

TCOptionItem* TCUtilisateur::OptionBool(const QString& mnemonique, bool defaut) {
    // Booleans are stored as -1 for true and 0 for false.
    return option(mnemonique, defaut ? -1 : 0, QString());
}

TCOptionItem* TCUtilisateur::Option(const QString& mnemonique) {
    return option(mnemonique, 0, QString());
}

TCOptionItem* TCUtilisateur::OptionChaine(const QString& mnemonique, const QString& defaut) {
    return option(mnemonique, 0, defaut);
}

QList<int> TCUtilisateur::CodesResponsables(const QString& valeur) {
    QStringList parties;
    // Example: "12; 7,x , 3" is compacted, split on commas and semicolons, and gives 12, 7 and 3;
    // "x" fails toInt and is skipped.
    StrMan().Split(StrMan().Compact(valeur), parties, TJeuCaracteres::de(QStringLiteral(",;")));
    QList<int> codes;
    for (const QString& partie : parties) {
        bool ok = false;
        const int code = partie.trimmed().toInt(&ok, 10);
        if (ok)
            codes.append(code);
    }
    return codes;
}

void TCUtilisateur::lireListeResponsables() {
    TCOptionItem* item = nullptr;
    // Without the option, the list is left as it is.
    if (!m_options->Find(kListeResponsables, item))
        return;
    Responsables.clear();
    for (const int code : CodesResponsables(item->valeur_chaine)) {
        TCMedecin* medecin = nullptr;
        // Codes of unknown users are skipped.
        if (m_medecins.ParCode(code, medecin))
            Responsables.push_back(medecin);
    }
}

void TCUtilisateur::ChargerResponsables() {
    try {
        lireListeResponsables();
    } catch (...) {
        // The fallback below still gives the user someone to work for.
    }
    // A doctor may work with an empty list, as may a non-doctor whose list was filled; a
    // non-doctor with no list is given the first doctor in load order.
    if (!Responsables.empty() || (Medecin && Medecin->EstMedecin))
        return;
    const int n = m_medecins.Count();
    for (int i = 0; i < n; ++i) {
        TCMedecin* medecin = m_medecins.MedecinByIndex(i);
        if (medecin->EstMedecin) {
            Responsables.push_back(medecin);
            return;
        }
    }
    // Reached only when no user is a doctor; Responsables stays empty and Responsable remains the
    // user itself, as set by the constructor.
    MessageApp(nullptr,
               QStringLiteral("Vous êtes un utilisateur déclaré \"non médecin\".\r\n"
                              "Vous devez donc obligatoirement être attaché à un médecin "
                              "responsable.\r\n"
                              "Mais il semble que la base ne référence aucun utilisateur de ce "
                              "type.\r\n"
                              "pour pouvoir travailler, vous avez donc été déclaré comme étant "
                              "médecin.\r\n"
                              "Mais cette situation est anormale. Contactez votre "
                              "administrateur."),
               TitreApp, MsgFlag::Ok);
}

void TCUtilisateur::ChoisirDernierResponsable() {
    // Without any responsable, Responsable keeps its current value.
    if (Responsables.empty())
        return;
    TCOptionItem* item = nullptr;
    // On the first choice, the first responsable is taken and stored as a new option holding its
    // code.
    if (!m_options->Find(kDernierResponsable, item)) {
        Responsable = Responsables.front();
        m_options->Ajouter(m_options->code_medecin, kDernierResponsable, true,
                           Responsable->code_medecin, QString());
        return;
    }
    // A stored code that is no longer in the list falls back to the first responsable.
    Responsable = Responsables.front();
    for (TCMedecin* medecin : Responsables) {
        if (medecin->code_medecin == item->valeur_num) {
            Responsable = medecin;
            return;
        }
    }
}

// --- TCGroupe ---------------------------------------------------------------------------------

TCGroupe::TCGroupe(TCConnexion& connexion, int code, const QString& libelle, bool estMedecin,
                   int ordreGroupe, int inactifGroupe)
    : code_groupe(code), lib_groupe(libelle), est_medecin(estMedecin), ordre(ordreGroupe),
      inactif(inactifGroupe), m_connexion(connexion) {}

void TCGroupe::Charger(TCRecordSet& rs) {
    // Each column is read only when present, so a partial select leaves the other fields
    // untouched.
    if (rs.AColonne(QStringLiteral("code_groupe")))
        code_groupe = rs.AsIntegerOu(QStringLiteral("code_groupe"), 0);
    if (rs.AColonne(QStringLiteral("lib_groupe")))
        lib_groupe = rs.AsStringOu(QStringLiteral("lib_groupe"), QStringLiteral("sans nom"));
    if (rs.AColonne(QStringLiteral("est_medecin"))) {
        // m_estMedecinLu keeps the stored number, so that sauverGroupe can write it back unchanged
        // when the flag was not edited.
        m_estMedecinLu = rs.AsIntegerOu(QStringLiteral("est_medecin"), 0);
        est_medecin = m_estMedecinLu != 0;
    }
    if (rs.AColonne(QStringLiteral("ordre")))
        ordre = rs.AsIntegerOu(QStringLiteral("ordre"), 0);
    if (rs.AColonne(QStringLiteral("inactif")))
        inactif = rs.AsIntegerOu(QStringLiteral("inactif"), 0);
}

bool TCGroupe::EstVide(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCGroupe.EstVide");
    // Starts true, so a failed unit counts as not empty.
    bool trouve = true;
    const bool ok = ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la vérification \"avant-suppression\" d'un groupe.") +
            kDetails,
        avecTransaction, [&] {
            std::unique_ptr<TCRecordSet> rs;
            // OpenRecordSet gives false for an empty result, so trouve is true only when at least
            // one user belongs to the group.
            trouve =
                m_connexion.OpenRecordSet(QStringLiteral("SELECT code_medecin from "
                                                         "GLB_MEDECIN WHERE code_groupe = "
                                                         ":code_groupe"),
                                          rs, 0, {{QStringLiteral(":code_groupe"), code_groupe}});
        });
    // Example: the query ran and found no user, so ok is true, trouve is false and the group is
    // empty.
    return ok && !trouve;
}

// --- TCGroupes --------------------------------------------------------------------------------

TCGroupe* TCGroupes::Ajouter(std::unique_ptr<TCGroupe> groupe) {
    m_liste.push_back(std::move(groupe));
    return m_liste.back().get();
}

void TCGroupes::Retirer(const TCGroupe* groupe) {
    // Removes every entry holding that pointer; an unknown pointer changes nothing.
    m_liste.erase(std::remove_if(m_liste.begin(), m_liste.end(),
                                 [groupe](const auto& g) { return g.get() == groupe; }),
                  m_liste.end());
}

bool TCGroupes::Charger(bool avecTransaction, const QString& ordre) {
    const QString lieu = QStringLiteral("TCGroupes.Charger");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement de la liste des groupes.") + kDetails,
        avecTransaction, [&] {
            // An invalid order throws inside the unit, which reports it with the message above.
            verifierOrdre(ordre);
            std::unique_ptr<TCRecordSet> rs;
            if (!m_connexion.OpenRecordSet(
                    QStringLiteral("SELECT * FROM GLB_GROUPE ORDER BY ") + ordre, rs))
                return;
            for (; !rs->Eof(); rs->Next()) {
                auto groupe = std::make_unique<TCGroupe>(m_connexion);
                groupe->Charger(*rs);
                // Rows are appended after any groups already held.
                m_liste.push_back(std::move(groupe));
            }
        });
}

TCGroupe* TCGroupes::ParCode(int code) const {
    // Returns the first group with that code, or null when there is none.
    for (const auto& g : m_liste)
        if (g->code_groupe == code)
            return g.get();
    return nullptr;
}

void TCGroupes::supprimer(TCTGlb_Groupe& table, int index) {
    const auto position = m_liste.begin() + index;
    // A group marked for deletion holds its code negated, so -code is the stored key: a code of -4
    // deletes group 4.
    table.Delete(-(*position)->code_groupe, false, false);
    // Held until the unit ends: if it rolls back, the row is back and so is the group.
    auto retire = std::make_shared<std::unique_ptr<TCGroupe>>(std::move(*position));
    m_liste.erase(position);
    m_connexion.AuRetourArriere(m_garde.proteger([this, retire, index] {
        if (!*retire)
            return;
        // Reinserted at its old index, or at the end when the list has since shrunk below it.
        const size_t i = std::min(static_cast<size_t>(index), m_liste.size());
        m_liste.insert(m_liste.begin() + static_cast<std::ptrdiff_t>(i), std::move(*retire));
    }));
}

void TCGroupes::sauverGroupe(TCTGlb_Groupe& table, int index) {
    TCGroupe& g = *m_liste.at(static_cast<size_t>(index));
    const bool ecrit = table.Enregistrer(g.code_groupe, g.m_garde, kColonnesGroupe, [&](bool) {
        table.FieldByName(QStringLiteral("lib_groupe")).SetAsString(g.lib_groupe);
        // Example: a group loaded with 1 and still a doctor group writes 1 again; changed to
        // non-doctor it writes 0; a group loaded with 0 and set to doctor writes -1.
        const bool inchange = g.est_medecin == (g.m_estMedecinLu != 0);
        g.m_estMedecinLu = inchange ? g.m_estMedecinLu : (g.est_medecin ? -1 : 0);
        table.FieldByName(QStringLiteral("est_medecin")).SetAsInteger(g.m_estMedecinLu);
        // Order and state are written back as loaded (a new group has 0 and 0).
        table.FieldByName(QStringLiteral("ordre")).SetAsInteger(g.ordre);
        table.FieldByName(QStringLiteral("inactif")).SetAsInteger(g.inactif);
    });
    // A false result becomes an exception, so the unit fails.
    if (!ecrit)
        throw EErreur(QStringLiteral("Le groupe n'a pas été créé dans la table GLB_GROUPE."));
}

bool TCGroupes::Sauvegarder(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCGroupes.Sauvegarder");
    return ExecuterUnite(m_connexion, lieu, lieu,
                         QStringLiteral("Erreur pendant la sauvegarde de la liste des groupes.") +
                             kDetails,
                         avecTransaction, [this] {
                             TCTGlb_Groupe table(m_connexion);
                             // Walks backwards so that erasing index i in supprimer leaves the
                             // indices still to visit unchanged: with three groups and the middle
                             // one marked, group 2 is saved, group 1 deleted, then group 0 saved.
                             for (int i = Count() - 1; i >= 0; --i) {
                                 if (m_liste.at(static_cast<size_t>(i))->code_groupe < 0)
                                     supprimer(table, i);
                                 else
                                     sauverGroupe(table, i);
                             }
                         });
}
