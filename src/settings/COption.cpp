/*
 * Reads and writes rows of OPT_PARAM_MEDECIN through the connection. TCOptionItem is one row: it
 * keeps the row as read and the connection's write count for it, so a save writes only what
 * changed or, when that copy is stale, overwrites the row in full. TCGlobaleOption caches the rows
 * whose code_medecin is -1, derives the default group and free fields from them, and finds or
 * creates single options on demand. TCUserOption loads one user's rows into named fields and
 * heading slots, then loads the user's steps. TCDefaultOption supplies the heading styles used
 * when a user has none.
 */
#include "settings/COption.h"

#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "references/CReferences.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// The code_medecin value that marks a practice-wide row rather than a user's row.
constexpr int kCodeGlobal = -1;
const QString kTableOptions = QStringLiteral("OPT_PARAM_MEDECIN");

// Case-insensitive comparison used by the lookups below; GetOption compares names exactly instead.
bool memeNom(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

// --- TCOptionItem
// -----------------------------------------------------------------------

TCOptionItem::TCOptionItem(TCConnexion& connexion) : m_connexion(&connexion) {}

TCOptionItem::TCOptionItem(TCConnexion& connexion, int codeParamMedecin, const QString& mnemo,
                           int codeMedecin, int valeurNum, const QString& valeurChaine)
    : code_param_medecin(codeParamMedecin), mnemonique(mnemo), code_medecin(codeMedecin),
      valeur_num(valeurNum), valeur_chaine(valeurChaine), m_connexion(&connexion) {}

// The key fields are set before the query, so an item that finds no row still carries the key it
// was asked for, and a later Sauver inserts that row. The value fields are left as they were when
// no row exists.
bool TCOptionItem::Charger(int codeMedecin, const QString& mnemo, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCOptionItem.Charger");
    code_medecin = codeMedecin;
    mnemonique = mnemo;
    bool trouve = false;
    const bool lu = ExecuterUnite(
        cnx(), lieu, lieu,
        QStringLiteral("Erreur au chargement de l'option : ") + mnemo + kCrLf +
            QStringLiteral("Err : "),
        avecTransaction, [&] {
            std::unique_ptr<TCRecordSet> rs;
            trouve = cnx().OpenRecordSet(
                QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN WHERE ( code_medecin = "
                               ":code_medecin ) AND (mnemonique = :mnemonique )"),
                rs, 0,
                {{QStringLiteral(":code_medecin"), codeMedecin},
                 {QStringLiteral(":mnemonique"), mnemo}});
            if (!trouve)
                return;
            code_param_medecin = rs->AsInteger(QStringLiteral("code_param_medecin"));
            // A null valeur_num becomes 0 here, whereas the practice-wide loaders turn it into -1.
            valeur_num = rs->AsIntegerOu(QStringLiteral("valeur_num"), 0);
            valeur_chaine = rs->AsStringOu(QStringLiteral("valeur_chaine"));
            // Must come after code_param_medecin is set, because SetLue takes the write count of
            // the row with that code.
            SetLue(rs->Ligne());
        });
    return lu && trouve;
}

bool TCOptionItem::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCOptionItem.Sauver");
    return ExecuterUnite(cnx(), lieu, lieu,
                         QStringLiteral("Erreur à la sauvegarde le l'option ") + mnemonique +
                             kCrLf + QStringLiteral("Err : "),
                         avecTransaction, [this] { ecrire(); });
}

// The write count taken here is what ecrire compares against to tell whether the row was written
// through another item after this read.
void TCOptionItem::SetLue(const TLigneLue& ligne) {
    m_lue = ligne;
    m_ecrituresLues = cnx().EcrituresLigne(kTableOptions, code_param_medecin);
}

// An option has always been written as the program holds it, whatever another station wrote
// since: when the row read is no longer the stored one, it is read again (locked) and written
// over, as before.
void TCOptionItem::ecrire() {
    TCTOpt_Param_Medecin table(cnx());
    // When the count moved, m_lue no longer describes the stored row, so it is dropped and
    // Enregistrer gets no read row, which makes it write every field.
    if (m_ecrituresLues != cnx().EcrituresLigne(kTableOptions, code_param_medecin))
        m_lue.clear(); // written since through another copy of this program
    try {
        enregistrer(table);
    } catch (const ELigneModifiee&) {
        m_lue.clear();
        enregistrer(table);
    }
    // The read row and count from before this write are kept so the rollback action below can put
    // them back.
    const TLigneLue avant = m_lue;
    const quint64 ecrituresAvant = m_ecrituresLues;
    table.NoterEcrits(m_lue);
    // Raising the row's count and then re-reading it keeps this item current, while any other item
    // still holding the old count will see a mismatch on its next save.
    cnx().NoterEcritureLigne(kTableOptions, code_param_medecin);
    m_ecrituresLues = cnx().EcrituresLigne(kTableOptions, code_param_medecin);
    // If the transaction is rolled back, the item returns to its state before the write, so its
    // next save does not assume the row holds values that were never committed.
    cnx().AuRetourArriere(m_garde.proteger([this, avant, ecrituresAvant] {
        m_lue = avant;
        m_ecrituresLues = ecrituresAvant;
    }));
}

// The code 0 of a new item is passed as is; the callback fills the same four columns whatever its
// flag says. An empty m_lue is passed as null rather than as an empty row.
void TCOptionItem::enregistrer(TCTOpt_Param_Medecin& table) {
    table.Enregistrer(
        code_param_medecin, m_garde, QString(),
        [&](bool) {
            table.FieldByName(QStringLiteral("mnemonique")).SetAsString(mnemonique);
            table.FieldByName(QStringLiteral("code_medecin")).SetAsInteger(code_medecin);
            table.FieldByName(QStringLiteral("valeur_num")).SetAsInteger(valeur_num);
            table.FieldByName(QStringLiteral("valeur_chaine")).SetAsString(valeur_chaine);
        },
        m_lue.isEmpty() ? nullptr : &m_lue);
}

// --- TCGlobaleOption
// --------------------------------------------------------------------

TCGlobaleOption::TCGlobaleOption(TCConnexion& connexion, TCReferences& references)
    : m_connexion(connexion), m_references(references) {}

bool TCGlobaleOption::Charger() {
    const QString lieu = QStringLiteral("TCGlobaleOption.Charger");
    QString derniere;
    // The text is built only when an error occurs, so it names the last mnemonic reached before
    // the failure.
    const auto texte = [&derniere]() -> QString {
        return QStringLiteral("Erreur au chargement des options globales.\r\nDernière traitée < ") +
               derniere + QStringLiteral(">") + kCrLf + QStringLiteral("err : ");
    };
    const bool lu = ExecuterUnite(cnx(), lieu, lieu, texte, true, [&] {
        chargerLignes(derniere);
        // A GroupeReferant row of 1 or more wins; otherwise the smallest code_groupe among the
        // groups with est_medecin = -1 is taken, and a null result gives 0.
        if (GroupeDefaut >= 1)
            return;
        std::unique_ptr<TCRecordSet> rs;
        if (cnx().OpenRecordSet(QStringLiteral("SELECT min( code_groupe ) as valeur FROM "
                                               "GLB_GROUPE WHERE est_medecin = :est_medecin"),
                                rs, 0, {{QStringLiteral(":est_medecin"), -1}}))
            GroupeDefaut = rs->AsIntegerOu(QStringLiteral("valeur"), 0);
    });
    if (!lu)
        return false;
    // Still below 1 means neither source gave a group; loading counts as failed and the
    // application is asked to stop.
    if (GroupeDefaut < 1) {
        MessageApp(nullptr,
                   QStringLiteral("Impossible de déterminer le groupe par défaut.\r\n"
                                  "Le lancement de Taravel est impossible."),
                   TitreApp, MsgFlag::Ok);
        Application::demanderArret();
        return false;
    }
    return true;
}

// Rows come in code_param_medecin order and each one is cached, including the GroupeReferant and
// free-field rows, with a null valeur_num stored as -1.
void TCGlobaleOption::chargerLignes(QString& derniere) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN WHERE code_medecin "
                                            "= :code_medecin ORDER BY code_param_medecin"),
                             rs, 0, {{QStringLiteral(":code_medecin"), kCodeGlobal}}))
        return;
    for (; !rs->Eof(); rs->Next()) {
        const QString mnemo = rs->AsString(QStringLiteral("mnemonique"));
        // Set before the row is parsed, so an error raised while handling it names this row.
        derniere = mnemo;
        if (memeNom(mnemo, QStringLiteral("GroupeReferant")))
            GroupeDefaut = rs->AsIntegerOu(QStringLiteral("valeur_num"), 0);
        else if (memeNom(mnemo.left(12), QStringLiteral("CHAMP_LIBRE_")))
            analyserChampLibre(mnemo, rs->AsIntegerOu(QStringLiteral("valeur_num"), 0),
                               rs->AsStringOu(QStringLiteral("valeur_chaine")));
        m_items.push_back(std::make_unique<TCOptionItem>(
            cnx(), rs->AsInteger(QStringLiteral("code_param_medecin")), mnemo, kCodeGlobal,
            rs->AsIntegerOu(QStringLiteral("valeur_num"), -1),
            rs->AsStringOu(QStringLiteral("valeur_chaine"))));
        m_items.back()->SetLue(rs->Ligne());
    }
}

// The suffix after the 12-character prefix picks the slot. Example: "CHAMP_LIBRE_7" gives suite
// "7", n = 7, and fills ChampsLibres[7]; "CHAMP_LIBRE_15" or "-1" falls outside 0 to 14 and is
// skipped silently; "CHAMP_LIBRE_X" is reported and loading goes on with the next row.
void TCGlobaleOption::analyserChampLibre(const QString& mnemo, int valeur, const QString& libelle) {
    try {
        const QString suite = mnemo.mid(12);
        bool ok = false;
        const int n = suite.toInt(&ok);
        if (!ok)
            throw EErreur(QStringLiteral("« ") + suite +
                          QStringLiteral(" » n'est pas un nombre entier valide."));
        if (n < 0 || n >= NombreChampsLibres)
            return;
        ChampsLibres[n].libelle = libelle;
        ChampsLibres[n].valeur = valeur;
    } catch (...) {
        ErreurApp(nullptr,
                  QStringLiteral("Erreur pendant l'analyse du paramètre : ") + mnemo + kCrLf +
                      QStringLiteral("Err : ") + MessageErreurCourante(),
                  QStringLiteral("TCGlobaleOption.Charger"));
    }
}

// Returns the first cached item whose name matches regardless of case.
bool TCGlobaleOption::chercherEnMemoire(const QString& mnemo, TCOptionItem*& item) const {
    for (const auto& it : m_items) {
        if (memeNom(it->mnemonique, mnemo)) {
            item = it.get();
            return true;
        }
    }
    return false;
}

// Only a row found in the database is added to the cache. On a failed unit the item pointer is
// reset to null, so the result is false.
bool TCGlobaleOption::chercherEnBase(const QString& mnemo, TCOptionItem*& item) {
    const QString lieu = QStringLiteral("TCGlobaleOption.Find");
    const bool lu = ExecuterUnite(
        cnx(), lieu, lieu,
        QStringLiteral("Erreur lors de la vérification d'existence d'une option.\r\nDétails : "),
        true, [&] {
            std::unique_ptr<TCRecordSet> rs;
            if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN WHERE "
                                                    "(code_medecin=:code_medecin) AND "
                                                    "(mnemonique=:mnemonique )"),
                                     rs, 0,
                                     {{QStringLiteral(":code_medecin"), kCodeGlobal},
                                      {QStringLiteral(":mnemonique"), mnemo}}))
                return;
            item = ajouterItem(std::make_unique<TCOptionItem>(
                cnx(), rs->AsInteger(QStringLiteral("code_param_medecin")), mnemo, kCodeGlobal,
                rs->AsIntegerOu(QStringLiteral("valeur_num"), -1),
                rs->AsStringOu(QStringLiteral("valeur_chaine"))));
            item->SetLue(rs->Ligne());
        });
    if (!lu)
        item = nullptr;
    return item != nullptr;
}

TCOptionItem* TCGlobaleOption::ajouterItem(std::unique_ptr<TCOptionItem> item) {
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

// The full load runs whenever the cache is empty, so with no practice-wide rows at all every Find
// loads again before asking the database for the single row.
bool TCGlobaleOption::Find(const QString& mnemo, TCOptionItem*& item) {
    item = nullptr;
    if (m_items.empty())
        Charger();
    if (chercherEnMemoire(mnemo, item))
        return true;
    return chercherEnBase(mnemo, item);
}

// Never returns null. On a cache miss an unsaved item (code 0, valeur_num -1, empty string) is
// cached first, then filled from the database when the row exists; after a failed query that
// unsaved item is what the caller gets.
TCOptionItem* TCGlobaleOption::GetOption(const QString& mnemo) {
    for (const auto& it : m_items) {
        if (it->mnemonique == mnemo)
            return it.get();
    }
    TCOptionItem* item =
        ajouterItem(std::make_unique<TCOptionItem>(cnx(), 0, mnemo, kCodeGlobal, -1, QString()));
    int ticket = 0;
    try {
        ticket = cnx().StartTransaction(QStringLiteral("TCGlobaleOption.GetOption"));
        std::unique_ptr<TCRecordSet> rs;
        if (cnx().OpenRecordSet(QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN WHERE "
                                               "(mnemonique = :mnemonique) AND "
                                               "(code_medecin = :code_medecin)"),
                                rs, 0,
                                {{QStringLiteral(":mnemonique"), mnemo},
                                 {QStringLiteral(":code_medecin"), kCodeGlobal}})) {
            item->code_param_medecin = rs->AsInteger(QStringLiteral("code_param_medecin"));
            item->valeur_num = rs->AsIntegerOu(QStringLiteral("valeur_num"), -1);
            item->valeur_chaine = rs->AsStringOu(QStringLiteral("valeur_chaine"));
            item->SetLue(rs->Ligne());
        }
        rs.reset();
        cnx().Commit(ticket);
    } catch (...) {
        // The connection has already reported the failed query; the unsaved item
        // stands.
        cnx().Rollback(ticket);
    }
    return item;
}

// An existing option is returned with its stored values; the values given here are used only for a
// new row. The new item is cached whatever Sauver returns.
TCOptionItem* TCGlobaleOption::Ajouter(const QString& mnemo, const QString& valeurChaine,
                                       bool avecTransaction, int valeurNum) {
    TCOptionItem* trouve = nullptr;
    if (Find(mnemo, trouve))
        return trouve;
    auto item =
        std::make_unique<TCOptionItem>(cnx(), 0, mnemo, kCodeGlobal, valeurNum, valeurChaine);
    item->Sauver(avecTransaction);
    return ajouterItem(std::move(item));
}

// The default ends up in valeur_num only when the option is created; an existing row keeps its own
// value.
TCOptionItem* TCGlobaleOption::GetOptionDefaut(const QString& mnemo, int defaut) {
    TCOptionItem* item = nullptr;
    if (Find(mnemo, item))
        return item;
    return Ajouter(mnemo, QString(), true, defaut);
}

// --- TCUserOption
// -----------------------------------------------------------------------

TCUserOption::TCUserOption(TCConnexion& connexion, int codeMedecin, int codeGroupe)
    : code_medecin(codeMedecin), code_groupe(codeGroupe), Etapes(connexion),
      m_connexion(connexion) {}

// The defaults are reset first so any option missing from the table keeps them. A failed load is
// reported by ExecuterUnite and does not stop the steps from loading.
void TCUserOption::Charger() {
    const QString lieu = QStringLiteral("TCUserOption.Charger");
    ListeLimite = 150;
    FiltreCourrier = 1;
    NtoConsultation = NtoOrdonnance = NtoSynthese = 1;
    ExecuterUnite(cnx(), lieu, lieu,
                  QStringLiteral("Erreur au chargement des paramètres personnels\r\nErr : "), true,
                  [this] { chargerLignes(); });
    Etapes.Charger(code_medecin);
}

// Every row of the user is applied to the named fields and also cached, with a null valeur_num
// stored as 0.
void TCUserOption::chargerLignes() {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM OPT_PARAM_MEDECIN "
                                            "WHERE code_medecin = :code_medecin"),
                             rs, 0, {{QStringLiteral(":code_medecin"), code_medecin}}))
        return;
    for (; !rs->Eof(); rs->Next()) {
        const QString mnemo = rs->AsString(QStringLiteral("mnemonique"));
        lireLigne(mnemo, rs->Valeur(QStringLiteral("valeur_num")),
                  rs->Valeur(QStringLiteral("valeur_chaine")));
        m_items.push_back(std::make_unique<TCOptionItem>(
            cnx(), rs->AsInteger(QStringLiteral("code_param_medecin")), mnemo, code_medecin,
            rs->AsIntegerOu(QStringLiteral("valeur_num"), 0),
            rs->AsStringOu(QStringLiteral("valeur_chaine"))));
        m_items.back()->SetLue(rs->Ligne());
    }
}

// Names are matched exactly here. Each field takes its own default when valeur_num is null: 150
// for LISTE_LIMITE, 1 for the others, 10 for a heading size.
void TCUserOption::lireLigne(const QString& mnemo, const QVariant& num, const QVariant& chaine) {
    auto entier = [&num](int siNull) { return num.isNull() ? siNull : num.toInt(); };
    if (mnemo == QLatin1String("LISTE_LIMITE"))
        ListeLimite = entier(150);
    else if (mnemo == QLatin1String("FILTRE_COURRIER"))
        FiltreCourrier = entier(1);
    else if (mnemo == QLatin1String("NTO_CONSULTATION"))
        NtoConsultation = entier(1);
    else if (mnemo == QLatin1String("NTO_ORDONNANCE"))
        NtoOrdonnance = entier(1);
    else if (mnemo == QLatin1String("NTO_SYNTHESE"))
        NtoSynthese = entier(1);
    else if (mnemo.left(10) == QLatin1String("PLAN_LEVEL")) {
        // Only the last character counts. Example: "PLAN_LEVEL3" fills slot 3, while "PLAN_LEVEL7"
        // or "PLAN_LEVEL" alone is ignored.
        const QChar dernier = mnemo.back();
        if (dernier >= QLatin1Char('1') && dernier <= QLatin1Char('5')) {
            // For a digit from 1 to 5, subtracting '0' gives an index from 1 to 5, inside the ten
            // slots.
            TPlanLevel& slot = m_planLevels[dernier.unicode() - '0'];
            slot.rtf = chaine.isNull() ? QString() : chaine.toString();
            slot.taille = entier(10);
        }
    }
}

// Looks only at the loaded rows; unlike the practice-wide Find it never queries the database.
bool TCUserOption::Find(const QString& mnemo, TCOptionItem*& item) const {
    for (const auto& it : m_items) {
        if (memeNom(it->mnemonique, mnemo)) {
            item = it.get();
            return true;
        }
    }
    item = nullptr;
    return false;
}

// The item is cached here even when codeMedecin differs from this user's code_medecin.
TCOptionItem* TCUserOption::Ajouter(int codeMedecin, const QString& mnemo, bool avecTransaction,
                                    int valeurNum, const QString& valeurChaine) {
    TCOptionItem* trouve = nullptr;
    if (Find(mnemo, trouve))
        return trouve;
    auto item =
        std::make_unique<TCOptionItem>(cnx(), 0, mnemo, codeMedecin, valeurNum, valeurChaine);
    item->Sauver(avecTransaction);
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

// Levels outside 1 to 9 map to 0, which always takes the default; levels 6 to 9 borrow slot 5.
// Example: level 7 returns the user's level-5 RTF, or the built-in default when that is empty.
QString TCUserOption::PlanLevelRtf(int niveau) const {
    if (niveau < 1 || niveau > 9)
        niveau = 0;
    else if (niveau > 5)
        niveau = 5;
    if (niveau >= 1 && !m_planLevels[niveau].rtf.isEmpty())
        return m_planLevels[niveau].rtf;
    return TCDefaultOption().PlanLevelRtfDefaut(niveau);
}

int TCUserOption::PlanLevelTaille(int niveau) const {
    // Only a stored size above 4 is used. A slot never loaded keeps -1, so slots 6 to 9 always
    // fall back. Example: level 2 stored as 4 returns the default 12.
    if (niveau >= 1 && niveau <= 9 && m_planLevels[niveau].taille > 4)
        return m_planLevels[niveau].taille;
    return TCDefaultOption().PlanLevelTailleDefaut(niveau);
}

// --- TCDefaultOption
// --------------------------------------------------------------------

int TCDefaultOption::PlanLevelTailleDefaut(int niveau) const {
    // 14, 12 and 10 are half of the \fs values 28, 24 and 20 in the matching default RTF, since
    // RTF gives font sizes in half-points.
    switch (niveau) {
    case 1:
        return 14;
    case 2:
        return 12;
    default:
        return 10;
    }
}

// Every level other than 1 and 2, including 0 and negatives, gets the third text.
QString TCDefaultOption::PlanLevelRtfDefaut(int niveau) const {
    switch (niveau) {
    case 1:
        return QStringLiteral("{\\rtf1\\ansi\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fprq2 "
                              "Arial;}}\r\n\\viewkind4\\uc1\\pard\\b\\f0\\fs28 T*A*V\\par\r\n}");
    case 2:
        return QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss\\fcharset0 "
                              "Arial;}}\r\n\\pard\\f0\\fs24 T*A*V\\par\r\n}");
    default:
        return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0"
                              "\\fswiss\\fprq2\\fcharset0 Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0"
                              "\\fs20 T*A*V\\par\r\n}");
    }
}

TCReferenceItem* TCGlobaleOption::TypeTelephoneCorrespondant(int position) {
    return typeTelephone(QStringLiteral("TypeTelCor"), position);
}

TCReferenceItem* TCGlobaleOption::TypeTelephonePatient(int position) {
    return typeTelephone(QStringLiteral("TypeTelPat"), position);
}

// The option name counts from 1. Example: position 0 of a patient reads "TypeTelPat1". GetOption
// may leave an unsaved placeholder in the cache. Only a valeur_num above 0 is looked up by code.
TCReferenceItem* TCGlobaleOption::typeTelephone(const QString& prefixe, int position) {
    const TCOptionItem* option = GetOption(prefixe + QString::number(position + 1));
    TCReferenceItem* type = nullptr;
    if (option->valeur_num > 0 && m_references.TypeTelephoneParCode(option->valeur_num, type))
        return type;
    // The same place in the reference list is tried first, then the first entry. A missing index
    // raises EErreur, which moves on to the next try; at position 0 the first entry is simply
    // tried twice.
    for (int indice : {position, 0}) {
        try {
            return m_references.TypeTelephone(indice);
        } catch (const EErreur&) {
        }
    }
    return nullptr;
}
