/*
 * Maps the items (ANT_ANTECEDENT), their classes (ANT_CLASSE) and the item-to-class links to
 * tables, and keeps in-memory lists of items and classes read through one connection. Each
 * database action runs inside ExecuterUnite with a place name, an error text and an optional own
 * transaction. In-memory changes made there register undo steps with AuRetourArriere, so a unit
 * that rolls back restores them. An item's class is held three ways: classe is the wanted class,
 * m_classeStockee the class of its stored link and code_tc that link's key. AssignerClasse,
 * SauverAffectation and OublierAffectations keep these in step, with -1 meaning the Divers class.
 */
#include "clinical/CAntecedent.h"

#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/Messages.h"

#include <QHash>
#include <QThread>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// The links between items and classes that one item or class has.
TLignesHistorisees liensClasses(const QString& colonne, int code) {
    // With column code_antecedent it selects the links of one item, and with code_classe those of
    // one class. The code is bound as :code, not spliced into the text.
    return {QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"),
            {QStringLiteral("code_tc")},
            {QStringLiteral("code_antecedent"), QStringLiteral("code_classe")},
            colonne + QStringLiteral(" = :code"),
            {{QStringLiteral(":code"), code}}};
}

// A statement of a merge: none is sent once the run is ending, and the merge's unit rolls back.
// Returns the rows it changed.
int executerFusion(TCConnexion& connexion, const QString& sql, const TParametres& parametres) {
    // LignesAffectees is read straight after Execute, before another statement on the connection
    // can change the count.
    Application::verifierArret();
    connexion.Execute(sql, false, parametres);
    return connexion.LignesAffectees();
}

// A patient who has both items keeps the kept one: one statement deletes the obsolete entries of
// all such patients. Each obsolete entry asks the patient index alone whether its patient has the
// kept item (a patient has a few entries). Firebird would AND that index with the item index and
// read the kept item's whole range again for every entry: "+ 0" keeps it off the item index.
// MySQL scans the whole patient index for an IN over a derived table, and refuses a subquery on
// the table a DELETE deletes from, but not the same table joined under another name.
QString requeteDoubles(bool firebird) {
    if (firebird)
        return QStringLiteral("DELETE FROM ANT_ANTECEDENT_PATIENT t WHERE t.code_antecedent = :o "
                              "AND EXISTS ( SELECT 1 FROM ANT_ANTECEDENT_PATIENT d WHERE "
                              "d.code_patient = t.code_patient AND d.code_antecedent + 0 = :k )");
    return QStringLiteral("DELETE t FROM ANT_ANTECEDENT_PATIENT t JOIN ANT_ANTECEDENT_PATIENT d "
                          "ON d.code_patient = t.code_patient AND d.code_antecedent = :k WHERE "
                          "t.code_antecedent = :o");
}
} // namespace

// --- Mappings ----------------------------------------------------------------------------------

TCTAnt_Antecedent::TCTAnt_Antecedent(TCConnexion& connexion)
    : TCTable(QStringLiteral("ANT_ANTECEDENT"), connexion) {
    AddChamp(QStringLiteral("code_antecedent"), GenreChamp::Entier);
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteLong);
    BuildDefaultInsertString();
}

TCTAnt_Classe::TCTAnt_Classe(TCConnexion& connexion)
    : TCTable(QStringLiteral("ANT_CLASSE"), connexion) {
    AddChamp(QStringLiteral("code_classe"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_groupe"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_medecin"), GenreChamp::Entier);
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteCourt);
    BuildDefaultInsertString();
}

TCTAnt_TC_Antecedent_Classe::TCTAnt_TC_Antecedent_Classe(TCConnexion& connexion)
    : TCTable(QStringLiteral("ANT_TC_ANTECEDENT_CLASSE"), connexion) {
    AddChamp(QStringLiteral("code_tc"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_antecedent"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_classe"), GenreChamp::Entier);
    BuildDefaultInsertString();
}

// --- TCAntecedent ------------------------------------------------------------------------------

TCAntecedent::TCAntecedent(TCConnexion& connexion, int codeAntecedent, const QString& texte)
    : code(codeAntecedent), libelle(texte), m_connexion(connexion) {}

// Returns how many patient entries use the item. It returns 0 when there are none or the item was
// never stored (code 0 or below), and 99 when the check itself fails.
int TCAntecedent::VerifierSupprimable(bool avecTransaction) {
    if (code <= 0)
        return 0;
    const QString lieu = QStringLiteral("TCAntecedent.VerifierSupprimable");
    int combien = 0;
    if (!ExecuterUnite(
            m_connexion, lieu, lieu,
            QStringLiteral("Erreur lors de la vérification de l'antécédent.\r\nDétails : "),
            avecTransaction, [this, &combien] {
                std::unique_ptr<TCRecordSet> rs;
                if (m_connexion.OpenRecordSet(
                        QStringLiteral("SELECT count( code_antecedent_patient ) "
                                       "as combien from ANT_ANTECEDENT_PATIENT "
                                       "WHERE code_antecedent = :code"),
                        rs, 0, {{QStringLiteral(":code"), code}}))
                    combien = rs->AsInteger(QStringLiteral("combien"));
            }))
        return 99;
    return combien > 0 ? combien : 0;
}

// Deletes the item's class links first, with their history, then the item row. The text lambda
// captures phase by reference, so a failure's message names the step reached at the moment of
// failure, not the one set before the call.
bool TCAntecedent::Supprimer(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCAntecedent.Supprimer");
    QString phase = QStringLiteral("initialisations");
    const auto texte = [&phase]() -> QString {
        return QStringLiteral("Erreur lors de la suppression de l'antécédnet (phase: ") + phase +
               QStringLiteral(").") + kCrLf + QStringLiteral("Détails : ");
    };
    return ExecuterUnite(m_connexion, lieu, lieu, texte, avecTransaction, [&] {
        phase = QStringLiteral("suppression affectation classe");
        SupprimerAvecHistorique(m_connexion, liensClasses(QStringLiteral("code_antecedent"), code));
        phase = QStringLiteral("suppression de l'antécédent");
        TCTAnt_Antecedent(m_connexion).Delete(code, false, false);
        phase = QStringLiteral("finalisation");
    });
}

// --- TCAntecedents -----------------------------------------------------------------------------

int TCAntecedents::DureeAffichageFin = 1000;

bool TCAntecedents::Charger() {
    const QString lieu = QStringLiteral("TCAntecedents.Charger");
    // Emptied before the read, so a failed load leaves the list empty or holding only the rows
    // read before the failure.
    m_items.clear();
    return ExecuterUnite(
        cnx(), lieu, lieu,
        QStringLiteral("Erreur au chargement de la librairie des antécédents.\r\nerr : "), true,
        [this] { lire(); });
}

void TCAntecedents::lire() {
    std::unique_ptr<TCRecordSet> rs;
    // Rows come sorted by libelle, and the list keeps that order.
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM ANT_ANTECEDENT ORDER BY libelle"), rs))
        return;
    for (; !rs->Eof(); rs->Next())
        m_items.push_back(
            std::make_unique<TCAntecedent>(cnx(), rs->AsInteger(QStringLiteral("code_antecedent")),
                                           rs->AsString(QStringLiteral("libelle"))));
}

// Writes only items marked modified or never stored (code 0); all others are left untouched.
bool TCAntecedents::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCAntecedents.Sauver");
    return ExecuterUnite(cnx(), lieu, lieu,
                         QStringLiteral("Erreur lors de sauvegarde des antécédents.\r\nDétails : "),
                         avecTransaction, [this] {
                             TCTAnt_Antecedent table(cnx());
                             for (const auto& a : m_items)
                                 if (a->modifie || a->code == 0)
                                     ecrire(table, *a);
                         });
}

void TCAntecedents::ecrire(TCTAnt_Antecedent& table, TCAntecedent& a) {
    // The lambda writes libelle for both new and existing rows; its flag, named nouvelle in
    // ecrireClasse, is not needed here.
    table.Enregistrer(a.code, a.m_garde, QStringLiteral("libelle"), [&](bool) {
        table.FieldByName(QStringLiteral("libelle")).SetAsString(a.libelle);
    });
}

// Linear search: the first item with the code is returned, so ParCode(0) gives the first unsaved
// item.
TCAntecedent* TCAntecedents::ParCode(int code) const {
    for (const auto& a : m_items)
        if (a->code == code)
            return a.get();
    return nullptr;
}

// The list takes ownership; the returned pointer stays valid until Retirer removes the item or
// Charger clears the list.
TCAntecedent* TCAntecedents::Ajouter(std::unique_ptr<TCAntecedent> antecedent) {
    m_items.push_back(std::move(antecedent));
    return m_items.back().get();
}

// Erasing destroys the item, so the pointer passed in must not be used afterwards. Returns false,
// with nothing changed, when the pointer is not in the list.
bool TCAntecedents::Retirer(TCAntecedent* antecedent) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == antecedent) {
            m_items.erase(it);
            return true;
        }
    }
    return false;
}

// In one transaction, deletes the obsolete entries of patients who already have both items, moves
// every remaining entry and comment of the obsolete item onto the kept one, notes a summary in the
// history and commits. Any exception rolls back and is rethrown as EErreur naming the phase
// reached. The obsolete item's own row in ANT_ANTECEDENT is not deleted here.
void TCAntecedents::Fusionner(int conserve, int obsolete, const TProgressionFusion& progression) {
    auto afficher = [&progression](const QString& texte) {
        if (progression)
            progression(texte);
    };
    QString phase = QStringLiteral("initalisation");
    int ticket = 0;
    try {
        // Example: merging 5 into 5, or an unsaved item with code 0, is refused before any
        // transaction starts.
        if (conserve <= 0 || obsolete <= 0 || conserve == obsolete)
            throw EErreur(QStringLiteral("Il faut deux antécédents enregistrés et différents."));
        ticket = cnx().StartTransaction(QStringLiteral("TCAntecedents.Fusionner"));
        const QHash<int, QString> libelles = exigerPresents(conserve, obsolete);
        phase = QStringLiteral("double-sélection");
        afficher(QStringLiteral("Recherche des doubles sélections ...."));
        phase = QStringLiteral("double-sélection-b1");
        // Must run before the reassignment below; otherwise a patient with both items would end up
        // with two entries for the kept one.
        const int doubles = fusionnerDoubles(conserve, obsolete);
        const TParametres codes = {{QStringLiteral(":k"), conserve},
                                   {QStringLiteral(":o"), obsolete}};
        phase = QStringLiteral("reaffection commentaires");
        afficher(QStringLiteral("réaffectation commentaires l'antécédent obsolète "));
        // Every comment of the obsolete item follows it, whether or not its patient had both.
        const int commentaires = executerFusion(
            cnx(),
            QStringLiteral("UPDATE ANT_COMMENTAIRE_PATIENT SET code_antecedent = :k WHERE "
                           "(code_antecedent = :o) "),
            codes);
        phase = QStringLiteral("reaffection atcd");
        afficher(QStringLiteral("réaffectation de l'antécédent obsolète "));
        const int deplaces = executerFusion(
            cnx(),
            QStringLiteral("UPDATE ANT_ANTECEDENT_PATIENT SET code_antecedent = :k WHERE "
                           "(code_antecedent = :o) "),
            codes);
        phase = QStringLiteral("historique");
        const QString fleche = QStringLiteral(" → ");
        TResumeHistorique resume;
        // Example: merging 12 into 7 records "12 → 7", with the two trimmed labels joined the same
        // way beside it.
        resume.changement = {OperationHistorique::Resume,
                             QStringLiteral("ANT_ANTECEDENT"),
                             QString::number(obsolete) + fleche + QString::number(conserve),
                             libelles.value(obsolete) + fleche + libelles.value(conserve),
                             {}};
        if (commentaires > 0)
            resume.ajouter(QStringLiteral("ANT_COMMENTAIRE_PATIENT"), commentaires, commentaires);
        // Deleted doubles and moved entries both touched this table. With 3 doubles and 10 moved
        // entries it passes 13 and 10.
        if (deplaces + doubles > 0)
            resume.ajouter(QStringLiteral("ANT_ANTECEDENT_PATIENT"), deplaces + doubles, deplaces);
        cnx().Historique().Noter(resume.changement);
        // A last check before Commit, so a run that ends after the history note still rolls the
        // whole merge back.
        Application::verifierArret();
        cnx().Commit(ticket);
    } catch (...) {
        // Taken before Rollback so the rethrown error carries the cause of the failure.
        const QString message = MessageErreurCourante();
        cnx().Rollback(ticket);
        throw EErreur(QStringLiteral("Exception losr de la fusion - étape : ") + phase + kCrLf +
                      message);
    }
    // Reached only on success. With a progress callback, the final text stays visible for
    // DureeAffichageFin milliseconds, blocking the calling thread; a value of 0 or less skips the
    // pause.
    afficher(QStringLiteral("Terminé "));
    if (progression && DureeAffichageFin > 0)
        QThread::msleep(static_cast<unsigned long>(DureeAffichageFin));
}

// Another station may have deleted one of the two items since the page read them: its patients
// would then point to an item that no longer exists.
QHash<int, QString> TCAntecedents::exigerPresents(int conserve, int obsolete) {
    std::unique_ptr<TCRecordSet> rs;
    QHash<int, QString> libelles;
    // Both labels are read in one query. Since the two codes differ, two rows mean both items
    // exist.
    if (cnx().OpenRecordSet(QStringLiteral("SELECT code_antecedent, libelle FROM ANT_ANTECEDENT "
                                           "WHERE code_antecedent IN ( :k, :o )"),
                            rs, 0,
                            {{QStringLiteral(":k"), conserve}, {QStringLiteral(":o"), obsolete}}))
        for (; !rs->Eof(); rs->Next())
            libelles.insert(rs->AsInteger(QStringLiteral("code_antecedent")),
                            rs->AsStringOu(QStringLiteral("libelle")).trimmed());
    // This throw comes inside Fusionner's transaction, before any statement has changed a row.
    if (libelles.size() != 2)
        throw EErreur(QStringLiteral("Un des deux antécédents n'existe plus : il a été supprimé "
                                     "depuis un autre poste. Rien n'a été modifié."));
    return libelles;
}

int TCAntecedents::fusionnerDoubles(int conserve, int obsolete) {
    // Firebird gets its own statement text; every other family gets the joined DELETE.
    return executerFusion(cnx(), requeteDoubles(cnx().famille() == TCConnexion::Famille::Firebird),
                          {{QStringLiteral(":o"), obsolete}, {QStringLiteral(":k"), conserve}});
}

// --- TCClasseAntecedent ------------------------------------------------------------------------

TCClasseAntecedent::TCClasseAntecedent(int codeClasse, const QString& texte)
    : code(codeClasse), libelle(texte) {}

// --- TCClassesAntecedent -----------------------------------------------------------------------

bool TCClassesAntecedent::Charger(int codeGroupe, int codeMedecin, bool sansRepli) {
    // Stores the group and doctor first, then reads the effective group's classes together with
    // the doctor's own. When no group applies (sansRepli and no classes), the list stays empty and
    // code_groupe keeps codeGroupe.
    const QString lieu = QStringLiteral("TCClassesAntecedent.Charger");
    code_medecin = codeMedecin;
    code_groupe = codeGroupe;
    m_classes.clear();
    const bool ok =
        ExecuterUnite(cnx(), lieu, lieu, QStringLiteral("Erreur au chargement ...\r\nerr : "), true,
                      [this, codeGroupe, codeMedecin, sansRepli] {
                          const std::optional<int> groupe = groupeEffectif(codeGroupe, sansRepli);
                          if (groupe) {
                              code_groupe = *groupe;
                              lireClasses(*groupe, codeMedecin);
                          }
                      });
    // Runs after the unit, even when loading failed, so Divers is always the last class.
    ajouterDivers();
    return ok;
}

// The group itself when it has classes; else nothing without fallback, the reference group
// with it.
std::optional<int> TCClassesAntecedent::groupeEffectif(int codeGroupe, bool sansRepli) {
    std::unique_ptr<TCRecordSet> rs;
    // Only the success of the open is tested; no row of the result is read.
    if (cnx().OpenRecordSet(QStringLiteral("SELECT * FROM ANT_CLASSE WHERE code_groupe = :groupe"),
                            rs, 1, {{QStringLiteral(":groupe"), codeGroupe}}))
        return codeGroupe;
    if (sansRepli)
        return std::nullopt;
    // The fallback returns m_groupeReferent as it stands; the caller then reads that group's
    // classes.
    return m_groupeReferent;
}

void TCClassesAntecedent::lireClasses(int groupe, int codeMedecin) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(
            QStringLiteral("SELECT * FROM ANT_CLASSE WHERE ( code_groupe = "
                           ":groupe ) OR ( code_medecin = :medecin ) ORDER BY "
                           "libelle"),
            rs, 0,
            {{QStringLiteral(":groupe"), groupe}, {QStringLiteral(":medecin"), codeMedecin}}))
        return;
    for (; !rs->Eof(); rs->Next())
        m_classes.push_back(std::make_unique<TCClasseAntecedent>(
            rs->AsInteger(QStringLiteral("code_classe")),
            rs->AsStringOu(QStringLiteral("libelle"), QStringLiteral("*sans nom*"))));
}

void TCClassesAntecedent::ajouterDivers() {
    // Divers has code -1 and is never stored. Sauver skips it and SupprimerClasse refuses it.
    // Ajouter, PreparerCopie and ReporterCopie treat the last entry as this class.
    m_classes.push_back(std::make_unique<TCClasseAntecedent>(-1, QStringLiteral("Divers")));
}

// Clears every item's three class fields, reads the stored links, then puts any item still without
// a class in Divers (-1). That last step runs even when the unit failed, so after a failure every
// item is in Divers.
bool TCClassesAntecedent::AssignerClasse(TCAntecedents& antecedents, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCClassesAntecedent.AssignerClasse");
    for (int i = 0; i < antecedents.Count(); ++i) {
        TCAntecedent* a = antecedents.Item(i);
        a->classe = a->code_tc = a->m_classeStockee = 0;
    }
    const bool ok =
        ExecuterUnite(cnx(), lieu, lieu,
                      QStringLiteral("Erreur lors de l'association des antécédents aux classes.\r\n"
                                     "Détails : "),
                      avecTransaction, [this, &antecedents] { lireAffectations(antecedents); });
    for (int i = 0; i < antecedents.Count(); ++i)
        if (antecedents.Item(i)->classe == 0)
            antecedents.Item(i)->classe = -1;
    return ok;
}

void TCClassesAntecedent::lireAffectations(TCAntecedents& antecedents) {
    QStringList marques;
    TParametres codes;
    // One named placeholder per class (:c0, :c1, …), so the IN list is bound rather than spliced
    // into the text.
    for (size_t i = 0; i < m_classes.size(); ++i) {
        const QString nom = QStringLiteral(":c") + QString::number(i);
        marques.append(nom);
        codes.append({nom, m_classes[i]->code});
    }
    if (marques.isEmpty())
        return;
    QHash<int, TCAntecedent*> parCode;
    // Built from the last item to the first, so that for a repeated code the earliest item in the
    // list holds the hash entry.
    for (int i = antecedents.Count() - 1; i >= 0; --i)
        parCode.insert(antecedents.Item(i)->code, antecedents.Item(i));
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx().OpenRecordSet(QStringLiteral("SELECT * FROM ANT_TC_ANTECEDENT_CLASSE WHERE "
                                            "code_classe in ( ") +
                                 marques.join(QStringLiteral(", ")) +
                                 QStringLiteral(") ORDER BY code_tc"),
                             rs, 0, codes))
        return;
    // Rows come in code_tc order and an item that already has a class is skipped, so an item with
    // several links keeps the one with the lowest code_tc.
    for (; !rs->Eof(); rs->Next()) {
        TCAntecedent* a = parCode.value(rs->AsInteger(QStringLiteral("code_antecedent")));
        if (!a || a->classe != 0)
            continue;
        a->classe = a->m_classeStockee = rs->AsInteger(QStringLiteral("code_classe"));
        a->code_tc = rs->AsInteger(QStringLiteral("code_tc"));
    }
}

// Turns every class but the last (Divers) into a new unsaved one, with its old code kept in
// code_origine, to be stored under group codeGroupe with no doctor.
void TCClassesAntecedent::PreparerCopie(int codeGroupe) {
    for (size_t i = 0; i + 1 < m_classes.size(); ++i) {
        m_classes[i]->code_origine = m_classes[i]->code;
        m_classes[i]->code = 0;
    }
    code_groupe = codeGroupe;
    // -1 is not above 0, so ecrireClasse writes no code_medecin into the copies.
    code_medecin = -1;
}

// Moves each classed item to the copy of its class and zeroes its code_tc, so a fresh link is
// inserted later. The copies' codes are read as they stand, so they are 0 until the classes have
// been saved.
void TCClassesAntecedent::ReporterCopie(TCAntecedents& antecedents) const {
    for (int i = 0; i < antecedents.Count(); ++i) {
        TCAntecedent* a = antecedents.Item(i);
        if (a->classe <= 0)
            continue;
        for (size_t j = 0; j + 1 < m_classes.size(); ++j) {
            if (m_classes[j]->code_origine == a->classe) {
                a->classe = m_classes[j]->code;
                a->code_tc = 0;
                break;
            }
        }
    }
    // Items whose class had no copy still hold their old link. They lose both class and link, and
    // SauverAffectation then writes nothing for them.
    for (int i = 0; i < antecedents.Count(); ++i) {
        TCAntecedent* a = antecedents.Item(i);
        if (a->code_tc > 0)
            a->classe = a->code_tc = 0;
    }
}

bool TCClassesAntecedent::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCClassesAntecedent.Sauver");
    return ExecuterUnite(cnx(), lieu, lieu,
                         QStringLiteral("Erreur lors de la sauvegarde des classes.\r\nDétails : "),
                         avecTransaction, [this] {
                             TCTAnt_Classe table(cnx());
                             for (const auto& c : m_classes)
                                 if (c->code != -1)
                                     ecrireClasse(table, *c);
                         });
}

void TCClassesAntecedent::ecrireClasse(TCTAnt_Classe& table, TCClasseAntecedent& c) {
    // Group and doctor are written only into new rows, and only when above 0. An existing class
    // gets only its label.
    table.Enregistrer(c.code, c.m_garde, QStringLiteral("libelle"), [&](bool nouvelle) {
        if (nouvelle && code_medecin > 0)
            table.FieldByName(QStringLiteral("code_medecin")).SetAsInteger(code_medecin);
        if (nouvelle && code_groupe > 0)
            table.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(code_groupe);
        table.FieldByName(QStringLiteral("libelle")).SetAsString(c.libelle);
    });
}

bool TCClassesAntecedent::SauverAffectation(TCAntecedents& antecedents, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCClassesAntecedent.SauverAffectation");
    return ExecuterUnite(
        cnx(), lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde des affectations.\r\nDétails : "),
        avecTransaction, [this, &antecedents] {
            TCTAnt_TC_Antecedent_Classe table(cnx());
            for (int i = 0; i < antecedents.Count(); ++i)
                ecrireAffectation(table, *antecedents.Item(i));
        });
}

// Brings one item's stored link in line with classe. It deletes the link when the item is
// unclassed or in Divers, inserts one when there is none, changes its class otherwise, and skips
// unchanged items. The old code_tc and m_classeStockee are captured first, and the undo step is
// registered only after a change, so a rolled-back unit restores them.
void TCClassesAntecedent::ecrireAffectation(TCTAnt_TC_Antecedent_Classe& table, TCAntecedent& a) {
    const int ancienTc = a.code_tc;
    const int ancienneClasse = a.m_classeStockee;
    TCAntecedent* p = &a;
    auto annuler = a.m_garde.proteger([p, ancienTc, ancienneClasse] {
        p->code_tc = ancienTc;
        p->m_classeStockee = ancienneClasse;
    });
    if (a.classe <= 0) {
        if (a.code_tc <= 0)
            return;
        table.Delete(a.code_tc, false, false);
        a.code_tc = a.m_classeStockee = 0;
        cnx().AuRetourArriere(annuler);
        return;
    }
    // Example: an item with link 15, stored in class 4 and still wanted in class 4, needs no
    // write.
    if (a.code_tc > 0 && a.classe == a.m_classeStockee)
        return;
    const bool nouvelle = a.code_tc <= 0;
    if (nouvelle) {
        table.NewRecord();
        table.FieldByName(QStringLiteral("code_antecedent")).SetAsInteger(a.code);
    } else {
        table.ResetValues(true);
        table.Cle().SetAsInteger(a.code_tc);
    }
    table.FieldByName(QStringLiteral("code_classe")).SetAsInteger(a.classe);
    if (nouvelle) {
        // A failed insert returns before touching the fields or registering the undo step, leaving
        // the item as it was.
        if (!table.Insert(false))
            return;
        a.code_tc = table.Cle().AsInteger();
    } else {
        table.Update(QStringLiteral("code_classe"), false);
    }
    a.m_classeStockee = a.classe;
    cnx().AuRetourArriere(annuler);
}

// Refuses a null class and Divers. A class never stored is only taken out of the list; a stored
// one first loses its item links, with their history, then its row. Items that still point at it
// are left for OublierAffectations.
bool TCClassesAntecedent::SupprimerClasse(TCClasseAntecedent* classe, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCClassesAntecedent.SupprimerClasse");
    if (!classe || classe->code == -1)
        return false;
    QString phase = QStringLiteral("initialisation");
    const auto texte = [&phase]() -> QString {
        return QStringLiteral("Erreur lors de suppression de la classe (Phase : ") + phase +
               QStringLiteral(").") + kCrLf + QStringLiteral("Détails : ");
    };
    return ExecuterUnite(cnx(), lieu, lieu, texte, avecTransaction, [&] {
        if (classe->code > 0) {
            phase = QStringLiteral("suppression des affectations");
            SupprimerAvecHistorique(cnx(),
                                    liensClasses(QStringLiteral("code_classe"), classe->code));
            phase = QStringLiteral("suppression de la classe");
            TCTAnt_Classe(cnx()).Delete(classe->code, false, false);
        }
        phase = QStringLiteral("finalisation");
        // Inside the unit, so retirer's undo step belongs to it and a rollback puts the class
        // back.
        retirer(classe);
    });
}

// The class leaves the list; a unit that rolls back puts it back in place.
void TCClassesAntecedent::retirer(TCClasseAntecedent* classe) {
    // A pointer that is not in the list leaves the list unchanged and registers no undo step.
    for (size_t i = 0; i < m_classes.size(); ++i) {
        if (m_classes[i].get() != classe)
            continue;
        // Ownership moves into a shared pointer held by the undo step, which keeps the class alive
        // for reinsertion; a unique_ptr captured in the lambda would make it uncopyable.
        auto retiree =
            std::make_shared<std::unique_ptr<TCClasseAntecedent>>(std::move(m_classes[i]));
        m_classes.erase(m_classes.begin() + static_cast<std::ptrdiff_t>(i));
        cnx().AuRetourArriere(m_garde.proteger([this, retiree, i] {
            // Classes may have been added or removed since: never past the end.
            const size_t position = std::min(i, m_classes.size());
            m_classes.insert(m_classes.begin() + static_cast<std::ptrdiff_t>(position),
                             std::move(*retiree));
        }));
        return;
    }
}

// Run after SupprimerClasse has deleted the link rows: zeroing code_tc keeps SauverAffectation
// from deleting them again, and items that wanted the class fall back to Divers.
void TCClassesAntecedent::OublierAffectations(TCAntecedents& antecedents, int codeClasse) const {
    for (int i = 0; i < antecedents.Count(); ++i) {
        TCAntecedent* a = antecedents.Item(i);
        if (a->m_classeStockee == codeClasse && codeClasse > 0)
            a->code_tc = a->m_classeStockee = 0;
        if (a->classe == codeClasse)
            a->classe = -1;
    }
}

TCClasseAntecedent* TCClassesAntecedent::ParCode(int code) const {
    for (const auto& c : m_classes)
        if (c->code == code)
            return c.get();
    return nullptr;
}

// Counts only codes above 0, so Divers and unsaved classes are left out.
int TCClassesAntecedent::NombreClassesStockees() const {
    int n = 0;
    for (const auto& c : m_classes)
        if (c->code > 0)
            ++n;
    return n;
}

// Inserted before a trailing Divers so that Divers stays last; with an empty list or no Divers at
// the end, the class is appended.
TCClasseAntecedent* TCClassesAntecedent::Ajouter(std::unique_ptr<TCClasseAntecedent> classe) {
    auto position = m_classes.end();
    if (!m_classes.empty() && m_classes.back()->code == -1)
        --position;
    return m_classes.insert(position, std::move(classe))->get();
}
